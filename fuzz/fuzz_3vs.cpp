// The 3VS scene description read against a fixed scene, then the scene drawn with it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/vfile.h"
#include "engine3d/pd3d.h"
#include "input_file.h"
#include "scene/description3vs.h"
#include "scene/keyframe.h"
#include "scene/renderer.h"
#include "scene/scene3ds.h"
#include "scene_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> sceneFile = fuzzio::FixedSceneFile();
    static std::vector<uint32_t> screenBlock(512 * 256, 0x204060);
    static std::vector<uint32_t> block(160 * 120);
    fuzzio::InScratch scratch;  // pictures named by the description are looked up here
    p3DS scene;
    if (!load3ds(scene, sceneFile.data(), sceneFile.size(), "fixed.3ds")) __builtin_trap();
    pd3Dsoftware device(0, 160, 120);
    std::unique_ptr<pdTextureManager> manager(device.CreateTextureManager());
    rend3ds renderer;
    if (!import3ds(renderer, &device, manager.get(), scene)) __builtin_trap();

    // A memory file reads up to its size and relies on a zero byte after it.
    std::vector<unsigned char> bytes(data, data + size);
    bytes.push_back(0);
    VFile file;
    file.kind = VFILE_MEMORY;
    file.data = bytes.data();
    file.size = int(size);
    std::string message;
    if (!read3vs(&file, scene, renderer, screenBlock.data(), &message)) return 0;
    VFile again;
    again.kind = VFILE_MEMORY;
    again.data = bytes.data();
    again.size = int(size);
    check3vs(&again, scene, &message);

    pdMatrix identity;
    device.CreateIdentityMatrix(identity);
    for (float frame : {0.0f, 5.0f}) {
        device.StartRenderColorBack(block.data(), 0, 160, 120);
        eval3ds(scene, frame);
        morph3ds(scene);
        setCamera3ds(renderer, &device, scene, 0, 1.0f, identity);
        draw3ds(renderer, &device, scene);
        device.EndRender();
    }
    return 0;
}
