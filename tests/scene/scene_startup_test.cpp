/*
 * Loads the outro scene from loose .3ds and .3vs files and checks both what a good pair leaves in
 * g_scene and what a bad one reports. A test writes its files under relative names, puts the two
 * names into g_settings with Name, then calls Load, which creates the scene objects and turns the
 * outcome into a string. Those objects are global, so they have to be freed before the next Load
 * and before the fixture restores the settings.
 */
#include "scene/scene_startup.h"

#include <gtest/gtest.h>

#include "core/app_state.h"
#include "core/config.h"
#include "data_fixtures.h"
#include "scene/renderer.h"
#include "scene/scene3ds.h"
#include "scene/tds_writer.h"
#include "scene_fixtures.h"
#include "test_support.h"

using namespace tds;

namespace {

class SceneStartupTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override {
        vtest::HeadlessTest::SetUp();
        saved_ = g_settings;
        dir_ = std::make_unique<ScopedWorkDir>();
        // The loaded material points into this vector instead of holding a copy, so it must not be
        // resized or reassigned while a scene is loaded.
        g_app.snapshotTexels.assign(512 * 256, 0);
    }
    void TearDown() override {
        FreeSceneObjects();
        dir_.reset();
        // Assigns only the ConfigValues part of g_settings, which is all that saved_ took in
        // SetUp.
        static_cast<ConfigValues&>(g_settings) = saved_;
        vtest::HeadlessTest::TearDown();
    }
    // The fatal message of a failing LoadOutroScene, or "" when it succeeds.
    std::string Load() {
        // Returns before the capture starts, so no capture is left open; the non-empty text also
        // fails a test that expects "".
        if (!CreateSceneObjects()) return "no scene objects";
        testing::internal::CaptureStderr();
        int ok = LoadOutroScene();
        std::string err = testing::internal::GetCapturedStderr();
        return ok ? "" : err;
    }
    void Name(const char* scene, const char* description) {
        std::snprintf(g_settings.outro3ds, sizeof g_settings.outro3ds, "%s", scene);
        std::snprintf(g_settings.outro3vs, sizeof g_settings.outro3vs, "%s", description);
    }
    std::unique_ptr<ScopedWorkDir> dir_;
    ConfigValues saved_;
};

// One triangle whose only face, index 0, uses the material "screen". The null second argument
// leaves out the keyframe chunks that ToolScene passes in the tool's tests.
std::vector<uint8_t> SmallScene() {
    MaterialDesc screen;
    screen.name = "screen";
    MeshDesc m;
    m.name = "q";
    m.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.faces = {{0, 1, 2, 7}};
    m.groups = {{"screen", {0}}};
    return File({Material(screen), Mesh(m)}, nullptr);
}

// A full description for SmallScene: n_mat is 2 because the default material is counted before the
// scene's own. That makes 3 + 2 * (4 + 2 * 11) + 6 = 61 pairs.
std::vector<std::pair<std::string, std::string>> VorkDescription() {
    std::vector<std::pair<std::string, std::string>> p = {{"n_mat", "2"}, {"n_obj", "1"}, {"scale", "1.5"}};
    for (int i = 0; i < 2; ++i) {
        std::string m = "mat" + std::to_string(i);
        p.insert(p.end(), {{m + "name", i ? "vork" : "default"},
                           {m + "transtype", "0"},
                           {m + "wire", "0"},
                           {m + "use_2nd", "0"}});
        for (int t = 1; t <= 2; ++t) {
            // Texture slots count from 1 in the keys but from 0 in the renderer, so
            // "mat1tex1texmode" describes materials[1].tex[0].
            std::string k = m + "tex" + std::to_string(t);
            for (const char* key : {"texmode", "bitmapname", "blur", "base_clr", "spec_clr", "spec",
                                    "diff_clr", "diff", "l_x", "l_y", "use_mapping"}) {
                std::string value = std::string(key) == "texmode"      ? "1"
                                    : std::string(key) == "bitmapname" ? ""
                                                                       : "0";
                p.push_back({k + key, value});
            }
        }
    }
    for (const char* key : {"visible", "sprite", "sprite_w", "sprite_h", "sprite_vtx", "flags"}) {
        p.push_back({std::string("obj0") + key, "1"});
    }
    return p;
}

}  // namespace

TEST_F(SceneStartupTest, LoadsSceneAndDescriptionFromLooseFiles) {
    WriteFile("outro.3ds", SmallScene());
    WriteFile("outro.3vs", KeyFile(VorkDescription()));
    // The scene is named in capitals while the file on disk is in lower case, so the lookup has to
    // ignore letter case.
    Name("OUTRO.3DS", "outro.3vs");
    EXPECT_EQ(Load(), "");
    ASSERT_TRUE(g_scene.scene && g_scene.sceneRenderer);
    EXPECT_EQ(g_scene.scene->meshCount, 1);
    EXPECT_FLOAT_EQ(g_scene.sceneRenderer->scale, 1.5f);
    EXPECT_NE(g_scene.sceneRenderer->screenTexture, 0);
    EXPECT_EQ(g_scene.sceneRenderer->materials[1].tex[0].pixels, g_app.snapshotTexels.data());
    // Freed here so that the cleared pointers can be checked; TearDown frees again, so a second
    // call must be harmless.
    FreeSceneObjects();
    EXPECT_FALSE(g_app.device);
    EXPECT_FALSE(g_scene.scene);
}

// Without a description the scale stays 1, where VorkDescription would set 1.5.
TEST_F(SceneStartupTest, EmptyDescriptionNameKeepsTheImport) {
    WriteFile("outro.3ds", SmallScene());
    Name("outro.3ds", "");
    EXPECT_EQ(Load(), "");
    EXPECT_FLOAT_EQ(g_scene.sceneRenderer->scale, 1.0f);
}

TEST_F(SceneStartupTest, Failures) {
    WriteFile("bad.3ds", std::vector<unsigned char>{'X', 'X', 0, 0, 0, 0});
    WriteFile("outro.3ds", SmallScene());
    WriteFile("short.3vs", KeyFile({{"n_mat", "2"}}));
    struct Case {
        const char* scene;
        const char* description;
        const char* message;
    } cases[] = {
        {"", "", "- no 3ds-file specified in config!"},
        {"absent.3ds", "", "- 3ds-file not found! (file 'absent.3ds' named by !outro 3ds)"},
        {"bad.3ds", "", "- load3ds failed! (file 'bad.3ds': 5 : wrong file format)"},
        {"outro.3ds", "absent.3vs",
         "3VS-file not found\n'absent.3vs' (!outro 3vs) is not beside vork.cfg, in data/ or in the data "
         "file."},
        {"outro.3ds", "short.3vs", "Illegal 3VS-file"},
    };
    for (const auto& c : cases) {
        FreeSceneObjects();
        // The rows share one process, so the flag is cleared to keep one row's failure from
        // affecting the next.
        g_app.fatalErrorShown = 0;
        Name(c.scene, c.description);
        std::string err = Load();
        // The closing quote is part of the search, so a message with anything added at its end
        // fails too.
        EXPECT_NE(err.find(std::string("EXCEPTION: '") + c.message + "'"), std::string::npos)
            << c.scene << ": " << err;
        // The loader's own reason is the one message; the step's summary is not shown.
        EXPECT_EQ(err.find("- load3vs failed!"), std::string::npos) << err;
    }
}
