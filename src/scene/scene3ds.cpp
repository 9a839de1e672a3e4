/*
 * Reads a 3DS file image, a tree of chunks with 6-byte headers, into a p3DS scene. load3ds drives
 * it in a fixed order: materials, objects, keyframer, then Localise and a first evaluation at
 * frame 0. Later stages look up what earlier ones stored by name, and faces, nodes and morph keys
 * keep pointers into the scene's vectors, which are therefore sized before pointers are taken.
 * Counts from the file are cut to the bytes present, so a truncated file yields what it still
 * holds. On the way in, y and z are exchanged to match the engine's axes.
 */
#include "scene/scene3ds.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include "scene/keyframe.h"

namespace {

// Identifiers as they stand in the chunk headers, low byte first. The node identifiers from
// CHUNK_OBJECT_NODE to CHUNK_SPOTLIGHT_NODE are consecutive, and ReadKeyframer tests for that
// range, so an identifier added between them would be taken for a node.
enum : uint16_t {
    CHUNK_MAIN = 0x4D4D,
    CHUNK_M3D_VERSION = 0x0002,
    CHUNK_MDATA = 0x3D3D,
    CHUNK_MESH_VERSION = 0x3D3E,
    CHUNK_COLOR_F = 0x0010,
    CHUNK_COLOR_24 = 0x0011,
    CHUNK_INT_PERCENTAGE = 0x0030,
    CHUNK_FLOAT_PERCENTAGE = 0x0031,
    CHUNK_MAT_ENTRY = 0xAFFF,
    CHUNK_MAT_NAME = 0xA000,
    CHUNK_MAT_AMBIENT = 0xA010,
    CHUNK_MAT_DIFFUSE = 0xA020,
    CHUNK_MAT_SPECULAR = 0xA030,
    CHUNK_MAT_SHININESS = 0xA040,
    CHUNK_MAT_SHIN2PCT = 0xA041,
    CHUNK_MAT_TRANSPARENCY = 0xA050,
    CHUNK_MAT_XPFALL = 0xA052,
    CHUNK_MAT_REFBLUR = 0xA053,
    CHUNK_MAT_TWO_SIDE = 0xA081,
    CHUNK_MAT_ADDITIVE = 0xA083,
    CHUNK_MAT_WIRE = 0xA085,
    CHUNK_MAT_PHONGSOFT = 0xA08C,
    CHUNK_MAT_TEXMAP = 0xA200,
    CHUNK_MAT_SPECMAP = 0xA204,
    CHUNK_MAT_OPACMAP = 0xA210,
    CHUNK_MAT_REFLMAP = 0xA220,
    CHUNK_MAT_BUMPMAP = 0xA230,
    CHUNK_MAT_MAPNAME = 0xA300,
    CHUNK_NAMED_OBJECT = 0x4000,
    CHUNK_TRI_OBJECT = 0x4100,
    CHUNK_POINT_ARRAY = 0x4110,
    CHUNK_FACE_ARRAY = 0x4120,
    CHUNK_MSH_MAT_GROUP = 0x4130,
    CHUNK_TEX_VERTS = 0x4140,
    CHUNK_MESH_MATRIX = 0x4160,
    CHUNK_DIRECT_LIGHT = 0x4600,
    CHUNK_DL_SPOTLIGHT = 0x4610,
    CHUNK_CAMERA = 0x4700,
    CHUNK_KFDATA = 0xB000,
    CHUNK_OBJECT_NODE = 0xB002,
    CHUNK_CAMERA_NODE = 0xB003,
    CHUNK_TARGET_NODE = 0xB004,
    CHUNK_LIGHT_NODE = 0xB005,
    CHUNK_L_TARGET_NODE = 0xB006,
    CHUNK_SPOTLIGHT_NODE = 0xB007,
    CHUNK_KFSEG = 0xB008,
    CHUNK_NODE_HDR = 0xB010,
    CHUNK_INSTANCE_NAME = 0xB011,
    CHUNK_PIVOT = 0xB013,
    CHUNK_POS_TRACK = 0xB020,
    CHUNK_ROT_TRACK = 0xB021,
    CHUNK_SCL_TRACK = 0xB022,
    CHUNK_FOV_TRACK = 0xB023,
    CHUNK_ROLL_TRACK = 0xB024,
    CHUNK_COL_TRACK = 0xB025,
    CHUNK_MORPH_TRACK = 0xB026,
    CHUNK_HOT_TRACK = 0xB027,
    CHUNK_FALL_TRACK = 0xB028,
};

constexpr float kDegToRad = 0.017453292f;

// All reads are bounded by an end offset; anything past it reads as zero, so no file
// can make the reader leave its image.
struct Image {
    // The readers check against the end they are given, not against size, so end must not exceed
    // size. Chunk ends keep to this: load3ds cuts the main chunk to the image and ChunkAt cuts a
    // child to its parent.
    const uint8_t* data;
    size_t size;

    uint8_t U8(size_t off, size_t end) const { return off < end ? data[off] : 0; }
    uint16_t U16(size_t off, size_t end) const {
        // end is tested first because end - 2 is unsigned and would wrap to a huge number for an
        // end of 0 or 1.
        if (end < 2 || off > end - 2) return 0;
        return uint16_t(data[off] | data[off + 1] << 8);
    }
    uint32_t U32(size_t off, size_t end) const {
        if (end < 4 || off > end - 4) return 0;
        return uint32_t(data[off]) | uint32_t(data[off + 1]) << 8 | uint32_t(data[off + 2]) << 16 |
               uint32_t(data[off + 3]) << 24;
    }
    float F32(size_t off, size_t end) const {
        uint32_t bits = U32(off, end);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    // A file triple (x, y, z) stored as (x, z, y).
    void Exchanged(size_t off, size_t end, float out[3]) const {
        // A file point (1, 2, 3) comes out as (1, 3, 2).
        out[0] = F32(off, end);
        out[2] = F32(off + 4, end);
        out[1] = F32(off + 8, end);
    }
};

// start is the offset of the header, so the contents begin at start + 6, and end is the first
// offset after the chunk. A valid chunk spans at least the 6 header bytes, which lets the counting
// code subtract 6 without wrapping.
struct Chunk {
    uint16_t id = 0;
    size_t start = 0;
    size_t end = 0;  // clamped to the parent
    bool valid = false;
};

// The chunk at off inside a parent ending at parentEnd. A length below 6 ends the walk;
// a chunk that runs past its parent is cut at the parent's end.
Chunk ChunkAt(const Image& img, size_t off, size_t parentEnd) {
    Chunk c;
    if (parentEnd < 6 || off > parentEnd - 6) return c;
    // The length counts the header too, so an empty chunk has length 6. For a parent ending at
    // 100, a chunk at 80 that claims 50 bytes ends at 100.
    uint32_t length = img.U32(off + 2, parentEnd);
    if (length < 6) return c;
    c.id = img.U16(off, parentEnd);
    c.start = off;
    c.end = std::min<size_t>(parentEnd, off + size_t(length));
    c.valid = true;
    return c;
}

// Calls visit for the sibling chunks in file order until it returns false or no valid chunk
// follows. Damaged data ends the walk quietly, and whatever was visited before stays read.
template <typename Visit>
void WalkChildren(const Image& img, size_t first, size_t end, Visit visit) {
    size_t off = first;
    for (;;) {
        Chunk c = ChunkAt(img, off, end);
        if (!c.valid) return;
        if (!visit(c)) return;
        off = c.end;  // strictly increasing: every chunk is at least 6 bytes long
    }
}

// The n-th child with identifier id of the chunk region [first, end).
Chunk FindChild(const Image& img, size_t first, size_t end, uint16_t id, int n = 0) {
    Chunk found;
    WalkChildren(img, first, end, [&](const Chunk& c) {
        // n is counted down only on chunks with the right identifier, so n = 0 finds the first
        // match. Without a match the returned chunk is not valid, which callers must test.
        if (c.id == id && n-- == 0) {
            found = c;
            return false;
        }
        return true;
    });
    return found;
}

// Looks directly after the parent's header, so it suits chunks without data of their own before
// their children.
Chunk FindChild(const Image& img, const Chunk& parent, uint16_t id) {
    return FindChild(img, parent.start + 6, parent.end, id);
}

// Copies a NUL-terminated text into a field of fieldSize bytes, cut to fit. Returns the
// offset after the NUL, or end when the text has none.
size_t ReadText(const Image& img, size_t off, size_t end, char* field, size_t fieldSize) {
    size_t n = 0;
    size_t p = off;
    while (p < end && img.data[p] != 0) {
        // One byte stays free for the closing NUL. The scan goes on when the field is full, so the
        // returned offset follows the whole text and the next field is read from the right place.
        if (n + 1 < fieldSize) field[n++] = char(img.data[p]);
        ++p;
    }
    if (fieldSize > 0) field[n] = 0;
    return p < end ? p + 1 : end;
}

// The variant for texts with nothing to read behind them: it returns the string, cut to limit
// characters, and no offset.
std::string ReadString(const Image& img, size_t off, size_t end, size_t limit) {
    std::string s;
    for (size_t p = off; p < end && img.data[p] != 0; ++p) {
        if (s.size() < limit) s.push_back(char(img.data[p]));
    }
    return s;
}

// Lets a keyframer name such as "Camera01.x" find the camera "Camera01". Names without a dot stay
// as they are.
void CutAtDot(char* name) {
    if (char* dot = std::strchr(name, '.')) *dot = 0;
}

// ---- materials ----

// A colour as 24-bit bytes, or else as three floats (as assimp and other exporters write
// it), each float taken as the byte it stands for so that both forms read alike.
void ReadColor(const Image& img, const Chunk& entry, uint16_t id, float out[3]) {
    Chunk c = FindChild(img, entry, id);
    // A missing colour leaves out unchanged, so the material keeps its initial value.
    if (!c.valid) return;
    Chunk rgb = FindChild(img, c, CHUNK_COLOR_24);
    if (rgb.valid) {
        for (int i = 0; i < 3; ++i) out[i] = img.U8(rgb.start + 6 + i, rgb.end) / 255.0f;
        return;
    }
    Chunk floats = FindChild(img, c, CHUNK_COLOR_F);
    if (!floats.valid) return;
    for (int i = 0; i < 3; ++i) {
        float v = img.F32(floats.start + 6 + size_t(i) * 4, floats.end);
        v = v >= 0.0f ? std::min(v, 1.0f) : 0.0f;  // NaN too
        // For example 0.5 becomes 128 / 255, about 0.502.
        out[i] = std::round(v * 255.0f) / 255.0f;
    }
}

// Both forms count in hundredths: an integer 50 or a float 50.0 gives 0.5. The first of either
// kind decides, and without one the initial value stays.
void ReadPercentage(const Image& img, const Chunk& entry, uint16_t id, float* out) {
    Chunk c = FindChild(img, entry, id);
    if (!c.valid) return;
    WalkChildren(img, c.start + 6, c.end, [&](const Chunk& p) {
        if (p.id == CHUNK_INT_PERCENTAGE) {
            *out = img.U16(p.start + 6, p.end) * 0.01f;
            return false;
        }
        if (p.id == CHUNK_FLOAT_PERCENTAGE) {
            *out = img.F32(p.start + 6, p.end) * 0.01f;
            return false;
        }
        return true;
    });
}

void ReadMaterials(const Image& img, const Chunk& mdata, p3DS& s) {
    // The entries are collected before the vector is filled, so it gets its final size in one
    // step. Faces later point at its elements, so it must not be resized after that. Entries
    // beyond P3DS_MAX_MATERIALS are ignored.
    std::vector<Chunk> entries;
    WalkChildren(img, mdata.start + 6, mdata.end, [&](const Chunk& c) {
        if (c.id == CHUNK_MAT_ENTRY) entries.push_back(c);
        return entries.size() < size_t(P3DS_MAX_MATERIALS);
    });
    s.materials.assign(entries.size() + 1, p3dsMaterial{});
    // Index 0 is the built-in material that faces have until a group names another; the file's
    // materials follow from index 1.
    s.materials[0] = defaultMaterial3ds();
    s.materialCount = int32_t(entries.size() + 1);

    // Ties a map's chunk to the flag it sets and the slot its file name goes into. A new map kind
    // needs one more row.
    static const struct {
        uint16_t id;
        uint32_t flag;
        int slot;
    } kMaps[] = {{CHUNK_MAT_TEXMAP, P3DS_MAT_TEXMAP, P3DS_MAP_TEXTURE},
                 {CHUNK_MAT_SPECMAP, P3DS_MAT_SPECMAP, P3DS_MAP_SPECULAR},
                 {CHUNK_MAT_BUMPMAP, P3DS_MAT_BUMPMAP, P3DS_MAP_BUMP},
                 {CHUNK_MAT_REFLMAP, P3DS_MAT_REFLMAP, P3DS_MAP_REFLECTION},
                 {CHUNK_MAT_OPACMAP, P3DS_MAT_OPACMAP, P3DS_MAP_OPACITY}};
    static const struct {
        uint16_t id;
        uint32_t flag;
    } kFlags[] = {{CHUNK_MAT_TWO_SIDE, P3DS_MAT_TWO_SIDED},
                  {CHUNK_MAT_PHONGSOFT, P3DS_MAT_SOFT},
                  {CHUNK_MAT_WIRE, P3DS_MAT_WIRE},
                  {CHUNK_MAT_ADDITIVE, P3DS_MAT_ADDITIVE}};

    for (size_t i = 0; i < entries.size(); ++i) {
        const Chunk& e = entries[i];
        p3dsMaterial& m = s.materials[i + 1];
        Chunk name = FindChild(img, e, CHUNK_MAT_NAME);
        if (name.valid) ReadText(img, name.start + 6, name.end, m.name, sizeof m.name);
        ReadColor(img, e, CHUNK_MAT_AMBIENT, m.ambient);
        ReadColor(img, e, CHUNK_MAT_DIFFUSE, m.diffuse);
        ReadColor(img, e, CHUNK_MAT_SPECULAR, m.specular);
        ReadPercentage(img, e, CHUNK_MAT_SHININESS, &m.shininess);
        ReadPercentage(img, e, CHUNK_MAT_SHIN2PCT, &m.shininessStrength);
        ReadPercentage(img, e, CHUNK_MAT_TRANSPARENCY, &m.transparency);
        ReadPercentage(img, e, CHUNK_MAT_XPFALL, &m.transparencyFalloff);
        ReadPercentage(img, e, CHUNK_MAT_REFBLUR, &m.reflectionBlur);
        for (const auto& f : kFlags) {
            // These chunks act by being there; their contents are not read.
            if (FindChild(img, e, f.id).valid) m.flags |= f.flag;
        }
        for (const auto& map : kMaps) {
            Chunk c = FindChild(img, e, map.id);
            if (!c.valid) continue;
            // The flag is set even when the map chunk has no file name.
            m.flags |= map.flag;
            Chunk mapName = FindChild(img, c, CHUNK_MAT_MAPNAME);
            if (mapName.valid)
                m.maps[map.slot].fileName = ReadString(img, mapName.start + 6, mapName.end, 255);
        }
    }
}

// ---- named objects ----

// The first sub-chunk of a named object, which follows the NUL of its name.
Chunk ObjectBody(const Image& img, const Chunk& object, char name[P3DS_NAME_SIZE]) {
    // A name without its NUL puts after at the object's end, where no chunk fits, so the object is
    // passed over by its callers.
    size_t after = ReadText(img, object.start + 6, object.end, name, P3DS_NAME_SIZE);
    return ChunkAt(img, after, object.end);
}

// The file's count is limited to the points that fit after the header and the 2-byte count. A
// chunk of 32 bytes holds (32 - 8) / 12 = 2 points, even if it claims 100.
int32_t PointCount(const Image& img, const Chunk& c) {
    size_t room = (c.end - c.start - 6) >= 2 ? (c.end - c.start - 8) / 12 : 0;
    return int32_t(std::min<size_t>(img.U16(c.start + 6, c.end), room));
}

// The same limit for faces, which take 8 bytes: three 16-bit indices and a 16-bit flag word.
int32_t FaceCount(const Image& img, const Chunk& c) {
    size_t room = (c.end - c.start - 6) >= 2 ? (c.end - c.start - 8) / 8 : 0;
    return int32_t(std::min<size_t>(img.U16(c.start + 6, c.end), room));
}

void Normalize(float v[3]) {
    float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 0) {  // a degenerate face keeps a zero normal
        v[0] /= len;
        v[1] /= len;
        v[2] /= len;
    }
}

// Cross product of two edges, taken from the points as read (axes already exchanged). Localise
// later turns the normal into the mesh's own axes, so it has to be computed before Localise
// changes the points.
void FaceNormal(p3dsFace& f) {
    const float* v0 = f.vertex[0]->file;
    const float* v1 = f.vertex[1]->file;
    const float* v2 = f.vertex[2]->file;
    float e1[3] = {v1[0] - v0[0], v1[1] - v0[1], v1[2] - v0[2]};
    float e2[3] = {v2[0] - v0[0], v2[1] - v0[1], v2[2] - v0[2]};
    f.normal[0] = e1[1] * e2[2] - e1[2] * e2[1];
    f.normal[1] = e1[2] * e2[0] - e1[0] * e2[2];
    f.normal[2] = e1[0] * e2[1] - e1[1] * e2[0];
    Normalize(f.normal);
}

// Adds up the unit normals of the adjoining faces, so large and small faces count alike. A vertex
// that no face uses ends with a zero normal.
void VertexNormals(p3dsMesh& m) {
    for (int i = 0; i < m.vertexCount; ++i) std::fill(m.vertices[i].normal, m.vertices[i].normal + 3, 0.0f);
    for (int i = 0; i < m.faceCount; ++i) {
        p3dsFace& f = m.faces[i];
        for (auto* v : f.vertex) {
            for (int k = 0; k < 3; ++k) v->normal[k] += f.normal[k];
        }
    }
    for (int i = 0; i < m.vertexCount; ++i) {
        float* n = m.vertices[i].normal;
        Normalize(n);
        // Rounds down to five decimals: 0.123456 becomes 0.12345 and -0.123456 becomes -0.12346.
        for (int k = 0; k < 3; ++k) n[k] = std::floor(n[k] * 100000.0f) * 0.00001f;
    }
}

// Mends faces whose u coordinate jumps across the texture's edge, by moving a corner a whole
// texture width towards its neighbour. With u0 = 0.05 and u1 = 0.95 the difference is 0.9, so u1
// becomes -0.05. Coordinates are stored per face corner, so a shift here doesn't disturb other
// faces that share the vertex.
void WrapRepair(p3dsMesh& m) {
    auto fix = [](float& u, float ref) {
        if (std::fabs(u - ref) > 0.8125f) u = (u - ref > 0) ? u - 1.0f : u + 1.0f;
    };
    for (int i = 0; i < m.faceCount; ++i) {
        p3dsFace& f = m.faces[i];
        // Only faces with flag bit 0x8 and a coordinate at all three corners are mended; v is left
        // alone.
        if (!(f.flags & 0x8) || !f.uv[0] || !f.uv[1] || !f.uv[2]) continue;
        float* u0 = &m.mapping[size_t(i) * 6];
        float* u1 = u0 + 2;
        float* u2 = u0 + 4;
        fix(*u1, *u0);
        fix(*u2, *u1);
        fix(*u0, *u2);
    }
}

// Stores the matrix that takes scene points back into the mesh's axes; Localise applies it after
// subtracting origin. For axes at right angles the inverse is each axis divided by its squared
// length: an axis (2, 0, 0) becomes the column (0.5, 0, 0), so a point at 4 lands on 2.
void MeshMatrix(const Image& img, const Chunk& c, p3dsMesh& m) {
    size_t off = c.start + 6;
    float axis[3][3];
    for (int a = 0; a < 3; ++a) {
        for (int k = 0; k < 3; ++k) axis[a][k] = img.F32(off + size_t(a * 12 + k * 4), c.end);
    }
    img.Exchanged(off + 36, c.end, m.origin);
    const float* x = axis[0];
    const float* y = axis[1];
    const float* z = axis[2];
    float det = x[0] * (y[1] * z[2] - y[2] * z[1]) - x[1] * (y[0] * z[2] - y[2] * z[0]) +
                x[2] * (y[0] * z[1] - y[1] * z[0]);
    // A negative determinant means a mirrored mesh; reversing the x axis makes the system
    // right-handed again before it is inverted.
    if (det < 0) {
        for (float& v : axis[0]) v = -v;
    }
    // Engine axes: y and z exchanged inside every axis, and the Y and Z axes exchanged.
    float columns[3][3];
    const int order[3] = {0, 2, 1};
    for (int col = 0; col < 3; ++col) {
        const float* a = axis[order[col]];
        columns[col][0] = a[0];
        columns[col][1] = a[2];
        columns[col][2] = a[1];
    }
    float result[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    bool zero = false;
    for (int col = 0; col < 3; ++col) {
        float len2 = columns[col][0] * columns[col][0] + columns[col][1] * columns[col][1] +
                     columns[col][2] * columns[col][2];
        // Written as a negation so that NaN is caught as well. One unusable axis discards the
        // whole matrix in favour of the identity, so no division by zero reaches the vertices.
        if (!(len2 > 0) || !std::isfinite(len2)) {
            zero = true;
            break;
        }
        for (int row = 0; row < 3; ++row) result[row * 3 + col] = columns[col][row] / len2;
    }
    if (zero) {
        const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        std::copy(identity, identity + 12, m.meshMatrix);
    } else {
        std::copy(result, result + 12, m.meshMatrix);
    }
}

// Searches from index 0, so a file material called "default" is hidden behind the built-in one,
// and of two equal names the first is used.
const p3dsMaterial* FindMaterial(const p3DS& s, const char* name) {
    for (int i = 0; i < s.materialCount; ++i) {
        if (std::strcmp(s.materials[size_t(i)].name, name) == 0) return &s.materials[size_t(i)];
    }
    return nullptr;
}

// The next free places in the scene's shared vertex and face pools. Each mesh takes one unbroken
// run of both, and ReadTriMesh moves the cursor on.
struct PoolCursor {
    size_t vertex = 0;
    size_t face = 0;
};

void ReadTriMesh(const Image& img, const Chunk& body, p3DS& s, p3dsMesh& m, PoolCursor& pool) {
    // These point into pools that ReadObjects has already sized; resizing a pool later would leave
    // them dangling.
    m.vertices = s.vertexPool.data() + pool.vertex;
    m.faces = s.facePool.data() + pool.face;
    m.isMesh = 1;

    Chunk points = FindChild(img, body, CHUNK_POINT_ARRAY);
    if (points.valid) {
        int32_t n = std::min<int32_t>(PointCount(img, points), int32_t(s.vertexPool.size() - pool.vertex));
        for (int32_t i = 0; i < n; ++i)
            img.Exchanged(points.start + 8 + size_t(i) * 12, points.end, m.vertices[i].file);
        m.vertexCount = n;
        pool.vertex += size_t(n);
    }

    // Only the first face array counts, and texture coordinates apply only if their chunk comes
    // before it. The counting pass in ReadObjects also looks at the first face array, which keeps
    // the pool sizes in step.
    bool facesRead = false;
    size_t texStart = 0;
    int32_t texCount = -1;  // -1: no TEX_VERTS met before the faces
    WalkChildren(img, body.start + 6, body.end, [&](const Chunk& c) {
        if (c.id == CHUNK_TEX_VERTS && !facesRead) {
            texStart = c.start + 8;
            size_t room = (c.end - c.start - 6) >= 2 ? (c.end - c.start - 8) / 8 : 0;
            texCount = int32_t(std::min<size_t>(img.U16(c.start + 6, c.end), room));
        } else if (c.id == CHUNK_FACE_ARRAY && !facesRead) {
            facesRead = true;
            int32_t fileCount = img.U16(c.start + 6, c.end);
            int32_t n = std::min<int32_t>(FaceCount(img, c), int32_t(s.facePool.size() - pool.face));
            if (m.vertexCount == 0) n = 0;  // no vertex for any index to name
            const p3dsMaterial* def = &s.materials[0];
            for (int32_t i = 0; i < n; ++i) {
                p3dsFace& f = m.faces[i];
                size_t off = c.start + 8 + size_t(i) * 8;
                int32_t idx[3];
                for (int k = 0; k < 3; ++k) {
                    // An index past the end is moved to the last vertex: with 8 vertices, 200
                    // becomes 7. The early exit for a mesh without vertices keeps this from giving
                    // -1.
                    idx[k] = std::min<int32_t>(img.U16(off + size_t(k) * 2, c.end), m.vertexCount - 1);
                    f.vertex[k] = &m.vertices[idx[k]];
                }
                f.a = idx[0];
                f.b = idx[1];
                f.c = idx[2];
                f.flags = img.U16(off + 6, c.end);
                f.material = const_cast<p3dsMaterial*>(def);
                f.corners = 3;
            }
            m.faceCount = n;
            pool.face += size_t(n);
            // The material groups follow the number of faces the file states, not the number kept.
            // If that count runs past the chunk, the offset lies behind its end and no group is
            // read.
            size_t groups = c.start + 8 + size_t(fileCount) * 8;
            WalkChildren(img, groups, c.end, [&](const Chunk& g) {
                if (g.id != CHUNK_MSH_MAT_GROUP) return true;
                char name[P3DS_NAME_SIZE];
                size_t after = ReadText(img, g.start + 6, g.end, name, sizeof name);
                const p3dsMaterial* mat = FindMaterial(s, name);
                // The list may hold fewer entries than it claims, so the count is cut to the room
                // behind the name and the count field.
                size_t room = after + 2 <= g.end ? (g.end - after - 2) / 2 : 0;
                size_t count = std::min<size_t>(img.U16(after, g.end), room);
                for (size_t k = 0; k < count && mat; ++k) {
                    int32_t face = img.U16(after + 2 + k * 2, g.end);
                    // Groups with an unknown material name, and face numbers outside the mesh,
                    // change nothing; those faces keep the default material.
                    if (face < m.faceCount) m.faces[face].material = const_cast<p3dsMaterial*>(mat);
                }
                return true;
            });
            if (texCount >= 0 && m.faceCount > 0) {
                // Six floats a face, u and v for three corners. The faces' uv pointers lead into
                // this vector, so it is sized before they are set and must keep its size.
                m.mapping.assign(size_t(m.faceCount) * 6, 0.0f);
                for (int32_t i = 0; i < m.faceCount; ++i) {
                    p3dsFace& f = m.faces[i];
                    const int32_t corner[3] = {f.a, f.b, f.c};
                    for (int k = 0; k < 3; ++k) {
                        // A corner without a texture coordinate gets no uv pointer, and WrapRepair
                        // passes such faces over.
                        if (corner[k] >= texCount) continue;
                        float* uv = &m.mapping[size_t(i) * 6 + size_t(k) * 2];
                        uv[0] = img.F32(texStart + size_t(corner[k]) * 8, body.end);
                        // v is turned upside down: 0.25 in the file becomes 0.75.
                        uv[1] = 1.0f - img.F32(texStart + size_t(corner[k]) * 8 + 4, body.end);
                        f.uv[k] = uv;
                    }
                }
                WrapRepair(m);
            }
        } else if (c.id == CHUNK_MESH_MATRIX) {
            MeshMatrix(img, c, m);
        }
        return true;
    });

    // Normals once the walk is over, so that the chunk order inside a mesh cannot leave
    // a face looking at points that are read later.
    for (int32_t i = 0; i < m.faceCount; ++i) FaceNormal(m.faces[i]);
    VertexNormals(m);
}

// The position takes 12 bytes after the header, so the sub-chunks start at 18. A spotlight
// sub-chunk adds the target and sets spot, without which eval3ds doesn't evaluate roll and target.
void ReadLight(const Image& img, const Chunk& body, p3dsLight& l) {
    img.Exchanged(body.start + 6, body.end, l.position);
    WalkChildren(img, body.start + 18, body.end, [&](const Chunk& c) {
        if (c.id == CHUNK_COLOR_F) {
            for (int k = 0; k < 3; ++k) l.color[k] = img.F32(c.start + 6 + size_t(k) * 4, c.end);
        } else if (c.id == CHUNK_DL_SPOTLIGHT) {
            img.Exchanged(c.start + 6, c.end, l.target);
            l.spot = 1;
        }
        return true;
    });
}

void ReadCamera(const Image& img, const Chunk& body, p3dsCamera& cam) {
    img.Exchanged(body.start + 6, body.end, cam.position);
    img.Exchanged(body.start + 18, body.end, cam.target);
    // Degrees become radians, as the sine and cosine in viewMatrix3ds expect.
    cam.roll = img.F32(body.start + 30, body.end) * kDegToRad;
    cam.fov = img.F32(body.start + 34, body.end);
}

// Goes over the objects twice: first counting, then filling vectors of final size, because faces,
// nodes and morph keys hold pointers into them. Both passes must accept the same objects by the
// same rules, or the second would index past what the first made room for.
void ReadObjects(const Image& img, const Chunk& mdata, p3DS& s) {
    size_t meshes = 0, lights = 0, cameras = 0, vertices = 0, faces = 0;
    WalkChildren(img, mdata.start + 6, mdata.end, [&](const Chunk& o) {
        if (o.id != CHUNK_NAMED_OBJECT) return true;
        char name[P3DS_NAME_SIZE];
        Chunk body = ObjectBody(img, o, name);
        if (!body.valid) return true;
        if (body.id == CHUNK_TRI_OBJECT) {
            ++meshes;
            Chunk p = FindChild(img, body, CHUNK_POINT_ARRAY);
            if (p.valid) vertices += size_t(PointCount(img, p));
            Chunk f = FindChild(img, body, CHUNK_FACE_ARRAY);
            if (f.valid) faces += size_t(FaceCount(img, f));
        } else if (body.id == CHUNK_DIRECT_LIGHT) {
            ++lights;
        } else if (body.id == CHUNK_CAMERA) {
            ++cameras;
        }
        return true;
    });
    // One element more than counted, so that these vectors aren't empty even for a file without
    // such objects. The scene's counts leave the spare one out.
    s.meshes.resize(meshes + 1);
    s.lights.resize(lights + 1);
    s.cameras.resize(cameras + 1);
    s.vertexPool.assign(vertices, p3dsVertex{});
    s.facePool.assign(faces, p3dsFace{});
    s.vertexCount = int32_t(vertices);
    s.faceCount = int32_t(faces);

    PoolCursor pool;
    WalkChildren(img, mdata.start + 6, mdata.end, [&](const Chunk& o) {
        if (o.id != CHUNK_NAMED_OBJECT) return true;
        char name[P3DS_NAME_SIZE];
        Chunk body = ObjectBody(img, o, name);
        if (!body.valid) return true;
        if (body.id == CHUNK_TRI_OBJECT) {
            p3dsMesh& m = s.meshes[size_t(s.meshCount++)];
            // Both passes and the keyframer compare names cut to P3DS_NAME_SIZE, so a long name
            // still matches itself.
            std::memcpy(m.name, name, sizeof name);
            ReadTriMesh(img, body, s, m, pool);
        } else if (body.id == CHUNK_DIRECT_LIGHT) {
            p3dsLight& l = s.lights[size_t(s.lightCount++)];
            std::memcpy(l.name, name, sizeof name);
            ReadLight(img, body, l);
        } else if (body.id == CHUNK_CAMERA) {
            p3dsCamera& c = s.cameras[size_t(s.cameraCount++)];
            std::memcpy(c.name, name, sizeof name);
            ReadCamera(img, body, c);
        }
        return true;
    });
}

// ---- keyframer ----

enum TrackKind { TRACK_VECTOR, TRACK_ANGLE, TRACK_SCALAR, TRACK_ROTATION };

// What precedes the keys of a track: the repeat mode, the number of keys claimed and the offset of
// the first one.
struct TrackHeader {
    int32_t mode = P3DS_TRACK_PLAIN;
    uint32_t keyCount = 0;
    size_t keys = 0;
};

TrackHeader ReadTrackHeader(const Image& img, const Chunk& c) {
    TrackHeader h;
    uint16_t flags = img.U16(c.start + 6, c.end);
    // The two low flag bits choose the mode: 3 is a loop, 2 repeats, and 0 or 1 plays once. Eight
    // bytes between the flags and the count are skipped.
    h.mode = (flags & 3) == 3 ? P3DS_TRACK_LOOP : (flags & 2) ? P3DS_TRACK_REPEAT : P3DS_TRACK_PLAIN;
    h.keyCount = img.U32(c.start + 16, c.end) & 0xFFFF;
    h.keys = c.start + 20;
    return h;
}

// Frame, spline flags and the spline values of one key; false when it does not fit.
bool ReadKeyHead(const Image& img, size_t& off, size_t end, int32_t& frame, float tcb[5]) {
    if (off > end || end - off < 6) return false;
    frame = int32_t(img.U32(off, end) & 0xFFFF);
    uint16_t spline = img.U16(off + 4, end);
    off += 6;
    // Every set bit announces one float, so the bit count gives the bytes to expect. Flags 0x09
    // mean 8 bytes, a tension and an ease-to value.
    size_t floats = size_t(std::popcount(spline));
    if (end - off < floats * 4) return false;
    for (int bit = 0; bit < 16; ++bit) {
        if (!(spline & (1u << bit))) continue;
        // Bits 0 to 4 are tension, continuity, bias, ease to and ease from. Floats for higher bits
        // are stepped over, so that off still ends at the key's value. Entries whose bit is clear
        // keep the caller's zeros.
        if (bit < 5) tcb[bit] = img.F32(off, end);
        off += 4;
    }
    return true;
}

void SetKeyParams(p3dsKey& k, int32_t frame, const float tcb[5]) {
    k.frame = frame;
    k.tension = tcb[0];
    k.continuity = tcb[1];
    k.bias = tcb[2];
    k.easeTo = tcb[3];
    k.easeFrom = tcb[4];
}

// Reads one track and prepares it for evaluation. A key that doesn't fit in the chunk ends the
// list, and the keys before it are kept.
void ReadTrack(const Image& img, const Chunk& c, TrackKind kind, p3dsTrack& track, p3DS& s) {
    TrackHeader h = ReadTrackHeader(img, c);
    const size_t valueSize = kind == TRACK_VECTOR ? 12 : kind == TRACK_ROTATION ? 16 : 4;
    std::vector<p3dsKey> keys;
    // A key takes at least 6 bytes, so the chunk's size limits the reservation and a false count
    // can't claim more memory than the file warrants.
    keys.reserve(std::min<size_t>(h.keyCount, (c.end - c.start) / 6));
    size_t off = h.keys;
    for (uint32_t i = 0; i < h.keyCount; ++i) {
        int32_t frame = 0;
        float tcb[5] = {};
        if (!ReadKeyHead(img, off, c.end, frame, tcb)) break;
        if (c.end - off < valueSize) break;
        p3dsKey k;
        SetKeyParams(k, frame, tcb);
        switch (kind) {
            case TRACK_VECTOR:
                // Vectors go into elements 1 to 3 and scalars into element 0, where
                // evalVectorTrack and evalScalarTrack look for them. A rotation stays in file
                // order here, as buildRotationKeys exchanges its axes itself.
                img.Exchanged(off, c.end, k.value + 1);
                break;
            case TRACK_ANGLE:
                k.value[0] = img.F32(off, c.end) * kDegToRad;
                break;
            case TRACK_SCALAR:
                k.value[0] = img.F32(off, c.end);
                break;
            case TRACK_ROTATION:
                for (int e = 0; e < 4; ++e) k.value[e] = img.F32(off + size_t(e) * 4, c.end);
                break;
        }
        off += valueSize;
        keys.push_back(k);
        // The last key read sets the length at which loop and repeat tracks wrap.
        track.lastKeyFrame = frame;
        s.segmentEnd = std::max(s.segmentEnd, frame);
    }
    // Must come before the set-up calls below, which treat the end keys of a loop differently.
    track.mode = h.mode;
    if (kind == TRACK_ROTATION) {
        // buildRotationKeys also links the keys and goes first, since setupRotTrack needs its
        // absolute quaternions and accumulated angles.
        buildRotationKeys(track, std::move(keys));
        setupRotTrack(track);
    } else {
        track.keys = std::move(keys);
        linkTrack(track);
        setupTrack(track);
    }
}

// The value of a morph key is the name of a mesh, so the objects must be read before the
// keyframer. These keys change neither the segment's end nor a wrapping length; evalMorphTrack
// takes the frame as it is.
void ReadMorphTrack(const Image& img, const Chunk& c, p3dsMorphTrack& track, p3DS& s) {
    TrackHeader h = ReadTrackHeader(img, c);
    std::vector<p3dsMorphKey> keys;
    size_t off = h.keys;
    for (uint32_t i = 0; i < h.keyCount; ++i) {
        int32_t frame = 0;
        float tcb[5] = {};
        if (!ReadKeyHead(img, off, c.end, frame, tcb)) break;
        size_t nul = off;
        while (nul < c.end && img.data[nul] != 0) ++nul;
        if (nul >= c.end) break;  // a name without its NUL ends the track
        char name[P3DS_NAME_SIZE];
        ReadText(img, off, c.end, name, sizeof name);
        // Goes on after the real NUL, however much of the name fitted the field.
        off = nul + 1;
        p3dsMorphKey k;
        k.frame = frame;
        k.tension = tcb[0];
        k.continuity = tcb[1];
        k.bias = tcb[2];
        k.easeTo = tcb[3];
        k.easeFrom = tcb[4];
        for (int m = 0; m < s.meshCount; ++m) {
            if (std::strcmp(s.meshes[size_t(m)].name, name) == 0) {
                k.target = &s.meshes[size_t(m)];
                break;
            }
        }
        keys.push_back(k);
    }
    track.keys = std::move(keys);
    linkMorphTrack(track);
}

// parent is the number of the parent node, -1 for none; found tells a node without a header chunk
// from one with an empty name.
struct NodeHeader {
    char name[P3DS_NAME_SIZE] = {};
    uint32_t flags = 0;
    int32_t parent = -1;
    bool found = false;
};

NodeHeader ReadNodeHeader(const Image& img, const Chunk& node) {
    NodeHeader h;
    Chunk c = FindChild(img, node, CHUNK_NODE_HDR);
    if (!c.valid) return h;
    h.found = true;
    size_t off = ReadText(img, c.start + 6, c.end, h.name, sizeof h.name);
    h.flags = uint32_t(img.U16(off, c.end)) | uint32_t(img.U16(off + 2, c.end)) << 16;
    // Read as a signed 16-bit number, so 0xFFFF in the file becomes -1, no parent.
    h.parent = int16_t(img.U16(off + 4, c.end));
    return h;
}

p3dsCamera* FindCamera(p3DS& s, const char* name) {
    for (int i = 0; i < s.cameraCount; ++i) {
        if (std::strcmp(s.cameras[size_t(i)].name, name) == 0) return &s.cameras[size_t(i)];
    }
    return nullptr;
}

p3dsLight* FindLight(p3DS& s, const char* name) {
    for (int i = 0; i < s.lightCount; ++i) {
        if (std::strcmp(s.lights[size_t(i)].name, name) == 0) return &s.lights[size_t(i)];
    }
    return nullptr;
}

// Finds the first mesh with this name; later meshes of the same name can't be reached by nodes.
p3dsMesh* FindMesh(p3DS& s, const char* name) {
    for (int i = 0; i < s.meshCount; ++i) {
        if (std::strcmp(s.meshes[size_t(i)].name, name) == 0) return &s.meshes[size_t(i)];
    }
    return nullptr;
}

// The segment's frame count; a segment of a broken file may not fit 32 bits.
int32_t FrameCount(int32_t start, int32_t end) {
    // Both ends count, so 0 to 100 gives 101 frames. The sum is done in 64 bits because extreme
    // ends would overflow 32.
    int64_t count = int64_t(end) - int64_t(start) + 1;
    return int32_t(std::clamp<int64_t>(count, INT32_MIN, INT32_MAX));
}

// Builds the node list in a first pass, then gives dummies their meshes, and reads the tracks in a
// second pass. The order matters: the second pass writes through node->mesh, which a dummy doesn't
// have until the step between.
void ReadKeyframer(const Image& img, const Chunk& main, p3DS& s) {
    Chunk kf = FindChild(img, main, CHUNK_KFDATA);
    if (!kf.valid) return;

    // First pass: the node list. The second pass finds each node again by its chunk.
    std::vector<std::pair<size_t, p3dsNode*>> byChunk;
    std::vector<size_t> dummyChunks;
    WalkChildren(img, kf.start + 6, kf.end, [&](const Chunk& c) {
        if (c.id < CHUNK_OBJECT_NODE || c.id > CHUNK_SPOTLIGHT_NODE) return true;
        NodeHeader h = ReadNodeHeader(img, c);
        if (!h.found) return true;
        // One parent reference is enough to make eval3ds apply the hierarchy; a flat scene skips
        // that walk.
        if (h.parent != -1) s.hierarchy = true;
        // Nodes are allocated one by one, so pointers to them stay good while nodeStore grows.
        auto node = std::make_unique<p3dsNode>();
        char cut[P3DS_NAME_SIZE];
        std::memcpy(cut, h.name, sizeof cut);
        CutAtDot(cut);
        switch (c.id) {
            case CHUNK_OBJECT_NODE:
                if (std::strcmp(h.name, "$$$DUMMY") == 0) {
                    node->kind = P3DS_NODE_DUMMY;
                } else {
                    node->kind = P3DS_NODE_OBJECT;
                    node->mesh = FindMesh(s, h.name);
                    // A node whose object isn't in the scene is dropped here, before it gets a
                    // number or a place in the list. Cameras and lights are treated the same way
                    // below.
                    if (!node->mesh) return true;
                    // The flag is set or cleared, so if several nodes name one mesh, the last
                    // decides whether it is hidden.
                    if (h.flags & 0x800) {
                        node->mesh->flags |= P3DS_MESH_HIDDEN;
                    } else {
                        node->mesh->flags &= ~P3DS_MESH_HIDDEN;
                    }
                }
                break;
            case CHUNK_CAMERA_NODE:
            case CHUNK_TARGET_NODE:
                node->kind = c.id == CHUNK_CAMERA_NODE ? P3DS_NODE_CAMERA : P3DS_NODE_CAMERA_TARGET;
                node->camera = FindCamera(s, cut);
                if (!node->camera) return true;
                break;
            default:
                node->kind = c.id == CHUNK_L_TARGET_NODE ? P3DS_NODE_LIGHT_TARGET : P3DS_NODE_LIGHT;
                node->light = FindLight(s, cut);
                if (!node->light) return true;
                break;
        }
        // Numbers count the kept nodes in file order, and parent references are compared with
        // them.
        node->number = s.nodeCount++;
        if (h.parent != -1) {
            // Only nodes stored earlier are searched, so a parent stands before its children in
            // the list, as eval3ds needs. An unmatched number leaves the node at the top level.
            for (auto& other : s.nodeStore) {
                if (other->number == h.parent) {
                    node->parent = other.get();
                    // New children go to the front: after A and then B, the parent's child is B
                    // and B's sibling is A.
                    node->sibling = other->child;
                    other->child = node.get();
                    break;
                }
            }
        }
        node->prev = s.lastNode;
        if (s.lastNode) {
            s.lastNode->next = node.get();
        } else {
            s.firstNode = node.get();
        }
        s.lastNode = node.get();
        if (node->kind == P3DS_NODE_DUMMY) dummyChunks.push_back(c.start);
        byChunk.emplace_back(c.start, node.get());
        s.nodeStore.push_back(std::move(node));
        return true;
    });

    if (!dummyChunks.empty()) {
        // Sized once, before addresses are handed to the nodes, with one spare element as for the
        // meshes.
        s.dummies.resize(dummyChunks.size() + 1);
        size_t next = 0;
        for (auto& [start, node] : byChunk) {
            if (node->kind != P3DS_NODE_DUMMY) continue;
            p3dsMesh& d = s.dummies[next++];
            Chunk c = ChunkAt(img, start, kf.end);
            Chunk inst = FindChild(img, c, CHUNK_INSTANCE_NAME);
            // Dummies share the header name "$$$DUMMY", so the instance name is what tells them
            // apart.
            if (inst.valid) ReadText(img, inst.start + 6, inst.end, d.name, sizeof d.name);
            // From here on a dummy is an object node with an empty mesh, so track reading and the
            // hierarchy handle it without a special case.
            node->kind = P3DS_NODE_OBJECT;
            node->mesh = &d;
        }
        s.dummyCount = int32_t(dummyChunks.size());
    }

    // byChunk is in file order, the order of this walk too, so a single forward-moving cursor
    // finds every node. Chunks dropped in the first pass have no entry and are skipped.
    size_t cursor = 0;
    WalkChildren(img, kf.start + 6, kf.end, [&](const Chunk& c) {
        if (c.id == CHUNK_KFSEG) {
            s.segmentStart = int32_t(img.U32(c.start + 6, c.end));
            s.segmentEnd = int32_t(img.U32(c.start + 10, c.end));
            // Provisional: ReadTrack can still move segmentEnd to a later key, and the count is
            // taken again at the end.
            s.frameCount = FrameCount(s.segmentStart, s.segmentEnd);
            return true;
        }
        if (c.id < CHUNK_OBJECT_NODE || c.id > CHUNK_SPOTLIGHT_NODE) return true;
        while (cursor < byChunk.size() && byChunk[cursor].first < c.start) ++cursor;
        if (cursor >= byChunk.size() || byChunk[cursor].first != c.start) return true;
        p3dsNode* node = byChunk[cursor].second;
        WalkChildren(img, c.start + 6, c.end, [&](const Chunk& t) {
            // The node's kind decides where a track goes, since the same position chunk serves
            // meshes, cameras, lights and both kinds of target.
            if (c.id == CHUNK_OBJECT_NODE) {
                p3dsMesh& m = *node->mesh;
                switch (t.id) {
                    case CHUNK_PIVOT:
                        img.Exchanged(t.start + 6, t.end, m.pivot);
                        break;
                    case CHUNK_POS_TRACK:
                        ReadTrack(img, t, TRACK_VECTOR, m.positionTrack, s);
                        break;
                    case CHUNK_ROT_TRACK:
                        ReadTrack(img, t, TRACK_ROTATION, m.rotationTrack, s);
                        break;
                    case CHUNK_SCL_TRACK:
                        ReadTrack(img, t, TRACK_VECTOR, m.scaleTrack, s);
                        break;
                    case CHUNK_MORPH_TRACK:
                        ReadMorphTrack(img, t, m.morphTrack, s);
                        break;
                    default:
                        break;
                }
            } else if (c.id == CHUNK_CAMERA_NODE) {
                p3dsCamera& cam = *node->camera;
                switch (t.id) {
                    case CHUNK_POS_TRACK:
                        ReadTrack(img, t, TRACK_VECTOR, cam.positionTrack, s);
                        break;
                    case CHUNK_FOV_TRACK:
                        ReadTrack(img, t, TRACK_ANGLE, cam.fovTrack, s);
                        break;
                    case CHUNK_ROLL_TRACK:
                        ReadTrack(img, t, TRACK_ANGLE, cam.rollTrack, s);
                        break;
                    default:
                        break;
                }
            } else if (c.id == CHUNK_TARGET_NODE) {
                if (t.id == CHUNK_POS_TRACK) ReadTrack(img, t, TRACK_VECTOR, node->camera->targetTrack, s);
            } else if (c.id == CHUNK_L_TARGET_NODE) {
                if (t.id == CHUNK_POS_TRACK) ReadTrack(img, t, TRACK_VECTOR, node->light->targetTrack, s);
            } else {
                p3dsLight& l = *node->light;
                // Plain lights have no use for roll, hotspot and falloff, so those tracks are read
                // for spotlight nodes only.
                bool spot = c.id == CHUNK_SPOTLIGHT_NODE;
                switch (t.id) {
                    case CHUNK_POS_TRACK:
                        ReadTrack(img, t, TRACK_VECTOR, l.positionTrack, s);
                        break;
                    case CHUNK_COL_TRACK:
                        ReadTrack(img, t, TRACK_VECTOR, l.colorTrack, s);
                        break;
                    case CHUNK_ROLL_TRACK:
                        if (spot) ReadTrack(img, t, TRACK_ANGLE, l.rollTrack, s);
                        break;
                    case CHUNK_HOT_TRACK:
                        if (spot) ReadTrack(img, t, TRACK_SCALAR, l.hotspotTrack, s);
                        break;
                    case CHUNK_FALL_TRACK:
                        if (spot) ReadTrack(img, t, TRACK_SCALAR, l.falloffTrack, s);
                        break;
                    default:
                        break;
                }
            }
            return true;
        });
        return true;
    });
    // Taken again because keys beyond the stated segment have extended segmentEnd; this also
    // covers a file without a segment chunk.
    s.frameCount = FrameCount(s.segmentStart, s.segmentEnd);
}

// Vertices into the mesh's own axes relative to its pivot.
void Localise(p3dsMesh& m) {
    // Moves points by origin, multiplies by meshMatrix and subtracts the pivot. With origin 10, an
    // x axis of length 2 and pivot 0, x = 14 becomes (14 - 10) * 0.5 = 2. It must run once per
    // mesh and after the keyframer, which supplies the pivot.
    const float* M = m.meshMatrix;
    float unit[3][3];
    for (int col = 0; col < 3; ++col) {
        float c[3] = {M[col], M[3 + col], M[6 + col]};
        float len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        // Normals are turned with unit-length columns, so the mesh's scale doesn't change their
        // length.
        for (int row = 0; row < 3; ++row) unit[col][row] = len > 0 ? c[row] / len : c[row];
    }
    auto rotate = [&](float n[3]) {
        float r[3];
        for (int col = 0; col < 3; ++col)
            r[col] = n[0] * unit[col][0] + n[1] * unit[col][1] + n[2] * unit[col][2];
        std::copy(r, r + 3, n);
    };
    for (int i = 0; i < m.vertexCount; ++i) {
        p3dsVertex& v = m.vertices[i];
        // Changes file in place: afterwards it holds the point relative to origin, no longer the
        // scene position. A second run would subtract origin again.
        for (int k = 0; k < 3; ++k) v.file[k] -= m.origin[k];
        for (int col = 0; col < 3; ++col) {
            v.local[col] =
                v.file[0] * M[col] + v.file[1] * M[3 + col] + v.file[2] * M[6 + col] - m.pivot[col];
        }
        rotate(v.normal);
    }
    for (int i = 0; i < m.faceCount; ++i) rotate(m.faces[i].normal);
}

// Files without either version chunk (assimp writes neither) are read as version 3,
// the version other readers assume for them.
constexpr uint8_t kVersionWithoutChunk = 3;

// The low byte of the mesh version, wherever the exporter put its chunk; without one,
// the file's own 3DS version.
uint8_t FormatVersion(const Image& img, const Chunk& main, const Chunk& mdata) {
    Chunk version = mdata.valid ? FindChild(img, mdata, CHUNK_MESH_VERSION) : Chunk{};
    if (!version.valid) version = FindChild(img, main, CHUNK_M3D_VERSION);
    return version.valid ? img.U8(version.start + 6, version.end) : kVersionWithoutChunk;
}

}  // namespace

// White in all three colours. It serves as entry 0 of the scene's materials and thereby as the
// material of faces that no group covers.
p3dsMaterial defaultMaterial3ds() {
    p3dsMaterial m;
    std::strcpy(m.name, "default");
    m.packedColor = 0x00F0F0F0;
    for (int i = 0; i < 3; ++i) m.ambient[i] = m.diffuse[i] = m.specular[i] = 1.0f;
    return m;
}

const char* errorText3ds(int code) {
    static const char kTexts[12][64] = {
        "0 : no error",
        "1 : out of memory",
        "2 : null pointer",
        "3 : runtime error",
        "4 : file not found",
        "5 : wrong file format",
        "6 : wrong format version",
        "7 : file read error",
        "8 : material read error",
        "9 : mesh read error",
        "10: keyframe read error",
        "11: illegal error code",
    };
    // Codes outside 0 to 10, negative ones included, get the last text, so the index stays inside
    // the table.
    if (code < 0 || code > 10) return kTexts[11];
    return kTexts[code];
}

// Expects a fresh scene, because the readers count meshes, lights, cameras and nodes up from the
// values they find. On failure it returns false and leaves the reason in errorCode for
// errorText3ds.
bool load3ds(p3DS& s, const void* image, size_t size, const char* name) {
    // An empty file is no 3DS file, whatever pointer its empty buffer has.
    if (!image && size > 0) {
        s.errorCode = P3DS_NULL_POINTER;
        return false;
    }
    Image img{static_cast<const uint8_t*>(image), size};
    if (size < 2 || img.data[0] != 'M' || img.data[1] != 'M') {
        s.errorCode = P3DS_WRONG_FORMAT;
        return false;
    }

    // The main chunk is cut to the image, so a truncated file still reads what it has.
    Chunk main;
    main.id = CHUNK_MAIN;
    main.start = 0;
    // The stated length is raised to at least 6 and cut to the image. A file of just "MM" passes
    // the format check, finds no chunks and ends with the mesh error below.
    main.end = std::min<size_t>(size, std::max<uint32_t>(img.U32(2, size), 6));
    main.valid = true;
    Chunk mdata = FindChild(img, main, CHUNK_MDATA);

    // The version is settled before anything is stored in the scene, so a rejected file leaves
    // only version and errorCode changed.
    s.version = FormatVersion(img, main, mdata);
    if (s.version < 1) {
        s.errorCode = P3DS_WRONG_VERSION;
        return false;
    }
    s.fileName = name ? name : "";

    // Materials come from MDATA; without it there are only the default material.
    if (mdata.valid) {
        ReadMaterials(img, mdata, s);
    } else {
        s.materials.assign(1, defaultMaterial3ds());
        s.materialCount = 1;
    }
    // Without MDATA there is no geometry, so loading fails, though the scene still has its default
    // material.
    if (!mdata.valid) {
        s.errorCode = P3DS_MESH_ERROR;
        return false;
    }
    ReadObjects(img, mdata, s);
    ReadKeyframer(img, main, s);
    // Comes after the keyframer because the pivots are read there, and after ReadObjects has
    // computed the normals from the untouched points.
    for (int i = 0; i < s.meshCount; ++i) Localise(s.meshes[size_t(i)]);
    s.frameRate = 30.0f;
    // Gives node matrices, lights and cameras their values for frame 0, so the scene is usable
    // before the caller evaluates a frame itself.
    eval3ds(s, 0.0f);
    return true;
}
