// In the browser the page mirrors the screen's words into its live region.
#include "platform/platform_seam.h"
#include "platform/web_page_contract.h"

void ScreenWordsChanged(const std::string& words) {
    PageShowWords(words.c_str());
}
