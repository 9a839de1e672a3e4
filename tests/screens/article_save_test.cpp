#include "screens/article_save.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/app_state.h"
#include "core/config.h"
#include "screen_fixture.h"
#include "screens/article_doc.h"
#include "screens/message.h"

using namespace screens_test;
namespace fs = std::filesystem;

namespace {

// The message's path ends in the file's name, after either separator (Windows shows "\\").
bool NamesFile(const std::string& shown, const std::string& name) {
    return shown.size() > name.size() && shown.compare(shown.size() - name.size(), name.size(), name) == 0 &&
           (shown[shown.size() - name.size() - 1] == '/' || shown[shown.size() - name.size() - 1] == '\\');
}

class ArticleSaveTest : public ScreenTest {
  protected:
    // Titles that the save rule names alike, one article listed in two topics, and one
    // title of its own.
    void SetUp() override {
        ScreenTest::SetUp();
        AddLine("topic", "a", "First topic");
        AddLine("a", "one.aua", "Same title~x");
        AddLine("a", "two.aua", "Same title~y");
        AddLine("topic", "b", "Second topic");
        AddLine("b", "three.aua", "same:title");
        AddLine("b", "ONE.AUA", "Same title~x");
        AddLine("b", "other.aua", "Other");
        AddLine("b", "screen.bin", "Same title");
        WriteFile(dir_ / "one.aua", "one <image pics/p.bmp>");
        WriteFile(dir_ / "two.aua", "two <image more/p.bmp>");
        WriteFile(dir_ / "three.aua", "three");
        WriteFile(dir_ / "other.aua", "other");
        WriteFile(dir_ / "screen.bin", std::string(4000, 'S'));
        WriteFile(dir_ / "dos.fnt", std::string(8 + 256 * 14, '\0'));
        WriteFile(dir_ / "pics" / "p.bmp", "picture of one");
        WriteFile(dir_ / "more" / "p.bmp", "picture of two");
    }
    int Save(int line) {
        ArticleDoc doc;
        EXPECT_EQ(1, LoadArticle(g_config.lines[line].key, &doc));
        const int saved = SaveArticleLine(line, doc);
        FreeArticle(&doc);
        return saved;
    }
    std::map<std::string, std::string> Saved() {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(saveDir_))
            files[e.path().filename().string()] = ReadFile(e.path());
        return files;
    }
};

TEST_F(ArticleSaveTest, TitlesThatCleanUpAlikeGetNamesOfTheirOwn) {
    EXPECT_EQ("Same_title.htm", ArticleSaveName(1));
    EXPECT_EQ("Same_title-2.htm", ArticleSaveName(2));
    EXPECT_EQ("same_title-3.htm", ArticleSaveName(4));  // letter case does not tell files apart
    EXPECT_EQ("Same_title.htm", ArticleSaveName(5));    // the first article again
    EXPECT_EQ("Other.htm", ArticleSaveName(6));
    EXPECT_EQ("Same_title.bin", ArticleSaveName(7));  // a text screen is saved as .bin
}

TEST_F(ArticleSaveTest, NoSaveReplacesAnotherArticlesAndSavingAgainChangesNothing) {
    for (int line : {1, 2, 4, 7}) ASSERT_EQ(1, Save(line)) << line;
    auto files = Saved();
    ASSERT_EQ(7u, files.size());
    EXPECT_NE(std::string::npos, files.at("Same_title.htm").find("one"));
    EXPECT_NE(std::string::npos, files.at("Same_title-2.htm").find("two"));
    EXPECT_NE(std::string::npos, files.at("same_title-3.htm").find("three"));
    EXPECT_EQ(std::string(4000, 'S'), files.at("Same_title.bin"));
    EXPECT_EQ(1u, files.count("Same_title.txt"));  // the screens' text beside them
    // Each page shows its own picture.
    EXPECT_NE(std::string::npos, files.at("Same_title.htm").find("<img src=\"Same_title.p.bmp\">"));
    EXPECT_NE(std::string::npos, files.at("Same_title-2.htm").find("<img src=\"Same_title-2.p.bmp\">"));
    EXPECT_EQ("picture of one", files.at("Same_title.p.bmp"));
    EXPECT_EQ("picture of two", files.at("Same_title-2.p.bmp"));
    // The message names the file.
    EXPECT_STREQ("Saved as", g_message.text[0]);
    EXPECT_TRUE(NamesFile(g_message.text[1], "Same_title.bin")) << g_message.text[1];

    // Again, and through the other topic's line of the first article: the same files.
    for (int line : {2, 1, 5, 4, 7}) ASSERT_EQ(1, Save(line)) << line;
    EXPECT_TRUE(files == Saved());
    EXPECT_TRUE(NamesFile(g_message.text[1], "Same_title.bin")) << g_message.text[1];
}

}  // namespace
