// 3DS scenes: the chunk walk, the keyframer and the animation of whatever was read.
#include <cstdint>

#include "scene/keyframe.h"
#include "scene/scene3ds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    p3DS scene;
    if (!load3ds(scene, data, size, "fuzz.3ds")) return 0;
    for (float frame : {0.0f, 7.5f, 100.0f, 100000.0f}) {
        eval3ds(scene, frame);
        morph3ds(scene);
    }
    for (int i = 0; i < scene.cameraCount; ++i) viewMatrix3ds(scene.cameras[size_t(i)]);
    return 0;
}
