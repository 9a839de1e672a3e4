// Articles put together at random from the markup's pieces, well-formed or not: loading
// and drawing never go wrong silently, and a report always comes with a failed result.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "text/aua.h"
#include "text/boxes.h"
#include "text/layout.h"
#include "text_fixture.h"

namespace {

using texttest::Messages;

// Adds nothing to the fixture but a suite name of its own, which also becomes part of the folder
// name.
class RobustnessTest : public texttest::TextTest {};

// Builds the text from up to 120 pieces. The generator is passed by reference and moves on with
// each call, so a fixed seed replays the same series of articles with the same standard library.
std::string RandomArticle(std::mt19937& rng) {
    static const char* pieces[] = {
        "<b>",
        "</b>",
        "<i>",
        "</i>",
        "<ul>",
        "</ul>",
        "<br>",
        "<aj>",
        "<center>",
        "<right>",
        "<left>",
        "<newpage>",
        "<char>",
        "<char <>",
        "<char >>",
        "</link>",
        "<link http://x/>",
        "<font cour>",
        "<font verdana>",
        "<color FF00FF>",
        "<color 1 2>",
        "<bold on>",
        "<italic off>",
        "<rem x>",
        "<image p.bmp>",
        "<imagetrans p.bmp>",
        ">",
        " ",
        "\n",
        "\t",
        "word",
        "a",
        "longerword",
        "\xe4\xf6\xfc",
        "<size ",
        "<tab ",
        "<ctab ",
        "<imagexy p.bmp ",
        "<imagexytrans p.bmp ",
    };
    // Kept apart from the other pieces so that they stay rare. Mixed in evenly, they would spoil
    // so many articles that few would get as far as drawing.
    static const char* faulty[] = {"<image gone.jpg>", "<blink>", "<", "<rem <"};
    static const char* numbers[] = {"0", "-7", "1", "8", "10", "30", "100", "0x40", "999999", "abc", ""};
    // Both bounds of the distribution are inclusive, hence the count minus one.
    std::uniform_int_distribution<int> piece(0, sizeof pieces / sizeof pieces[0] - 1);
    std::uniform_int_distribution<int> number(0, sizeof numbers / sizeof numbers[0] - 1);
    std::uniform_int_distribution<int> length(0, 120);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string text;
    int n = length(rng);
    for (int i = 0; i < n; i++) {
        // 2 of 256 values choose a faulty piece, about one in 128. The 4 has to match the number
        // of entries in faulty.
        const char* p = byte(rng) < 2 ? faulty[byte(rng) % 4] : pieces[piece(rng)];
        text += p;
        if (p[std::strlen(p) - 1] == ' ') {  // a tag waiting for its numbers
            // "<size " can become "<size 30 8>", "<size abc -7>" or, with two empty entries,
            // "<size  >", so tags also meet surplus, unusable and absent values.
            text += numbers[number(rng)];
            text += ' ';
            text += numbers[number(rng)];
            text += '>';
        }
        // About one piece in 32 is followed by a raw byte. It may be zero, which the string keeps
        // because the parser is given the size.
        if (byte(rng) < 8) text += static_cast<char>(byte(rng));
    }
    return text;
}

TEST_F(RobustnessTest, RandomArticlesLoadAndDrawOrSayWhyNot) {
    texttest::WriteBMP(dir_ / "p.bmp", 30, 20,
                       [](int x, int y) { return (x + y) % 3 ? 0xFF00FFu : 0x336699u; });
    std::mt19937 rng(1234);
    int loaded = 0, drawn = 0;
    for (int round = 0; round < 400; round++) {
        std::string text = RandomArticle(rng);
        // Prints the article with a failure, so the case can be repeated without counting rounds.
        SCOPED_TRACE(text);
        Messages().clear();
        AuaArticle article;
        int ok = ParseAUA("r.aua", reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()), &article);
        // Holds in both directions: a failure without a report and a report with a success are
        // equally wrong.
        ASSERT_EQ(ok == 0, !Messages().empty());
        if (!ok) continue;
        loaded++;
        ASSERT_GE(article.pageCount, 1);
        ASSERT_LE(article.pageCount, kAuaMaxPages);
        article.left = 20;
        article.top = 25;
        article.right = 620;
        article.bottom = 430;
        for (int page = 0; page < article.pageCount; page++) {
            // Cleared per page, so that a report from one page isn't charged to the next.
            Messages().clear();
            int rendered = RenderAUA(pixels_.data(), 640, 480, &article, page);
            ASSERT_EQ(rendered == 0, !Messages().empty());
            if (!rendered) continue;
            drawn++;
            int count = -1;
            const LinkEntry* links = GetLinks(&count, &article, page);
            ASSERT_GE(count, 0);
            ASSERT_LE(count, kMaxLinks);
            // The list may be null, so it is tested before use. The length check also shows that
            // each target ends within 256 bytes.
            for (int i = 0; links && i < count; i++) ASSERT_LT(std::strlen(links[i].target), 256u);
        }
        // Pixels hold 0x00RRGGBB, so the top byte must stay zero. The buffer is not cleared
        // between rounds and carries over what earlier articles drew.
        for (uint32_t p : pixels_) ASSERT_EQ(0u, p & 0xFF000000u);
    }
    // Enough of both kinds to mean something.
    EXPECT_GT(loaded, 100);
    EXPECT_GT(drawn, 100);
    // At least one article must have been refused, or the failure path went untested.
    EXPECT_LT(loaded, 400);
}

}  // namespace
