// Tracker modules through libopenmpt, looping forever.
#pragma once

#include <cstddef>
#include <memory>

struct openmpt_module;

struct ModuleDeleter {
    void operator()(openmpt_module* module) const;
};
using ModulePtr = std::unique_ptr<openmpt_module, ModuleDeleter>;

// libopenmpt copies what it needs; the caller may release the bytes afterwards.
ModulePtr ModuleLoad(const void* bytes, size_t size);
// Renders interleaved stereo at `rate`; fills silence if the module cannot go on.
void ModuleRender(openmpt_module* module, int rate, float* stereo, int frames);
