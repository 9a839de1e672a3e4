// The scene renderer: drawing records and synthesised textures for every 3DS material,
// a record per mesh, and the per-frame camera and mesh drawing through the pd3D device.
#pragma once

#include <cstdint>
#include <vector>

#include "engine3d/pd3d.h"
#include "scene/scene3ds.h"

constexpr int kRendNameSize = 32;
constexpr int kRendBitmapNameSize = 512;

struct rendTexture {
    int32_t mode = 1;
    char bitmapName[kRendBitmapNameSize] = {};
    float blur = 0;
    int32_t baseColor = 0;
    int32_t specColor = 0;
    int32_t specExponent = 0;
    int32_t diffColor = 0;
    int32_t diffExponent = 0;
    float lightX = 0;
    float lightY = 0;
    int32_t useMapping = 0;
    int32_t handle = 0;
    // The synthesised picture; pixels points into ownedPixels, or at a block shared with
    // the application (the screen texture).
    std::vector<uint32_t> ownedPixels;
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

struct rendMaterial {
    char name[kRendNameSize] = {};
    int32_t transType = 0;
    int32_t wire = 0;
    int32_t useSecond = 0;
    rendTexture tex[2];
};

struct rendObject {
    int32_t visible = 0;
    int32_t sprite = 0;
    float spriteWidth = 16.0f;
    float spriteHeight = 16.0f;
    int32_t spriteVertexMode = 1;
    int32_t flags = 0;  // 1: environment coordinates from face normals, 2: outline pass
};

struct rend3ds {
    std::vector<rendMaterial> materials;
    std::vector<rendObject> objects;
    float extent[3] = {0, 0, 0};
    float scale = 1.0f;
    pd3D* device = nullptr;
    pdTextureManager* textureManager = nullptr;
    int screenTexture = 0;          // handle of the "vork" material's texture, 0 for none
    std::vector<pdUV> environment;  // per-vertex scratch of draw3ds

    rend3ds() = default;
    rend3ds(const rend3ds&) = delete;
    rend3ds& operator=(const rend3ds&) = delete;
};

bool import3ds(rend3ds& r, pd3D* device, pdTextureManager* manager, p3DS& scene);
void setScale(rend3ds& r, float value);
bool makeTexture(rend3ds& r, rendTexture& texture, int materialIndex, int slot);
// Deletes the texture from the manager and frees its block.
void freeTexture(rend3ds& r, rendTexture& texture);
void setCamera3ds(rend3ds& r, pd3D* device, p3DS& scene, int index, float zoomFactor, const pdMatrix& extra);
bool draw3ds(rend3ds& r, pd3D* device, p3DS& scene);

// Picture loading for textures (exposed for tests).
bool loadTexturePicture(const rendTexture& texture, std::vector<uint32_t>* pixels, int* width, int* height);
bool loadPicture(const char* name, int width, int height, std::vector<uint32_t>* pixels, int* outWidth,
                 int* outHeight);
void blurPicture(std::vector<uint32_t>& pixels, int width, int height);
bool lightTexture(std::vector<uint32_t>& pixels, int width, int height, const rendTexture& texture);
// The lit sphere of one colour: diffuse when specular is false.
void spherePicture(std::vector<uint32_t>& out, int width, int height, int32_t color, int exponent, float lx,
                   float ly, bool specular);
// A 12-float node or view matrix as a device matrix.
pdMatrix deviceMatrix(const float m[12]);
