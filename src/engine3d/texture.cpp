/*
 * Keeps a device's table of textures and gives managers a restricted view of it, in which a
 * manager can only touch the textures it created. A request runs from the manager, which checks
 * its ownership flags, to the device, which checks its table and stores the caller's pixel pointer
 * without copying the pixels. The software device adds the one real pixel copy, for partial
 * reloads. A handle is an index into the table, and 0 means failure or not found. Managers hang on
 * a linked list in the device and must unlink themselves from it while it still exists.
 */
#include "engine3d/texture.h"

#include <cstring>
#include <new>

#include "engine3d/error_report.h"
#include "engine3d/pd3d.h"

namespace {

// Clearing the lowest set bit leaves zero only for a power of two: 64 & 63 is 0, but 96 & 95 is
// 64. The v > 0 test is needed because 0 would pass the bit test too.
int IsPowerOfTwo(int v) {
    return v > 0 && (v & (v - 1)) == 0;
}

// Folds only A to Z, so the result doesn't depend on the locale; other bytes must match exactly.
// Names of different length differ at the shorter one's terminator, so neither string is read past
// its end.
int NamesEqualNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a);
        unsigned char cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb) return 0;
        if (ca == 0) return 1;
    }
}

}  // namespace

// Device side of the texture table.

int pd3D::DirectNewTexture(const char* name, uint32_t* pixels, int width, int height) {
    // Returns the new handle, or 0 after reporting an error. The table is touched only once every
    // check has passed, so a refused call changes nothing.
    if (!initialized) {
        ReportError(8, "illegal call to pd3D::DirectNewTexture, pd3D not initialized");
        return 0;
    }
    if (name == nullptr) name = "";
    // The length must stay below the array size to leave room for the terminator.
    if (std::strlen(name) >= static_cast<size_t>(kTextureNameSize)) {
        ReportError(3, "texture name too long in pd3D::DirectNewTexture");
        return 0;
    }
    if (pixels == nullptr) {
        ReportError(12, "buffer null in pd3D::DirectNewTexture");
        return 0;
    }
    if (width < 2 || height < 2 || width > 1024 || height > 1024) {
        ReportError(10, "illegal texture width/height in pd3D::DirectNewTexture");
        return 0;
    }
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height)) {
        ReportError(10, "illegal texture width/height in pd3D::NewTexture");
        return 0;
    }
    // The lowest emptied slot is reused before the table grows. With textureCount at 5 and slot 2
    // deleted, the next texture gets handle 2; with no gap it gets 5 and the count becomes 6.
    // Since 0 reports failure, slot 0 must already hold pixels before the first call, or the
    // search would hand it out.
    int slot = -1;
    for (int i = 0; i < textureCount; ++i) {
        if (textures[i].pixels == nullptr) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        if (textureCount >= kMaxTextures) {
            ReportError(3, "too many textures loaded in pd3D::NewTexture");
            return 0;
        }
        slot = textureCount++;
    }
    pdTextureSlot& t = textures[slot];
    // A non-null pixels pointer is what marks a slot as taken. The buffer stays the caller's
    // memory and must outlive its use here.
    t.pixels = pixels;
    t.block = pixels;
    // Zeroing the whole array wipes the name of an earlier texture in a reused slot and supplies
    // the terminator that the copy leaves out.
    std::memset(t.name, 0, sizeof t.name);
    std::memcpy(t.name, name, std::strlen(name));
    t.width = width;
    t.height = height;
    return slot;
}

void pd3D::DirectDelTexture(int handle) {
    if (!initialized) {
        ReportError(8, "illegal call to pd3D::DirectDelTexture, pd3D not initialized");
        return;
    }
    // Handle 0 is refused, so slot 0 can't be emptied and then given out as a handle.
    if (handle <= 0 || handle >= textureCount) {
        ReportError(10, "bad argument in pd3D::DirectDelTexture");
        return;
    }
    if (textures[handle].pixels == nullptr) {
        ReportError(13, "texture already NULL in pd3D::DirectDelTexture");
        return;
    }
    // Only the slot is emptied: the pixels aren't freed, and textureCount stays as it is so that
    // higher handles remain valid.
    textures[handle].pixels = nullptr;
    textures[handle].block = nullptr;
}

void pd3D::DirectReloadTexture(int handle, uint32_t* pixels) {
    if (!initialized) {
        ReportError(8, "illegal call to pd3D::DirectReloadTexture, pd3D not initialized");
        return;
    }
    if (handle <= 0 || handle >= textureCount || textures[handle].pixels == nullptr) {
        ReportError(10, "bad argument in pd3D::DirectReloadTexture");
        return;
    }
    // Size and name stay as they were, so the new buffer must hold the same width x height texels
    // as the old one.
    textures[handle].pixels = pixels;
}

// Checks shared by the base and software versions of the partial reload; reports the reason and
// gives 0 on refusal.
int pd3D::TexturePartAccepted(int handle, const uint32_t* source, int x, int y, int width, int height) {
    if (!initialized) {
        ReportError(8, "illegal call to pd3D::DirectReloadTexturePart, pd3D not initialized");
        return 0;
    }
    if (handle <= 0 || handle >= textureCount || textures[handle].pixels == nullptr) {
        ReportError(10, "bad argument in pd3D::DirectReloadTexturePart");
        return 0;
    }
    const pdTextureSlot& t = textures[handle];
    // The rectangle may touch the right and bottom edges: in a texture 64 wide, x = 48 with width
    // 16 ends at 64 and passes, while x = 49 is refused.
    if (x < 0 || y < 0 || x + width > t.width || y + height > t.height) {
        ReportError(10, "illegal coordinates in pd3D::DirectReloadTexturePart");
        return 0;
    }
    // An empty rectangle reads nothing, so it may come with a null source.
    if (source == nullptr && width > 0 && height > 0) {
        ReportError(12, "buffer null in pd3D::DirectReloadTexturePart");
        return 0;
    }
    return 1;
}

// The base only validates and reports; it moves no pixels.
void pd3D::DirectReloadTexturePart(int handle, const uint32_t* source, int x, int y, int width, int height) {
    TexturePartAccepted(handle, source, x, y, width, height);
}

void pd3D::DirectGetTextureDim(int handle, int* width, int* height) {
    if (!initialized) {
        ReportError(8, "illegal call to pd3D::DirectGetTextureDim, pd3D not initialized");
        return;
    }
    // Unlike deletion and reloading, this query also takes handle 0, provided its slot is filled.
    if (handle < 0 || handle >= textureCount || textures[handle].pixels == nullptr) {
        ReportError(10, "bad argument in pd3D::DirectGetTextureDim");
        return;
    }
    // Either output may be null when the caller wants just one size. After an error neither is
    // written.
    if (width) *width = textures[handle].width;
    if (height) *height = textures[handle].height;
}

// The software back end checks first and copies the rectangle itself.

int pd3Dsoftware::DirectNewTexture(const char* name, uint32_t* pixels, int width, int height) {
    if (!initialized) {
        ReportError(8, "illegal call to DirectNewTexture, pd3Dsoftware not initialized");
        return 0;
    }
    // Every refusal of the base part gives 0.
    return pd3D::DirectNewTexture(name, pixels, width, height);
}

void pd3Dsoftware::DirectDelTexture(int handle) {
    if (!initialized) {
        ReportError(8, "illegal call to DirectDelTexture, pd3Dsoftware not initialized");
        return;
    }
    pd3D::DirectDelTexture(handle);
}

void pd3Dsoftware::DirectReloadTexture(int handle, uint32_t* pixels) {
    if (!initialized) {
        ReportError(8, "illegal call to DirectReloadTexture, pd3Dsoftware not initialized");
        return;
    }
    pd3D::DirectReloadTexture(handle, pixels);
}

void pd3Dsoftware::DirectReloadTexturePart(int handle, const uint32_t* source, int x, int y, int width,
                                           int height) {
    if (!initialized) {
        ReportError(8, "illegal call to DirectReloadTexturePart, pd3Dsoftware not initialized");
        return;
    }
    // The shared check lets zero and negative sizes through, so they are stopped here before being
    // cast to size_t, where a negative width would become a huge byte count.
    if (!TexturePartAccepted(handle, source, x, y, width, height) || width <= 0 || height <= 0) return;
    pdTextureSlot& t = textures[handle];
    for (int i = 0; i < height; ++i) {
        // Source rows are packed at the rectangle's width, while destination rows step by the
        // texture's width. For a 64-wide texture with x = 8 and y = 2, row i = 1 goes to texel 3 *
        // 64 + 8 = 200. The two buffers must not overlap, as memcpy requires.
        std::memcpy(t.pixels + static_cast<size_t>(y + i) * t.width + x,
                    source + static_cast<size_t>(i) * width, static_cast<size_t>(width) * sizeof(uint32_t));
    }
}

// Manager interface: the base does nothing.

int pdTextureManagerBase::NewTexture(const char*, uint32_t*, int, int) {
    return 0;
}
void pdTextureManagerBase::DelTexture(int) {}
void pdTextureManagerBase::ReloadTexture(int, uint32_t*) {}
void pdTextureManagerBase::ReloadTexturePart(int, const uint32_t*, int, int, int, int) {}
int pdTextureManagerBase::FindTexture(const char*) {
    return 0;
}
void pdTextureManagerBase::GetTextureDim(int, int*, int*) {}

pdTextureManager* pd3D::CreateTextureManager() {
    if (!initialized) {
        ReportError(8, "illegal call to pd3D::CreateTextureManager, pd3D not initialized");
        return nullptr;
    }
    // The caller owns the manager and deletes it; the device only keeps it on its list.
    pdTextureManager* manager = new (std::nothrow) pdTextureManager();
    if (manager == nullptr) {
        ReportError(1, "out of memory in pd3D::CreateTextureManager");
        return nullptr;
    }
    // The new manager goes to the head of the list. Its number is what the destructor later
    // searches for, so it must be unique within this device.
    manager->device = this;
    manager->number = nextManagerNumber++;
    manager->next = managers;
    managers = manager;
    return manager;
}

// Gives 1 when the handle is in range, filled and owned by this manager. The caller passes the
// messages so that the report names the method actually called. The order matters: the device
// pointer is tested before it is followed, and the range before either array is indexed.
int pdTextureManager::CheckHandle(int handle, const char* deviceGone, const char* badHandle,
                                  const char* notOwned) {
    if (device == nullptr) {
        ReportError(10, deviceGone);
        return 0;
    }
    if (handle < 0 || handle >= device->textureCount || device->textures[handle].pixels == nullptr) {
        ReportError(10, badHandle);
        return 0;
    }
    if (handle >= kMaxTextures || !owned[handle]) {
        ReportError(10, notOwned);
        return 0;
    }
    return 1;
}

int pdTextureManager::NewTexture(const char* name, uint32_t* pixels, int width, int height) {
    if (name == nullptr) name = "";
    // Names need to be unique only within one manager, ignoring case, because the search skips
    // textures this manager doesn't own.
    if (FindTexture(name) != 0) {
        // The name's length hasn't been checked yet at this point, so the format caps it at 200
        // characters.
        ReportErrorf(10, "texture '%.200s' already exists in pdTextureManager::NewTexture", name);
        return 0;
    }
    if (device == nullptr) {
        ReportError(10, "pd3D already deleted in pdTextureManager::NewTexture");
        return 0;
    }
    int handle = device->DirectNewTexture(name, pixels, width, height);
    if (handle == 0) {
        ReportError(10, "couldn't create texture in pdTextureManager::NewTexture");
        return 0;
    }
    if (owned[handle]) {
        ReportError(4, "texture already used in pdTextureManager::NewTexture");
        return 0;
    }
    // From here on this manager accepts the handle, and its destructor will release the texture.
    owned[handle] = 1;
    return handle;
}

void pdTextureManager::DelTexture(int handle) {
    if (device == nullptr) {
        ReportError(10, "pd3D already deleted in pdTextureManager::DelTexture");
        return;
    }
    // Does its own checks instead of using CheckHandle, because this report also carries the
    // handle and the table size.
    if (handle < 0 || handle >= device->textureCount || device->textures[handle].pixels == nullptr) {
        ReportErrorf(10, "bad argument in pdTextureManager::DelTexture (t=%i, n_tex=%i)", handle,
                     device->textureCount);
        return;
    }
    if (!owned[handle]) {
        ReportError(10, "illegal texture handle in pdTextureManager::DelTexture");
        return;
    }
    device->DirectDelTexture(handle);
    owned[handle] = 0;
}

void pdTextureManager::ReloadTexture(int handle, uint32_t* pixels) {
    if (!CheckHandle(handle, "pd3D already deleted in pdTextureManager::ReloadTexture",
                     "bad argument in pdTextureManager::ReloadTexture",
                     "illegal texture handle in pdTextureManager::ReloadTexture")) {
        return;
    }
    device->DirectReloadTexture(handle, pixels);
}

void pdTextureManager::ReloadTexturePart(int handle, const uint32_t* source, int x, int y, int width,
                                         int height) {
    if (!CheckHandle(handle, "pd3D already deleted in pdTextureManager::ReloadTexturePart",
                     "bad argument in pdTextureManager::ReloadTexturePart",
                     "illegal texture handle in pdTextureManager::ReloadTexturePart")) {
        return;
    }
    device->DirectReloadTexturePart(handle, source, x, y, width, height);
}

// Linear search that returns the lowest matching handle. It starts at 1 because 0 means not found.
int pdTextureManager::FindTexture(const char* name) {
    if (device == nullptr) {
        ReportError(10, "pd3D already deleted in pdTextureManager::FindTexture");
        return 0;
    }
    if (name == nullptr) name = "";
    for (int h = 1; h < device->textureCount; ++h) {
        const pdTextureSlot& t = device->textures[h];
        if (owned[h] && t.pixels != nullptr && NamesEqualNoCase(t.name, name)) return h;
    }
    return 0;
}

void pdTextureManager::GetTextureDim(int handle, int* width, int* height) {
    if (!CheckHandle(handle, "pd3D already deleted in pdTextureManager::GetTextureDim",
                     "bad argument in pdTextureManager::GetTextureDim",
                     "illegal texture handle in pdTextureManager::GetTextureDim")) {
        return;
    }
    device->DirectGetTextureDim(handle, width, height);
}

// Gives 0 only if the device is gone while a texture is still marked as owned; a manager that owns
// nothing succeeds even without a device.
int pdTextureManager::ReleaseAllTextures() {
    for (int h = 1; h < kMaxTextures; ++h) {
        if (!owned[h]) continue;
        if (device == nullptr) return 0;
        // A slot already emptied through the device is skipped, since deleting it again would only
        // report an error; its flag is still cleared below.
        if (h < device->textureCount && device->textures[h].pixels != nullptr) {
            DelTexture(h);
        }
        owned[h] = 0;
    }
    return 1;
}

pdTextureManager::~pdTextureManager() {
    if (device != nullptr) {
        // Walks the links themselves rather than the managers, so removing the first entry works
        // like removing any other.
        pdTextureManager** link = &device->managers;
        while (*link != nullptr && (*link)->number != number) link = &(*link)->next;
        if (*link != nullptr) {
            *link = (*link)->next;
        } else {
            ReportError(10, "couldn't remove pdTextureManager from pd3D");
        }
    }
    // Releasing comes last but still needs the device, as each deletion goes through its table.
    if (!ReleaseAllTextures()) ReportError(10, "pd3D already deleted in destructor of pdTextureManager");
}
