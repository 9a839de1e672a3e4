/*
 * Checks the plain UTF-8 words taken from two kinds of page. Article markup goes through the
 * parser and then AuaPageWords, with the article freed afterwards; a text screen is built cell by
 * cell in memory and read by TextScreenWords. Both drop styling, but they treat blank lines
 * differently.
 */
#include "text/page_words.h"

#include <gtest/gtest.h>

#include <string>

#include "text_fixture.h"

namespace {

using texttest::TextTest;

class PageWordsTest : public TextTest {
  protected:
    // Pages count from 0. A parse that does not return 1, or a page past the last, gives a marker
    // text that no case expects, so the comparison fails.
    std::string WordsOf(const std::string& markup, int page = 0) {
        AuaArticle article;
        if (ParseAUA("t.aua", reinterpret_cast<const unsigned char*>(markup.data()),
                     static_cast<int>(markup.size()), &article) != 1 ||
            page >= static_cast<int>(article.pages.size()))
            return "(not parsed)";
        // The words are held in a string of their own before the article is freed.
        std::string words = AuaPageWords(article.pages[static_cast<size_t>(page)]);
        FreeAUA(&article);
        return words;
    }
};

TEST_F(PageWordsTest, AnArticlePageReadsAsItsWordsAndLines) {
    struct Case {
        const char* markup;
        int page;
        const char* words;
    } cases[] = {
        {"one  two <b>bold</b>plain", 0, "one two boldplain"},
        {"first line<br>second line<br><br>after a gap", 0, "first line\nsecond line\nafter a gap"},
        {"<center>Title<left> and <link http://x.org>a link</link>", 0, "Title and a link"},
        {"page one <newpage> page two", 1, "page two"},
        {"<br>  <br>", 0, ""},
        // Issue text is Windows-1252: curly quotes, the euro sign, Latin-1 letters.
        {"caf\xe9 \x93quoted\x94 \x80", 0, "caf\xc3\xa9 \xe2\x80\x9cquoted\xe2\x80\x9d \xe2\x82\xac"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.words, WordsOf(c.markup, c.page)) << c.markup;
}

TEST(TextScreenWords, RowsOfTheScreenAskedForInCodePage437) {
    TextScreen screen;
    screen.screenCount = 2;
    // Screens lie end to end, each row by row, so put(0, 2, ...) starts at cell 2 *
    // TEXT_SCREEN_COLUMNS.
    screen.cells.resize(2 * TEXT_SCREEN_COLUMNS * TEXT_SCREEN_ROWS);
    auto put = [&](int index, int row, const std::string& text) {
        for (size_t i = 0; i < text.size(); ++i)
            screen.cells[(static_cast<size_t>(index) * TEXT_SCREEN_ROWS + row) * TEXT_SCREEN_COLUMNS + i]
                .character = static_cast<uint8_t>(text[i]);
    };
    put(0, 1, "  Caf\x82 \x01  ");
    put(0, 2, "next");
    put(0, 10, "far below");
    put(1, 0, "second screen");
    // Leading spaces stay and trailing ones go. The empty top row is dropped, and the seven empty
    // rows 3 to 9 shrink to one blank line.
    EXPECT_EQ("  Caf\xc3\xa9 \xe2\x98\xba\nnext\n\nfar below", TextScreenWords(screen, 0));
    EXPECT_EQ("second screen", TextScreenWords(screen, 1));
    EXPECT_EQ("", TextScreenWords(screen, 2));
    EXPECT_EQ("", TextScreenWords(screen, -1));
    screen.cells.resize(10);  // a document shorter than it says
    // Screen 1 is still within screenCount, so only the number of cells can tell that it is not
    // there.
    EXPECT_EQ("", TextScreenWords(screen, 1));
}

}  // namespace
