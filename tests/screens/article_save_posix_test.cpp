// Saving where the system gives no folder or forbids writing: the message keeps its words
// and says why and where, on the screen and on standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/app_state.h"
#include "core/config.h"
#include "screen_fixture.h"
#include "screens/article_doc.h"
#include "screens/article_save.h"
#include "screens/message.h"

using namespace screens_test;
namespace fs = std::filesystem;

namespace {

// Sets (or with null unsets) an environment variable for the test's length.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

  private:
    std::string name_, old_;
    bool had_ = false;
};

class ArticleSavePosixTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        AddLine("topic", "a", "Topic");
        AddLine("a", "one.aua", "Article");
        WriteFile(dir_ / "one.aua", "one");
    }
    // The save's outcome: the message's two lines and what standard error got.
    std::string Save() {
        ArticleDoc doc;
        EXPECT_EQ(1, LoadArticle("one.aua", &doc));
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(0, SaveArticleLine(1, doc));
        err_ = ::testing::internal::GetCapturedStderr();
        FreeArticle(&doc);
        EXPECT_STREQ("Error saving article", g_message.text[0]);
        EXPECT_NE(std::string::npos, err_.find(std::string("Error saving article ") + g_message.text[1]))
            << err_;
        return g_message.text[1];
    }
    std::string err_;
};

TEST_F(ArticleSavePosixTest, WithoutAHomeTheMessageSaysSo) {
    ScopedEnvironment home("HOME", nullptr), config("XDG_CONFIG_HOME", nullptr),
        documents("XDG_DOCUMENTS_DIR", nullptr);
    g_app.saveFolder.clear();
    EXPECT_EQ("no folder to save into: HOME is not set", Save());
}

TEST_F(ArticleSavePosixTest, AFolderThatCannotBeMadeIsNamedWithTheReason) {
    // A read-only folder stops a normal user; nothing can be made under /proc, even by root.
    fs::create_directories(saveDir_);
    chmod(saveDir_.c_str(), 0500);
    const std::string folder =
        geteuid() == 0 ? std::string("/proc/vork-save-test/issue") : (saveDir_ / "issue").string();
    g_app.saveFolder = folder;
    const std::string why = Save();
    chmod(saveDir_.c_str(), 0700);
    ASSERT_EQ(0u, why.find(folder + ": ")) << why;
    EXPECT_GT(why.size(), folder.size() + 2);
}

TEST_F(ArticleSavePosixTest, AFileThatCannotBeWrittenIsNamedWithTheReason) {
    fs::create_directories(saveDir_);
    chmod(saveDir_.c_str(), 0500);
    const bool root = geteuid() == 0;
    if (root) fs::create_directories(saveDir_ / "Article.htm");  // root writes anywhere: block the name
    const std::string why = Save();
    chmod(saveDir_.c_str(), 0700);
    EXPECT_EQ(0u, why.find((saveDir_ / "Article.htm").string() + ": ")) << why;
    EXPECT_NE(std::string::npos, why.find(root ? "is not a regular file" : "Permission denied")) << why;
}

// A save killed half-way leaves NAME.htm.tmp.PID; the next save of any article clears it,
// but not the temporary of a process that still runs, nor anything else in the folder.
TEST_F(ArticleSavePosixTest, TheNextSaveClearsTemporariesOfKilledSaves) {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    waitpid(child, &status, 0);
    fs::create_directories(saveDir_);
    const std::string dead = "Other_article.htm.tmp." + std::to_string(child);
    const std::string alive = "Other_article.htm.tmp." + std::to_string(getppid());
    WriteFile(saveDir_ / dead, std::string(4096, 'x'));
    WriteFile(saveDir_ / alive, "another reader is writing this");
    WriteFile(saveDir_ / "notes.tmp.txt", "mine");
    ArticleDoc doc;
    ASSERT_EQ(1, LoadArticle("one.aua", &doc));
    EXPECT_EQ(1, SaveArticleLine(1, doc));
    FreeArticle(&doc);
    EXPECT_FALSE(fs::exists(saveDir_ / dead));
    EXPECT_TRUE(fs::exists(saveDir_ / alive));
    EXPECT_TRUE(fs::exists(saveDir_ / "notes.tmp.txt"));
    EXPECT_TRUE(fs::exists(saveDir_ / "Article.htm"));
}

}  // namespace
