/*
 * Checks how the program starts, reports errors and reads its command line. Failures are raised
 * through FatalError, ShowErrorAndClose, LoadAll or a whole VorkMain run, then judged by the exact
 * text captured from stderr and by the state left in g_display and g_app. Command lines go through
 * ParseCommandLine into a CommandLine, whose given values ApplyCommandLineOverrides carries over
 * to g_app. VorkMain is expected to return 0 after printing the version, 1 when start-up fails and
 * 2 for a misused option. A stderr or stdout capture must be read back before the next one on that
 * stream begins.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/command_line.h"
#include "core/app_state.h"
#include "core/fatal_error.h"
#include "core/input.h"
#include "display/main_window.h"
#include "platform/window.h"
#include "test_support.h"

namespace {

// Adds nothing to its base; it only gives the start-up tests their own suite name on the shared
// headless set-up.
class StartupTest : public vtest::HeadlessTest {};

// FatalError returns to its caller, so the test can go on to look at what is left: display
// stopped, window gone, and later frames ignored.
TEST_F(StartupTest, FatalErrorShowsTheExceptionTextAndClosesEverything) {
    ASSERT_TRUE(vtest::OpenTestDisplay());
    vtest::Pump();
    std::vector<uint32_t> frame(640 * 480, 0x00FFFFFF);
    testing::internal::CaptureStderr();
    FatalError("- load3ds failed!");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Vork error: EXCEPTION: '- load3ds failed!'\n");
    EXPECT_EQ(g_display.stopped, 1);
    EXPECT_FALSE(WindowExists());
    // Counted after FatalError, so a frame shown while closing cannot be mistaken for one shown by
    // the PresentFrame call below.
    int before = vtest::ShownFrameCount();
    PresentFrame(frame.data(), 640 * 480);
    EXPECT_EQ(vtest::ShownFrameCount(), before);
    // The destroyed window posted the quit message: every loop ends at its next pump.
    vtest::Pump();
    EXPECT_EQ(g_app.windowClosed, 1);
}

// Both encodings can meet in one message, so the conversion has to work byte by byte: a lone FC
// becomes C3 BC and 93 becomes E2 80 9C, while the pair C3 B6 is already valid UTF-8 and must pass
// through unchanged instead of being encoded twice.
TEST_F(StartupTest, MessagesReachTheBoxAndStderrAsUtf8) {
    // A name from vork.cfg in Windows-1252 beside a path the file system gave in UTF-8.
    testing::internal::CaptureStderr();
    // The literal is split after \xDF because a hex escape takes in every hex digit that follows;
    // joined up, the "e" and "b" of "e.bmp" would become part of the number.
    FatalError(
        "File not found: Gr\xFC\xDF"
        "e.bmp \x93quoted\x94 in /home/j\xC3\xB6rg");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Vork error: EXCEPTION: 'File not found: Gr\xC3\xBC\xC3\x9F"
              "e.bmp \xE2\x80\x9Cquoted\xE2\x80\x9D in /home/j\xC3\xB6rg'\n");
}

// Uncut, the formatted text would be 12 + 3000 + 1 = 3013 characters: the opening "EXCEPTION: '",
// the text and the closing quote. The limit applies to this whole, so the opening uses up 12 of
// the 1023 characters.
TEST_F(StartupTest, FatalErrorCutsLongTextsToItsBuffer) {
    std::string text(3000, 'x');
    testing::internal::CaptureStderr();
    FatalError(text.c_str());
    std::string err = testing::internal::GetCapturedStderr();
    // "Vork error: " + 1023 characters of the formatted text + the line end added for stderr.
    EXPECT_EQ(err.size(), 12u + 1023u + 1u);
    EXPECT_EQ(err.substr(0, 24), "Vork error: EXCEPTION: '");
}

// A null text skips the report but not the shutdown, so stderr stays empty while the display is
// still stopped.
TEST_F(StartupTest, NullTextShowsNoBoxButStillStops) {
    testing::internal::CaptureStderr();
    ShowErrorAndClose(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(g_display.stopped, 1);
}

// Loading stops at the first failure and returns 0, leaving behind what was already allocated.
// FreeAll therefore has to cope with a half-loaded state, and with being called again when nothing
// is left.
TEST_F(StartupTest, PartialLoadAllIsReportedAndFreedSafely) {
    // No issue here: the frame buffers come first, then the first picture is missing.
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadAll(), 0);
    std::string err = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test; the name of the missing picture is left open.
    EXPECT_EQ(err.rfind("Vork error: EXCEPTION: '- ", 0), 0u) << err;
    for (const FrameBuffer* b : {&g_app.screenBuf, &g_app.pageBuf, &g_app.workBuf, &g_app.messageBuf}) {
        EXPECT_EQ(b->size(), 640u * 480u);
    }
    // 524288 / 4 = 131072 elements.
    EXPECT_EQ(g_app.snapshotTexels.size() * 4, 524288u);
    FreeAll();
    EXPECT_TRUE(g_app.screenBuf.empty());
    // Capacity is checked as well as emptiness because clear() on a vector would leave the memory
    // allocated.
    EXPECT_EQ(g_app.screenBuf.capacity(), 0u);
    EXPECT_TRUE(g_app.messageBuf.empty());
    EXPECT_TRUE(g_app.snapshotTexels.empty());
    FreeAll();
    EXPECT_TRUE(g_app.screenBuf.empty());
}

// VorkMain makes the issue folder the current directory, which belongs to the whole process. The
// test saves the old one and puts it back before any check, so that a failed check cannot leave
// later tests in a deleted folder.
TEST_F(StartupTest, MissingDataFileEndsStartUpWithItsMessage) {
    namespace fs = std::filesystem;
    fs::path before = fs::current_path();
    fs::path empty = vtest::MakeScratchFolder("vork-startup");
    fs::create_directories(empty / "data");
    std::string dir = empty.string();
    // Resolved now because canonical() needs an existing folder and this one is removed before the
    // comparison. The message shows the resolved path, which can differ from the one passed in,
    // for instance when the scratch folder is reached through a symbolic link.
    std::string shown = fs::canonical(empty).string();
    char arg0[] = "vork", arg1[] = "--issue";
    char* argv[] = {arg0, arg1, dir.data(), nullptr};
    testing::internal::CaptureStderr();
    int rc = VorkMain(3, argv);
    std::string err = testing::internal::GetCapturedStderr();
    // Must come before the two lines below: one changes the current directory back, and the other
    // deletes the folder that equivalent() has to find.
    bool ranInIssue = fs::equivalent(fs::current_path(), empty);
    fs::current_path(before);
    fs::remove_all(empty);
    EXPECT_EQ(rc, 1);
    // The folder named on the command line is the only place looked in, and the message names it.
    EXPECT_EQ(err,
              "Vork error: EXCEPTION: 'Datafile (vork.dat) not found!\nPlease reinstall Vork.\n"
              "Looked for data/vork.dat and vork.dat in " +
                  shown + ".'\n");
    EXPECT_TRUE(ranInIssue);
    EXPECT_FALSE(WindowExists());
}

// This message has no "EXCEPTION: '...'" wrapping, unlike those that come through FatalError, but
// the status is 1 all the same.
TEST_F(StartupTest, MissingIssueFolderIsReported) {
    char arg0[] = "vork", arg1[] = "--issue", arg2[] = "/nonexistent/vork-issue";
    char* argv[] = {arg0, arg1, arg2, nullptr};
    testing::internal::CaptureStderr();
    EXPECT_EQ(VorkMain(3, argv), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Vork error: Issue folder '/nonexistent/vork-issue' not found!\n");
}

TEST(CommandLineTest, OptionsAndWhatForcesTheSetup) {
    // Expected values for one command line. An option that was not given leaves -1 in windowed,
    // sound and scaling, and 0 in depth and scale, so that "off" (0) can be told from "not
    // mentioned".
    struct Case {
        std::vector<const char*> args;
        int windowed, depth, sound, setup;
        std::string issue;
        size_t unrecognised;
        std::string error;
        // The defaults let rows that don't concern scaling or the save folder stop after the error
        // text.
        int scale = 0, scaling = -1;
        std::string saveDir = "";
    };
    // Later options win: --windowed then --fullscreen gives 0. An error does not stop the parsing:
    // in "--bpp --windowed" the second word is not taken as the depth, so the row expects the
    // error and windowed 1 together. Only --password accepts a value that starts with a dash.
    const Case cases[] = {
        {{}, -1, 0, -1, 0, "", 0, ""},
        {{"--windowed"}, 1, 0, -1, 0, "", 0, ""},
        {{"--windowed", "--fullscreen"}, 0, 0, -1, 0, "", 0, ""},
        {{"--bpp", "16"}, -1, 16, -1, 0, "", 0, ""},
        {{"--bpp=24", "--no-sound"}, -1, 24, 0, 0, "", 0, ""},
        {{"--bpp", "32", "--sound"}, -1, 32, 1, 0, "", 0, ""},
        {{"--setup"}, -1, 0, -1, 1, "", 0, ""},
        {{"--issue", "demo dir", "--windowed"}, 1, 0, -1, 0, "demo dir", 0, ""},
        {{"--issue=x"}, -1, 0, -1, 0, "x", 0, ""},
        {{"--scale", "3", "--scaling", "Integer"}, -1, 0, -1, 0, "", 0, "", 3, 2},
        {{"--scaling=sharp", "--save-dir", "/tmp/saved"}, -1, 0, -1, 0, "", 0, "", 0, 1, "/tmp/saved"},
        // A plain word is the "non-empty command line" that shows the setup dialog.
        {{"hello"}, -1, 0, -1, 1, "", 1, ""},
        // Misused options end the run with the usage line; the first one is named.
        {{"--frobnicate", "--windowed"}, 1, 0, -1, 0, "", 0, "unknown option '--frobnicate'"},
        {{"-windowed"}, -1, 0, -1, 0, "", 0, "unknown option '-windowed'"},
        {{"--bpp", "8"}, -1, 0, -1, 0, "", 0, "--bpp takes 16, 24 or 32"},
        {{"--bpp", "--windowed"}, 1, 0, -1, 0, "", 0, "--bpp takes 16, 24 or 32"},
        {{"--issue"}, -1, 0, -1, 0, "", 0, "--issue needs a folder"},
        {{"--issue", "--windowed"}, 1, 0, -1, 0, "", 0, "--issue needs a folder"},
        // A launcher's --issue=%f without a file: the default folder, no setup forced.
        {{"--issue="}, -1, 0, -1, 0, "", 0, ""},
        {{"--save-dir"}, -1, 0, -1, 0, "", 0, "--save-dir needs a folder"},
        {{"--scale", "0"}, -1, 0, -1, 0, "", 0, "--scale takes a whole number from 1 to 16"},
        {{"--scale", "2x"}, -1, 0, -1, 0, "", 0, "--scale takes a whole number from 1 to 16"},
        {{"--scaling", "blurry"}, -1, 0, -1, 0, "", 0, "--scaling takes smooth, sharp or integer"},
        // A password that looks like an option is still the password, never reported back.
        {{"--password", "-s3cret", "--windowed"}, 1, 0, -1, 0, "", 0, ""},
    };
    for (const Case& c : cases) {
        // The program name goes first and must be skipped; read as a plain word, it would force
        // the setup in every row.
        std::vector<const char*> argv{"vork"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        CommandLine line;
        ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &line);
        std::string name = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(line.windowed, c.windowed) << name;
        EXPECT_EQ(line.colorDepth, c.depth) << name;
        EXPECT_EQ(line.sound, c.sound) << name;
        EXPECT_EQ(line.setupForced, c.setup) << name;
        EXPECT_EQ(line.issueDir, c.issue) << name;
        EXPECT_EQ(line.unrecognised.size(), c.unrecognised) << name;
        EXPECT_EQ(line.usageError, c.error) << name;
        EXPECT_EQ(line.windowScale, c.scale) << name;
        EXPECT_EQ(line.scaling, c.scaling) << name;
        EXPECT_EQ(line.saveDir, c.saveDir) << name;
    }
}

TEST(CommandLineTest, MisusedOptionsEndWithTheUsageLineAndStatus2) {
    const struct {
        std::vector<const char*> args;
        const char* message;
    } cases[] = {
        {{"--frobnicate"}, "vork: unknown option '--frobnicate'\n"},
        {{"--issue"}, "vork: --issue needs a folder\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words{"vork"};
        for (const char* a : c.args) words.push_back(a);
        std::vector<char*> argv;
        // Pointers are taken only once words is complete, since a growing vector moves its strings
        // and would leave earlier pointers dangling.
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        EXPECT_EQ(VorkMain(static_cast<int>(words.size()), argv.data()), 2) << c.message;
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, std::string(c.message) + UsageLine() + "\n");
        EXPECT_EQ(out, "");
    }
}

// Values are overwritten in place, character for character, in both spellings: the 7 characters of
// "-s3cret" become 7 x's, and only the "pw" after the equals sign is replaced. The arguments are
// therefore writable arrays, not literals.
TEST(CommandLineTest, PasswordsAreHiddenFromTheProcessList) {
    char a0[] = "vork", a1[] = "--password", a2[] = "-s3cret", a3[] = "--password=pw", a4[] = "--windowed",
         a5[] = "--password";
    char* argv[] = {a0, a1, a2, a3, a4, a5, nullptr};
    HidePasswordArguments(6, argv);
    EXPECT_STREQ(a1, "--password");
    EXPECT_STREQ(a2, "xxxxxxx");
    EXPECT_STREQ(a3, "--password=xx");
    EXPECT_STREQ(a4, "--windowed");
    EXPECT_STREQ(a5, "--password");  // no value follows: nothing else is touched
}

TEST(CommandLineTest, HelpAndVersion) {
    const char* help[] = {"vork", "--help"};
    CommandLine line;
    ParseCommandLine(2, help, &line);
    EXPECT_EQ(line.showHelp, 1);
    EXPECT_EQ(line.setupForced, 0);
    const char* version[] = {"vork", "--version"};
    // The same CommandLine is used again on purpose: showHelp, set by the first parse, has to be
    // back at 0 after the second.
    ParseCommandLine(2, version, &line);
    EXPECT_EQ(line.showVersion, 1);
    EXPECT_EQ(line.showHelp, 0);

    char arg0[] = "vork", arg1[] = "--version";
    char* argv[] = {arg0, arg1, nullptr};
    testing::internal::CaptureStdout();
    EXPECT_EQ(VorkMain(2, argv), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("vork ", 0), 0u);
}

// Only windowed and sound are set; colorDepth keeps its "not given" value, so the 24 already in
// g_app must survive.
TEST(CommandLineTest, OverridesChangeOnlyWhatWasGiven) {
    g_app.colorDepth = 24;
    g_app.windowed = 0;
    CommandLine line;
    line.windowed = 1;
    line.sound = 0;
    ApplyCommandLineOverrides(line);
    EXPECT_EQ(g_app.windowed, 1);
    EXPECT_EQ(g_app.colorDepth, 24);
    EXPECT_EQ(g_app.soundWanted, 0);
    EXPECT_EQ(g_app.soundRunning, 0);
}

}  // namespace

// The article is written TOPIC/N/PAGE, and missing numbers count as 1: "news/3" is article 3, page
// 1. The order of --dev and --article doesn't matter, but --article without --dev is an error.
TEST(CommandLineTest, ThePreviewAndTheArticleItOpens) {
    struct Case {
        std::vector<const char*> args;
        int dev;
        std::string topic;
        int article, page;
        std::string error;
    };
    const Case cases[] = {
        {{"--dev"}, 1, "", 1, 1, ""},
        {{"--dev", "--article", "news"}, 1, "news", 1, 1, ""},
        {{"--dev", "--article=news/3"}, 1, "news", 3, 1, ""},
        {{"--article", "news/2/4", "--dev"}, 1, "news", 2, 4, ""},
        {{"--article", "news"}, 0, "news", 1, 1, "--article opens an article in the preview: add --dev"},
        {{"--dev", "--article"},
         1,
         "",
         1,
         1,
         "--article takes TOPIC, TOPIC/N or TOPIC/N/PAGE (N and PAGE from 1)"},
        {{"--dev", "--article", "news/0"},
         1,
         "news",
         1,
         1,
         "--article takes TOPIC, TOPIC/N or TOPIC/N/PAGE (N and PAGE from 1)"},
        {{"--dev", "--article", "news/1/x"},
         1,
         "news",
         1,
         1,
         "--article takes TOPIC, TOPIC/N or TOPIC/N/PAGE (N and PAGE from 1)"},
        {{"--dev", "--article", "/2"},
         1,
         "",
         1,
         1,
         "--article takes TOPIC, TOPIC/N or TOPIC/N/PAGE (N and PAGE from 1)"},
        {{"--dev", "--article", "a/1/2/3"},
         1,
         "",
         1,
         1,
         "--article takes TOPIC, TOPIC/N or TOPIC/N/PAGE (N and PAGE from 1)"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"vork"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        CommandLine line;
        ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &line);
        // The row with --dev alone has no second word, so it is labelled by its first.
        const std::string name = c.args.size() > 1 ? c.args[1] : c.args[0];
        EXPECT_EQ(line.dev, c.dev) << name;
        EXPECT_EQ(line.usageError, c.error) << name;
        // After an error the article fields are not compared, so the topic and numbers in those
        // rows say nothing about what the parser leaves there.
        if (!c.error.empty()) continue;
        EXPECT_EQ(line.articleTopic, c.topic) << name;
        EXPECT_EQ(line.articleNumber, c.article) << name;
        EXPECT_EQ(line.articlePage, c.page) << name;
    }
}
