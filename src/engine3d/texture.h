// Texture slots of the device and the texture manager that names and owns them.
#pragma once

#include <cstdint>

constexpr int kMaxTextures = 512;
constexpr int kTextureNameSize = 32;

class pd3D;

struct pdTextureSlot {
    uint32_t* pixels = nullptr;  // null = slot free
    void* block = nullptr;
    char name[kTextureNameSize] = {};
    int width = 0;
    int height = 0;
};

class pdTextureManagerBase {
  public:
    virtual ~pdTextureManagerBase() = default;
    virtual int NewTexture(const char* name, uint32_t* pixels, int width, int height);
    virtual void DelTexture(int handle);
    virtual void ReloadTexture(int handle, uint32_t* pixels);
    virtual void ReloadTexturePart(int handle, const uint32_t* source, int x, int y, int width, int height);
    virtual int FindTexture(const char* name);
    virtual void GetTextureDim(int handle, int* width, int* height);
};

// Created only by pd3D::CreateTextureManager; deleted by its user.
class pdTextureManager : public pdTextureManagerBase {
  public:
    ~pdTextureManager() override;
    int NewTexture(const char* name, uint32_t* pixels, int width, int height) override;
    void DelTexture(int handle) override;
    void ReloadTexture(int handle, uint32_t* pixels) override;
    void ReloadTexturePart(int handle, const uint32_t* source, int x, int y, int width, int height) override;
    int FindTexture(const char* name) override;
    void GetTextureDim(int handle, int* width, int* height) override;
    virtual int ReleaseAllTextures();

    int owned[kMaxTextures] = {};
    pd3D* device = nullptr;  // null once the device is gone
    int number = 0;
    pdTextureManager* next = nullptr;

  private:
    friend class pd3D;
    pdTextureManager() = default;
    // 1 when the handle may be passed on to the device; reports with the given texts otherwise.
    int CheckHandle(int handle, const char* deviceGone, const char* badHandle, const char* notOwned);
};
