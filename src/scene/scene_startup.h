// The start-up's share of the 3D scene: the device and its texture manager in the
// application state, the scene and its renderer here, and the outro scene named in the
// configuration.
#pragma once

#include <memory>

#include "scene/renderer.h"
#include "scene/scene3ds.h"

struct SceneState {
    std::unique_ptr<p3DS> scene;
    std::unique_ptr<rend3ds> sceneRenderer;
};
extern SceneState g_scene;

// Creates the device, the texture manager, the empty scene and the renderer; 0 after a
// fatal error.
int CreateSceneObjects();
// Reads the configured 3DS file, imports it into the renderer and applies the 3VS
// description when one is named; 0 after a fatal error.
int LoadOutroScene();
// Releases the renderer, the scene, the texture manager and the device, in this order.
void FreeSceneObjects();
