/*
 * Turns an imported 3DS scene into textures and draw calls. import3ds comes first: it derives
 * material and object records, builds their textures and measures the scene, and setScale depends
 * on that measurement. For each picture the scene is evaluated and morphed elsewhere, then
 * setCamera3ds sets the view and draw3ds issues the meshes. The shared state is rend3ds, whose
 * materials and objects run parallel to the scene's arrays, index for index. Textures are a
 * picture combined with a computed light layer, and makeTexture and freeTexture must be paired
 * because texture names are unique.
 */
#include "scene/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "data/image.h"
#include "scene/keyframe.h"

namespace {

int Clamp255(int v) {
    return std::clamp(v, 0, 255);
}

// A colour level 0..1 (or beyond, or not a number at all) as a byte.
int ChannelOf(float level) {
    const float v = level * 255.0f;
    // The negated test sends a value that is not a number to 0. Limits are applied before the
    // conversion, since casting an out-of-range float to int is undefined.
    if (!(v > 0.0f)) return 0;
    return v < 255.0f ? int(v) : 255;
}

int32_t PackRgb(int r, int g, int b) {
    return int32_t(Clamp255(r) << 16 | Clamp255(g) << 8 | Clamp255(b));
}

int32_t ScaledColour(const float c[3], float factor) {
    // Channels are cut to whole numbers and added without a limit, so c is expected within 0..1:
    // 1.0 * 178.5 gives 178.
    return (int32_t(c[0] * factor) << 16) + (int32_t(c[1] * factor) << 8) + int32_t(c[2] * factor);
}

// Texture bitmap names as the issue tools write them: the current folder, a backslash
// and the map's file name. The file layer reads both separators alike and retries with
// the part after the last backslash, which finds the picture inside the data file.
void MapPath(const std::string& file, char out[kRendBitmapNameSize]) {
    // The error_code form reports failure without throwing.
    std::error_code error;
    std::string dir = std::filesystem::current_path(error).string();
    std::string path = dir + "\\" + file;
    std::snprintf(out, kRendBitmapNameSize, "%s", path.c_str());
}

bool HasPictureExtension(const char* name) {
    const char* dot = std::strrchr(name, '.');
    if (!dot) return false;
    static const char* kExtensions[] = {"bmp", "dib", "rle", "jpg", "jpeg", "jif",
                                        "png", "pct", "tif", "tga", "pcx",  "gif"};
    std::string ext = dot + 1;
    for (auto& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* e : kExtensions) {
        if (ext == e) return true;
    }
    return false;
}

int PowerOfTwoSide(int picture) {
    // Takes the next power of two up to 1024, then steps back if the picture would cover less than
    // half the square. 300 reaches 512, but 90000 is below 131072, so the side is 256; 400 stays
    // at 512.
    int side = 1;
    while (side < picture && side < 1024) side *= 2;
    if (double(picture) * picture < double(side) * side / 2.0) side /= 2;
    return std::max(side, 2);
}

pdVector Vec(const float v[3]) {
    return {v[0], v[1], v[2]};
}

const rendMaterial* MaterialOf(const rend3ds& r, const p3DS& scene, const p3dsMaterial* m) {
    if (!m) return nullptr;
    // The pointer's distance from the start of the scene's array is the index, so faces must point
    // into that array. A negative distance turns into a huge index and fails the range check.
    size_t index = size_t(m - scene.materials.data());
    if (index >= r.materials.size()) return nullptr;
    return &r.materials[index];
}

// The first face speaks for the whole mesh when draw3ds decides in which pass to draw it.
const rendMaterial* FirstFaceMaterial(const rend3ds& r, const p3DS& scene, const p3dsMesh& m) {
    if (m.faceCount <= 0) return nullptr;
    return MaterialOf(r, scene, m.faces[0].material);
}

pdUV Environment(pd3D* device, const float normal[3]) {
    pdVector N;
    device->TransformNormal(N, Vec(normal));
    // Moves the normal's x and y from -1..1 to 0..-1; a normal facing straight along z gets the
    // middle, -0.5.
    return {-(N.x + 1.0f) / 2.0f, -(N.y + 1.0f) / 2.0f};
}

// Draws the faces of one mesh in its current or morphed shape. Bit 1 of the object's flags selects
// one environment coordinate per face, from the face normal, instead of one per vertex.
void DrawFaces(rend3ds& r, pd3D* device, const p3DS& scene, const p3dsMesh& m, const rendObject& o) {
    const bool morphing = m.flags & P3DS_MESH_MORPHING;
    const bool flat = o.flags & 1;
    // Shared vertices are turned into environment coordinates once, not once per corner.
    if (!flat) {
        // The buffer lives in the renderer, so its memory is reused from mesh to mesh.
        r.environment.resize(size_t(m.vertexCount));
        for (int j = 0; j < m.vertexCount; ++j) {
            const p3dsVertex& v = m.vertices[j];
            r.environment[size_t(j)] = Environment(device, morphing ? v.morphedNormal : v.normal);
        }
    }
    for (int i = 0; i < m.faceCount; ++i) {
        const p3dsFace& f = m.faces[i];
        const rendMaterial* R = MaterialOf(r, scene, f.material);
        if (!R) continue;
        pdVector pos[3];
        pdUV uv1[3], uv2[3];
        const pdUV faceEnv = flat ? Environment(device, morphing ? f.morphedNormal : f.normal) : pdUV{};
        for (int k = 0; k < 3; ++k) {
            const p3dsVertex& v = *f.vertex[k];
            pos[k] = Vec(morphing ? v.morphed : v.local);
            // Pointer distance again: face corners must point into this mesh's own vertex array.
            pdUV e = flat ? faceEnv : r.environment[size_t(f.vertex[k] - m.vertices)];
            uv2[k] = e;
            // Faces without mapping coordinates fall back to the environment ones.
            if (R->tex[0].useMapping && f.uv[k]) {
                uv1[k] = {f.uv[k][0], -f.uv[k][1]};
            } else {
                uv1[k] = e;
            }
        }
        // Wire goes before transparency, and transparency before the second texture, so a material
        // with several of these set is drawn in the first way that applies.
        if (R->wire) {
            device->TexturedTri(pos, nullptr, nullptr, R->tex[0].handle, 0, 0x110);
            continue;
        }
        int flags = (f.material && (f.material->flags & P3DS_MAT_TWO_SIDED)) ? 0x100 : 0;
        if (R->transType == 2) {
            device->TexturedTri(pos, uv1, nullptr, R->tex[0].handle, 0, flags | 0x2);
        } else if (R->transType == 1) {
            device->TexturedTri(pos, uv1, nullptr, R->tex[0].handle, 0, flags | 0x1);
        } else if (R->useSecond) {
            device->TexturedTri(pos, uv1, uv2, R->tex[0].handle, R->tex[1].handle, flags | 0x4);
        } else {
            device->TexturedTri(pos, uv1, nullptr, R->tex[0].handle, 0, flags);
        }
    }
}

void DrawSprites(rend3ds& r, pd3D* device, const p3DS& scene, const p3dsMesh& m, const rendObject& o) {
    const rendMaterial* R = FirstFaceMaterial(r, scene, m);
    int texture = R ? R->tex[0].handle : 0;
    const bool morphing = m.flags & P3DS_MESH_MORPHING;
    auto position = [&](const p3dsVertex& v) { return Vec(morphing ? v.morphed : v.local); };
    // One sprite for the whole mesh, at the first corner of its first face. draw3ds has already
    // made sure that there is a face.
    if (o.spriteVertexMode == 1) {
        device->Sprite3D(position(*m.faces[0].vertex[0]), o.spriteWidth, o.spriteHeight, texture, 1024);
        return;
    }
    for (int j = 0; j < m.vertexCount; ++j) {
        device->Sprite3D(position(m.vertices[j]), o.spriteWidth, o.spriteHeight, texture, 1024);
    }
}

// An extra pass without textures for objects with bit 2 in their flags. It uses the same positions
// as DrawFaces, so the two coincide.
void DrawOverlay(pd3D* device, const p3dsMesh& m) {
    const bool morphing = m.flags & P3DS_MESH_MORPHING;
    for (int i = 0; i < m.faceCount; ++i) {
        const p3dsFace& f = m.faces[i];
        pdVector pos[3];
        for (int k = 0; k < 3; ++k) pos[k] = Vec(morphing ? f.vertex[k]->morphed : f.vertex[k]->local);
        device->TexturedTri(pos, nullptr, nullptr, 0, 0, 0x10);
    }
}

}  // namespace

pdMatrix deviceMatrix(const float m[12]) {
    pdMatrix d;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) d.at(row, col) = m[row * 3 + col];
    }
    d.at(3, 3) = 1.0f;
    return d;
}

void blurPicture(std::vector<uint32_t>& p, int w, int h) {
    if (w < 3 || h < 3 || p.size() < size_t(w) * size_t(h)) return;
    // Reading from a copy keeps freshly blurred pixels out of their neighbours' sums.
    std::vector<uint32_t> copy(p.begin(), p.begin() + ptrdiff_t(w) * h);
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            uint32_t out = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                auto at = [&](int dx, int dy) {
                    return int(copy[size_t(y + dy) * size_t(w) + size_t(x + dx)] >> shift & 0xFF);
                };
                int corners = at(-1, -1) + at(1, -1) + at(-1, 1) + at(1, 1);
                int edges = at(0, -1) + at(-1, 0) + at(1, 0) + at(0, 1);
                // The weights 1, 2 and 4 add up to 16, hence the shift by 4. A lone pixel of 255
                // on black becomes 63, with 31 beside it and 15 at its corners. The outermost rows
                // and columns are left as they are.
                int sum = corners + 2 * edges + 4 * at(0, 0);
                out |= uint32_t(sum >> 4) << shift;
            }
            p[size_t(y) * size_t(w) + size_t(x)] = out;
        }
    }
}

bool loadPicture(const char* name, int width, int height, std::vector<uint32_t>* pixels, int* outWidth,
                 int* outHeight) {
    if (!name || !HasPictureExtension(name)) return false;
    ImagePtr image = LoadJPEG(name, 1);
    if (!image || image->width <= 0 || image->height <= 0 ||
        image->pixels.size() < size_t(image->width) * size_t(image->height)) {
        return false;
    }
    // A size of 0 asks for power-of-two sides that suit the picture.
    if (width <= 0 || height <= 0) {
        width = PowerOfTwoSide(image->width);
        height = PowerOfTwoSide(image->height);
    }
    pixels->assign(size_t(width) * size_t(height), 0);
    const float sx = float(image->width) / float(width);
    const float sy = float(image->height) / float(height);
    for (int y = 0; y < height; ++y) {
        // Nearest pixel; the limit catches rounding that would step past the last row.
        int srcY = std::min(int(sy * float(y)), image->height - 1);
        for (int x = 0; x < width; ++x) {
            int srcX = std::min(int(sx * float(x)), image->width - 1);
            (*pixels)[size_t(y) * size_t(width) + size_t(x)] =
                image->pixels[size_t(srcY) * size_t(image->width) + size_t(srcX)] & 0x00FFFFFF;
        }
    }
    *outWidth = width;
    *outHeight = height;
    return true;
}

bool loadTexturePicture(const rendTexture& t, std::vector<uint32_t>* pixels, int* width, int* height) {
    if (t.blur <= 0.1f) return loadPicture(t.bitmapName, 0, 0, pixels, width, height);
    if (!loadPicture(t.bitmapName, 64, 64, pixels, width, height)) return false;
    blurPicture(*pixels, *width, *height);
    // One pass has been made already, and each further 0.07 below the blur adds another: 0.2 gives
    // three passes in all.
    for (float sum = 0.07f; sum < t.blur; sum += 0.07f) blurPicture(*pixels, *width, *height);
    return true;
}

// Paints a lit ball that fills the picture, for use as an environment map: the spot a normal maps
// to holds the light for that direction.
void spherePicture(std::vector<uint32_t>& out, int width, int height, int32_t color, int exponent, float lx,
                   float ly, bool specular) {
    out.assign(size_t(width) * size_t(height), 0);
    float lz;
    float len2 = lx * lx + ly * ly;
    // lx and ly are the light's direction. Longer than 1, they are cut back to the rim with no
    // depth; otherwise lz completes them to unit length.
    if (len2 > 1) {
        float len = std::sqrt(len2);
        lx /= len;
        ly /= len;
        lz = 0;
    } else {
        lz = std::sqrt(1.0f - len2);
    }
    const float cr = float(color >> 16 & 0xFF) / 255.0f;
    const float cg = float(color >> 8 & 0xFF) / 255.0f;
    const float cb = float(color & 0xFF) / 255.0f;
    // Each step squares the intensity, so the exponent counts doublings: 2 gives the 4th power and
    // 4 the 16th. The limit bounds the work per pixel.
    const int squarings = std::clamp(exponent, 0, 30);
    for (int i = 0; i < height; ++i) {
        float y = 2.0f * float(i) / float(height) - 1.0f;
        for (int j = 0; j < width; ++j) {
            float x = 2.0f * float(j) / float(width) - 1.0f;
            float d = 1.0f - x * x - y * y;
            // Outside the ball the picture stays black.
            if (d <= 0) continue;
            float s = std::sqrt(d);
            // The plain form is the cosine between light and surface normal. The specular form is
            // the depth part of the light mirrored at that normal. At the centre both equal lz.
            float I = specular ? -(lz + 2.0f * s * (lx * x + ly * y - lz * s)) : lz * s - lx * x - ly * y;
            // Has to come before the squaring, which would turn negative light positive.
            if (I < 0) I = 0;
            for (int k = 0; k < squarings; ++k) I *= I;
            int r = ChannelOf(cr * I);
            int g = ChannelOf(cg * I);
            int b = ChannelOf(cb * I);
            out[size_t(i) * size_t(width) + size_t(j)] = uint32_t(r << 16 | g << 8 | b);
        }
    }
}

bool lightTexture(std::vector<uint32_t>& pixels, int width, int height, const rendTexture& t) {
    std::vector<uint32_t> layer;
    try {
        layer.assign(size_t(width) * size_t(height), uint32_t(t.baseColor) & 0x00FFFFFF);
    } catch (const std::bad_alloc&) {
        return false;
    }
    auto addSphere = [&](int32_t colour, int exponent, bool specular) {
        std::vector<uint32_t> sphere;
        spherePicture(sphere, width, height, colour, exponent, t.lightX, t.lightY, specular);
        for (size_t i = 0; i < layer.size(); ++i) {
            uint32_t out = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                int v = int(layer[i] >> shift & 0xFF) + int(sphere[i] >> shift & 0xFF);
                out |= uint32_t(std::min(v, 255)) << shift;
            }
            layer[i] = out;
        }
    };
    // A black light would add nothing, so its sphere is not computed.
    if (t.diffColor != 0) addSphere(t.diffColor, t.diffExponent, false);
    if (t.specColor != 0) addSphere(t.specColor, t.specExponent, true);
    for (size_t i = 0; i < layer.size() && i < pixels.size(); ++i) {
        uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            int p = int(pixels[i] >> shift & 0xFF);
            int l = int(layer[i] >> shift & 0xFF);
            // A layer value of 128 leaves the picture alone. For a picture value of 100, a layer
            // of 96 gives 36, and one of 255 gives 354, which is cut to 255.
            out |= uint32_t(Clamp255(p + 2 * l - 256)) << shift;
        }
        pixels[i] = out;
    }
    return true;
}

bool makeTexture(rend3ds& r, rendTexture& t, int materialIndex, int slot) {
    if (t.mode != 1 || !r.textureManager) return false;
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    bool picture = t.bitmapName[0] != 0 && loadTexturePicture(t, &pixels, &width, &height);
    char name[kTextureNameSize];
    std::snprintf(name, sizeof name, "@M%i|%i", materialIndex, slot);
    // Without a picture, black stands in for it, and the light layer shows where it exceeds 128.
    if (!picture) {
        width = height = 64;
        pixels.assign(64 * 64, 0);
    }
    // A name still in use is refused, so a slot's old texture must be freed before a new one is
    // made.
    if (r.textureManager->FindTexture(name) != 0) return false;
    if (!lightTexture(pixels, width, height, t)) return false;
    // Ownership moves first and the pointer is taken afterwards, so that pixels refers to the
    // buffer the record keeps.
    t.ownedPixels = std::move(pixels);
    t.pixels = t.ownedPixels.data();
    t.width = width;
    t.height = height;
    t.handle = r.textureManager->NewTexture(name, t.pixels, width, height);
    return true;
}

// Harmless on a texture that was never made or is already freed, since the handle is then 0. Mode,
// name and colours survive.
void freeTexture(rend3ds& r, rendTexture& t) {
    if (t.handle > 0 && r.textureManager) r.textureManager->DelTexture(t.handle);
    t.handle = 0;
    t.ownedPixels.clear();
    t.ownedPixels.shrink_to_fit();
    t.pixels = nullptr;
    t.width = t.height = 0;
}

bool import3ds(rend3ds& r, pd3D* device, pdTextureManager* manager, p3DS& scene) {
    if (!device || !manager) return false;
    r.device = device;
    r.textureManager = manager;
    for (auto& m : r.materials) {
        freeTexture(r, m.tex[0]);
        freeTexture(r, m.tex[1]);
    }
    r.materials.clear();
    r.materials.resize(size_t(std::max(scene.materialCount, 0)));
    for (size_t j = 0; j < r.materials.size(); ++j) {
        const p3dsMaterial& m = scene.materials[j];
        rendMaterial& R = r.materials[j];
        std::snprintf(R.name, sizeof R.name, "%s", m.name);
        R.transType = 0;
        if (m.transparency > 0.1f) R.transType = 1;
        // Tested second, so additive wins over ordinary transparency.
        if (m.flags & P3DS_MAT_ADDITIVE) R.transType = 2;
        R.wire = (m.flags & P3DS_MAT_WIRE) ? 1 : 0;
        R.useSecond = 0;
        for (auto& t : R.tex) {
            t = rendTexture{};
            t.mode = 1;
            t.specExponent = 4;
            t.diffExponent = 2;
            t.lightX = -0.1f;
            t.lightY = -0.3f;
        }
        const bool texMap = m.flags & P3DS_MAT_TEXMAP;
        const bool reflMap = m.flags & P3DS_MAT_REFLMAP;
        R.tex[0].useMapping = texMap ? 1 : 0;
        const int32_t spec = ScaledColour(m.specular, 255.0f);
        // 178.5 is 0.7 of full brightness.
        const int32_t diff = ScaledColour(m.diffuse, 178.5f);
        int a[3];
        for (int c = 0; c < 3; ++c) {
            int packed = int(m.packedColor >> (16 - 8 * c) & 0xFF);
            // Sums may exceed 255 and are limited where they are used: ambient 0.5 with a packed
            // 0x40 gives 128 + 64 = 192.
            a[c] = int(m.ambient[c] * 256.0f + float(packed));
        }
        if (texMap) {
            MapPath(m.maps[P3DS_MAP_TEXTURE].fileName, R.tex[0].bitmapName);
            R.tex[0].blur = 0;
            R.tex[0].baseColor = 0x808080;
            if (!reflMap) {
                // With a texture map alone, the second slot has no picture and carries the
                // highlights as an environment layer. If both lights are black it is dropped
                // again.
                R.useSecond = 1;
                R.tex[1].baseColor = 0x606060;
                R.tex[1].specColor = spec;
                R.tex[1].diffColor = diff;
                if (spec == 0 && diff == 0) R.useSecond = 0;
            }
        }
        if (!texMap && !reflMap) {
            // Halving and adding 128 undoes the step in lightTexture: 200 becomes 228, and on a
            // black picture 0 + 456 - 256 gives 200 again.
            R.tex[0].baseColor =
                PackRgb(Clamp255(a[0]) / 2 + 128, Clamp255(a[1]) / 2 + 128, Clamp255(a[2]) / 2 + 128);
            R.tex[0].specColor = spec;
            R.tex[0].diffColor = diff;
        }
        if (reflMap) {
            // The reflection takes the second slot when a texture map already holds the first.
            rendTexture& t = texMap ? R.tex[1] : R.tex[0];
            if (texMap) R.useSecond = 1;
            MapPath(m.maps[P3DS_MAP_REFLECTION].fileName, t.bitmapName);
            t.blur = m.reflectionBlur;
            int base[3];
            for (int c = 0; c < 3; ++c) base[c] = Clamp255(int(float(a[c]) * 0.4f));
            t.specColor = spec;
            t.diffColor = diff;
            if (t.bitmapName[0]) {
                for (int& b : base) b = std::min(b + 0x80, 255);
            }
            t.baseColor = PackRgb(base[0], base[1], base[2]);
        }
        // DrawFaces gives transparent and wire materials one texture, so a second would be built
        // for nothing.
        if (R.transType || R.wire) R.useSecond = 0;
    }
    for (size_t j = 0; j < r.materials.size(); ++j) {
        scene.materials[j].maps[P3DS_MAP_TEXTURE].value0 = int32_t(j);
        rendMaterial& R = r.materials[j];
        if (!makeTexture(r, R.tex[0], int(j), 0)) return false;
        if (R.useSecond && !makeTexture(r, R.tex[1], int(j), 1)) return false;
    }
    r.objects.assign(size_t(std::max(scene.meshCount, 0)), rendObject{});
    for (size_t i = 0; i < r.objects.size(); ++i) {
        const p3dsMesh& m = scene.meshes[i];
        rendObject& o = r.objects[i];
        o.visible = m.isMesh;
        if (m.vertexCount == 0 || m.faceCount == 0 || (m.flags & P3DS_MESH_HIDDEN)) o.visible = 0;
    }

    // Measuring needs node matrices, and this fills them for frame 0.
    eval3ds(scene, 0.0f);
    pdMatrix saved;
    device->GetCamMatrix(saved);
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    bool any = false;
    for (size_t i = 0; i < r.objects.size(); ++i) {
        const p3dsMesh& m = scene.meshes[i];
        if (!r.objects[i].visible || m.faceCount <= 0) continue;
        // The camera matrix is borrowed to carry vertices into scene space, which is why it was
        // saved above and is put back below.
        device->SetCamMatrix(deviceMatrix(m.nodeMatrix));
        for (int f = 0; f < m.faceCount; ++f) {
            for (const p3dsVertex* v : m.faces[f].vertex) {
                pdVector out;
                device->Transform(out, Vec(v->local));
                const float p[3] = {out.x, out.y, out.z};
                for (int c = 0; c < 3; ++c) {
                    lo[c] = std::min(lo[c], p[c]);
                    hi[c] = std::max(hi[c], p[c]);
                }
                any = true;
            }
        }
    }
    // Nothing to measure leaves the extent at zero, which setScale turns into scale 1.
    for (int c = 0; c < 3; ++c) r.extent[c] = any ? hi[c] - lo[c] : 0.0f;
    device->SetCamMatrix(saved);
    return true;
}

// Zero means automatic: the scene's longest side is brought to 1000 units, so an extent of 250
// gives 5000 / 250 * 0.2 = 4.
void setScale(rend3ds& r, float value) {
    if (value == 0) {
        float e = std::max({r.extent[0], r.extent[1], r.extent[2]});
        if (!(e > 0)) {
            r.scale = 1.0f;
            return;
        }
        value = 5000.0f / e * 0.2f;
    }
    // Cut down to thousandths. Anything that ends at 0 this way, such as 0.0004, falls back to 1,
    // as does an infinite result.
    float s = std::floor(value * 1000.0f) * 0.001f;
    r.scale = (s == 0 || !std::isfinite(s)) ? 1.0f : s;
}

void setCamera3ds(rend3ds& r, pd3D* device, p3DS& scene, int index, float zoomFactor, const pdMatrix& extra) {
    pdMatrix m;
    device->CreateIdentityMatrix(m);
    // Set before the index check, so an unknown camera leaves the identity matrix behind.
    device->SetCamMatrix(m);
    if (index < 0 || index >= scene.cameraCount) return;
    p3dsCamera& camera = scene.cameras[size_t(index)];
    // If the target is too close to the camera, the earlier view matrix stays and is used again.
    viewMatrix3ds(camera);
    m = deviceMatrix(camera.viewMatrix);
    // The field of view is in radians; a narrower one gives a larger zoom.
    float zoom = zoomFactor / std::tan(camera.fov / 2.0f);
    for (int row = 0; row < 4; ++row) {
        // All four rows are scaled, so the translation grows along with the axes.
        for (int col = 0; col < 3; ++col) m.at(row, col) *= r.scale;
        // The scene is Y-up, the device's camera space has y growing down the screen:
        // without this mirror every scene would stand on its head, with its front faces
        // culled as back faces.
        m.at(row, 1) = -m.at(row, 1);
    }
    pdMatrix result;
    device->MultiplyMatrix(result, extra, m);
    device->SetCamMatrix(result);
    // A camera without a field of view would give an endless zoom: keep the last one.
    if (zoom != 0 && std::isfinite(zoom)) device->SetZoom(zoom);
}

// Draws in passes: opaque meshes, then those with transType 1, then sprites and transType 2
// together, and overlays last. What blends is thus drawn after the solid meshes it blends with.
bool draw3ds(rend3ds& r, pd3D* device, p3DS& scene) {
    const int count = std::min<int>(scene.meshCount, int(r.objects.size()));
    auto drawable = [&](int i) {
        return r.objects[size_t(i)].visible && scene.meshes[size_t(i)].faceCount > 0;
    };
    auto select = [&](int i) { device->SetWorldMatrix(deviceMatrix(scene.meshes[size_t(i)].nodeMatrix)); };
    // Counts what the first pass puts off, so the later passes can be skipped or stopped early. A
    // mesh without a material is counted too and, unless it is a sprite, is not drawn; the loops
    // then simply run to their end.
    int deferred = 0;
    for (int i = 0; i < count; ++i) {
        if (!drawable(i)) continue;
        const rendObject& o = r.objects[size_t(i)];
        const rendMaterial* R = FirstFaceMaterial(r, scene, scene.meshes[size_t(i)]);
        if (o.sprite || !R || R->transType != 0) {
            ++deferred;
            continue;
        }
        select(i);
        DrawFaces(r, device, scene, scene.meshes[size_t(i)], o);
    }
    if (deferred > 0) {
        for (int i = 0; i < count && deferred > 0; ++i) {
            if (!drawable(i) || r.objects[size_t(i)].sprite) continue;
            const rendMaterial* R = FirstFaceMaterial(r, scene, scene.meshes[size_t(i)]);
            if (!R || R->transType != 1) continue;
            select(i);
            DrawFaces(r, device, scene, scene.meshes[size_t(i)], r.objects[size_t(i)]);
            --deferred;
        }
    }
    if (deferred > 0) {
        for (int i = 0; i < count && deferred > 0; ++i) {
            if (!drawable(i)) continue;
            const rendObject& o = r.objects[size_t(i)];
            const rendMaterial* R = FirstFaceMaterial(r, scene, scene.meshes[size_t(i)]);
            if (o.sprite) {
                select(i);
                DrawSprites(r, device, scene, scene.meshes[size_t(i)], o);
                --deferred;
            } else if (R && R->transType == 2) {
                select(i);
                DrawFaces(r, device, scene, scene.meshes[size_t(i)], o);
                --deferred;
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        if (!drawable(i) || r.objects[size_t(i)].sprite || !(r.objects[size_t(i)].flags & 2)) continue;
        select(i);
        DrawOverlay(device, scene.meshes[size_t(i)]);
    }
    return true;
}
