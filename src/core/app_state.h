// The application state every screen reads and writes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/image.h"

class pd3D;
class pdTextureManager;
// Kinds of the message overlay; the music asks for text messages through a callback.
enum { MESSAGE_HELP = 0, MESSAGE_TEXT = 1, MESSAGE_NONE = -1 };

// Deletes the 3D device objects where their types are complete; the scene and its
// renderer belong to the scene folder (g_scene).
struct SceneObjectDeleter {
    void operator()(pd3D* p) const;
    void operator()(pdTextureManager* p) const;
};

// 640 x 480 pixels 0x00RRGGBB, row-major, top row first; empty until allocated.
using FrameBuffer = std::vector<uint32_t>;

struct AppState {
    int screenWidth = 640;
    int screenHeight = 480;
    int colorDepth = 32;   // 16, 24 or 32
    int windowed = 0;      // 1 = window, 0 = full screen
    int soundSetting = 1;  // the stored "sound" choice
    int soundWanted = 1;
    int soundRunning = 1;
    int showSetup = 1;       // the stored "Show setup" choice
    int scaling = 0;         // how the picture fills the window: a SCALING_ mode of the display
    int windowScale = 0;     // the first window's multiple of the screen size; 0 = what fits
    std::string saveFolder;  // where saved articles go; empty = the reader's documents folder

    FrameBuffer screenBuf;
    FrameBuffer pageBuf;
    FrameBuffer workBuf;
    FrameBuffer messageBuf;

    ImagePtr picFull;
    ImagePtr picHelp1;
    ImagePtr picHelp2;
    ImagePtr picTopbar;
    ImagePtr picHelpOverlay;

    std::vector<uint32_t> snapshotTexels;  // 512 x 256, the outro's screen texture

    std::unique_ptr<pd3D, SceneObjectDeleter> device;
    std::unique_ptr<pdTextureManager, SceneObjectDeleter> textureManager;

    int windowClosed = 0;
    int exitRequested = 0;
    // Set by the first fatal error: later ones, on the way out, show nothing more, and
    // the run ends with a failure status.
    int fatalErrorShown = 0;
};

extern AppState g_app;

// The state before start-up: frame buffers, pictures and the 3D device released.
void ResetAppState();
