// Desktops keep the screen's words for whoever asks (ScreenWords); no page shows them.
#include "platform/platform_seam.h"

void ScreenWordsChanged(const std::string&) {}
