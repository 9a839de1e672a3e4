// In the browser the page keeps a copy of the settings file in the browser's storage.
#include "platform/platform_seam.h"
#include "platform/web_page_contract.h"

void SettingsStored(const std::string& path) {
    PageSettingsSaved(path.c_str());
}
