/*
 * Prepares the global program state each screen test starts from and removes it afterwards. SetUp
 * makes a scratch folder the current one, so relative names such as title.bmp resolve inside it,
 * then fills g_app with black buffers and one-colour pictures before it opens the display. Tests
 * add files with WriteFile and MakeBMP and configuration with AddLine, and must do so before the
 * screen code reads them.
 */
#include "screen_fixture.h"

#include <fstream>
#include <iterator>

#include "core/app_state.h"
#include "core/config.h"
#include "screens/floaters.h"
#include "test_fonts.h"
#include "text/font.h"

namespace fs = std::filesystem;

namespace screens_test {

void WriteFile(const fs::path& path, const std::string& bytes) {
    // A bare file name has an empty parent path, for which there is no folder to create.
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string MakeBMP(int width, int height, const std::vector<uint32_t>& pixels) {
    // BMP rows are padded to a multiple of 4 bytes. 3w + w % 4 always divides by 4: width 30 gives
    // 90 + 2 = 92.
    const int fill = width % 4;
    const int dataSize = (width * 3 + fill) * height;
    std::string bmp(54, '\0');
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; i++) bmp[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, 54 + dataSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    bmp[26] = 1;
    bmp[28] = 24;
    // A positive height in the header means bottom row first, so the rows go out in reverse.
    for (int row = height - 1; row >= 0; row--) {
        for (int x = 0; x < width; x++) {
            uint32_t p = pixels[static_cast<size_t>(row) * width + x];
            bmp.push_back(static_cast<char>(p & 0xFF));
            bmp.push_back(static_cast<char>((p >> 8) & 0xFF));
            bmp.push_back(static_cast<char>((p >> 16) & 0xFF));
        }
        bmp.append(static_cast<size_t>(fill), '\0');
    }
    return bmp;
}

namespace {

ImagePtr Plain(int width, int height, uint32_t color) {
    auto image = std::make_unique<ImageData>();
    image->width = width;
    image->height = height;
    image->pixels.assign(static_cast<size_t>(width) * height, color);
    return image;
}

}  // namespace

void ScreenTest::SetUp() {
    vtest::HeadlessTest::SetUp();
    saved_ = fs::current_path();
    dir_ = vtest::MakeScratchFolder("vork-screens");
    fs::current_path(dir_);
    vtest::CopyTestFonts(dir_);
    // Needs the fonts copied just above. A failed ASSERT here skips the test body, but gtest still
    // calls TearDown.
    ASSERT_TRUE(InitTextEngine());

    const size_t pixels = static_cast<size_t>(g_app.screenWidth) * g_app.screenHeight;
    g_app.screenBuf.assign(pixels, 0);
    g_app.pageBuf.assign(pixels, 0);
    g_app.workBuf.assign(pixels, 0);
    g_app.messageBuf.assign(pixels, 0);
    g_app.picFull = Plain(640, 480, kFullColor);
    g_app.picHelp1 = Plain(640, 80, kStripColor);
    g_app.picHelp2 = Plain(640, 80, kStripColor);
    g_app.picTopbar = Plain(640, 20, kStripColor);
    g_app.picHelpOverlay = Plain(640, 480, 0x404040);
    g_app.soundWanted = 0;
    g_app.soundRunning = 0;
    saveDir_ = dir_.string() + "-saved";
    // Clears leftovers of an earlier run; the folder itself is not created here.
    fs::remove_all(saveDir_);
    g_app.saveFolder = saveDir_.string();

    ASSERT_TRUE(vtest::OpenTestDisplay());
    vtest::Pump();
}

void ScreenTest::TearDown() {
    FreeFloaters();
    DoneTextEngine();
    // Some platforms refuse to delete the current folder, so it is left first.
    fs::current_path(saved_);
    fs::remove_all(dir_);
    fs::remove_all(saveDir_);
    vtest::HeadlessTest::TearDown();
}

void ScreenTest::AddLine(const char* section, const char* key, const char* value) {
    ConfigLine& line = g_config.lines[g_config.count++];
    // Text too long for its field is cut off and stays terminated.
    snprintf(line.section, sizeof line.section, "%s", section);
    snprintf(line.key, sizeof line.key, "%s", key);
    snprintf(line.value, sizeof line.value, "%s", value);
}

void ScreenTest::UseSmallIssue() {
    AddLine("topic", "news", "News");
    AddLine("news", "first.aua", "First~one");
    AddLine("!menu", "x", "320");
    AddLine("news", "second.aua", "Hello, World!~two");
    AddLine("topic", "dos", "Old screens");
    AddLine("news", "third.aua", "Third~three");
    AddLine("dos", "screen.bin", "Old screen");
    AddLine("topic", "empty", "Nothing");
    WriteFile(
        dir_ / "first.aua",
        "Page one <link http://example.org/a>two words</link> end <newpage> Page two <newpage> Page three");
    WriteFile(dir_ / "second.aua", "Second <b>article</b>");
    WriteFile(dir_ / "third.aua", "Third");
    std::string font(8, '\0');
    font.append(256 * 14, '\0');
    WriteFile(dir_ / "dos.fnt", font);
    WriteFile(dir_ / "screen.bin", std::string(8000, '\x1F'));
}

}  // namespace screens_test
