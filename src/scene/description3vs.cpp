/*
 * Applies a keyed description to a scene that is already imported: the counts and scale first,
 * then the materials with their textures, then the objects. load3vs goes through load3vsFile to
 * read3vs, which replaces the renderer's materials one by one; check3vs uses the same readers but
 * leaves the scene alone. The counts must equal the scene's own, since the scene's counts drive
 * the loops. A failed read returns false with its reason in *message, which load3vs hands to
 * FatalError.
 */
#include "scene/description3vs.h"

#include <cstdio>
#include <cstring>

#include "core/app_state.h"
#include "core/fatal_error.h"
#include "scene/scene_startup.h"

namespace {

const char kIllegal[] = "Illegal 3VS-file";
const char kWrongCount[] = "Wrong number of materials and/or objects in 3VS file";
const char kNoInputScreen[] = "inputscreen/freeze textures not allowed!";
const char kUpdateFailed[] = "Error updating material";

bool Int(VFile* f, const char* key, int32_t* out) {
    // Read into a local first, so *out keeps its value when the key cannot be read.
    int v = 0;
    if (!VReadKeyInt(f, &v, key)) return false;
    *out = v;
    return true;
}

bool Float(VFile* f, const char* key, float* out) {
    return VReadKeyFloat(f, out, key) != 0;
}

bool Text(VFile* f, const char* key, char* out, int size) {
    return VFindKey(f, out, key, size) != 0;
}

// Only the part after the last backslash names the picture.
void BaseName(char* name) {
    const char* slash = std::strrchr(name, '\\');
    // "maps\wood.bmp" becomes "wood.bmp". The two ranges overlap, hence memmove, and the + 1
    // brings the terminating zero along.
    if (slash) std::memmove(name, slash + 1, std::strlen(slash + 1) + 1);
}

bool ReadTexture(VFile* f, int i, int n, rendTexture& t) {
    char key[64];
    // Builds keys such as "mat3tex1blur". The buffer is shared, so a key is valid only until the
    // next call of k.
    auto k = [&](const char* field) {
        std::snprintf(key, sizeof key, "mat%itex%i%s", i, n, field);
        return key;
    };
    if (!Int(f, k("texmode"), &t.mode)) return false;
    if (!Text(f, k("bitmapname"), t.bitmapName, sizeof t.bitmapName)) return false;
    BaseName(t.bitmapName);
    // Stops at the first key that cannot be read and leaves t partly filled; the callers then give
    // up the whole material.
    return Float(f, k("blur"), &t.blur) && Int(f, k("base_clr"), &t.baseColor) &&
           Int(f, k("spec_clr"), &t.specColor) && Int(f, k("spec"), &t.specExponent) &&
           Int(f, k("diff_clr"), &t.diffColor) && Int(f, k("diff"), &t.diffExponent) &&
           Float(f, k("l_x"), &t.lightX) && Float(f, k("l_y"), &t.lightY) &&
           Int(f, k("use_mapping"), &t.useMapping);
}

bool ReadMaterial(VFile* f, int i, rendMaterial& m) {
    char key[64];
    std::snprintf(key, sizeof key, "mat%iname", i);
    if (!Text(f, key, m.name, sizeof m.name)) return false;
    std::snprintf(key, sizeof key, "mat%itranstype", i);
    if (!Int(f, key, &m.transType)) return false;
    std::snprintf(key, sizeof key, "mat%iwire", i);
    if (!Int(f, key, &m.wire)) return false;
    std::snprintf(key, sizeof key, "mat%iuse_2nd", i);
    if (!Int(f, key, &m.useSecond)) return false;
    // The keys number the textures 1 and 2, the array 0 and 1. The second set of keys is required
    // even when use_2nd is 0.
    return ReadTexture(f, i, 1, m.tex[0]) && ReadTexture(f, i, 2, m.tex[1]);
}

bool ReadObject(VFile* f, int o, rendObject& obj) {
    char key[64];
    auto k = [&](const char* field) {
        std::snprintf(key, sizeof key, "obj%i%s", o, field);
        return key;
    };
    return Int(f, k("visible"), &obj.visible) && Int(f, k("sprite"), &obj.sprite) &&
           Float(f, k("sprite_w"), &obj.spriteWidth) && Float(f, k("sprite_h"), &obj.spriteHeight) &&
           Int(f, k("sprite_vtx"), &obj.spriteVertexMode) && Int(f, k("flags"), &obj.flags);
}

bool ReadHeader(VFile* f, const p3DS& scene, float* scale, std::string* message, bool detailed) {
    int32_t nMat = 0, nObj = 0;
    if (!Int(f, "n_mat", &nMat) || !Int(f, "n_obj", &nObj)) {
        *message = kIllegal;
        return false;
    }
    if (nMat != scene.materialCount || nObj != scene.meshCount) {
        *message = kWrongCount;
        if (detailed) {
            std::string counts;
            if (nMat != scene.materialCount)
                counts += "n_mat is " + std::to_string(nMat) + ", the scene has " +
                          std::to_string(scene.materialCount) + " materials (the default one counted)";
            // When both counts differ, the two parts are joined by "; ".
            if (nObj != scene.meshCount)
                counts += std::string(counts.empty() ? "" : "; ") + "n_obj is " + std::to_string(nObj) +
                          ", the scene has " + std::to_string(scene.meshCount) + " meshes";
            *message += ": " + counts;
        }
        return false;
    }
    if (!Float(f, "scale", scale)) {
        *message = kIllegal;
        return false;
    }
    return true;
}

bool IsVork(const char* name) {
    const char* v = "vork";
    // The fifth step compares the terminating zeros, so the whole name has to match: "VORK" does,
    // "vork2" does not. A shorter name stops at its own zero.
    for (int i = 0; i < 5; ++i) {
        if (std::tolower(static_cast<unsigned char>(name[i])) != v[i]) return false;
    }
    return true;
}

}  // namespace

bool read3vs(VFile* f, p3DS& scene, rend3ds& r, uint32_t* screenBlock, std::string* message) {
    message->clear();
    float scale = 0;
    if (!ReadHeader(f, scene, &scale, message, false)) return false;
    // From here on the scene changes as the file is read; a later failure does not take back the
    // scale or the materials already replaced.
    setScale(r, scale);
    // The loops below index both vectors up to the scene's counts.
    if (r.materials.size() < size_t(scene.materialCount) || r.objects.size() < size_t(scene.meshCount) ||
        !r.textureManager) {
        *message = kUpdateFailed;  // the scene was never imported
        return false;
    }
    for (int i = 0; i < scene.materialCount; ++i) {
        rendMaterial next;
        if (!ReadMaterial(f, i, next)) {
            *message = kIllegal;
            return false;
        }
        if (next.tex[0].mode == 0 || next.tex[0].mode == 2) {
            *message = kNoInputScreen;
            return false;
        }
        rendMaterial& current = r.materials[size_t(i)];
        if (current.tex[0].mode != 1) {
            *message = kUpdateFailed;
            return false;
        }
        freeTexture(r, current.tex[0]);
        if (!makeTexture(r, next.tex[0], i, 0)) {
            *message = kUpdateFailed;
            return false;
        }
        // The old material decides what is freed, the new one what is made: going from one texture
        // to two frees nothing here and makes a second below.
        if (current.useSecond) {
            if (current.tex[1].mode != 1) {
                freeTexture(r, next.tex[0]);
                *message = kUpdateFailed;
                return false;
            }
            freeTexture(r, current.tex[1]);
        }
        if (next.useSecond && !makeTexture(r, next.tex[1], i, 1)) {
            freeTexture(r, next.tex[0]);
            *message = kUpdateFailed;
            return false;
        }
        // This material shows the caller's block instead of the picture just loaded. Without a
        // block it keeps its own picture.
        if (IsVork(next.name) && screenBlock) {
            freeTexture(r, next.tex[0]);
            // Points into the caller's memory, which must hold 512 x 256 texels and outlive the
            // material.
            next.tex[0].pixels = screenBlock;
            next.tex[0].width = 512;
            next.tex[0].height = 256;
            // A second "vork" material shares the one screen texture.
            int handle = r.screenTexture ? r.screenTexture
                                         : r.textureManager->NewTexture("##vork##", screenBlock, 512, 256);
            next.tex[0].handle = handle;
            r.screenTexture = handle;
        }
        // Stored only once its textures are made.
        current = std::move(next);
    }
    for (int o = 0; o < scene.meshCount; ++o) {
        // Read into a local, so a half-read object never reaches r.objects.
        rendObject obj;
        if (!ReadObject(f, o, obj)) {
            *message = kIllegal;
            return false;
        }
        r.objects[size_t(o)] = obj;
    }
    return true;
}

bool load3vsFile(const char* name, p3DS& scene, rend3ds& r, uint32_t* screenBlock, std::string* message) {
    VFilePtr file(VOpen(name, "rb"));
    if (!file) {
        *message = std::string("3VS-file not found\n'") + name +
                   "' (!outro 3vs) is not beside vork.cfg, in data/ or in the data file.";
        return false;
    }
    return read3vs(file.get(), scene, r, screenBlock, message);
}

bool load3vs(const char* name) {
    // With no scene loaded this returns false without calling FatalError.
    if (!g_scene.scene || !g_scene.sceneRenderer) return false;
    // 512 * 256 is 131072 texels. The size is settled before data() is taken, because a "vork"
    // material keeps that pointer and growing the vector later could move the block.
    if (g_app.snapshotTexels.size() < 512 * 256) g_app.snapshotTexels.assign(512 * 256, 0);
    std::string message;
    if (load3vsFile(name, *g_scene.scene, *g_scene.sceneRenderer, g_app.snapshotTexels.data(), &message))
        return true;
    FatalError(message.c_str());
    return false;
}

bool check3vs(VFile* f, const p3DS& scene, std::string* message) {
    message->clear();
    float scale = 0;
    // Asks for the detailed message, which names both counts; the scale is read but not used.
    if (!ReadHeader(f, scene, &scale, message, true)) return false;
    for (int i = 0; i < scene.materialCount; ++i) {
        rendMaterial m;
        if (!ReadMaterial(f, i, m)) {
            *message = kIllegal;
            return false;
        }
        if (m.tex[0].mode == 0 || m.tex[0].mode == 2) {
            *message = kNoInputScreen;
            return false;
        }
        // Modes 0 and 2 have had their own message above, so a first texture of mode 3, say, ends
        // here. The second texture's mode matters only when it is used. The pictures themselves
        // are not loaded.
        if (m.tex[0].mode != 1 || (m.useSecond && m.tex[1].mode != 1)) {
            *message = kUpdateFailed;
            return false;
        }
    }
    // Only proves that the keys can be read; the values are dropped.
    for (int o = 0; o < scene.meshCount; ++o) {
        rendObject obj;
        if (!ReadObject(f, o, obj)) {
            *message = kIllegal;
            return false;
        }
    }
    return true;
}
