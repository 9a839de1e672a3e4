/*
 * Keeps the last words given in one string and tells the platform only when new words differ from
 * them.
 */
#include "platform/screen_words.h"

#include "platform/platform_seam.h"

namespace {

std::string& Shown() {
    static std::string words;
    return words;
}

}  // namespace

void ShowScreenWords(const std::string& words) {
    if (words == Shown()) return;
    Shown() = words;
    ScreenWordsChanged(words);
}

const std::string& ScreenWords() {
    return Shown();
}

void ResetScreenWords() {
    Shown().clear();
}
