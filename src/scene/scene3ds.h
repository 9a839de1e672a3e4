// The animated 3D scene read from a 3D Studio (3DS) chunk file. The reader walks the
// memory image in place and copies everything it needs into its own records, turning
// the file's Z-up axes into the engine's Y-up axes by exchanging y and z.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum {
    P3DS_OK = 0,
    P3DS_OUT_OF_MEMORY = 1,
    P3DS_NULL_POINTER = 2,
    P3DS_RUNTIME_ERROR = 3,
    P3DS_FILE_NOT_FOUND = 4,
    P3DS_WRONG_FORMAT = 5,
    P3DS_WRONG_VERSION = 6,
    P3DS_FILE_READ_ERROR = 7,
    P3DS_MATERIAL_ERROR = 8,
    P3DS_MESH_ERROR = 9,
    P3DS_KEYFRAME_ERROR = 10,
};

enum : uint32_t {
    P3DS_MAT_TWO_SIDED = 0x1,
    P3DS_MAT_SOFT = 0x2,
    P3DS_MAT_WIRE = 0x4,
    P3DS_MAT_ADDITIVE = 0x8,
    P3DS_MAT_TEXMAP = 0x10,
    P3DS_MAT_SPECMAP = 0x20,
    P3DS_MAT_BUMPMAP = 0x40,
    P3DS_MAT_REFLMAP = 0x80,
    P3DS_MAT_OPACMAP = 0x100,
};

enum { P3DS_MAP_TEXTURE = 0, P3DS_MAP_SPECULAR, P3DS_MAP_REFLECTION, P3DS_MAP_OPACITY, P3DS_MAP_BUMP };

enum : uint32_t { P3DS_MESH_HIDDEN = 0x2, P3DS_MESH_MORPHING = 0x4 };

enum { P3DS_TRACK_PLAIN = 0, P3DS_TRACK_REPEAT = 1, P3DS_TRACK_LOOP = 2 };

enum {
    P3DS_NODE_OBJECT = 1,
    P3DS_NODE_CAMERA = 2,
    P3DS_NODE_LIGHT = 3,
    P3DS_NODE_CAMERA_TARGET = 4,
    P3DS_NODE_LIGHT_TARGET = 5,
    P3DS_NODE_DUMMY = 6,  // only until the dummies are built
};

constexpr int P3DS_NAME_SIZE = 20;
constexpr int P3DS_MAX_MATERIALS = 1023;

struct p3dsMapSlot {
    std::string fileName;  // empty: none
    int32_t value0 = 0;    // texture slot: the material's own index, written by the renderer
    int32_t value1 = 0;
};

struct p3dsMaterial {
    char name[P3DS_NAME_SIZE] = {};
    uint32_t packedColor = 0;
    float ambient[3] = {};
    float diffuse[3] = {};
    float specular[3] = {};
    float shininess = 0;
    float shininessStrength = 0;
    float transparency = 0;
    float transparencyFalloff = 0;
    float reflectionBlur = 0;
    p3dsMapSlot maps[5];
    uint32_t flags = 0;
};

struct p3dsVertex {
    float local[3] = {};
    float file[3] = {};
    float normal[3] = {};
    float morphed[3] = {};
    float morphedNormal[3] = {};
};

struct p3dsFace {
    int32_t a = 0, b = 0, c = 0;
    const float* uv[3] = {};  // (u, v) pairs in the mesh's mapping block, or null
    p3dsVertex* vertex[3] = {};
    float normal[3] = {};
    float morphedNormal[3] = {};
    p3dsMaterial* material = nullptr;
    int32_t corners = 3;
    uint32_t flags = 0;
};

struct p3dsKey {
    int32_t frame = 0;
    float tension = 0, continuity = 0, bias = 0, easeTo = 0, easeFrom = 0;
    float in[4] = {};
    float out[4] = {};
    float value[4] = {};
    float rotation[4] = {};  // absolute quaternion w, x, y, z (rotation keys)
    p3dsKey* next = nullptr;
    p3dsKey* prev = nullptr;
};

// Keys are linked by pointers into their own vector, so a track may be moved but
// never copied.
struct p3dsTrack {
    int32_t keyCount = 0;
    int32_t lastKeyFrame = 0;
    int32_t mode = P3DS_TRACK_PLAIN;
    p3dsKey* current = nullptr;
    std::vector<p3dsKey> keys;

    p3dsTrack() = default;
    p3dsTrack(p3dsTrack&&) = default;
    p3dsTrack& operator=(p3dsTrack&&) = default;
    p3dsTrack(const p3dsTrack&) = delete;
    p3dsTrack& operator=(const p3dsTrack&) = delete;
};

struct p3dsMesh;

struct p3dsMorphKey {
    int32_t frame = 0;
    float tension = 0, continuity = 0, bias = 0, easeTo = 0, easeFrom = 0;
    p3dsMesh* target = nullptr;  // null when the name matched no mesh
    p3dsMorphKey* next = nullptr;
    p3dsMorphKey* prev = nullptr;
};

struct p3dsMorphTrack {
    int32_t keyCount = 0;
    p3dsMorphKey* current = nullptr;
    std::vector<p3dsMorphKey> keys;

    p3dsMorphTrack() = default;
    p3dsMorphTrack(p3dsMorphTrack&&) = default;
    p3dsMorphTrack& operator=(p3dsMorphTrack&&) = default;
    p3dsMorphTrack(const p3dsMorphTrack&) = delete;
    p3dsMorphTrack& operator=(const p3dsMorphTrack&) = delete;
};

struct p3dsMesh {
    char name[P3DS_NAME_SIZE] = {};
    int32_t vertexCount = 0;
    p3dsVertex* vertices = nullptr;
    int32_t faceCount = 0;
    p3dsFace* faces = nullptr;
    std::vector<float> mapping;  // three (u, v) pairs per face; empty without mapping
    float nodeMatrix[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    float pivot[3] = {};
    float origin[3] = {};
    float meshMatrix[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    p3dsTrack positionTrack, rotationTrack, scaleTrack;
    p3dsMorphTrack morphTrack;
    int32_t isMesh = 0;
    p3dsMesh* morphSource = nullptr;
    p3dsMesh* morphTarget = nullptr;
    float morphFactor = 0;
    uint32_t flags = 0;
};

struct p3dsCamera {
    char name[P3DS_NAME_SIZE] = {};
    float position[3] = {};
    float target[3] = {};
    float fov = 0;   // radians after the first evaluation (the file's lens in mm before)
    float roll = 0;  // radians
    float viewMatrix[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    p3dsTrack positionTrack, fovTrack, rollTrack, targetTrack;
};

struct p3dsLight {
    char name[P3DS_NAME_SIZE] = {};
    float color[3] = {};
    float position[3] = {};
    float target[3] = {};
    float roll = 0;
    int32_t spot = 0;
    p3dsTrack positionTrack, colorTrack, falloffTrack, hotspotTrack, rollTrack, targetTrack;
};

struct p3dsNode {
    int32_t kind = 0;
    int32_t number = 0;
    p3dsMesh* mesh = nullptr;      // subject of kinds 1 and 6
    p3dsCamera* camera = nullptr;  // kinds 2 and 4
    p3dsLight* light = nullptr;    // kinds 3 and 5
    p3dsNode* parent = nullptr;
    p3dsNode* child = nullptr;
    p3dsNode* sibling = nullptr;
    p3dsNode* next = nullptr;
    p3dsNode* prev = nullptr;
};

// Records point into the scene's own arrays, so a scene is neither copied nor moved.
struct p3DS {
    std::string fileName;
    std::vector<p3dsMaterial> materials;
    int32_t materialCount = 0;
    std::vector<p3dsVertex> vertexPool;
    int32_t vertexCount = 0;
    std::vector<p3dsFace> facePool;
    int32_t faceCount = 0;
    std::vector<p3dsMesh> meshes;
    int32_t meshCount = 0;
    std::vector<p3dsLight> lights;
    int32_t lightCount = 0;
    std::vector<p3dsCamera> cameras;
    int32_t cameraCount = 0;
    std::vector<p3dsMesh> dummies;
    int32_t dummyCount = 0;
    std::vector<std::unique_ptr<p3dsNode>> nodeStore;
    p3dsNode* firstNode = nullptr;
    p3dsNode* lastNode = nullptr;
    int32_t nodeCount = 0;
    int32_t segmentStart = 0;
    int32_t segmentEnd = 0;
    int32_t frameCount = 0;
    float frameRate = 0;
    bool hierarchy = false;
    uint8_t version = 0;
    int32_t errorCode = P3DS_OK;

    p3DS() = default;
    p3DS(const p3DS&) = delete;
    p3DS& operator=(const p3DS&) = delete;
};

// Reads the whole file image into the scene and evaluates it at frame 0. On failure
// the error code is kept and false is returned.
bool load3ds(p3DS& scene, const void* image, size_t size, const char* name);

// The fixed text of an error code ("11: illegal error code" outside 0..10).
const char* errorText3ds(int code);

// The built-in material of entry 0.
p3dsMaterial defaultMaterial3ds();
