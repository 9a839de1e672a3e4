#include "screens/screen_assets.h"

#include "core/app_state.h"
#include "core/fatal_error.h"
#include "data/image.h"

namespace {

bool Loaded(const ImagePtr& image) {
    return image && !image->pixels.empty();
}

}  // namespace

int LoadScreenPictures() {
    g_app.picHelp1 = LoadImage("_help1.jpg");
    g_app.picFull = LoadImage("_full.jpg");
    g_app.picHelp2 = LoadImage("_help2.jpg");
    g_app.picTopbar = LoadImage("_topbar.jpg");
    g_app.picHelpOverlay = LoadImage("_help_ov.jpg");
    const struct {
        const ImagePtr& image;
        const char* message;
    } checks[] = {
        {g_app.picFull, "- bitmap 'full' not found!"},
        {g_app.picHelp1, "- bitmap 'help1' not found!"},
        {g_app.picHelp2, "- bitmap 'help2' not found!"},
        {g_app.picTopbar, "- bitmap 'topbar' not found!"},
        {g_app.picHelpOverlay, "- bitmap 'helpov' not found!"},
    };
    for (const auto& check : checks) {
        if (!Loaded(check.image)) {
            FatalError(check.message);
            return 0;
        }
    }
    return 1;
}
