// The holder of a staged temporary and the one-step write, the same on every system: what
// discarding and committing mean lives in each system's atomic_file source.
#include <utility>

#include "platform/atomic_file.h"
#include "platform/atomic_file_shared.h"

StagedFile::StagedFile(StagedFile&& other) noexcept
    : folder(other.folder), name(std::move(other.name)), temporary(std::move(other.temporary)) {
    other.folder = -1;
    other.temporary.clear();
}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
    if (this != &other) {
        DiscardStagedFile(this);
        folder = other.folder;
        name = std::move(other.name);
        temporary = std::move(other.temporary);
        other.folder = -1;
        other.temporary.clear();
    }
    return *this;
}

StagedFile::~StagedFile() {
    DiscardStagedFile(this);
}

int WriteFileAtomically(const char* path, const void* data, size_t size, unsigned mode, std::string* error) {
    StagedFile staged;
    return StageFile(path, data, size, mode, &staged, error) && CommitStagedFile(&staged, error);
}
