// The start-up's share of the 3D scene: the device, its texture manager, the scene and
// its renderer in the application state, and the outro scene named in the configuration.
#pragma once

// Creates the device, the texture manager, the empty scene and the renderer; 0 after a
// fatal error.
int CreateSceneObjects();
// Reads the configured 3DS file, imports it into the renderer and applies the 3VS
// description when one is named; 0 after a fatal error.
int LoadOutroScene();
// Releases the renderer, the scene, the texture manager and the device, in this order.
void FreeSceneObjects();
