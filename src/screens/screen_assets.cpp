/*
 * Reads the five fixed pictures into g_app, from where the screens draw them. The start-up load
 * tries all five before it reports a failure, while the reload gathers new pictures aside and
 * swaps them in together. Both use the kind in ImageError to tell a file that was refused from one
 * that was not found.
 */
#include "screens/screen_assets.h"

#include <string>

#include "core/app_state.h"
#include "core/fatal_error.h"
#include "data/image.h"

namespace {

bool Loaded(const ImagePtr& image) {
    return image && !image->pixels.empty();
}

}  // namespace

int LoadScreenPictures() {
    struct Picture {
        ImagePtr& image;
        const char* file;
        const char* message;
        std::string refused;  // why a picture that is there cannot be shown
    };
    Picture full{g_app.picFull, "_full.jpg", "- bitmap 'full' not found!", ""};
    Picture help1{g_app.picHelp1, "_help1.jpg", "- bitmap 'help1' not found!", ""};
    Picture help2{g_app.picHelp2, "_help2.jpg", "- bitmap 'help2' not found!", ""};
    Picture topbar{g_app.picTopbar, "_topbar.jpg", "- bitmap 'topbar' not found!", ""};
    Picture overlay{g_app.picHelpOverlay, "_help_ov.jpg", "- bitmap 'helpov' not found!", ""};
    for (Picture* p : {&help1, &full, &help2, &topbar, &overlay}) {
        ImageError why;
        p->image = LoadImage(p->file, &why);
        if (!p->image && why.kind == IMAGE_REFUSED)
            p->refused = std::string("- bitmap '") + p->file + "' " + why.text + "!";
    }
    // Checked in another order than loaded: when several fail, 'full' is reported first. A refusal
    // text takes the place of the fixed "not found" message.
    for (Picture* p : {&full, &help1, &help2, &topbar, &overlay}) {
        if (!Loaded(p->image)) {
            FatalError(p->refused.empty() ? p->message : p->refused.c_str());
            return 0;
        }
    }
    return 1;
}

int ReloadScreenPictures(std::string* why) {
    // Must keep the order of files below, since index i pairs a slot with its name.
    ImagePtr* const shown[] = {&g_app.picFull, &g_app.picHelp1, &g_app.picHelp2, &g_app.picTopbar,
                               &g_app.picHelpOverlay};
    const char* const files[] = {"_full.jpg", "_help1.jpg", "_help2.jpg", "_topbar.jpg", "_help_ov.jpg"};
    ImagePtr fresh[5];
    for (int i = 0; i < 5; ++i) {
        ImageError refused;
        fresh[i] = LoadImage(files[i], &refused);
        if (Loaded(fresh[i])) continue;
        *why = std::string(files[i]) + " " + (refused.kind == IMAGE_REFUSED ? refused.text : "is not found");
        return 0;
    }
    // Reached after five good loads; the return above leaves g_app untouched.
    for (int i = 0; i < 5; ++i) *shown[i] = std::move(fresh[i]);
    return 1;
}
