// The holder of a staged temporary, the one-step write and the test hook, the same on
// every system: what discarding and
// committing mean lives in each system's atomic_file source.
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

namespace {
struct WriteFault {
    long long bytesLeft = -1;  // negative: disarmed
    int kill = 0;
};
WriteFault g_fault;
}  // namespace

void SetWriteFaultForTest(long long bytesBeforeFault, int kill) {
    g_fault.bytesLeft = bytesBeforeFault < 0 ? -1 : bytesBeforeFault;
    g_fault.kill = kill;
}

size_t WriteFaultAllows(size_t wanted, int* kill) {
    if (g_fault.bytesLeft < 0 || wanted <= static_cast<unsigned long long>(g_fault.bytesLeft)) return wanted;
    *kill = g_fault.kill;
    return static_cast<size_t>(g_fault.bytesLeft);
}

void WriteFaultSpent(size_t written) {
    if (g_fault.bytesLeft >= 0) g_fault.bytesLeft -= static_cast<long long>(written);
}
