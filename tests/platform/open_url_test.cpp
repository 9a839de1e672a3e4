/*
 * Checks which targets OpenUrl hands on, with Record in the opener's place so that no program is
 * started.
 */
#include "platform/open_url.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform_seams.h"

namespace {

std::vector<std::string> g_opened;

int Record(const char* target) {
    g_opened.push_back(target);
    return 1;
}

TEST(OpenUrl, TargetsReachTheOpenerAsTheyAreExceptOptionLikeOnes) {
    g_opened.clear();
    SetOpenUrlHandler(Record);
    EXPECT_EQ(OpenUrl("http://example.org/a b"), 1);
    EXPECT_EQ(OpenUrl("mailto:someone@example.org"), 1);
    EXPECT_EQ(OpenUrl("--help"), 0);
    EXPECT_EQ(OpenUrl("-x"), 0);
    EXPECT_EQ(OpenUrl(""), 0);
    EXPECT_EQ(OpenUrl(nullptr), 0);
    SetOpenUrlHandler(nullptr);
    // Only the two accepted targets are here, unchanged and in call order; the refused ones never
    // reached Record.
    EXPECT_EQ(g_opened, (std::vector<std::string>{"http://example.org/a b", "mailto:someone@example.org"}));
}

}  // namespace
