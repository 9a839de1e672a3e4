// Message boxes in the browser: the page draws each as a dialog of its own.
#include "platform/message_box.h"
#include "platform/platform_seam.h"
#include "platform/web_page_contract.h"

int IsHeadless() {
    return 0;
}

void ShowSystemMessageBox(const char* caption, const char* text) {
    PageMessageBox(caption, text);
}
