// A small writer of 3D Studio (3DS) chunk files: chunks with data and children, and
// helpers for the pieces a scene is made of. Coordinates are written as given, in the
// file's own Z-up axes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace tds {

enum : uint16_t {
    MAIN = 0x4D4D,
    M3D_VERSION = 0x0002,
    MDATA = 0x3D3D,
    MESH_VERSION = 0x3D3E,
    COLOR_F = 0x0010,
    COLOR_24 = 0x0011,
    INT_PERCENTAGE = 0x0030,
    FLOAT_PERCENTAGE = 0x0031,
    MAT_ENTRY = 0xAFFF,
    MAT_NAME = 0xA000,
    MAT_AMBIENT = 0xA010,
    MAT_DIFFUSE = 0xA020,
    MAT_SPECULAR = 0xA030,
    MAT_SHININESS = 0xA040,
    MAT_SHIN2PCT = 0xA041,
    MAT_TRANSPARENCY = 0xA050,
    MAT_XPFALL = 0xA052,
    MAT_REFBLUR = 0xA053,
    MAT_TWO_SIDE = 0xA081,
    MAT_ADDITIVE = 0xA083,
    MAT_WIRE = 0xA085,
    MAT_PHONGSOFT = 0xA08C,
    MAT_TEXMAP = 0xA200,
    MAT_SPECMAP = 0xA204,
    MAT_OPACMAP = 0xA210,
    MAT_REFLMAP = 0xA220,
    MAT_BUMPMAP = 0xA230,
    MAT_MAPNAME = 0xA300,
    NAMED_OBJECT = 0x4000,
    OBJ_HIDDEN = 0x4010,
    N_TRI_OBJECT = 0x4100,
    POINT_ARRAY = 0x4110,
    FACE_ARRAY = 0x4120,
    MSH_MAT_GROUP = 0x4130,
    SMOOTH_GROUP = 0x4150,
    TEX_VERTS = 0x4140,
    MESH_MATRIX = 0x4160,
    N_DIRECT_LIGHT = 0x4600,
    DL_SPOTLIGHT = 0x4610,
    N_CAMERA = 0x4700,
    KFDATA = 0xB000,
    OBJECT_NODE_TAG = 0xB002,
    CAMERA_NODE_TAG = 0xB003,
    TARGET_NODE_TAG = 0xB004,
    LIGHT_NODE_TAG = 0xB005,
    L_TARGET_NODE_TAG = 0xB006,
    SPOTLIGHT_NODE_TAG = 0xB007,
    KFSEG = 0xB008,
    NODE_HDR = 0xB010,
    INSTANCE_NAME = 0xB011,
    PIVOT = 0xB013,
    POS_TRACK_TAG = 0xB020,
    ROT_TRACK_TAG = 0xB021,
    SCL_TRACK_TAG = 0xB022,
    FOV_TRACK_TAG = 0xB023,
    ROLL_TRACK_TAG = 0xB024,
    COL_TRACK_TAG = 0xB025,
    MORPH_TRACK_TAG = 0xB026,
    HOT_TRACK_TAG = 0xB027,
    FALL_TRACK_TAG = 0xB028,
};

struct Chunk {
    uint16_t id = 0;
    std::vector<uint8_t> data;
    std::vector<Chunk> children;

    explicit Chunk(uint16_t chunkId) : id(chunkId) {}
    Chunk& U8(uint8_t v);
    Chunk& U16(uint16_t v);
    Chunk& U32(uint32_t v);
    Chunk& F32(float v);
    Chunk& Floats(std::initializer_list<float> values);
    Chunk& Str(const std::string& text);  // with its NUL
    Chunk& Add(Chunk child);
    // The chunk with its header, data and children, lengths filled in.
    std::vector<uint8_t> Bytes() const;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

struct MaterialDesc {
    std::string name;
    Rgb ambient, diffuse, specular;
    int shininess = 0, shininessStrength = 0, transparency = 0, transparencyFalloff = 0, reflectionBlur = 0;
    bool twoSided = false, soft = false, wire = false, additive = false;
    std::string textureMap, specularMap, reflectionMap, opacityMap, bumpMap;  // "" = none
};

struct FaceDesc {
    uint16_t a = 0, b = 0, c = 0, flags = 7;
};

struct MeshDesc {
    std::string name;
    std::vector<Vec3> points;
    std::vector<FaceDesc> faces;
    std::vector<std::pair<float, float>> uv;  // empty = no TEX_VERTS
    bool uvAfterFaces = false;
    std::vector<std::pair<std::string, std::vector<uint16_t>>> groups;  // material name, faces
    std::vector<float> matrix;  // 12 floats (X, Y, Z axes and origin) or empty
};

Chunk Material(const MaterialDesc& m);
Chunk Mesh(const MeshDesc& m);  // a NAMED_OBJECT holding an N_TRI_OBJECT
Chunk Camera(const std::string& name, Vec3 position, Vec3 target, float bankDegrees, float lens);
Chunk Light(const std::string& name, Vec3 position, Vec3 colour, const Vec3* spotTarget = nullptr);

struct Key {
    int frame = 0;
    float tension = 0, continuity = 0, bias = 0, easeTo = 0, easeFrom = 0;
    std::vector<float> value;  // 3 for vectors, 1 for scalars (degrees for angles), 4 for rotations
    std::string morphName;     // morph tracks
};

Key VecKey(int frame, std::vector<float> value);
Key TensionKey(int frame, float tension, std::vector<float> value);
Key NameKey(int frame, std::string morphName);

// flags: 0 plain, 2 repeat, 3 loop. Spline values are written only where nonzero.
Chunk Track(uint16_t id, const std::vector<Key>& keys, uint16_t flags = 0);

struct NodeDesc {
    uint16_t id = OBJECT_NODE_TAG;
    std::string name;
    uint16_t flags1 = 0, flags2 = 0;
    int16_t parent = -1;
    std::string instance;  // "" = no INSTANCE_NAME
    bool hasPivot = false;
    Vec3 pivot;
    std::vector<Chunk> tracks;
};

Chunk Node(const NodeDesc& n);
Chunk KfSeg(int32_t start, int32_t end);

// MAIN with M3D_VERSION, MDATA (MESH_VERSION first, so that the byte at offset 28 is the
// mesh version's low byte) and, when keyframer is not null, KFDATA.
std::vector<uint8_t> File(const std::vector<Chunk>& mdata, const std::vector<Chunk>* keyframer,
                          uint32_t meshVersion = 3);

}  // namespace tds
