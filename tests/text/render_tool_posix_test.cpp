// vorktool render -o against what a shared folder may hold at its outputs: links and FIFOs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "portable.h"
#include "text_fixture.h"

namespace {

namespace fs = texttest::fs;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class RenderOutputTest : public texttest::TextTest {
  protected:
    void SetUp() override {
        texttest::TextTest::SetUp();
        texttest::WriteFile(dir_ / "a.aua", "one<newpage>two<newpage>three");
        texttest::WriteFile(dir_ / "victim.txt", "keep me");
    }
    int Render(const std::string& page, const fs::path& out) {
        int status = vtest::RunProgram(
            VORKTOOL, "render \"" + dir_.string() + "\" a.aua " + page + " -o \"" + out.string() + "\"", "",
            (dir_ / "err.txt").string());
        err_ = ReadAll(dir_ / "err.txt");
        return status;
    }
    std::string err_;
};

// The numbered names were not named by the user: a link there is not written through and
// a FIFO is not waited on; the pages that can be written are.
TEST_F(RenderOutputTest, NumberedPagesNeverGoThroughALinkOrIntoAFifo) {
    ASSERT_EQ(0, symlink((dir_ / "victim.txt").c_str(), (dir_ / "r-1.png").c_str()));
    ASSERT_EQ(0, mkfifo((dir_ / "r-2.png").c_str(), 0600));
    EXPECT_EQ(1, Render("", dir_ / "r.png"));
    EXPECT_EQ("keep me", ReadAll(dir_ / "victim.txt"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "r-1.png")));
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir_ / "r-2.png")));
    EXPECT_NE(std::string::npos, err_.find("r-1.png': is a symbolic link")) << err_;
    EXPECT_NE(std::string::npos, err_.find("r-2.png': is not a regular file")) << err_;
    EXPECT_EQ(std::string("\x89PNG", 4), ReadAll(dir_ / "r-3.png").substr(0, 4));
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(std::string::npos, e.path().filename().string().find(".tmp.")) << e.path();
}

// The file named by -o follows the rules of extract -o: replaced whole, a link followed to
// the regular file it names (which is replaced, the link kept), a FIFO given the bytes.
TEST_F(RenderOutputTest, TheNamedPageIsWrittenAsExtractWritesItsOutput) {
    texttest::WriteFile(dir_ / "old.png", "old bytes");
    ASSERT_EQ(0, Render("2", dir_ / "old.png")) << err_;
    EXPECT_EQ(std::string("\x89PNG", 4), ReadAll(dir_ / "old.png").substr(0, 4));

    ASSERT_EQ(0, symlink((dir_ / "target.png").c_str(), (dir_ / "link.png").c_str()));
    texttest::WriteFile(dir_ / "target.png", "old");
    ASSERT_EQ(0, Render("1", dir_ / "link.png")) << err_;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "link.png")));
    EXPECT_EQ(std::string("\x89PNG", 4), ReadAll(dir_ / "target.png").substr(0, 4));

    ASSERT_EQ(0, mkfifo((dir_ / "pipe.png").c_str(), 0600));
    std::string piped;
    std::thread reader([&] { piped = ReadAll(dir_ / "pipe.png"); });
    EXPECT_EQ(0, Render("3", dir_ / "pipe.png")) << err_;
    reader.join();
    EXPECT_EQ(std::string("\x89PNG", 4), piped.substr(0, 4));
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir_ / "pipe.png")));
}

}  // namespace
