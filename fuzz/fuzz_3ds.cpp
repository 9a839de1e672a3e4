// 3DS scenes: the chunk walk, the keyframer and the animation of whatever was read, then
// the renderer's import and the drawing of a few frames into a small block.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine3d/pd3d.h"
#include "input_file.h"
#include "scene/keyframe.h"
#include "scene/renderer.h"
#include "scene/scene3ds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    p3DS scene;
    if (!load3ds(scene, data, size, "fuzz.3ds")) return 0;
    for (float frame : {0.0f, 7.5f, 100.0f, 100000.0f}) {
        eval3ds(scene, frame);
        morph3ds(scene);
    }
    for (int i = 0; i < scene.cameraCount; ++i) viewMatrix3ds(scene.cameras[size_t(i)]);

    static std::vector<uint32_t> block(96 * 64);
    fuzzio::InScratch scratch;  // texture pictures the file names are looked up here
    pd3Dsoftware device(0, 96, 64);
    std::unique_ptr<pdTextureManager> manager(device.CreateTextureManager());
    rend3ds renderer;
    if (!import3ds(renderer, &device, manager.get(), scene)) return 0;
    pdMatrix identity;
    device.CreateIdentityMatrix(identity);
    for (float frame : {0.0f, 3.0f, 40.0f}) {
        device.StartRenderColorBack(block.data(), 0, 96, 64);
        eval3ds(scene, frame);
        morph3ds(scene);
        setCamera3ds(renderer, &device, scene, 0, 1.0f, identity);
        draw3ds(renderer, &device, scene);
        device.EndRender();
    }
    return 0;
}
