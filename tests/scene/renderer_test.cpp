/*
 * Builds small 3DS scenes in memory, loads and imports them, and checks the materials, textures,
 * camera and draw calls that result. Fixture joins a recording device, its texture manager, a
 * scene and a renderer; its Load parses and then imports, after which a test reads the renderer's
 * tables or draws and compares the recorded calls. Material 0 is the built-in default, so a
 * scene's own materials start at index 1. Other tests call the picture, blur, sphere and scale
 * functions directly, and one drives damaged scenes through the software device in the order
 * evaluate, morph, camera, draw.
 */
#include "scene/renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>

#include "data/image.h"
#include "data_fixtures.h"
#include "engine3d/error_report.h"
#include "scene/keyframe.h"
#include "scene/tds_writer.h"
#include "scene_fixtures.h"

using namespace tds;

namespace {

// In a 16 by 16 picture each channel keeps to its own byte, as 15 * 16 = 240. Larger pictures
// spill into the neighbouring bits, which does no harm because their tests look only at sizes.
uint32_t Gradient(int x, int y) {
    return uint32_t((x * 16) << 16 | (y * 16) << 8 | 0x40);
}

// The quad lies in the file's xy plane, 2 wide and 3 high, as two triangles sharing the corner 0
// to 2 diagonal. With no material name it gets no group, so its faces fall back to the default
// material.
MeshDesc Quad(const std::string& name, const std::string& material = "") {
    MeshDesc m;
    m.name = name;
    m.points = {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}};
    m.faces = {{0, 1, 2, 7}, {0, 2, 3, 7}};
    m.uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    if (!material.empty()) m.groups = {{material, {0, 1}}};
    return m;
}

// The manager is made by the device, so the device must be declared before it; members are
// destroyed in reverse order, which also lets the manager go first.
struct Fixture {
    RecordingDevice device;
    std::unique_ptr<pdTextureManager> manager{device.CreateTextureManager()};
    p3DS scene;
    rend3ds renderer;

    bool Load(const std::vector<uint8_t>& bytes) {
        return load3ds(scene, bytes.data(), bytes.size(), "t.3ds") &&
               import3ds(renderer, &device, manager.get(), scene);
    }
};

// The shift binds tighter than the mask, so this is (p >> shift) & 0xFF; shift 16 gives red.
int Channel(uint32_t p, int shift) {
    return int(p >> shift & 0xFF);
}

}  // namespace

TEST(Renderer, MappedSpecularMaterialGetsPictureAndLitSphere) {
    ScopedWorkDir dir;
    WriteFile("pic.jpg", EncodeJpeg(16, 16, Gradient));
    MaterialDesc m;
    m.name = "m";
    m.textureMap = "pic.jpg";
    m.specular = {255, 255, 255};
    Fixture f;
    ASSERT_TRUE(f.Load(File({Material(m), Mesh(Quad("q", "m"))}, nullptr)));
    const rendMaterial& R = f.renderer.materials[1];
    EXPECT_EQ(R.useSecond, 1);
    EXPECT_EQ(R.tex[0].useMapping, 1);
    // 0x80 is the neutral base: by 2 * 128 - 256 = 0 it adds nothing, so the picture's own colours
    // come through.
    EXPECT_EQ(R.tex[0].baseColor, 0x808080);
    std::string name = R.tex[0].bitmapName;
    EXPECT_EQ(name, std::filesystem::current_path().string() + "\\pic.jpg");
    ASSERT_EQ(R.tex[0].width, 16);
    ASSERT_EQ(R.tex[0].height, 16);
    ImagePtr picture = LoadJPEG("pic.jpg", 1);
    ASSERT_TRUE(picture);
    // JPEG loses detail, so the texels are compared with a second decoding of the same file and
    // not with Gradient. The mask drops the top byte, which carries no colour.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(R.tex[0].pixels[i], picture->pixels[size_t(i)] & 0xFFFFFF) << i;
    EXPECT_EQ(R.tex[1].width, 64);
    EXPECT_EQ(R.tex[1].height, 64);
    EXPECT_EQ(R.tex[1].baseColor, 0x606060);
    EXPECT_EQ(R.tex[1].specColor, 0xFFFFFF);
    EXPECT_NE(R.tex[0].handle, R.tex[1].handle);
    // Textures are registered as "@M", the material's index, a bar and the layer, so both layers
    // of one material can be found apart.
    EXPECT_EQ(f.manager->FindTexture("@M1|0"), R.tex[0].handle);
    EXPECT_EQ(f.manager->FindTexture("@M1|1"), R.tex[1].handle);
    EXPECT_EQ(f.scene.materials[1].maps[P3DS_MAP_TEXTURE].value0, 1);
    // The highlight brightens the sphere's middle above the base's 2 * 0x60 - 256 = -64.
    EXPECT_GT(Channel(R.tex[1].pixels[32 * 64 + 30], 16), 0);
    // The corner is outside the sphere, where the base gives -64; that is held at 0 and does not
    // wrap to a bright value.
    EXPECT_EQ(R.tex[1].pixels[0], 0u);
}

TEST(Renderer, PictureFoundInsideTheDataFile) {
    ScopedWorkDir dir;
    // The picture exists only inside the container, not as a file in the work directory. Its 32 by
    // 8 size differs from the 64 by 64 of a generated texture, so the size checks prove it was
    // really found.
    WriteContainer("vork.dat", {{"pic.jpg", EncodeJpeg(32, 8, Gradient)}});
    SetDataFile("vork.dat");
    ASSERT_TRUE(DataFileFound());
    MaterialDesc m;
    m.name = "m";
    // Upper case on purpose: the entry is stored as "pic.jpg", so the lookup must ignore case.
    m.textureMap = "PIC.JPG";
    Fixture f;
    ASSERT_TRUE(f.Load(File({Material(m), Mesh(Quad("q", "m"))}, nullptr)));
    EXPECT_EQ(f.renderer.materials[1].tex[0].width, 32);
    EXPECT_EQ(f.renderer.materials[1].tex[0].height, 8);
}

TEST(Renderer, MissingPictureLeavesABlackTexture) {
    ScopedWorkDir dir;
    MaterialDesc m;
    m.name = "m";
    m.textureMap = "absent.jpg";
    Fixture f;
    ASSERT_TRUE(f.Load(File({Material(m), Mesh(Quad("q", "m"))}, nullptr)));
    const rendTexture& t = f.renderer.materials[1].tex[0];
    // A missing picture does not fail the import; the layer falls back to the generated 64 by 64
    // size.
    EXPECT_EQ(t.width, 64);
    EXPECT_EQ(t.pixels[100], 0u);  // zeros under a neutral layer
}

TEST(Renderer, PlainMaterialIsASphereOverItsAmbientBase) {
    MaterialDesc m;
    m.name = "plain";
    m.ambient = {51, 51, 51};
    Fixture f;
    ASSERT_TRUE(f.Load(File({Material(m), Mesh(Quad("q", "plain"))}, nullptr)));
    const rendMaterial& R = f.renderer.materials[1];
    EXPECT_EQ(R.useSecond, 0);
    EXPECT_EQ(R.tex[0].baseColor, 0x999999);  // 51 / 2 + 128
    EXPECT_EQ(R.tex[0].width, 64);
    EXPECT_EQ(R.tex[0].pixels[0], 0x323232u);  // outside the sphere: 2 * 153 - 256
    // The default material: packed 0xF0 plus a full ambient saturates.
    EXPECT_EQ(f.renderer.materials[0].tex[0].baseColor, 0xFFFFFF);
}

TEST(Renderer, MaterialKindsFromTheScene) {
    MaterialDesc trans, add, wire, refl;
    trans.name = "trans";
    trans.transparency = 50;
    trans.specular = {10, 10, 10};
    add.name = "add";
    add.additive = true;
    wire.name = "wire";
    wire.wire = true;
    refl.name = "refl";
    refl.reflectionMap = "sky.jpg";
    refl.reflectionBlur = 40;
    refl.ambient = {100, 100, 100};
    Fixture f;
    ASSERT_TRUE(f.Load(File({Material(trans), Material(add), Material(wire), Material(refl)}, nullptr)));
    EXPECT_EQ(f.renderer.materials[1].transType, 1);
    EXPECT_EQ(f.renderer.materials[2].transType, 2);
    EXPECT_EQ(f.renderer.materials[3].wire, 1);
    const rendMaterial& r = f.renderer.materials[4];
    EXPECT_FLOAT_EQ(r.tex[0].blur, 0.4f);
    // int(100 / 255 * 256 * 0.4) = 40, plus 0x80 for the named picture.
    EXPECT_EQ(r.tex[0].baseColor, 0xA8A8A8);
    // Only a texture map uses the mesh's own u and v. A reflection picture leaves this at 0, even
    // though its name does raise the base colour.
    EXPECT_EQ(r.tex[0].useMapping, 0);
}

TEST(Renderer, PictureSizesAndBlur) {
    ScopedWorkDir dir;
    WriteFile("wide.jpg", EncodeJpeg(300, 200, Gradient));
    WriteFile("small.jpg", EncodeJpeg(16, 16, Gradient));
    WriteFile("pic.txt", EncodeJpeg(16, 16, Gradient));
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    // Zero for both sizes leaves the choice to the loader. A 300 by 200 picture comes out 256 by
    // 256, so the proportions are not kept.
    ASSERT_TRUE(loadPicture("wide.jpg", 0, 0, &px, &w, &h));
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 256);
    // The bytes are a valid JPEG; the name's extension alone decides the refusal.
    EXPECT_FALSE(loadPicture("pic.txt", 0, 0, &px, &w, &h));  // not a picture extension
    EXPECT_FALSE(loadPicture("none.jpg", 0, 0, &px, &w, &h));

    rendTexture t;
    std::snprintf(t.bitmapName, sizeof t.bitmapName, "small.jpg");
    t.blur = 0.1f;
    ASSERT_TRUE(loadTexturePicture(t, &px, &w, &h));
    EXPECT_EQ(w, 16);
    // At 0.1 the picture kept its 16 by 16 size; at 0.15 it is enlarged to 64 by 64 and blurred.
    // The manual copy below repeats that by asking for 64 by 64 outright.
    t.blur = 0.15f;
    ASSERT_TRUE(loadTexturePicture(t, &px, &w, &h));
    EXPECT_EQ(w, 64);
    std::vector<uint32_t> manual;
    int mw, mh;
    ASSERT_TRUE(loadPicture("small.jpg", 64, 64, &manual, &mw, &mh));
    for (int pass = 0; pass < 3; ++pass) blurPicture(manual, 64, 64);
    EXPECT_EQ(px, manual);
    // One more pass must change the result. Without this check, a picture that had already settled
    // would match after any number of passes from three on.
    blurPicture(manual, 64, 64);
    EXPECT_NE(px, manual);
}

TEST(Renderer, BlurKernelOnInteriorPixels) {
    std::vector<uint32_t> p(9, 0);
    p[4] = 0xFF0000;
    p[1] = 0x0000FF;
    blurPicture(p, 3, 3);
    // The centre weighs 4 and a direct neighbour 2, out of 16, with the fraction cut off: red 1020
    // >> 4 = 63, blue 510 >> 4 = 31. In a 3 by 3 picture, index 4 is the only interior pixel.
    EXPECT_EQ(p[4], uint32_t((4 * 255) >> 4) << 16 | uint32_t((2 * 255) >> 4));
    EXPECT_EQ(p[1], 0x0000FFu);  // border untouched
}

TEST(Renderer, SphereWithALightDirectionThatIsNotANumberStaysBlack) {
    // A scene description can give any light direction; none of them may turn into an
    // undefined colour.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float lx : {nan, inf, -inf}) {
        std::vector<uint32_t> out;
        spherePicture(out, 8, 8, 0xFFFFFF, 4, lx, 0.5f, true);
        for (uint32_t texel : out) EXPECT_EQ(texel, 0u) << lx;
    }
    // A huge exponent overflows to infinity at the bright spot: full colour, never wrapped.
    std::vector<uint32_t> out;
    spherePicture(out, 16, 16, 0x00FF00, 30, 0.0f, 0.0f, false);
    // With the light at 0, 0 the bright spot is the middle, row 8 and column 8 of 16. Red and blue
    // stay 0, so overflow in green must not leak into them.
    EXPECT_EQ(out[8 * 16 + 8], 0x00FF00u);
}

TEST(Renderer, ScaleFromTheExtent) {
    rend3ds r;
    r.extent[0] = 400;
    r.extent[1] = 250;
    r.extent[2] = 100;
    // Scale 0 asks for one worked out from the extent. The longest side is 400, and 2.5 brings it
    // to 1000.
    setScale(r, 0);
    EXPECT_FLOAT_EQ(r.scale, 2.5f);
    // A given scale is cut, not rounded, to thousandths: rounding would give 1.235.
    setScale(r, 1.23456f);
    EXPECT_FLOAT_EQ(r.scale, 1.234f);
    // Cut to thousandths this is 0, which would flatten the scene, so 1 is used. The empty
    // renderer below also gets 1, since it has no extent to divide by.
    setScale(r, 0.0004f);
    EXPECT_FLOAT_EQ(r.scale, 1.0f);
    rend3ds empty;
    setScale(empty, 0);
    EXPECT_FLOAT_EQ(empty.scale, 1.0f);
}

TEST(Renderer, ImportMeasuresVisibleMeshesAndSkipsHiddenOnes) {
    NodeDesc hidden;
    hidden.name = "h";
    // This bit in the node's flags hides the mesh of the same name. That mesh sits 1000 units
    // away, so counting it would show at once in the extent.
    hidden.flags1 = 0x800;
    std::vector<Chunk> kf = {Node(hidden)};
    MeshDesc far = Quad("h");
    for (auto& p : far.points) p.x += 1000;
    Fixture f;
    ASSERT_TRUE(f.Load(File({Mesh(Quad("q")), Mesh(far)}, &kf)));
    EXPECT_EQ(f.renderer.objects[0].visible, 1);
    EXPECT_EQ(f.renderer.objects[1].visible, 0);
    // The extent is in engine axes, where the file's y and z change places: the flat quad measures
    // 2, 0, 3.
    EXPECT_FLOAT_EQ(f.renderer.extent[0], 2);
    EXPECT_FLOAT_EQ(f.renderer.extent[1], 0);
    EXPECT_FLOAT_EQ(f.renderer.extent[2], 3);
    draw3ds(f.renderer, &f.device, f.scene);
    for (const auto& c : f.device.calls) EXPECT_LT(c.position[0].x, 100);
    EXPECT_EQ(f.device.calls.size(), 2u);
}

TEST(Renderer, PassOrderFlagsAndCoordinates) {
    MaterialDesc opaque, trans, add, two;
    opaque.name = "opaque";
    opaque.textureMap = "none.jpg";
    trans.name = "trans";
    trans.transparency = 60;
    add.name = "add";
    add.additive = true;
    two.name = "two";
    two.twoSided = true;
    std::vector<Chunk> kf;
    // Each node is placed at x = its index + 1, so worldX later tells which mesh a call came from:
    // 1 is "add", 4 is "opaque", 6 is "two".
    const char* names[] = {"add", "trans", "sprite", "opaque", "odd", "two"};
    for (int i = 0; i < 6; ++i) {
        NodeDesc n;
        n.name = names[i];
        n.tracks.push_back(Track(POS_TRACK_TAG, {VecKey(0, {float(i + 1), 0, 0})}));
        kf.push_back(Node(n));
    }
    Fixture f;
    ASSERT_TRUE(
        f.Load(File({Material(opaque), Material(trans), Material(add), Material(two),
                     Mesh(Quad("add", "add")), Mesh(Quad("trans", "trans")), Mesh(Quad("sprite", "opaque")),
                     Mesh(Quad("opaque", "opaque")), Mesh(Quad("odd", "opaque")), Mesh(Quad("two", "two"))},
                    &kf)));
    f.renderer.objects[2].sprite = 1;
    f.renderer.objects[3].flags = 2;
    // Mesh "odd" gets a material of a kind no pass draws.
    f.scene.meshes[4].faces[0].material = &f.scene.materials[0];
    // Only face 0 of "odd" points at this material, yet x 5 appears nowhere in the expected calls.
    // The first face's material picks the pass for the whole mesh.
    f.renderer.materials[0].transType = 3;
    eval3ds(f.scene, 0);
    ASSERT_TRUE(draw3ds(f.renderer, &f.device, f.scene));
    // Expected are solid meshes in file order, then transparent, additive and sprite, and last the
    // outlines of "opaque", whose object flags are 2. A quad gives one call per triangle, the
    // sprite a single call.
    std::vector<std::pair<float, int>> order;
    for (const auto& c : f.device.calls) order.emplace_back(c.worldX, c.sprite ? -1 : c.flags);
    std::vector<std::pair<float, int>> expected = {{4, 0},   {4, 0},    {6, 0x100}, {6, 0x100},
                                                   {2, 0x1}, {2, 0x1},  {1, 0x2},   {1, 0x2},
                                                   {3, -1},  {4, 0x10}, {4, 0x10}};
    EXPECT_EQ(order, expected);
    // Mapped corners take (u, -v); the quad's corner 1 has u 1 and v (1 - 0).
    const RecordedCall& first = f.device.calls[0];
    EXPECT_FLOAT_EQ(first.uv1[1].u, 1.0f);
    EXPECT_FLOAT_EQ(first.uv1[1].v, -1.0f);
    EXPECT_EQ(first.texture1, f.renderer.materials[1].tex[0].handle);
}

TEST(Renderer, WireMaterialDrawsOutlines) {
    MaterialDesc wire;
    wire.name = "w";
    wire.wire = true;
    Fixture f;
    ASSERT_TRUE(f.Load(File({Material(wire), Mesh(Quad("q", "w"))}, nullptr)));
    draw3ds(f.renderer, &f.device, f.scene);
    ASSERT_EQ(f.device.calls.size(), 2u);
    // 0x100 also appears on the two-sided mesh in the pass-order test and 0x10 on its outlines; a
    // wire material carries both, and its two triangles are drawn once each.
    EXPECT_EQ(f.device.calls[0].flags, 0x110);
    EXPECT_EQ(f.device.calls[0].texture1, f.renderer.materials[1].tex[0].handle);
}

TEST(Renderer, CameraMatrixZoomAndScale) {
    NodeDesc cam;
    cam.id = CAMERA_NODE_TAG;
    cam.name = "c";
    cam.tracks.push_back(Track(POS_TRACK_TAG, {VecKey(0, {0, -10, 0})}));
    cam.tracks.push_back(Track(FOV_TRACK_TAG, {VecKey(0, {90})}));
    NodeDesc tgt;
    tgt.id = TARGET_NODE_TAG;
    tgt.name = "c";
    tgt.tracks.push_back(Track(POS_TRACK_TAG, {VecKey(0, {0, 0, 0})}));
    std::vector<Chunk> kf = {Node(cam), Node(tgt)};
    Fixture f;
    ASSERT_TRUE(f.Load(File({Mesh(Quad("q")), Camera("c", {}, {}, 0, 35)}, &kf)));
    // Set by hand so the distances below are plain to follow: file units times 2.
    f.renderer.scale = 2.0f;
    pdMatrix identity;
    f.device.CreateIdentityMatrix(identity);
    setCamera3ds(f.renderer, &f.device, f.scene, 0, 1.0f, identity);
    pdMatrix m;
    f.device.GetCamMatrix(m);
    // File (0, -10, 0) is engine (0, 0, -10), looking along +z: the origin lands at z 20.
    pdVector origin{0, 0, 0}, out;
    f.device.SetWorldMatrix(identity);
    f.device.Transform(out, origin);
    EXPECT_NEAR(out.z, 20.0f, 1e-4);
    // Up in the scene is up on the screen, where rows grow downward.
    pdVector above{0, 5, 0};
    f.device.Transform(out, above);
    EXPECT_NEAR(out.y, -10.0f, 1e-4);
    pdVector right{3, 0, 0};
    f.device.Transform(out, right);
    EXPECT_NEAR(out.x, 6.0f, 1e-4);
    EXPECT_NEAR(m.at(0, 0), 2.0f, 1e-5);
    EXPECT_NEAR(f.device.zoom, 1.0f, 1e-4);  // 1 / tan(45 degrees)
    // There is no camera 5. The call must leave an unscaled, unmoved matrix behind and not keep
    // the one of camera 0.
    setCamera3ds(f.renderer, &f.device, f.scene, 5, 1.0f, identity);
    f.device.GetCamMatrix(m);
    EXPECT_FLOAT_EQ(m.at(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(m.at(3, 2), 0.0f);
}

TEST(Renderer, BrokenScenesImportAndDrawSafely) {
    MaterialDesc a, b;
    a.name = "a";
    a.textureMap = "none.jpg";
    a.specular = {100, 100, 100};
    b.name = "b";
    b.transparency = 50;
    MeshDesc q = Quad("q", "a"), r = Quad("r", "b");
    NodeDesc nq;
    nq.name = "q";
    nq.tracks.push_back(Track(MORPH_TRACK_TAG, {NameKey(0, "q"), NameKey(10, "r")}));
    NodeDesc cam;
    cam.id = CAMERA_NODE_TAG;
    cam.name = "c";
    cam.tracks.push_back(Track(POS_TRACK_TAG, {VecKey(0, {0, -20, 0})}));
    cam.tracks.push_back(Track(FOV_TRACK_TAG, {VecKey(0, {60})}));
    std::vector<Chunk> kf = {KfSeg(0, 10), Node(nq), Node(cam)};
    auto bytes = File({Material(a), Material(b), Mesh(q), Mesh(r), Camera("c", {}, {}, 0, 35)}, &kf);
    std::vector<uint32_t> screen(640 * 480);
    std::mt19937 rng(77);
    for (int round = 0; round < 400; ++round) {
        auto copy = bytes;
        // Every fourth round cuts the file short, possibly to nothing; the others flip three bits.
        // The fixed seed makes a failing round come back on the next run.
        if (round % 4 == 0) {
            copy.resize(rng() % copy.size());
        } else {
            for (int i = 0; i < 3; ++i) copy[rng() % copy.size()] ^= uint8_t(1u << (rng() % 8));
        }
        // Everything is rebuilt each round so damage cannot carry over. The device comes before
        // the manager it creates, so the manager is freed first.
        pd3Dsoftware device(0, 640, 480);
        std::unique_ptr<pdTextureManager> manager(device.CreateTextureManager());
        p3DS scene;
        rend3ds renderer;
        if (!load3ds(scene, copy.data(), copy.size(), "b") ||
            !import3ds(renderer, &device, manager.get(), scene))
            continue;
        pdMatrix identity;
        device.CreateIdentityMatrix(identity);
        // Frame 0 is on the first morph key, 5 is halfway to the second, and 50 is far past the
        // segment's end at 10. There are no expectations here: the test passes by reaching its
        // end.
        for (float frame : {0.0f, 5.0f, 50.0f}) {
            device.StartRenderColorBack(screen.data(), 0, 640, 480);
            eval3ds(scene, frame);
            morph3ds(scene);
            setCamera3ds(renderer, &device, scene, 0, 1.0f, identity);
            draw3ds(renderer, &device, scene);
            device.EndRender();
        }
    }
}

TEST(Renderer, EnvironmentCoordinatesFromVertexOrFaceNormals) {
    MaterialDesc plain;
    plain.name = "p";
    MeshDesc q = Quad("q", "p");
    q.points[2].z = 1;  // bends the quad: vertex normals differ from face normals
    Fixture f;
    ASSERT_TRUE(f.Load(File({Material(plain), Mesh(q)}, nullptr)));
    draw3ds(f.renderer, &f.device, f.scene);
    ASSERT_EQ(f.device.calls.size(), 2u);
    const p3dsMesh& m = f.scene.meshes[0];
    for (int k = 0; k < 3; ++k) {
        const float* n = m.faces[0].vertex[k]->normal;
        // A normal component from -1 to 1 maps to 0 to -1: 0 gives -0.5. The sign follows the
        // negated v of mapped corners, here on both axes.
        EXPECT_NEAR(f.device.calls[0].uv1[k].u, -(n[0] + 1) / 2, 1e-5);
        EXPECT_NEAR(f.device.calls[0].uv1[k].v, -(n[1] + 1) / 2, 1e-5);
    }
    // Flag 1 switches the object to face normals, so all three corners of a triangle share one
    // coordinate pair. The recorder appends, hence the clear before drawing again.
    f.renderer.objects[0].flags = 1;
    f.device.calls.clear();
    draw3ds(f.renderer, &f.device, f.scene);
    const float* fn = m.faces[1].normal;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(f.device.calls[1].uv1[k].v, -(fn[1] + 1) / 2, 1e-5);
    // The bend tilts the two faces differently: the engine y parts of their normals are about 0.95
    // and 0.89 in size, so a shared normal would be noticed.
    EXPECT_NE(f.device.calls[1].uv1[0].v, f.device.calls[0].uv1[0].v);
}
