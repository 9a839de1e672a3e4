// The parts of the small system services that every platform shares; the rest is in
// system_posix.cpp or system_windows.cpp, and system_desktop.cpp or system_web.cpp.
#include "platform/system.h"

ProgramArguments* ProgramArguments::current_ = nullptr;

void ProgramArguments::Publish() {
    for (std::string& w : words_) pointers_.push_back(w.data());
    pointers_.push_back(nullptr);
    current_ = this;
}

ProgramArguments::~ProgramArguments() {
    if (current_ == this) current_ = nullptr;
}
