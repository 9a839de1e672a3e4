/*
 * Sets up the 3D part of the program in two stages and tears it down again. CreateSceneObjects
 * makes the device and its texture manager, then an empty scene and a renderer. LoadOutroScene
 * fills that scene from the configured file and imports it into the renderer, so it has to run
 * after a successful creation. A failing step reports through FatalError and returns 0 at once;
 * what was made before it stays until FreeSceneObjects.
 */
#include "scene/scene_startup.h"

#include <new>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/config.h"
#include "core/fatal_error.h"
#include "data/vfile.h"
#include "engine3d/pd3d.h"
#include "scene/description3vs.h"
#include "scene/renderer.h"
#include "scene/scene3ds.h"

namespace {
// The 3DS file image stays for the whole run, as the scene was read from it.
std::vector<unsigned char> g_sceneImage;
}  // namespace

SceneState g_scene;

int CreateSceneObjects() {
    // The nothrow form yields null when memory runs out, which is what the test below relies on.
    g_app.device.reset(new (std::nothrow) pd3Dsoftware(0, g_app.screenWidth, g_app.screenHeight));
    if (!g_app.device) {
        FatalError("- pd3d constructor failed!");
        return 0;
    }
    // A device that refused its sizes or its memory stays uninitialized; the log says why.
    if (!g_app.device->initialized) {
        FatalError(GetErrorLog());
        return 0;
    }
    g_app.textureManager.reset(g_app.device->CreateTextureManager());
    if (!g_app.textureManager) {
        FatalError("- failed creating texture manager!");
        FatalError(GetErrorLog());
        return 0;
    }
    g_scene.scene.reset(new (std::nothrow) p3DS);
    if (!g_scene.scene) {
        FatalError("- failed creating p3DS!");
        return 0;
    }
    g_scene.sceneRenderer.reset(new (std::nothrow) rend3ds);
    if (!g_scene.sceneRenderer) {
        FatalError("- failed creating rend3ds!");
        return 0;
    }
    return 1;
}

int LoadOutroScene() {
    const char* name = g_config.outro3ds;
    if (!name[0]) {
        FatalError("- no 3ds-file specified in config!");
        return 0;
    }
    VFilePtr file(VOpen(name, "rb"));
    if (!file) {
        FatalError(("- 3ds-file not found! (file '" + std::string(name) + "' named by !outro 3ds)").c_str());
        return 0;
    }
    VSeek(file.get(), 0, SEEK_END);
    int size = VTell(file.get());
    VSeek(file.get(), 0, SEEK_SET);
    try {
        // A zero or negative size gives an empty image, and the read below is skipped.
        g_sceneImage.assign(size_t(size > 0 ? size : 0), 0);
    } catch (const std::bad_alloc&) {
        FatalError("- out of memory!");
        return 0;
    }
    int got = size > 0 ? VRead(g_sceneImage.data(), 1, size, file.get()) : 0;
    // After a short read the image shrinks to the bytes that arrived: 600 of 1000 leaves 600, so
    // load3ds does not take the zero filling for file data.
    g_sceneImage.resize(size_t(got > 0 ? got : 0));
    file.reset();
    if (!g_scene.scene) {
        FatalError("- load3ds failed!");
        return 0;
    }
    if (!load3ds(*g_scene.scene, g_sceneImage.data(), g_sceneImage.size(), name)) {
        FatalError(("- load3ds failed! (file '" + std::string(name) +
                    "': " + errorText3ds(g_scene.scene->errorCode) + ")")
                       .c_str());
        return 0;
    }
    if (!g_scene.sceneRenderer ||
        !import3ds(*g_scene.sceneRenderer, g_app.device.get(), g_app.textureManager.get(), *g_scene.scene)) {
        FatalError("- 3ds import failed!");
        return 0;
    }
    if (g_config.outro3vs[0] && !load3vs(g_config.outro3vs)) {
        FatalError("- load3vs failed!");
        return 0;
    }
    return 1;
}

void FreeSceneObjects() {
    g_scene.sceneRenderer.reset();
    g_scene.scene.reset();
    g_app.textureManager.reset();
    g_app.device.reset();
    // Swapping with an empty temporary releases the memory; clear() would keep the capacity.
    std::vector<unsigned char>().swap(g_sceneImage);
}
