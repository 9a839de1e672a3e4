// vorktool scene run as the issue maker runs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "data_fixtures.h"
#include "portable.h"
#include "scene/tds_writer.h"
#include "scene_fixtures.h"

using namespace tds;

namespace {

// The exit status, and standard output followed by standard error in one string, so a test can
// look for text from either.
struct ToolRun {
    int status;
    std::string out;
};

// Both output files go to the current directory and are read back from there, so the caller needs
// a ScopedWorkDir alive.
ToolRun RunTool(const std::string& args) {
    int status = vtest::RunProgram(VORKTOOL, "scene " + args, "out.json", "err.txt");
    std::ifstream in("out.json");
    std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ifstream err("err.txt");
    std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    return {status, out + text};
}

std::vector<uint8_t> ToolScene() {
    MaterialDesc m;
    // The quote in the name makes the test cover JSON escaping: it must come out as m\"q.
    m.name = "m\"q";
    m.diffuse = {255, 0, 0};
    m.textureMap = "wood.jpg";
    m.twoSided = true;
    MeshDesc q;
    q.name = "box";
    q.points = {{0, 0, 0}, {2, 0, 0}, {2, 4, 6}};
    q.faces = {{0, 1, 2, 7}};
    NodeDesc n;
    n.name = "box";
    n.flags1 = 0x800;
    // Frame 10 lies halfway between the keys at 0 and 20, so the box is moved by 10 * 10 / 20 = 5
    // along x.
    n.tracks.push_back(Track(POS_TRACK_TAG, {VecKey(0, {0, 0, 0}), VecKey(20, {10, 0, 0})}));
    NodeDesc cam;
    cam.id = CAMERA_NODE_TAG;
    cam.name = "cam";
    // The tracks disagree with the Camera chunk below on purpose: the tool must print this
    // position and 45 degrees, not the chunk's zeros and 35.
    cam.tracks.push_back(Track(POS_TRACK_TAG, {VecKey(0, {1, 2, 3})}));
    cam.tracks.push_back(Track(FOV_TRACK_TAG, {VecKey(0, {45})}));
    // Both ends of the segment count, so 0 to 20 gives a frame_count of 21.
    std::vector<Chunk> kf = {KfSeg(0, 20), Node(n), Node(cam)};
    return File({Material(m), Mesh(q), Camera("cam", {}, {}, 0, 35)}, &kf);
}

}  // namespace

TEST(SceneTool, PrintsTheSceneAtAFrame) {
    ScopedWorkDir dir;
    WriteFile("s.3ds", ToolScene());
    ToolRun r = RunTool("s.3ds --frame 10");
    ASSERT_EQ(r.status, 0) << r.out;
    // Each part is searched for on its own, so the order of the JSON fields is free but the
    // spacing inside a part is not.
    for (const char* part :
         {"\"frame\": 10", "\"frame_count\": 21", "\"name\": \"m\\\"q\"", "\"diffuse\": \"#ff0000\"",
          "\"flags\": [\"two_sided\"]", "\"texture\": \"wood.jpg\"", "\"name\": \"box\"", "\"vertices\": 3",
          "\"faces\": 1", "\"hidden\": true",
          // engine axes: x 0..2 moved by 5 at frame 10, y from file z, z from file y
          "\"bbox\": {\"min\": [5, 0, 0], \"max\": [7, 6, 4]}", "\"position\": [1, 3, 2]",
          "\"fov_degrees\": 45"}) {
        EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
    }
}

TEST(SceneTool, ChecksTheDescription) {
    ScopedWorkDir dir;
    WriteFile("s.3ds", ToolScene());
    // Both counts fit the scene, so this file gets past the count check and fails on the keys it
    // lacks.
    WriteFile("short.3vs", KeyFile({{"n_mat", "2"}, {"n_obj", "1"}, {"scale", "1"}}));
    WriteFile("wrong.3vs", KeyFile({{"n_mat", "1"}, {"n_obj", "1"}}));
    ToolRun r = RunTool("s.3ds --3vs short.3vs");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("\"matches\": false, \"message\": \"Illegal 3VS-file\""), std::string::npos)
        << r.out;
    // n_mat is right here, so the mesh count is the one reported.
    WriteFile("meshes.3vs", KeyFile({{"n_mat", "2"}, {"n_obj", "3"}}));
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"wrong.3vs",
         "Wrong number of materials and/or objects in 3VS file: n_mat is 1, the scene has 2 materials "
         "(the default one counted)\""},
        {"meshes.3vs",
         "Wrong number of materials and/or objects in 3VS file: n_obj is 3, the scene has 1 meshes"},
        {"absent.3vs", "3VS-file not found"},
    };
    for (const auto& c : cases) {
        r = RunTool(std::string("s.3ds --3vs ") + c.file);
        EXPECT_EQ(r.status, 1) << c.file;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        // Besides the reason, the output must name the description at fault, not the scene.
        EXPECT_NE(r.out.find(std::string("vorktool scene: ") + c.file + ": "), std::string::npos) << r.out;
    }
}

// Status 2 stands for a bad command line, 1 for a file that cannot be read or parsed.
TEST(SceneTool, Errors) {
    ScopedWorkDir dir;
    WriteFile("bad.3ds", std::vector<unsigned char>{'X', 'Y', 'Z'});
    EXPECT_EQ(RunTool("").status, 2);
    // s.3ds is not written in this test, so status 2 shows that the negative frame is refused
    // before the missing scene is reported.
    EXPECT_EQ(RunTool("s.3ds --frame -1").status, 2);
    ToolRun r = RunTool("absent.3ds");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("cannot read absent.3ds"), std::string::npos) << r.out;
    r = RunTool("bad.3ds");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("5 : wrong file format"), std::string::npos) << r.out;
}
