/*
 * Checks that a Windows font file name, in small or capital letters, gives a list of substitutes
 * with the expected first and last names, and that an unlisted name or a null pointer gives no
 * list.
 */
#include "platform/font_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WindowsFontSubstitutes, EveryFaceTheReaderNeedsHasStandInsOfItsStyle) {
    const struct {
        const char* name;
        const char* first;
        const char* last;
    } cases[] = {
        {"verdana.ttf", "tahoma.ttf", "DejaVuSans.ttf"},
        {"VERDANAB.TTF", "tahomabd.ttf", "DejaVuSans-Bold.ttf"},
        {"verdanai.ttf", "segoeuii.ttf", "DejaVuSans-Oblique.ttf"},
        {"verdanaz.ttf", "segoeuiz.ttf", "DejaVuSans-BoldOblique.ttf"},
        {"cour.ttf", "consola.ttf", "DejaVuSansMono.ttf"},
    };
    for (const auto& c : cases) {
        const char* const* list = WindowsFontSubstitutes(c.name);
        ASSERT_NE(list, nullptr) << c.name;
        EXPECT_STREQ(list[0], c.first) << c.name;
        // The list ends with a null entry, so n counts its names and the last one is at n - 1.
        int n = 0;
        while (list[n]) ++n;
        EXPECT_STREQ(list[n - 1], c.last) << c.name;
    }
    EXPECT_EQ(WindowsFontSubstitutes("arial.ttf"), nullptr);
    EXPECT_EQ(WindowsFontSubstitutes(nullptr), nullptr);
}

}  // namespace
