/*
 * Creates libopenmpt modules behind an owning pointer and renders them into the caller's stereo
 * buffer.
 */
#include "audio/module.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>

void ModuleDeleter::operator()(openmpt_module* module) const {
    openmpt_module_destroy(module);
}

ModulePtr ModuleLoad(const void* bytes, size_t size) {
    if (!bytes || size == 0) return nullptr;
    int error = 0;
    openmpt_module* module =
        openmpt_module_create_from_memory2(bytes, size, openmpt_log_func_silent, nullptr,
                                           openmpt_error_func_ignore, nullptr, &error, nullptr, nullptr);
    if (!module) return nullptr;
    // -1 repeats endlessly; the default of 0 would play once and then yield no frames.
    openmpt_module_set_repeat_count(module, -1);
    return ModulePtr(module);
}

void ModuleRender(openmpt_module* module, int rate, float* stereo, int frames) {
    int done = 0;
    while (module && done < frames) {
        // A read may come up short: after 300 of 1024 frames the next one writes at float 600.
        size_t got =
            openmpt_module_read_interleaved_float_stereo(module, rate, frames - done, stereo + 2 * done);
        // Without this, a module that yields nothing would keep the loop spinning.
        if (got == 0) break;
        done += int(got);
    }
    std::fill(stereo + 2 * done, stereo + 2 * frames, 0.0f);
}
