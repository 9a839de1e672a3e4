// On the desktop the settings file is all there is.
#include "platform/platform_seam.h"

void SettingsStored(const std::string&) {}
