/*
 * Feeds 3DS files built in memory to the loader and checks what the scene then holds: error codes,
 * materials, meshes, mapping, cameras, lights, nodes and tracks. Loading also evaluates frame 0,
 * so positions and matrices read after it come from the tracks and not from the object chunks. The
 * file's y and z change places on the way in, which is why the expected numbers look swapped. The
 * later tests damage counts, lengths and single bits, and call the evaluation and morph functions
 * on whatever was loaded.
 */
#include "scene/scene3ds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "scene/keyframe.h"
#include "scene/tds_writer.h"

using namespace tds;

namespace {

// Here z is the file's height, which becomes y in the engine. No mapping or groups are set; tests
// add them where needed.
MeshDesc Quad(const std::string& name, float z = 0) {
    MeshDesc m;
    m.name = name;
    m.points = {{0, 0, z}, {2, 0, z}, {2, 3, z}, {0, 3, z}};
    m.faces = {{0, 1, 2, 7}, {0, 2, 3, 7}};
    return m;
}

// A failed expectation in here is recorded but does not stop the calling test, so a caller that
// goes on to index into the scene should assert its counts first.
std::vector<uint8_t> Load(p3DS& s, const std::vector<uint8_t>& bytes, bool expect = true) {
    EXPECT_EQ(load3ds(s, bytes.data(), bytes.size(), "scene.3ds"), expect) << errorText3ds(s.errorCode);
    return bytes;
}

}  // namespace

TEST(Load3ds, FailureCodes) {
    p3DS a;
    EXPECT_FALSE(load3ds(a, nullptr, 10, "x"));
    EXPECT_EQ(a.errorCode, P3DS_NULL_POINTER);
    // An empty file (whose buffer may have no address) is no 3DS file.
    for (const void* empty : {static_cast<const void*>(nullptr), static_cast<const void*>("")}) {
        // The length is judged before the address: null with 10 bytes is a null pointer error,
        // while null with 0 bytes is only a wrong format.
        p3DS e;
        EXPECT_FALSE(load3ds(e, empty, 0, "x"));
        EXPECT_EQ(e.errorCode, P3DS_WRONG_FORMAT);
    }

    auto good = File({}, nullptr);
    auto wrong = good;
    wrong[0] = 'X';
    p3DS b;
    EXPECT_FALSE(load3ds(b, wrong.data(), wrong.size(), "x"));
    EXPECT_EQ(b.errorCode, P3DS_WRONG_FORMAT);

    auto version0 = File({}, nullptr, 0x0300);  // low byte 0 at offset 28
    // Offset 28 is the first data byte of the mesh version: MAIN's header 6, the file version
    // chunk 10, MDATA's header 6 and the mesh version's header 6. The number is stored low byte
    // first, so 0x0300 begins with 0.
    ASSERT_EQ(version0[28], 0);
    p3DS c;
    EXPECT_FALSE(load3ds(c, version0.data(), version0.size(), "x"));
    EXPECT_EQ(c.errorCode, P3DS_WRONG_VERSION);

    // Version byte in place but no MDATA among MAIN's children.
    Chunk main(MAIN);
    // The unknown chunk is padded so that its 3 lands on offset 28, where a normal file has its
    // mesh version. Its data starts at 22, and the U32 and U16 fill 22 to 27. The load must
    // therefore fail for the lack of MDATA and not over a version.
    main.Add(Chunk(M3D_VERSION).U32(3)).Add(Chunk(0x1234).U32(0).U16(0).U8(3).U8(0));
    auto noMdata = main.Bytes();
    ASSERT_GE(noMdata[28], 1);
    p3DS d;
    EXPECT_FALSE(load3ds(d, noMdata.data(), noMdata.size(), "x"));
    EXPECT_EQ(d.errorCode, P3DS_MESH_ERROR);

    // The number fills two characters, so single digits get a space before the colon. Codes beyond
    // the table on either side, 11 and -3 alike, give the same last text.
    EXPECT_STREQ(errorText3ds(0), "0 : no error");
    EXPECT_STREQ(errorText3ds(5), "5 : wrong file format");
    EXPECT_STREQ(errorText3ds(9), "9 : mesh read error");
    EXPECT_STREQ(errorText3ds(10), "10: keyframe read error");
    EXPECT_STREQ(errorText3ds(11), "11: illegal error code");
    EXPECT_STREQ(errorText3ds(-3), "11: illegal error code");
}

// Exporters place the version chunks where they like; the version is read from them.
TEST(Load3ds, VersionFromItsChunkWhereverItSits) {
    Chunk scale(0x0100);  // MASTER_SCALE
    scale.F32(1);
    Chunk mesh = Mesh(Quad("quad"));
    // A version that is absent and one that is 0 must be kept apart. Without any version chunk the
    // scene loads, but a mesh version of 0 refuses it even when the file version says 3.
    struct {
        const char* what;
        Chunk main;
        bool loads;
    } cases[] = {
        {"mesh version after the master scale",
         Chunk(MAIN)
             .Add(Chunk(M3D_VERSION).U32(3))
             .Add(Chunk(MDATA).Add(scale).Add(Chunk(MESH_VERSION).U32(3)).Add(mesh)),
         true},
        {"MDATA before the file version",
         Chunk(MAIN)
             .Add(Chunk(MDATA).Add(mesh).Add(Chunk(MESH_VERSION).U32(2)))
             .Add(Chunk(M3D_VERSION).U32(3)),
         true},
        {"only the file version, last",
         Chunk(MAIN).Add(Chunk(MDATA).Add(scale).Add(mesh)).Add(Chunk(M3D_VERSION).U32(3)), true},
        {"mesh version 0 after the master scale",
         Chunk(MAIN)
             .Add(Chunk(M3D_VERSION).U32(3))
             .Add(Chunk(MDATA).Add(scale).Add(Chunk(MESH_VERSION).U32(0)).Add(mesh)),
         false},
        {"no version chunk at all", Chunk(MAIN).Add(Chunk(MDATA).Add(scale).Add(mesh)), true},
    };
    for (auto& c : cases) {
        auto bytes = c.main.Bytes();
        // A fresh scene for each case, so neither meshes nor an error code can be left over from
        // the one before.
        p3DS s;
        EXPECT_EQ(load3ds(s, bytes.data(), bytes.size(), "x"), c.loads) << c.what;
        if (c.loads) {
            EXPECT_EQ(s.meshCount, 1) << c.what;
        } else {
            EXPECT_EQ(s.errorCode, P3DS_WRONG_VERSION) << c.what;
        }
    }
}

// assimp writes neither version chunk: MAIN holds MDATA (scale, materials, meshes) and
// KFDATA. Such a scene reads whole.
TEST(Load3ds, SceneWithoutVersionChunksAsAssimpWritesIt) {
    MaterialDesc red;
    red.name = "red";
    red.diffuse = {255, 0, 0};
    MeshDesc a = Quad("a");
    a.groups = {{"red", {0, 1}}};
    MeshDesc b = Quad("b", 5);
    b.points.push_back({9, 9, 9});
    // This uses the added fifth point. Mesh "b" has no group, so its faces should end up with the
    // default material.
    b.faces.push_back({1, 2, 4, 7});
    Chunk scale(0x0100);  // MASTER_SCALE
    scale.F32(1);
    NodeDesc nodeA;
    nodeA.name = "a";
    nodeA.tracks = {Track(POS_TRACK_TAG, {VecKey(0, {1, 2, 3}), VecKey(20, {4, 5, 6})})};
    NodeDesc nodeB;
    nodeB.name = "b";
    nodeB.parent = 0;
    auto bytes = Chunk(MAIN)
                     .Add(Chunk(MDATA).Add(scale).Add(Material(red)).Add(Mesh(a)).Add(Mesh(b)))
                     .Add(Chunk(KFDATA).Add(KfSeg(0, 20)).Add(Node(nodeA)).Add(Node(nodeB)))
                     .Bytes();
    p3DS s;
    Load(s, bytes);
    // With no version chunk to read, version 3 is assumed.
    EXPECT_EQ(s.version, 3);
    ASSERT_EQ(s.meshCount, 2);
    // Mesh "a" brings 4 vertices and 2 faces, "b" 5 and 3. Both nodes and both meshes must be
    // reached for the totals to fit.
    EXPECT_EQ(s.meshes[0].vertexCount + s.meshes[1].vertexCount, 9);
    EXPECT_EQ(s.meshes[0].faceCount + s.meshes[1].faceCount, 5);
    EXPECT_STREQ(s.meshes[0].faces[1].material->name, "red");
    EXPECT_STREQ(s.meshes[1].faces[2].material->name, "default");
    // Frames count from 0 to the segment's end inclusive, so an end of 20 makes 21.
    EXPECT_EQ(s.frameCount, 21);
}

// Scenes made by other modellers, where the machine has them.
TEST(Load3ds, FilesOfOtherModellers) {
    std::error_code ec;
    // The error code form reports a missing directory through ec where the plain one would throw,
    // so machines without these scenes skip the test.
    std::filesystem::directory_iterator it("/work/shared/testdata/3ds", ec);
    if (ec) GTEST_SKIP() << "no scenes of other modellers here";
    for (const auto& entry : it) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        p3DS s;
        EXPECT_TRUE(load3ds(s, bytes.data(), bytes.size(), "x"))
            << entry.path() << ": " << errorText3ds(s.errorCode);
        EXPECT_GE(s.meshCount, 1) << entry.path();
    }
}

TEST(Load3ds, MaterialsWithEveryField) {
    MaterialDesc m;
    m.name = "a_name_longer_than_twenty_bytes";
    m.ambient = {255, 0, 51};
    m.diffuse = {0, 255, 0};
    m.specular = {102, 102, 102};
    m.shininess = 50;
    m.shininessStrength = 20;
    m.transparency = 30;
    m.transparencyFalloff = 5;
    m.reflectionBlur = 15;
    m.twoSided = m.soft = m.wire = m.additive = true;
    m.textureMap = "wood.jpg";
    m.specularMap = "spec.bmp";
    m.reflectionMap = "sky.png";
    m.opacityMap = "op.tga";
    m.bumpMap = "bump.gif";
    MaterialDesc plain;
    plain.name = "plain";
    p3DS s;
    Load(s, File({Material(m), Material(plain)}, nullptr));
    // The two materials of the file come after the built-in default at index 0.
    ASSERT_EQ(s.materialCount, 3);
    const p3dsMaterial& d = s.materials[0];
    EXPECT_STREQ(d.name, "default");
    EXPECT_EQ(d.packedColor, 0x00F0F0F0u);
    EXPECT_FLOAT_EQ(d.diffuse[1], 1.0f);
    const p3dsMaterial& a = s.materials[1];
    // Names are held to 19 characters and a terminator. The longer name is cut, not refused.
    EXPECT_EQ(std::strlen(a.name), 19u);
    EXPECT_EQ(std::string(a.name), m.name.substr(0, 19));
    EXPECT_EQ(a.packedColor, 0u);
    EXPECT_FLOAT_EQ(a.ambient[0], 1.0f);
    // Colour bytes are divided by 255, so 51 gives 0.2 and 102 gives 0.4. The percentages further
    // down are divided by 100.
    EXPECT_FLOAT_EQ(a.ambient[2], 0.2f);
    EXPECT_FLOAT_EQ(a.diffuse[1], 1.0f);
    EXPECT_FLOAT_EQ(a.specular[0], 0.4f);
    EXPECT_FLOAT_EQ(a.shininess, 0.5f);
    EXPECT_FLOAT_EQ(a.shininessStrength, 0.2f);
    EXPECT_FLOAT_EQ(a.transparency, 0.3f);
    EXPECT_FLOAT_EQ(a.transparencyFalloff, 0.05f);
    EXPECT_FLOAT_EQ(a.reflectionBlur, 0.15f);
    // Nine bits are set, which matches the four switches and five maps given above. The plain
    // material, with none of them, has 0.
    EXPECT_EQ(a.flags, 0x1FFu);
    EXPECT_EQ(a.maps[P3DS_MAP_TEXTURE].fileName, "wood.jpg");
    EXPECT_EQ(a.maps[P3DS_MAP_SPECULAR].fileName, "spec.bmp");
    EXPECT_EQ(a.maps[P3DS_MAP_REFLECTION].fileName, "sky.png");
    EXPECT_EQ(a.maps[P3DS_MAP_OPACITY].fileName, "op.tga");
    EXPECT_EQ(a.maps[P3DS_MAP_BUMP].fileName, "bump.gif");
    EXPECT_EQ(s.materials[2].flags, 0u);
    EXPECT_TRUE(s.materials[2].maps[0].fileName.empty());
}

TEST(Load3ds, FloatPercentage) {
    Chunk e(MAT_ENTRY);
    e.Add(Chunk(MAT_NAME).Str("f"));
    e.Add(Chunk(MAT_TRANSPARENCY).Add(Chunk(FLOAT_PERCENTAGE).F32(42.0f)));
    p3DS s;
    Load(s, File({e}, nullptr));
    // The float form also counts in percent, so 42 is 0.42 and not 42 times the full value.
    EXPECT_FLOAT_EQ(s.materials[1].transparency, 0.42f);
}

// Float colours (as assimp writes them) read as the 24-bit colour of the same value; a
// 24-bit chunk wins where both are there, and values outside 0..1 are held to it.
TEST(Load3ds, FloatColours) {
    Chunk e(MAT_ENTRY);
    e.Add(Chunk(MAT_NAME).Str("f"));
    e.Add(Chunk(MAT_AMBIENT).Add(Chunk(COLOR_F).Floats({1.0f, 0.2f, 0.5f})));
    e.Add(Chunk(MAT_DIFFUSE).Add(Chunk(COLOR_F).Floats({2.0f, -1.0f, 0.0f})));
    e.Add(Chunk(MAT_SPECULAR)
              .Add(Chunk(COLOR_F).Floats({1.0f, 1.0f, 1.0f}))
              .Add(Chunk(COLOR_24).U8(51).U8(0).U8(255)));
    p3DS s;
    Load(s, File({e}, nullptr));
    const p3dsMaterial& m = s.materials[1];
    // The values go through 0..255 first: 0.5 * 255 = 127.5 becomes 128, so the result is 128 /
    // 255 and not exactly 0.5. Of the diffuse values, 2 is held to 1 and -1 to 0.
    const float expected[3][3] = {{1.0f, 51 / 255.0f, 128 / 255.0f}, {1.0f, 0, 0}, {0.2f, 0, 1.0f}};
    const float* got[3] = {m.ambient, m.diffuse, m.specular};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(got[c][i], expected[c][i]) << c << " " << i;
}

TEST(Load3ds, MeshGeometryGroupsAndMapping) {
    MaterialDesc red, def;
    red.name = "red";
    def.name = "default";  // shadowed by the built-in default
    MeshDesc m = Quad("quad");
    m.uv = {{0.95f, 0.25f}, {0.05f, 0.25f}, {0.1f, 1.0f}, {0.9f, 0.0f}};
    m.faces[0].flags = 0x8 | 7;  // U wrap on the first face
    // "nothing" names no material of the scene. Its group is passed over, and face 1 keeps the
    // "red" it got from the first group.
    m.groups = {{"red", {1}}, {"default", {0}}, {"nothing", {1}}};
    p3DS s;
    Load(s, File({Material(red), Material(def), Mesh(m)}, nullptr));
    ASSERT_EQ(s.meshCount, 1);
    EXPECT_EQ(s.meshes.size(), 2u);  // the spare entry
    const p3dsMesh& q = s.meshes[0];
    EXPECT_STREQ(q.name, "quad");
    EXPECT_EQ(q.isMesh, 1);
    ASSERT_EQ(q.vertexCount, 4);
    ASSERT_EQ(q.faceCount, 2);
    EXPECT_EQ(s.vertexCount, 4);
    EXPECT_EQ(s.faceCount, 2);
    // File (2, 3, 0) becomes (2, 0, 3) in engine axes.
    EXPECT_FLOAT_EQ(q.vertices[2].local[0], 2);
    EXPECT_FLOAT_EQ(q.vertices[2].local[1], 0);
    EXPECT_FLOAT_EQ(q.vertices[2].local[2], 3);
    // Faces point into the scene's own material table, and the name "default" finds entry 0, never
    // the file's material of that name at entry 2. The table must not move once faces have been
    // bound to it.
    EXPECT_EQ(q.faces[0].material, &s.materials[0]);
    EXPECT_EQ(q.faces[1].material, &s.materials[1]);
    EXPECT_EQ(q.faces[0].vertex[1], &q.vertices[1]);
    // The quad lies in the engine's xz plane: its normal is along y.
    EXPECT_NEAR(std::fabs(q.faces[0].normal[1]), 1.0f, 1e-5);
    EXPECT_NEAR(std::fabs(q.vertices[0].normal[1]), 1.0f, 1e-4);
    // 2 faces * 3 corners * 2 numbers. Each corner has its own copy, so shifting u on one face
    // does not disturb a neighbour that uses the same vertex.
    ASSERT_EQ(q.mapping.size(), 12u);
    // Face 0, corners 0, 1, 2: u 0.95, 0.05, 0.1 -> wrap repair moves corner 1 by +1,
    // then corner 2 by +1 (it is now far from 1.05), and corner 0 stays.
    ASSERT_NE(q.faces[0].uv[0], nullptr);
    EXPECT_FLOAT_EQ(q.faces[0].uv[0][0], 0.95f);
    EXPECT_FLOAT_EQ(q.faces[0].uv[1][0], 1.05f);
    EXPECT_FLOAT_EQ(q.faces[0].uv[2][0], 1.1f);
    EXPECT_FLOAT_EQ(q.faces[0].uv[0][1], 0.75f);  // 1 - v
    EXPECT_FLOAT_EQ(q.faces[0].uv[2][1], 0.0f);
    // Face 1 has no wrap flag: untouched.
    EXPECT_FLOAT_EQ(q.faces[1].uv[2][0], 0.9f);
}

TEST(Load3ds, LateTexVertsGiveNoMapping) {
    MeshDesc m = Quad("late");
    m.uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m.uvAfterFaces = true;
    p3DS s;
    Load(s, File({Mesh(m)}, nullptr));
    ASSERT_EQ(s.meshCount, 1);
    // Corner coordinates are bound while the faces are read, so mapping that arrives after them is
    // dropped. The mesh still loads, and code that draws it must expect null uv pointers.
    EXPECT_TRUE(s.meshes[0].mapping.empty());
    EXPECT_EQ(s.meshes[0].faces[0].uv[0], nullptr);
}

TEST(Load3ds, SkippedNamedObject) {
    Chunk tri = Mesh(Quad("inner")).children[0];
    Chunk object(NAMED_OBJECT);
    // The hidden mark comes before the triangle data, and the whole object is then skipped. Its 4
    // vertices must not show in the scene's total either.
    object.Str("hidden").Add(Chunk(OBJ_HIDDEN)).Add(tri);
    p3DS s;
    Load(s, File({object, Mesh(Quad("real"))}, nullptr));
    ASSERT_EQ(s.meshCount, 1);
    EXPECT_STREQ(s.meshes[0].name, "real");
    EXPECT_EQ(s.vertexCount, 4);
}

TEST(Load3ds, CameraAndLights) {
    Vec3 spot{1, 2, 3};
    p3DS s;
    // Only the light given a target vector is written as a spot; the other one stays a plain lamp.
    Load(s, File({Camera("cam", {1, 2, 3}, {4, 5, 6}, 90, 35), Light("lamp", {7, 8, 9}, {0.5f, 0.25f, 1}),
                  Light("spot", {0, 0, 0}, {1, 1, 1}, &spot)},
                 nullptr));
    ASSERT_EQ(s.cameraCount, 1);
    const p3dsCamera& c = s.cameras[0];
    EXPECT_STREQ(c.name, "cam");
    // Without tracks the frame-0 evaluation puts everything at the origin.
    EXPECT_FLOAT_EQ(c.position[1], 0);
    ASSERT_EQ(s.lightCount, 2);
    EXPECT_STREQ(s.lights[1].name, "spot");
    EXPECT_EQ(s.lights[0].spot, 0);
    EXPECT_EQ(s.lights[1].spot, 1);
    EXPECT_EQ(s.frameCount, 0);
}

TEST(Load3ds, CameraWithoutTracksLosesLensAndBank) {
    // The file's lens and bank stand only until the frame-0 evaluation, which takes the
    // field of view and roll from their (empty) tracks.
    p3DS s;
    Load(s, File({Camera("cam", {1, 2, 3}, {4, 5, 6}, 90, 35)}, nullptr));
    EXPECT_FLOAT_EQ(s.cameras[0].fov, 0);
    EXPECT_FLOAT_EQ(s.cameras[0].roll, 0);
}

TEST(Load3ds, WithoutKeyframerEverythingAtOrigin) {
    MeshDesc m = Quad("q");
    m.matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7};
    p3DS s;
    Load(s, File({Mesh(m)}, nullptr));
    const p3dsMesh& q = s.meshes[0];
    // Four rows of three: the x, y and z axes, then the translation. With no track to move it, the
    // mesh stands unturned at the origin, although its file matrix had an offset.
    const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(q.nodeMatrix[i], identity[i]) << i;
    // Localisation took the origin (5, 7, 6 in engine axes) off every vertex.
    EXPECT_FLOAT_EQ(q.vertices[0].local[0], -5);
    EXPECT_FLOAT_EQ(q.vertices[0].local[1], -7);
    EXPECT_FLOAT_EQ(q.vertices[0].local[2], -6);
    EXPECT_FLOAT_EQ(q.origin[1], 7);
    EXPECT_TRUE(s.nodeStore.empty());
    EXPECT_FALSE(s.hierarchy);
}

TEST(Load3ds, MeshMatrixScaleAndMirror) {
    MeshDesc m = Quad("scaled");
    // Axes scaled by 2 and the X axis mirrored (negative determinant).
    m.matrix = {-2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0};
    p3DS s;
    Load(s, File({Mesh(m)}, nullptr));
    const p3dsMesh& q = s.meshes[0];
    // Columns divided by their squared length: the inverse of a uniform scale of 2.
    EXPECT_FLOAT_EQ(q.meshMatrix[0], 0.5f);
    EXPECT_FLOAT_EQ(q.meshMatrix[4], 0.5f);
    EXPECT_FLOAT_EQ(q.vertices[2].local[0], 1.0f);  // file x 2
    EXPECT_FLOAT_EQ(q.vertices[2].local[2], 1.5f);  // file y 3
}

TEST(Load3ds, NodesHiddenFlagDummyHierarchyAndSegment) {
    MeshDesc parent = Quad("parent");
    MeshDesc child = Quad("child");
    NodeDesc n0;
    n0.name = "parent";
    n0.tracks.push_back(Track(POS_TRACK_TAG, {VecKey(0, {10, 0, 0})}));
    NodeDesc n1;
    n1.name = "child";
    n1.parent = 0;
    // The hidden bit belongs to the node but ends up on the mesh it names. A hidden mesh is still
    // evaluated, as its matrix is checked below.
    n1.flags1 = 0x800;
    n1.tracks.push_back(Track(POS_TRACK_TAG, {VecKey(0, {0, 0, 5})}));
    NodeDesc missing;
    missing.name = "nobody";
    NodeDesc dummy;
    dummy.name = "$$$DUMMY";
    dummy.instance = "helper.1";
    dummy.parent = 2;  // after "nobody" was dropped, number 2 is the dummy itself: none earlier
    dummy.tracks.push_back(Track(SCL_TRACK_TAG, {VecKey(0, {1, 1, 1})}));
    NodeDesc late;
    late.name = "parent";
    // A second node for the mesh "parent". Its key at 120 lies beyond the segment's end of 100 and
    // has to stretch it.
    late.tracks.push_back(Track(POS_TRACK_TAG, {VecKey(0, {10, 0, 0}), VecKey(120, {10, 0, 0})}));
    std::vector<Chunk> kf = {KfSeg(0, 100), Node(n0), Node(n1), Node(missing), Node(dummy), Node(late)};
    p3DS s;
    Load(s, File({Mesh(parent), Mesh(child)}, &kf));
    EXPECT_TRUE(s.hierarchy);
    // Five nodes are in the file, but "nobody" matches no object and is dropped. Parent numbers
    // count only the nodes that were kept.
    ASSERT_EQ(s.nodeCount, 4);
    EXPECT_EQ(s.dummyCount, 1);
    EXPECT_STREQ(s.dummies[0].name, "helper.1");
    EXPECT_EQ(s.dummies[0].isMesh, 0);
    EXPECT_EQ(s.firstNode->mesh, &s.meshes[0]);
    EXPECT_EQ(s.firstNode->child, s.firstNode->next);
    EXPECT_EQ(s.firstNode->next->parent, s.firstNode);
    EXPECT_EQ(s.firstNode->next->next->kind, P3DS_NODE_OBJECT);
    EXPECT_EQ(s.firstNode->next->next->mesh, &s.dummies[0]);
    // A parent must come earlier in the list. A node naming itself gets none, as it would
    // otherwise form a loop that walking up the tree could never leave.
    EXPECT_EQ(s.firstNode->next->next->parent, nullptr);
    EXPECT_EQ(s.meshes[1].flags & P3DS_MESH_HIDDEN, P3DS_MESH_HIDDEN);
    EXPECT_EQ(s.meshes[0].flags & P3DS_MESH_HIDDEN, 0u);
    EXPECT_EQ(s.segmentEnd, 120);
    // The end is the later of the segment's 100 and the last key's 120, and frame 0 counts too.
    EXPECT_EQ(s.frameCount, 121);
    EXPECT_FLOAT_EQ(s.frameRate, 30.0f);
    // Child at its own (0, 5, 0) after the parent's (10, 0, 0).
    EXPECT_FLOAT_EQ(s.meshes[1].nodeMatrix[9], 10);
    EXPECT_FLOAT_EQ(s.meshes[1].nodeMatrix[10], 5);
    EXPECT_FLOAT_EQ(s.dummies[0].nodeMatrix[0], 1);
}

TEST(Load3ds, RotationTrackOfTwoKeysHoldsThree) {
    NodeDesc n;
    n.name = "q";
    n.tracks.push_back(
        Track(ROT_TRACK_TAG, {VecKey(0, {0, 0, 0, 1}), TensionKey(31, 0.5f, {3.0f, 0, 0, 1})}));
    std::vector<Chunk> kf = {Node(n)};
    p3DS s;
    Load(s, File({Mesh(Quad("q"))}, &kf));
    const p3dsTrack& t = s.meshes[0].rotationTrack;
    // A rotation track with two keys gets a third between them, so the key count differs from the
    // file's. The new key sits at frame 31 / 2 = 15, cut to a whole number, with half the angle,
    // 1.5, and it takes its tension from the later key.
    ASSERT_EQ(t.keyCount, 3);
    EXPECT_EQ(t.keys[1].frame, 15);
    EXPECT_EQ(t.keys[2].frame, 31);
    EXPECT_FLOAT_EQ(t.keys[1].value[0], 1.5f);
    EXPECT_FLOAT_EQ(t.keys[2].value[0], 3.0f);
    EXPECT_FLOAT_EQ(t.keys[1].tension, 0.5f);
    EXPECT_EQ(t.lastKeyFrame, 31);
}

TEST(Load3ds, TrackModesAndUnitConversions) {
    NodeDesc cam;
    cam.id = CAMERA_NODE_TAG;
    // Only the part before the dot has to match, so this node drives the camera "cam".
    cam.name = "cam.x";
    cam.tracks.push_back(Track(POS_TRACK_TAG, {VecKey(0, {1, 2, 3})}, 3));
    cam.tracks.push_back(Track(FOV_TRACK_TAG, {VecKey(0, {60})}, 2));
    cam.tracks.push_back(Track(ROLL_TRACK_TAG, {VecKey(0, {90})}));
    NodeDesc target;
    target.id = TARGET_NODE_TAG;
    target.name = "cam";
    target.tracks.push_back(Track(POS_TRACK_TAG, {VecKey(0, {4, 5, 6})}));
    std::vector<Chunk> kf = {Node(cam), Node(target)};
    p3DS s;
    Load(s, File({Camera("cam", {}, {}, 0, 50)}, &kf));
    const p3dsCamera& c = s.cameras[0];
    // The track's low mode value decides: 3 loops, 2 repeats, and the default given by the writer
    // plays once through.
    EXPECT_EQ(c.positionTrack.mode, P3DS_TRACK_LOOP);
    EXPECT_EQ(c.fovTrack.mode, P3DS_TRACK_REPEAT);
    EXPECT_EQ(c.rollTrack.mode, P3DS_TRACK_PLAIN);
    EXPECT_FLOAT_EQ(c.position[1], 3);
    EXPECT_FLOAT_EQ(c.position[2], 2);
    EXPECT_FLOAT_EQ(c.target[1], 6);
    // The file keeps angles in degrees and the scene in radians: 60 becomes about 1.047, and a
    // roll of 90 becomes half of pi.
    EXPECT_NEAR(c.fov, 60 * 0.017453292f, 1e-6);
    EXPECT_NEAR(c.roll, 1.5707963f, 1e-6);
}

TEST(Load3ds, BadIndicesAndCountsStayInside) {
    MeshDesc m = Quad("bad");
    m.faces.push_back({0, 9, 400, 7});  // indices outside the mesh
    m.groups = {{"default", {0, 1, 2, 77}}};
    m.uv = {{0, 0}};  // fewer mapping pairs than vertices
    Chunk object = Mesh(m);
    // A point count far above what the chunk holds.
    Chunk& points = object.children[0].children[0];
    // These two bytes are the point count, now 65535 where 4 points follow. The count is held to
    // what the chunk can contain.
    points.data[0] = 0xFF;
    points.data[1] = 0xFF;
    p3DS s;
    Load(s, File({object}, nullptr));
    const p3dsMesh& q = s.meshes[0];
    EXPECT_EQ(q.vertexCount, 4);
    ASSERT_EQ(q.faceCount, 3);
    // Indices 9 and 400 are held to the last vertex, 3, so the face stays in the list and its
    // vertex pointers stay inside the mesh. The group's face number 77 is ignored.
    EXPECT_EQ(q.faces[2].b, 3);
    EXPECT_EQ(q.faces[2].c, 3);
    EXPECT_NE(q.faces[0].uv[0], nullptr);
    // Only vertex 0 has a mapping pair. Pointers are set corner by corner, so one face can mix
    // mapped corners and null ones, and each must be tested on its own.
    EXPECT_EQ(q.faces[0].uv[1], nullptr);
}

TEST(Load3ds, TruncatedAndBitFlippedFilesNeverCrash) {
    MaterialDesc mat;
    mat.name = "m";
    mat.textureMap = "t.jpg";
    MeshDesc a = Quad("a");
    a.uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    a.groups = {{"m", {0, 1}}};
    a.matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3};
    MeshDesc b = Quad("b", 1);
    NodeDesc na;
    na.name = "a";
    na.tracks.push_back(
        Track(POS_TRACK_TAG, {VecKey(0, {0, 0, 0}), VecKey(10, {1, 1, 1}), VecKey(20, {0, 2, 0})}));
    // 6.3 is slightly more than a full turn of about 6.283, so the rotation code has to handle
    // angles past one revolution.
    na.tracks.push_back(Track(ROT_TRACK_TAG, {VecKey(0, {0, 0, 0, 1}), VecKey(20, {6.3f, 0, 0, 1})}));
    na.tracks.push_back(Track(MORPH_TRACK_TAG, {NameKey(0, "a"), NameKey(20, "b")}));
    NodeDesc nb;
    nb.name = "b";
    nb.parent = 0;
    NodeDesc cam;
    cam.id = CAMERA_NODE_TAG;
    cam.name = "c";
    cam.tracks.push_back(Track(POS_TRACK_TAG, {VecKey(0, {0, -50, 0})}));
    std::vector<Chunk> kf = {KfSeg(0, 20), Node(na), Node(nb), Node(cam)};
    auto bytes = File({Material(mat), Mesh(a), Mesh(b), Camera("c", {0, -50, 0}, {}, 0, 35)}, &kf);
    {
        p3DS s;
        // The undamaged file has to load first. Otherwise the loops below might only ever exercise
        // early refusals.
        Load(s, bytes);
        ASSERT_EQ(s.meshCount, 2);
    }
    // Every cut from no bytes up to the whole file is tried. The result is not looked at on
    // purpose: evaluating and morphing must also cope with a scene left half filled by a failed
    // load.
    for (size_t n = 0; n <= bytes.size(); ++n) {
        p3DS s;
        load3ds(s, bytes.data(), n, "t");
        eval3ds(s, 7.5f);
        morph3ds(s);
    }
    std::mt19937 rng(1234);
    for (int round = 0; round < 3000; ++round) {
        auto copy = bytes;
        int flips = 1 + int(rng() % 4);
        for (int i = 0; i < flips; ++i) copy[rng() % copy.size()] ^= uint8_t(1u << (rng() % 8));
        p3DS s;
        if (load3ds(s, copy.data(), copy.size(), "t")) {
            // Frames run up to 39 while the keys end at 20, so times past the last key are covered
            // as well.
            eval3ds(s, float(rng() % 40));
            morph3ds(s);
        }
    }
}

TEST(Load3ds, ZeroLengthChunkEndsTheWalk) {
    auto bytes = File({Mesh(Quad("a"))}, nullptr);
    // Make the named object's length 0: the walk over MDATA stops there.
    size_t object = 6 + 10 + 6 + 10;
    ASSERT_EQ(bytes[object], 0x00);
    ASSERT_EQ(bytes[object + 1], 0x40);
    // The length follows the two id bytes. A length of 0 would never move the reader forward, so
    // the walk has to stop there; it counts as the end of the list and the load still succeeds,
    // with no meshes.
    std::memset(&bytes[object + 2], 0, 4);
    p3DS s;
    Load(s, bytes);
    EXPECT_EQ(s.meshCount, 0);
}
