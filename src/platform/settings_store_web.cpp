// In the browser the settings file lives on the page's persistent file system (IDBFS, kept
// in IndexedDB): the page syncs it in before the reader starts and out after each save.
// The page's own switches read and change it through the same parser as the reader.
#include <emscripten.h>

#include <string>

#include "platform/platform_seam.h"
#include "platform/settings_store.h"
#include "platform/web_page_contract.h"

void SettingsStored(const std::string& path) {
    PageSettingsSaved(path.c_str());
}

// The stored value of name, or null when the file holds none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* VorkSettingValue(const char* name) {
    static std::string value;
    SettingsValues values;
    if (!name || ReadSettingsFile(values) != SETTINGS_READ) return nullptr;
    for (const auto& [key, v] : values)
        if (key == name) {
            value = v;
            return value.c_str();
        }
    return nullptr;
}

// Stores name=value, keeping every other line; 1 when it was written.
extern "C" EMSCRIPTEN_KEEPALIVE int VorkSetSetting(const char* name, const char* value) {
    if (!name || !value) return 0;
    SettingsValues values;
    ReadSettingsFile(values);
    bool found = false;
    for (auto& [key, v] : values)
        if (key == name) {
            v = value;
            found = true;
        }
    if (!found) values.emplace_back(name, value);
    return WriteSettingsFile(values);
}
