// The 3D device: camera and world transforms, the texture table and render blocks bound to
// a 32-bit target picture. pd3Dsoftware draws through the software rasterizer.
#pragma once

#include <cstdint>
#include <memory>

#include "engine3d/error_report.h"
#include "engine3d/rasterizer.h"
#include "engine3d/texture.h"
#include "engine3d/vecmath.h"

// TexturedTri flags.
constexpr int kTriHalfTransparent = 0x1;
constexpr int kTriAdditive = 0x2;
constexpr int kTriAddTexture2 = 0x4;
constexpr int kTriSubTexture2 = 0x8;
constexpr int kTriOutline = 0x10;
constexpr int kTriBothFaces = 0x100;
constexpr int kTriBackFace = 0x200;

// The one Sprite3D mode that draws.
constexpr int kSpriteAdditive = 1024;

// Triangles whose nearest vertex is farther than this are dropped.
constexpr float kFarDrop = 5000.0f;

class pd3D {
  public:
    // reserved has no effect; width and height become the largest block size.
    pd3D(int reserved, int width, int height);

    virtual void SetZoom(float zoom);
    virtual int IsRendering();
    virtual void TexturedTri(const pdVector vertices[3], const pdUV uv1[3], const pdUV uv2[3], int texture1,
                             int texture2, int flags);
    virtual void Sprite3D(const pdVector& position, float width, float height, int texture, int mode);
    // Angles in radians.
    virtual void SetCamera(const pdVector& position, float yaw, float pitch, float roll);
    virtual void SetCameraLookAt(const pdVector& eye, const pdVector& target, const pdVector& up);
    virtual void SetCamMatrix(const pdMatrix& matrix);
    virtual void GetCamMatrix(pdMatrix& matrix);
    virtual void SetWorldMatrix(const pdMatrix& matrix);
    virtual void GetWorldMatrix(pdMatrix& matrix);
    virtual void Transform(pdVector& out, const pdVector& in);
    virtual void TransformNormal(pdVector& out, const pdVector& in);
    virtual void CreateIdentityMatrix(pdMatrix& out);
    // out = b x a (a applied second); out must be neither a nor b.
    virtual void MultiplyMatrix(pdMatrix& out, const pdMatrix& a, const pdMatrix& b);
    virtual void CreateTransMatrix(pdMatrix& out, const pdVector& v);
    // axis 0, 1 or 2 for x, y, z.
    virtual void CreateAxisRotMatrix(pdMatrix& out, float angle, int axis);
    virtual void CreateLineRotMatrix(pdMatrix& out, float angle, const pdVector& point,
                                     const pdVector& direction);
    virtual void CreateScaleMatrix(pdMatrix& out, float factor);
    virtual void Normalize(pdVector& v);
    virtual void CrossProduct(pdVector& out, const pdVector& a, const pdVector& b);
    virtual float DotProduct(const pdVector& a, const pdVector& b);
    virtual pdVector& AddVector(pdVector& a, const pdVector& b);
    virtual pdVector& SubVector(pdVector& a, const pdVector& b);
    virtual pdTextureManager* CreateTextureManager();
    virtual ~pd3D();
    // Texture pixels stay the caller's; they must live until the texture is deleted.
    virtual int DirectNewTexture(const char* name, uint32_t* pixels, int width, int height);
    virtual void DirectDelTexture(int handle);
    virtual void DirectReloadTexture(int handle, uint32_t* pixels);
    virtual void DirectReloadTexturePart(int handle, const uint32_t* source, int x, int y, int width,
                                         int height);
    virtual void StartRender(uint32_t* screen, const uint32_t* source, int width, int height);
    virtual void StartRenderColorBack(uint32_t* screen, uint32_t colour, int width, int height);
    virtual void StartRenderNoBack(uint32_t* screen, int width, int height);
    virtual void ContinueRender(uint32_t* screen, const uint32_t* source, int width, int height);
    virtual void EndRender();
    virtual void EndRenderNoCopy();

    void DirectGetTextureDim(int handle, int* width, int* height);

    pd3D(const pd3D&) = delete;
    pd3D& operator=(const pd3D&) = delete;

    uint32_t* screen = nullptr;
    const uint32_t* source = nullptr;
    int maxWidth = 0;
    int maxHeight = 0;
    pdMatrix camMatrix;
    pdMatrix worldMatrix;
    pdMatrix normalMatrix;
    pdMatrix transMatrix;
    int initialized = 0;
    int rendering = 0;
    std::unique_ptr<uint32_t[]> fallbackMemory;  // 64 x 64 pixels
    pdTextureManager* managers = nullptr;
    int nextManagerNumber = 42;
    int textureCount = 0;
    pdTextureSlot textures[kMaxTextures];
    pd3DsoftContext raster;
    float zoom = 1.0f;

  protected:
    void UpdateDerivedMatrices();
    // The checks of DirectReloadTexturePart, each failure reported; 1 when the rectangle
    // may be copied.
    int TexturePartAccepted(int handle, const uint32_t* source, int x, int y, int width, int height);
};

class pd3Dsoftware : public pd3D {
  public:
    pd3Dsoftware(int reserved, int width, int height);
    ~pd3Dsoftware() override;

    void SetZoom(float zoom) override;
    void TexturedTri(const pdVector vertices[3], const pdUV uv1[3], const pdUV uv2[3], int texture1,
                     int texture2, int flags) override;
    void Sprite3D(const pdVector& position, float width, float height, int texture, int mode) override;
    int DirectNewTexture(const char* name, uint32_t* pixels, int width, int height) override;
    void DirectDelTexture(int handle) override;
    void DirectReloadTexture(int handle, uint32_t* pixels) override;
    void DirectReloadTexturePart(int handle, const uint32_t* source, int x, int y, int width,
                                 int height) override;
    void StartRender(uint32_t* screen, const uint32_t* source, int width, int height) override;
    void StartRenderColorBack(uint32_t* screen, uint32_t colour, int width, int height) override;
    void StartRenderNoBack(uint32_t* screen, int width, int height) override;
    void ContinueRender(uint32_t* screen, const uint32_t* source, int width, int height) override;
    void EndRender() override;
    void EndRenderNoCopy() override;

  private:
    // The software checks and viewport set-up shared by the four block openers; 0 ends the call.
    int PrepareBlock(uint32_t* screen, int width, int height, const char* notInit, const char* started,
                     const char* tooBig);
};

// The polygon type TexturedTri hands to the rasterizer for camera-space depths zmin..zmax;
// sets twoTextures for the 0x4 and 0x8 cases.
int pd3DChoosePolyType(float zmin, float zmax, int flags, bool* twoTextures);

// The fallback texture's pixels, computed by formula (64 x 64).
void MakeFallbackTexture(uint32_t* pixels);
