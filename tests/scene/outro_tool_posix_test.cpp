// vorktool outro run as the issue maker runs it, on models the tests write (an OBJ with a
// picture, a glTF with its own animation): vorktool check passes the issue that carries the
// result, and the reader's own scene code animates it. (The Windows build has no model
// importer; its refusal is tested there.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "data/image.h"
#include "data_fixtures.h"
#include "engine3d/texture.h"
#include "portable.h"
#include "scene/description3vs.h"
#include "scene/keyframe.h"
#include "scene/renderer.h"
#include "scene/scene3ds.h"
#include "scene_fixtures.h"
#include "text/png_writer.h"

namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int status;
    std::string out;  // standard output and error
};

ToolRun Tool(const std::string& args) {
    int status = vtest::RunProgram(VORKTOOL, args, "tool.txt", "&1");
    std::ifstream in("tool.txt", std::ios::binary);
    return {status, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
}

// A cube of two materials: a red one and one with a 64 x 64 yellow and blue checker PNG.
void WriteCubeObj() {
    WriteDiskFile(
        "cube.obj",
        "mtllib cube.mtl\n"
        "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
        "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
        "usemtl red\nf 5/1 6/2 7/3 8/4\nf 2/1 1/2 4/3 3/4\n"
        "usemtl checker\nf 1/1 5/2 8/3 4/4\nf 6/1 2/2 3/3 7/4\nf 8/1 7/2 3/3 4/4\nf 1/1 2/2 6/3 5/4\n");
    WriteDiskFile("cube.mtl", "newmtl red\nKd 0.9 0.1 0.1\nnewmtl checker\nKd 1 1 1\nmap_Kd checker.jpg\n");
    WriteFile("checker.jpg",
              EncodeJpeg(64, 64, [](int x, int y) { return ((x / 8 + y / 8) % 2) ? 0xFFFF00u : 0x0040FFu; }));
}

std::string Base64(const std::vector<unsigned char>& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= bytes[i + 2];
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += i + 1 < bytes.size() ? digits[v >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? digits[v & 63] : '=';
    }
    return out;
}

void Put(std::vector<unsigned char>* b, const std::vector<float>& values) {
    for (float f : values) {
        unsigned char raw[4];
        std::memcpy(raw, &f, 4);
        b->insert(b->end(), raw, raw + 4);
    }
}

// A green triangle (1,0,0), (-1,0,0), (0,1,0) on a node that turns about Y: 0, 90 and 180
// degrees at 0, 1 and 2 seconds, in one self-contained .gltf file.
void WriteTurningGltf() {
    std::vector<unsigned char> b;
    Put(&b, {1, 0, 0, -1, 0, 0, 0, 1, 0});        // positions, 36 bytes
    b.insert(b.end(), {0, 0, 1, 0, 2, 0, 0, 0});  // indices, 6 bytes and 2 of padding
    Put(&b, {0, 1, 2});                           // times, 12 bytes at 44
    const float h = std::sqrt(0.5f);
    Put(&b, {0, 0, 0, 1, 0, h, 0, h, 0, 1, 0, 0});  // rotations x, y, z, w; 48 bytes at 56
    std::string json = R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
  "nodes": [{"name": "turner", "mesh": 0}],
  "meshes": [{"name": "tri", "primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "material": 0}]}],
  "materials": [{"name": "green", "doubleSided": true,
                 "pbrMetallicRoughness": {"baseColorFactor": [0.2, 0.8, 0.2, 1]}}],
  "animations": [{"name": "turn", "channels": [{"sampler": 0, "target": {"node": 0, "path": "rotation"}}],
                  "samplers": [{"input": 2, "output": 3, "interpolation": "LINEAR"}]}],
  "buffers": [{"byteLength": 104, "uri": "data:application/octet-stream;base64,)" +
                       Base64(b) + R"("}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                  {"buffer": 0, "byteOffset": 36, "byteLength": 6},
                  {"buffer": 0, "byteOffset": 44, "byteLength": 12},
                  {"buffer": 0, "byteOffset": 56, "byteLength": 48}],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [-1, 0, 0], "max": [1, 1, 0]},
    {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"},
    {"bufferView": 2, "componentType": 5126, "count": 3, "type": "SCALAR", "min": [0], "max": [2]},
    {"bufferView": 3, "componentType": 5126, "count": 3, "type": "VEC4"}]})";
    WriteDiskFile("turn.gltf", json);
}

// A quad with texture coordinates whose material's picture is a 48 x 20 PNG inside the file.
void WriteTexturedGltf() {
    std::vector<uint32_t> red(48 * 20, 0xE01010);
    std::vector<unsigned char> png;
    EncodePNG(red.data(), 48, 20, &png);
    std::vector<unsigned char> b;
    Put(&b, {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0});        // positions, 48 bytes
    Put(&b, {0, 1, 1, 1, 1, 0, 0, 0});                        // texture coordinates, 32 bytes at 48
    b.insert(b.end(), {0, 0, 1, 0, 2, 0, 0, 0, 2, 0, 3, 0});  // indices, 12 bytes at 80
    std::string json = R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
  "nodes": [{"name": "quad", "mesh": 0}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "TEXCOORD_0": 1}, "indices": 2, "material": 0}]}],
  "materials": [{"name": "painted", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}],
  "textures": [{"source": 0}],
  "images": [{"uri": "data:image/png;base64,)" +
                       Base64(png) + R"("}],
  "buffers": [{"byteLength": 92, "uri": "data:application/octet-stream;base64,)" +
                       Base64(b) + R"("}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 48},
                  {"buffer": 0, "byteOffset": 48, "byteLength": 32},
                  {"buffer": 0, "byteOffset": 80, "byteLength": 12}],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3", "min": [-1, -1, 0], "max": [1, 1, 0]},
    {"bufferView": 1, "componentType": 5126, "count": 4, "type": "VEC2"},
    {"bufferView": 2, "componentType": 5123, "count": 6, "type": "SCALAR"}]})";
    WriteDiskFile("painted.gltf", json);
}

// The demo issue unpacked, its outro lines pointing at name.3ds and name.3vs, the files
// in dir added, packed again: what vorktool check says of it.
ToolRun CheckIssueWithOutro(const std::string& name, const fs::path& dir) {
    Tool("extract \"" VORK_DEMO_ISSUE_DIR "/data/vork.dat\" --all issue-src");
    std::ifstream in("issue-src/vork.cfg", std::ios::binary);
    std::string cfg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string out;
    size_t pos = 0;
    while (pos < cfg.size()) {
        size_t end = cfg.find('\n', pos);
        if (end == std::string::npos) end = cfg.size();
        std::string line = cfg.substr(pos, end - pos);
        if (line.rfind("!outro 3ds ", 0) == 0) line = "!outro 3ds " + name + ".3ds";
        if (line.rfind("!outro 3vs ", 0) == 0) line = "!outro 3vs " + name + ".3vs";
        out += line + (end < cfg.size() ? "\n" : "");
        pos = end + 1;
    }
    WriteDiskFile("issue-src/vork.cfg", out);
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(name, 0) == 0)
            fs::copy_file(e.path(), fs::path("issue-src") / e.path().filename(),
                          fs::copy_options::overwrite_existing);
    fs::create_directories("issue/data");
    fs::copy_file("issue-src/vork.cfg", "issue/vork.cfg");
    EXPECT_EQ(0, Tool("pack issue/data/vork.dat issue-src").status);
    return Tool("check issue");
}

// The outro's scene as the reader holds it, drawn at any frame by the reader's own code.
struct Reader {
    std::vector<unsigned char> bytes;
    p3DS scene;
    pd3Dsoftware device{0, 640, 480};
    std::unique_ptr<pdTextureManager> manager{device.CreateTextureManager()};
    rend3ds renderer;
    std::vector<uint32_t> screenBlock = std::vector<uint32_t>(512 * 256, 0);

    bool Load(const std::string& name) {
        bytes = ReadDiskFile(name + ".3ds");
        if (!load3ds(scene, bytes.data(), bytes.size(), name.c_str())) return false;
        if (!import3ds(renderer, &device, manager.get(), scene)) return false;
        std::string message;
        bool ok = load3vsFile((name + ".3vs").c_str(), scene, renderer, screenBlock.data(), &message);
        EXPECT_TRUE(ok) << message;
        return ok;
    }
    // The outro's band of 640 x 360 at a frame.
    std::vector<uint32_t> Frame(float frame) {
        std::vector<uint32_t> band(640 * 360, 0);
        pdMatrix identity;
        device.CreateIdentityMatrix(identity);
        device.StartRenderColorBack(band.data(), 0, 640, 360);
        eval3ds(scene, frame);
        morph3ds(scene);
        setCamera3ds(renderer, &device, scene, 0, 1.0f, identity);
        draw3ds(renderer, &device, scene);
        device.EndRender();
        return band;
    }
};

int Lit(const std::vector<uint32_t>& p) {
    int n = 0;
    for (uint32_t c : p) n += c != 0;
    return n;
}
int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// The engine position of a mesh's vertex at the scene's current frame.
pdVector At(const p3DS& s, int mesh, int vertex) {
    const p3dsMesh& m = s.meshes[size_t(mesh)];
    const float* p = m.vertices[vertex].local;
    const float* M = m.nodeMatrix;
    return {p[0] * M[0] + p[1] * M[3] + p[2] * M[6] + M[9], p[0] * M[1] + p[1] * M[4] + p[2] * M[7] + M[10],
            p[0] * M[2] + p[1] * M[5] + p[2] * M[8] + M[11]};
}

}  // namespace

TEST(OutroTool, ObjBecomesASpinningOutroThatCheckPasses) {
    ScopedWorkDir dir;
    WriteCubeObj();
    ToolRun r = Tool("outro cube.obj -o . --name model --spin 8");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("model.3ds: 2 meshes, 12 faces, 240 frames (8.0 s); model.3vs; 1 texture(s)"),
              std::string::npos)
        << r.out;
    ToolRun description = Tool("scene model.3ds --3vs model.3vs");
    EXPECT_EQ(description.status, 0) << description.out;
    EXPECT_NE(description.out.find("\"texture\": \"model1.jpg\""), std::string::npos) << description.out;

    ToolRun check = CheckIssueWithOutro("model", dir.path());
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("0 error(s), 0 warning(s)"), std::string::npos) << check.out;

    Reader reader;
    ASSERT_TRUE(reader.Load("model"));
    EXPECT_EQ(reader.scene.frameCount, 241);
    EXPECT_EQ(reader.scene.cameraCount, 1);
    std::vector<uint32_t> first = reader.Frame(0), later = reader.Frame(30);
    // The cube fills a good part of the band and has turned by an eighth.
    EXPECT_GT(Lit(first), 640 * 360 / 8);
    EXPECT_GT(Lit(later), 640 * 360 / 8);
    EXPECT_GT(Differing(first, later), 640 * 360 / 20);
    // The checker texture is drawn: yellow texels lit or not keep more red than blue.
    int yellowish = 0;
    for (uint32_t c : first) yellowish += (c >> 16 & 0xFF) > 100 && (c & 0xFF) < (c >> 16 & 0xFF) / 2;
    EXPECT_GT(yellowish, 200);
}

// Faces keep their front: a one-sided triangle facing the model's front is seen at the
// start of the turn and not from behind, half a turn later.
TEST(OutroTool, FacesKeepTheirFront) {
    ScopedWorkDir dir;
    WriteDiskFile("tri.obj", "v -1 -1 0\nv 1 -1 0\nv 0 1 0\nf 1 2 3\n");
    ToolRun r = Tool("outro tri.obj -o . --spin 4");
    ASSERT_EQ(r.status, 0) << r.out;
    Reader reader;
    ASSERT_TRUE(reader.Load("outro"));
    EXPECT_EQ(reader.scene.materialCount, 2);  // the default material and the model's one
    EXPECT_GT(Lit(reader.Frame(0)), 5000);
    EXPECT_EQ(Lit(reader.Frame(60)), 0);
}

TEST(OutroTool, GltfPlaysItsOwnAnimation) {
    ScopedWorkDir dir;
    WriteTurningGltf();
    ToolRun r = Tool("outro turn.gltf -o out");
    ASSERT_EQ(r.status, 0) << r.out;
    // Two seconds repeated to fill twelve.
    EXPECT_NE(r.out.find("the model's animation of 60 frames repeats to fill 360"), std::string::npos)
        << r.out;
    ToolRun check = CheckIssueWithOutro("outro", "out");
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("0 error(s), 0 warning(s)"), std::string::npos) << check.out;

    fs::current_path("out");
    Reader reader;
    ASSERT_TRUE(reader.Load("outro"));
    EXPECT_EQ(reader.scene.frameCount, 361);
    ASSERT_EQ(reader.scene.meshCount, 1);
    // The edge from (-1,0,0) to (1,0,0) at 0, 90 and 180 degrees about Y, in the reader's
    // left-handed axes (z away from the eye, so the model's -Z is the reader's +Z), and again
    // one repetition later.
    const struct {
        float frame;
        float x, z;
    } cases[] = {{0, 1, 0}, {30, 0, 1}, {59, -1, 0.05f}, {90, 0, 1}};
    for (const auto& c : cases) {
        eval3ds(reader.scene, c.frame);
        pdVector a = At(reader.scene, 0, 0), b = At(reader.scene, 0, 1);
        float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z, len = std::sqrt(dx * dx + dy * dy + dz * dz);
        EXPECT_NEAR(dx / len, c.x, 0.06) << c.frame;
        EXPECT_NEAR(dy / len, 0, 0.01) << c.frame;
        EXPECT_NEAR(dz / len, c.z, 0.06) << c.frame;
    }
    std::vector<uint32_t> first = reader.Frame(0), later = reader.Frame(15);
    EXPECT_GT(Lit(first), 1000);
    EXPECT_GT(Differing(first, later), 1000);
}

// A picture inside the model becomes a JPEG texture of power-of-two sides, mapped by the
// model's texture coordinates.
TEST(OutroTool, EmbeddedPicturesBecomeJpegTextures) {
    ScopedWorkDir dir;
    WriteTexturedGltf();
    ToolRun r = Tool("outro painted.gltf -o . --spin 4");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("1 texture(s)"), std::string::npos) << r.out;
    std::vector<unsigned char> jpeg = ReadDiskFile("outro1.jpg");
    ImagePtr picture = DecodeJPEG(jpeg.data(), jpeg.size(), 0);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 64);  // the reader's own sizes: 48 rounds up, 20 down
    EXPECT_EQ(picture->height, 16);
    uint32_t p = picture->pixels[size_t(8 * 64 + 32)];
    EXPECT_GT(int(p >> 16 & 0xFF), 0xC0);
    EXPECT_LT(int(p >> 8 & 0xFF), 0x40);
    Reader reader;
    ASSERT_TRUE(reader.Load("outro"));
    ASSERT_EQ(reader.scene.meshCount, 1);
    const p3dsMaterial& m = reader.scene.materials[1];
    EXPECT_EQ(m.maps[P3DS_MAP_TEXTURE].fileName, "outro1.jpg");
    EXPECT_EQ(reader.scene.meshes[0].mapping.size(), 2u * 3 * 2);  // two faces, three corners
    EXPECT_EQ(reader.renderer.materials[1].tex[0].useMapping, 1);
    // Drawn red where the quad faces the camera: the lighting brightens the picture, it does
    // not wash it out.
    std::vector<uint32_t> frame = reader.Frame(0);
    int red = 0;
    for (uint32_t c : frame) red += (c >> 16 & 0xFF) > 0x80 && (c >> 8 & 0xFF) < 0x40;
    EXPECT_GT(red, 5000);
}

TEST(OutroTool, OrbitMovesTheCamera) {
    ScopedWorkDir dir;
    WriteCubeObj();
    ToolRun r = Tool("outro cube.obj -o . --orbit 4");
    ASSERT_EQ(r.status, 0) << r.out;
    Reader reader;
    ASSERT_TRUE(reader.Load("outro"));
    EXPECT_EQ(reader.scene.frameCount, 121);
    eval3ds(reader.scene, 0);
    const float start[3] = {reader.scene.cameras[0].position[0], reader.scene.cameras[0].position[1],
                            reader.scene.cameras[0].position[2]};
    eval3ds(reader.scene, 30);  // a quarter of the way round
    const p3dsCamera& quarter = reader.scene.cameras[0];
    float d0 = std::hypot(start[0], start[2]), d1 = std::hypot(quarter.position[0], quarter.position[2]);
    EXPECT_NEAR(d1, d0, d0 * 0.02f);
    EXPECT_NEAR(std::fabs(quarter.position[0]), d0, d0 * 0.02f);
    EXPECT_NEAR(quarter.position[1], start[1], 1.0f);
    EXPECT_NEAR(quarter.target[0], 0, 1e-3);
    // The model itself stands still.
    pdVector before = At(reader.scene, 0, 0);
    eval3ds(reader.scene, 0);
    pdVector after = At(reader.scene, 0, 0);
    EXPECT_NEAR(before.x, after.x, 1e-3);
}

TEST(OutroTool, LargeMeshesAreReducedOrCut) {
    ScopedWorkDir dir;
    // A 200 x 181 grid: 36582 points, 72000 faces.
    std::string obj;
    const int w = 200, h = 180;
    for (int y = 0; y <= h; ++y)
        for (int x = 0; x <= w; ++x)
            obj += "v " + std::to_string(x) + " " + std::to_string(std::sin(x * 0.1) * 5) + " " +
                   std::to_string(y) + "\n";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int a = y * (w + 1) + x + 1, b = a + 1, c = a + w + 2, d = a + w + 1;
            obj += "f " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + "\nf " +
                   std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(d) + "\n";
        }
    WriteDiskFile("grid.obj", obj);
    ToolRun whole = Tool("outro grid.obj -o whole --max-faces 100000");
    ASSERT_EQ(whole.status, 0) << whole.out;
    EXPECT_NE(whole.out.find("1 meshes are cut into 2 of at most 65535 points and faces"), std::string::npos)
        << whole.out;
    EXPECT_NE(whole.out.find("2 meshes, 72000 faces"), std::string::npos) << whole.out;
    ToolRun reduced = Tool("outro grid.obj -o reduced");
    ASSERT_EQ(reduced.status, 0) << reduced.out;
    EXPECT_NE(reduced.out.find("the model's 72000 faces are reduced to"), std::string::npos) << reduced.out;
    fs::current_path("reduced");
    Reader reader;
    ASSERT_TRUE(reader.Load("outro"));
    int faces = 0;
    for (int i = 0; i < reader.scene.meshCount; ++i) faces += reader.scene.meshes[size_t(i)].faceCount;
    EXPECT_LE(faces, 20000);
    EXPECT_GT(faces, 10000);
}

TEST(OutroTool, Errors) {
    ScopedWorkDir dir;
    WriteDiskFile("junk.obj", "this is not a model\n");
    WriteCubeObj();
    const struct {
        const char* args;
        int status;
        const char* message;
    } cases[] = {
        {"outro absent.obj -o out", 1, "absent.obj: "},
        {"outro junk.obj -o out", 1, "junk.obj: "},
        {"outro cube.obj", 2, "a model and -o DIR are needed"},
        {"outro cube.obj -o out --spin 0", 2, "--spin takes seconds from 1 to 3600"},
        {"outro cube.obj -o out --spin 5 --orbit", 2, "one of --spin, --orbit and --animation only"},
        {"outro cube.obj -o out --texture-size 300", 2, "--texture-size takes a power of two"},
        {"outro cube.obj -o out --name ../x", 2, "--name takes letters"},
        {"outro cube.obj -o out --animation 0", 1, "has 0 animation(s): there is no animation 0"},
        {"outro cube.obj -o out --bogus", 2, "unknown option '--bogus'"},
    };
    for (const auto& c : cases) {
        ToolRun r = Tool(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    }
    EXPECT_FALSE(fs::exists("out/outro.3ds"));
}
