/*
 * Holds one process-wide copy of a square image that a setter replaces or clears and a later call
 * hands to SDL for a given window, with size 0 standing for no icon.
 */
#include "platform/window_icon.h"

#include <SDL.h>

#include <vector>

namespace {

struct ProgramIcon {
    std::vector<uint32_t> pixels;
    int size = 0;
};

ProgramIcon& Icon() {
    static ProgramIcon icon;
    return icon;
}

}  // namespace

void SetProgramIcon(const uint32_t* pixels, int size) {
    ProgramIcon& icon = Icon();
    icon.size = 0;
    icon.pixels.clear();
    if (!pixels || size < 1) return;
    icon.pixels.assign(pixels, pixels + static_cast<size_t>(size) * size);
    // Set last, so a nonzero size implies a filled buffer.
    icon.size = size;
}

int ProgramIconSet() {
    return Icon().size > 0;
}

void ApplyProgramIcon(SDL_Window* window) {
    ProgramIcon& icon = Icon();
    if (!window || !icon.size) return;
    // The surface borrows the kept pixels instead of copying them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels.data(), icon.size, icon.size, 32,
                                                              icon.size * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);  // SDL copies the pixels
    SDL_FreeSurface(surface);
}
