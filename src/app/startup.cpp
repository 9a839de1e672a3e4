#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "app/command_line.h"
#include "app/issue_library.h"
#include "app/issue_picker.h"
#include "app/issue_search.h"
#include "app/program_state.h"
#include "app/screenshot.h"
#include "app/settings.h"
#include "app/setup_dialog.h"
#include "app/splash.h"
#include "core/app_state.h"
#include "core/config.h"
#include "core/fatal_error.h"
#include "core/input.h"
#include "core/reader_folders.h"
#include "data/code_pages.h"
#include "data/data_file.h"
#include "data/vfile.h"
#include "display/app_icon.h"
#include "display/main_window.h"
#include "platform/audio_device.h"
#include "platform/data_dirs.h"
#include "platform/message_box.h"
#include "platform/system.h"
#include "platform/user_folders.h"
#include "platform/window.h"
#include "platform/window_icon.h"
#include "scene/scene_startup.h"
#include "screens/clock.h"
#include "screens/dev_preview.h"
#include "screens/floaters.h"
#include "screens/menu.h"
#include "screens/message.h"
#include "screens/outro.h"
#include "screens/screen_assets.h"
#include "screens/title.h"
#include "sound/music.h"
#include "text/font.h"
#include "text/layout.h"

#ifndef VORK_VERSION
// Used when the build does not define a version; --version prints it.
#define VORK_VERSION "unknown"
#endif

namespace {

constexpr int kSnapshotTexels = 512 * 256;
constexpr int kWindowIconSize = 64;

// Negative, so it can't be mistaken for the exit statuses 0 and 2.
constexpr int kRunOn = -1;
constexpr int kUsageStatus = 2;

// Answers --help, --version and misused options; kRunOn, or the exit status of a run
// that ends here.
int HandleCommandLine(int argc, char** argv) {
    ParseCommandLine(argc, argv, &g_commandLine);
    HidePasswordArguments(argc, argv);
    if (!g_commandLine.usageError.empty()) {
        std::fprintf(stderr, "vork: %s\n%s\n", g_commandLine.usageError.c_str(), UsageLine());
        return kUsageStatus;
    }
    if (g_commandLine.showHelp) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    if (g_commandLine.showVersion) {
        std::printf("vork %s\n", VORK_VERSION);
        return 0;
    }
    if (g_commandLine.listAudioDevices) {
        std::vector<std::string> names = AudioDeviceNames();
        if (names.empty())
            std::fprintf(stderr, "vork: no sound output found (%s)\n", AudioDeviceFailure().c_str());
        for (const std::string& name : names) std::printf("%s\n", name.c_str());
        return 0;
    }
    if (g_commandLine.listIssues) {
        for (const LibraryIssue& issue : IssueLibrary())
            std::printf("%s\t%s\n", issue.name.c_str(), issue.path.c_str());
        return 0;
    }
    AudioDeviceChoose(g_commandLine.audioDevice);
    return kRunOn;
}

// Without any display SDL would run on its invisible off-screen driver; say so instead.
int CheckDisplay() {
    std::string problem;
    if (DisplayReachable(&problem)) return 1;
    const std::string text = "No display: " + problem +
                             ".\nStart vork from a desktop session, or name an SDL video driver "
                             "(SDL_VIDEODRIVER=...).";
    ShowReaderMessage("Vork error", text.c_str());
    return 0;
}

int EnterIssueFolder() {
    if (g_commandLine.issueDir.empty()) return 1;
    std::string zipError;
    const std::string folder = IssueFolderToRead(g_commandLine.issueDir, &zipError);
    if (!zipError.empty()) {
        ShowReaderMessage("Vork error", zipError.c_str());
        return 0;
    }
    if (ChangeDirectory(folder.c_str())) return 1;
    std::string text = "Issue folder '" + g_commandLine.issueDir + "' not found!";
    ShowReaderMessage("Vork error", text.c_str());
    return 0;
}

// The platform keeps what it finds (the Windows directory, for the fonts); looked up first,
// as every later step may need it.
// The issue's data file; the preview of an issue in the making (--dev) also reads a folder
// of loose files alone, such as the source folder an issue is packed from.
int FindIssueData() {
    std::string name, why;
    if (g_commandLine.dev && FindDataFile(&name, &why, false) == DATAFILE_ABSENT) {
        SetDataFile("vork.dat");
        return 1;
    }
    return LocateDataFile(g_commandLine.issueDir.empty());
}

// The issue found goes first among those read last: a zip by its own path, anything else
// by its folder. An issue in the making (--dev) is not one of the library's.
void RememberThisIssue(const std::string& startFolder) {
    if (g_commandLine.dev) return;
    std::string named = g_commandLine.issueDir;
    if (!named.empty() && !std::filesystem::path(named).is_absolute()) named = startFolder + "/" + named;
    const bool zip = IsZipName(named) && IsRegularFile(named);
    std::string why;
    if (!RememberIssueRead(zip ? named : CurrentFolder(), &why))
        std::fprintf(stderr, "vork: the issues read last could not be stored: %s\n", why.c_str());
}

void StartPreview() {
    StartDevPreview();
    SetDevStart(g_commandLine.articleTopic, g_commandLine.articleNumber - 1, g_commandLine.articlePage - 1);
    if (!g_floaters.enabled)
        DevWarnOnce(
            "the hidden mode's sprites (bubbletier1.bmp, bubbletier2.bmp, bobble1.bmp, bobble2.bmp) are "
            "missing: the hidden mode only switches its tune");
}

void StoreSystemDirectory() {
    WindowsDirectory();
}

// Where the missing-fonts message sends the reader.
constexpr const char* kFontPackAddress = "https://vork.example.org/fontpack";

int CheckFonts() {
    for (const char* name : {"cour.ttf", "verdana.ttf", "verdanab.ttf", "verdanai.ttf", "verdanaz.ttf"}) {
        if (FontFileFound(name)) continue;
        std::string text = std::string(
                               "Couldn't find all needed Truetype fonts.\n"
                               "Plese download the Vork fontpack from\n\n--> ") +
                           kFontPackAddress +
                           " <--\n\nand copy its content to windows\\fonts or the Vork directory.";
        ShowReaderMessage("Vork error - Fonts not found", text.c_str());
        return 0;
    }
    return 1;
}

// The folder of saved articles: relative names given on the command line count from
// where vork was started, not from the issue folder it works in.
void ChooseSaveFolder(const std::string& startFolder) {
    std::string chosen = g_commandLine.saveDir;
    auto absolute = [](const std::string& path) { return std::filesystem::path(path).is_absolute(); };
    // Started in /home/reader, the name "articles" becomes /home/reader/articles.
    if (!chosen.empty() && !absolute(chosen) && !startFolder.empty()) chosen = startFolder + "/" + chosen;
    if (chosen.empty()) {
        chosen = g_app.saveFolder;  // the stored "save folder", which must be absolute
        const char* home = std::getenv("HOME");
        // Dropping just the tilde keeps the slash: with HOME=/home/reader, "~/texts" becomes
        // /home/reader/texts. Without HOME the tilde stays, and the path is turned down below as
        // not absolute.
        if (chosen.rfind("~/", 0) == 0 && home && *home) chosen = home + chosen.substr(1);
        if (!chosen.empty() && !absolute(chosen)) {
            std::fprintf(stderr,
                         "vork: the stored save folder '%s' is not an absolute path; using the default\n",
                         chosen.c_str());
            chosen.clear();
        }
    }
    // An empty choice leaves the folder to SaveFolderFor. The result replaces the stored text in
    // g_app.
    g_app.saveFolder = SaveFolderFor(chosen, CurrentFolder());
}

int OpenMainDisplay() {
    g_display.scaling = g_app.scaling;
    g_display.windowScale = g_app.windowScale;
    // The window comes back where the last run left it, unless this run asks for a size.
    WindowPlacement place;
    if (g_app.windowScale <= 0 && StoredWindowPlacement(&place)) PlaceNextWindow(place);
    if (OpenDisplay(g_app.screenWidth, g_app.screenHeight, g_app.colorDepth, g_app.windowed, "Vork"))
        return 1;
    FreeAll();
    if (g_app.soundRunning) FreeSound();
    return 0;
}

void Shutdown() {
    StoreWindowState(g_commandLine.windowed >= 0);
    StopDevPreview();
    if (g_app.soundRunning) StopMusic();
    FreeFloaters();
    FreeAll();
    if (g_app.soundRunning) FreeSound();
    DestroyMainWindow();
    PumpMessages();
    VideoStop();
}

int AllocateFrameBuffers() {
    // Widened before multiplying, so that the product is not computed in int.
    size_t pixels = static_cast<size_t>(g_app.screenWidth) * static_cast<size_t>(g_app.screenHeight);
    try {
        for (FrameBuffer* buffer : {&g_app.screenBuf, &g_app.pageBuf, &g_app.workBuf, &g_app.messageBuf}) {
            buffer->assign(pixels, 0);
        }
    } catch (const std::bad_alloc&) {
        FatalError("- error allocating screen page!");
        return 0;
    }
    return 1;
}

int AllocateSnapshotTexels() {
    try {
        g_app.snapshotTexels.assign(kSnapshotTexels, 0);
    } catch (const std::bad_alloc&) {
        FatalError("- out of memory!");
        return 0;
    }
    return 1;
}

template <typename T>
void Release(T& holder) {
    // Swaps with an empty temporary, which takes the memory with it at the end of the statement;
    // clear() would keep a vector's capacity.
    T().swap(holder);
}

}  // namespace

namespace {

int LoadClockDigits() {
    if (LoadClockFont()) return 1;
    FatalError("- error loading clock-font!");
    return 0;
}

// Gives PrepareMenu the signature of a loading step. It passes on the screen buffer's memory, so
// AllocateFrameBuffers must have run.
int PrepareMainMenu() {
    PrepareMenu(g_app.screenBuf.data());
    return 1;
}

int LoadWantedSoundEffects() {
    // Silence counts as success, or a run without sound would stop loading here.
    if (!g_app.soundWanted || !g_app.soundRunning) return 1;
    return LoadSoundEffects();
}

}  // namespace

int LoadAll() {
    // In order; each step has reported its own failure. The splash's bar follows them.
    static int (*const steps[])() = {
        AllocateFrameBuffers, AllocateSnapshotTexels, CreateSceneObjects,
        LoadScreenPictures,   LoadClockDigits,        InitTextEngine,
        LoadOutroScene,       PrepareMainMenu,        LoadWantedSoundEffects,
    };
    const int count = static_cast<int>(sizeof steps / sizeof steps[0]);
    for (int i = 0; i < count; ++i) {
        // The first failing step ends loading, and the later ones do not run.
        if (!steps[i]()) return 0;
        SetSplashProgress(i + 1, count);
    }
    return 1;
}

void FreeAll() {
    Release(g_app.screenBuf);
    Release(g_app.pageBuf);
    Release(g_app.workBuf);
    Release(g_app.messageBuf);
    g_app.picFull.reset();
    g_app.picHelp1.reset();
    g_app.picHelp2.reset();
    g_app.picTopbar.reset();
    g_app.picHelpOverlay.reset();
    FreeClockFont();
    Release(g_app.snapshotTexels);
    // The same condition as in LoadWantedSoundEffects, so effects are freed just when they were to
    // be loaded. The two flags must therefore not change before this runs.
    if (g_app.soundWanted && g_app.soundRunning) FreeSoundEffects();
    FreeSceneObjects();
    DoneTextEngine();
}

// Hooks the music, screenshot and message functions into the modules that call them. VorkMain does
// this before anything else, so the hooks and the icon are in place before the first window.
void ConnectSubsystems() {
    SetPumpTick(MusicTick);
    // The wrapper drops the returned path, as TakeScreenshot reports the outcome itself.
    SetScreenshotFunction([] { TakeScreenshot(); });
    SetMusicMessageFunction(ShowMessage);
    std::vector<uint32_t> icon = DrawAppIcon(kWindowIconSize);
    SetProgramIcon(icon.data(), kWindowIconSize);
}

namespace {

// An issue dropped onto the window while another is read: the reader ends this one (no
// outro) and opens that one.
std::string g_droppedIssue;

void OnDrop(const std::string& path) {
    if (NamesAnIssue(path)) {
        g_droppedIssue = path;
        g_app.exitRequested = 1;
        return;
    }
    ShowMessage(MESSAGE_TEXT, "Not an issue:", Utf8OfMixedText(path.c_str()).c_str());
}

// One issue from the issue folder to the outro; the run's exit status, or kRunOn when an
// issue dropped onto the window is to be read next. firstIssue: the setup dialog may show.
int ReadIssue(const std::string& startFolder, int firstIssue) {
    if (!EnterIssueFolder()) return 1;

    StoreSystemDirectory();
    if (!FindIssueData()) return 1;
    RememberThisIssue(startFolder);
    if (!CheckFonts()) return 1;

    RunChoices run{g_commandLine.windowed, g_commandLine.colorDepth, g_commandLine.sound};
    if (!firstIssue) {
        LoadSettings();  // the dialog was answered for the first issue of this run
    } else if (!RunSetupDialog(g_commandLine.setupForced, run)) {
        return 0;  // cancelled: no message
    }
    ApplyCommandLineOverrides(g_commandLine);
    if (!CheckDataFilePassword()) return 1;
    ChooseSaveFolder(startFolder);
    std::string configProblem;
    if (!ReadConfig(&configProblem)) {
        FatalError(configProblem.empty() ? "- config not loaded!"
                                         : ("- config not loaded! (" + configProblem + ")").c_str());
        return 1;
    }
    SetOverflowNotice(g_config.auaOverflowMessage);
    if (g_commandLine.dev) {
        // The preview keeps out of the way: no splash or title pauses.
        g_config.splashPause = 0;
        g_config.titlePause = 0;
    }
    if (!ShowSplash()) return 1;

    // Without a sound device the program runs silently, saying so once.
    if (g_app.soundRunning && !InitSound()) {
        g_app.soundRunning = 0;
        std::string why = AudioDeviceFailure();
        std::fprintf(stderr, "vork: No sound device: %s, playing without sound\n",
                     why.empty() ? "the sound library could not start" : why.c_str());
    }

    PumpMessages();  // draws the splash window
    int splashStart = GetTicks();
    if (!LoadAll()) return 1;
    WaitOutSplash(splashStart);
    InitFloaters(g_app.screenWidth, g_app.screenHeight);
    CloseSplash();
    if (g_commandLine.dev) StartPreview();

    if (!OpenMainDisplay()) return 1;

    if (g_app.soundRunning && !PlayNextTrack(0)) {
        ShowReaderMessage("Vork error", MusicFailureText().c_str());
        FreeSound();
        return 1;
    }

    RunTitle();
    RunMenu();
    // Closing the window wins over a drop just before it.
    const bool switching = !g_droppedIssue.empty() && !g_app.windowClosed;
    if (!switching) RunOutro();

    Shutdown();
    if (g_app.fatalErrorShown) return 1;
    return switching ? kRunOn : 0;
}

}  // namespace

void ResetStartupState() {
    g_droppedIssue.clear();
}

int VorkMain(int argc, char** argv) {
    ConnectSubsystems();
    SetDropFunction(OnDrop);
    if (int status = HandleCommandLine(argc, argv); status != kRunOn) return status;
    if (!CheckDisplay()) return 1;
    const std::string startFolder = CurrentFolder();
    if (g_commandLine.issueDir.empty() && !g_commandLine.dev) {
        // Several issues and none named: the reader picks one, as if it had been named.
        std::string picked;
        const int choice = PickIssueAtStart(&picked);
        if (choice == PICKER_CANCELLED) return 0;
        if (choice == PICKER_READ) g_commandLine.issueDir = picked;
    }
    int status = ReadIssue(startFolder, 1);
    while (status == kRunOn) {
        // Everything of the issue before goes; the command line's choices stay.
        const CommandLine line = g_commandLine;
        const std::string next = g_droppedIssue;
        g_droppedIssue.clear();
        ResetProgramState();
        ConnectSubsystems();
        SetDropFunction(OnDrop);
        g_commandLine = line;
        g_commandLine.issueDir = next;
        ChangeDirectory(startFolder.c_str());
        status = ReadIssue(startFolder, 0);
    }
    return status;
}
