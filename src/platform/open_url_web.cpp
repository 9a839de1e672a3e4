// Links in the browser: the page opens them in a new tab.
#include "platform/platform_seam.h"
#include "platform/web_page_contract.h"

int SystemOpenUrl(const char* target) {
    return PageOpenUrl(target);
}
