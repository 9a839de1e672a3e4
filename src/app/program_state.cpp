/*
 * Takes a run apart by calling the subsystems' own reset functions one after another, keeping no
 * state itself. The calls go from start-up and the screens through sound, text and scene to the
 * shared core state, then to the display, audio output, data files and platform. Seeding the
 * random sequences makes runs after a reset repeatable.
 */
#include "app/program_state.h"

#include <cstdlib>

#include "app/command_line.h"
#include "app/settings.h"
#include "app/splash.h"
#include "app/startup.h"
#include "audio/mixer.h"
#include "core/app_state.h"
#include "core/config.h"
#include "core/input.h"
#include "data/archive.h"
#include "data/builtin_files.h"
#include "data/vfile.h"
#include "display/main_window.h"
#include "display/pixels.h"
#include "engine3d/error_report.h"
#include "engine3d/rasterizer.h"
#include "platform/platform_state.h"
#include "scene/scene_startup.h"
#include "screens/clock.h"
#include "screens/dev_preview.h"
#include "screens/floaters.h"
#include "screens/menu.h"
#include "screens/message.h"
#include "screens/outro.h"
#include "screens/viewer.h"
#include "sound/effects.h"
#include "sound/music.h"
#include "text/boxes.h"
#include "text/export.h"
#include "text/font.h"
#include "text/layout.h"
#include "text/text_screen.h"

void ResetProgramState() {
    CloseSplash();
    // Assigning a fresh CommandLine returns every option to its default.
    g_commandLine = CommandLine{};
    ResetSettingsState();
    ResetStartupState();

    StopDevPreview();
    ResetFloaterState();
    ResetViewerState();
    ResetMenuState();
    ResetMessageState();
    FreeClockFont();
    SetClockTimeSource(nullptr);
    // The outro is seeded by a call of its own, apart from the rand() seed at the end.
    SeedOutroRandom(1);

    FreeSoundEffects();
    ResetMusicState();

    ResetTextEngineState();
    ResetLayoutState();
    ResetBoxState();
    ResetExportState();
    ResetTextScreenState();

    FreeSceneObjects();

    ResetConfigState();
    ResetInputState();
    ResetAppState();

    ResetErrorReport();
    pd3DsoftResetState();
    ResetDisplayState();
    ResetPixelState();
    AudioResetState();
    ResetVFileState();
    ResetArchiveState();
    // A null table with a count of 0 leaves no built-in files registered.
    SetBuiltinTable(nullptr, 0);

    ResetPlatformState();
    // The floaters and the glyph cache draw from rand(); its sequence starts as in a new process.
    std::srand(1);
}
