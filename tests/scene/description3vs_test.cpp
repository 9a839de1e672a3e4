/*
 * Tests applying a 3VS description, a list of keys and values, to a scene already imported from
 * 3DS. Description builds a complete list, Set and Drop alter it, and KeyFile turns it into file
 * bytes. SceneFixture loads and imports a small scene, and its Read passes such bytes to read3vs,
 * which changes the renderer. The failure cases go through check3vs as well, which works from the
 * scene without a renderer.
 */
#include "scene/description3vs.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "data_fixtures.h"
#include "scene/tds_writer.h"
#include "scene_fixtures.h"

using namespace tds;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// A complete description of a scene with materials 0..nMat-1 and meshes 0..nObj-1.
Pairs Description(int nMat, int nObj) {
    // A scale of 0 asks for one worked out from the scene's extent. n_mat counts the default
    // material too, so a scene with one material of its own needs nMat = 2.
    Pairs p = {{"n_mat", std::to_string(nMat)}, {"n_obj", std::to_string(nObj)}, {"scale", "0"}};
    for (int i = 0; i < nMat; ++i) {
        std::string m = "mat" + std::to_string(i);
        p.push_back({m + "name", "m" + std::to_string(i)});
        p.push_back({m + "transtype", "0"});
        p.push_back({m + "wire", "0"});
        p.push_back({m + "use_2nd", "0"});
        for (int t = 1; t <= 2; ++t) {
            // Textures are numbered from 1 in the keys but from 0 in the renderer: mat1tex2l_x
            // ends up in materials[1].tex[1].lightX.
            std::string k = m + "tex" + std::to_string(t);
            p.push_back({k + "texmode", "1"});
            p.push_back({k + "bitmapname", ""});
            p.push_back({k + "blur", "0"});
            p.push_back({k + "base_clr", "0x808080"});
            p.push_back({k + "spec_clr", "0"});
            p.push_back({k + "spec", "4"});
            p.push_back({k + "diff_clr", "0"});
            p.push_back({k + "diff", "2"});
            p.push_back({k + "l_x", "-0.1"});
            p.push_back({k + "l_y", "-0.3"});
            p.push_back({k + "use_mapping", "0"});
        }
    }
    for (int o = 0; o < nObj; ++o) {
        std::string k = "obj" + std::to_string(o);
        p.push_back({k + "visible", "1"});
        p.push_back({k + "sprite", "0"});
        p.push_back({k + "sprite_w", "8.5"});
        p.push_back({k + "sprite_h", "4"});
        p.push_back({k + "sprite_vtx", "0"});
        p.push_back({k + "flags", "3"});
    }
    return p;
}

// Changes the first pair with this key in place, which keeps the order and adds no duplicate; a
// missing key goes to the end.
void Set(Pairs& p, const std::string& key, const std::string& value) {
    for (auto& kv : p) {
        if (kv.first == key) {
            kv.second = value;
            return;
        }
    }
    p.push_back({key, value});
}

void Drop(Pairs& p, const std::string& key) {
    std::erase_if(p, [&](const auto& kv) { return kv.first == key; });
}

// The manager's initializer calls the device, so the device must stay declared above it.
struct SceneFixture {
    RecordingDevice device;
    std::unique_ptr<pdTextureManager> manager{device.CreateTextureManager()};
    p3DS scene;
    rend3ds renderer;
    std::vector<uint32_t> screen = std::vector<uint32_t>(512 * 256, 0x123456);

    SceneFixture() {
        MaterialDesc m;
        m.name = "one";
        MeshDesc q;
        q.name = "q";
        q.points = {{0, 0, 0}, {400, 0, 0}, {0, 250, 100}};
        q.faces = {{0, 1, 2, 7}};
        MeshDesc h = q;
        h.name = "h";
        NodeDesc hidden;
        hidden.name = "h";
        // This flag on h's node leaves object 1 invisible after the import, so a test can see the
        // description's visible value take effect.
        hidden.flags1 = 0x800;
        std::vector<Chunk> kf = {Node(hidden)};
        auto bytes = File({Material(m), Mesh(q), Mesh(h)}, &kf);
        // EXPECT rather than ASSERT, whose return statement is not allowed in a constructor.
        EXPECT_TRUE(load3ds(scene, bytes.data(), bytes.size(), "s"));
        EXPECT_TRUE(import3ds(renderer, &device, manager.get(), scene));
    }

    bool Read(const Pairs& pairs, std::string* message) {
        MemoryFile file(KeyFile(pairs));
        return read3vs(&file.file, scene, renderer, screen.data(), message);
    }
};

}  // namespace

TEST(Description3vs, AppliesEveryValue) {
    SceneFixture f;
    EXPECT_EQ(f.renderer.objects[1].visible, 0);  // hidden in the 3DS keyframer
    Pairs p = Description(2, 2);
    Set(p, "mat1transtype", "2");
    Set(p, "mat1use_2nd", "1");
    Set(p, "mat1tex2diff_clr", "0x00FF00");
    Set(p, "mat1tex2l_x", "0.5");
    // The folders of the path are dropped on reading, which leaves wood.jpg.
    Set(p, "mat1tex1bitmapname", "c:\\issue\\maps\\wood.jpg");
    std::string message;
    ASSERT_TRUE(f.Read(p, &message)) << message;
    EXPECT_FLOAT_EQ(f.renderer.scale, 2.5f);  // 0: from the extent (400, 250, 100)
    const rendMaterial& m = f.renderer.materials[1];
    EXPECT_STREQ(m.name, "m1");
    EXPECT_EQ(m.transType, 2);
    EXPECT_EQ(m.useSecond, 1);
    EXPECT_STREQ(m.tex[0].bitmapName, "wood.jpg");
    EXPECT_EQ(m.tex[0].baseColor, 0x808080);
    EXPECT_EQ(m.tex[1].diffColor, 0x00FF00);
    EXPECT_FLOAT_EQ(m.tex[1].lightX, 0.5f);
    // The texture's name joins the material name in capitals and the texture index: m1 and 1 give
    // @M1|1.
    EXPECT_EQ(f.manager->FindTexture("@M1|1"), m.tex[1].handle);
    // FindTexture gives 0 for a name it does not have, so the comparison above would also hold
    // with no texture at all.
    EXPECT_NE(m.tex[1].handle, 0);
    const rendObject& o = f.renderer.objects[1];
    EXPECT_EQ(o.visible, 1);
    EXPECT_FLOAT_EQ(o.spriteWidth, 8.5f);
    EXPECT_EQ(o.spriteVertexMode, 0);
    EXPECT_EQ(o.flags, 3);
}

TEST(Description3vs, VorkMaterialShowsTheScreenBlock) {
    SceneFixture f;
    Pairs p = Description(2, 2);
    // The mixed case shows that the special name is matched without regard to case.
    Set(p, "mat1name", "VoRK");
    std::string message;
    ASSERT_TRUE(f.Read(p, &message)) << message;
    const rendTexture& t = f.renderer.materials[1].tex[0];
    // The texture uses the caller's block itself, not a copy, so the block has to stay in place
    // while the texture is in use.
    EXPECT_EQ(t.pixels, f.screen.data());
    EXPECT_EQ(t.width, 512);
    EXPECT_EQ(t.height, 256);
    EXPECT_EQ(f.manager->FindTexture("##vork##"), t.handle);
    EXPECT_EQ(f.renderer.screenTexture, t.handle);
    EXPECT_EQ(f.manager->FindTexture("@M1|0"), 0);  // the built one was deleted
}

TEST(Description3vs, KeysInAnyCaseAndOrder) {
    SceneFixture f;
    Pairs p = Description(2, 2);
    // Reversed, the counts come after the values they govern, so the reader cannot depend on
    // meeting them first.
    std::reverse(p.begin(), p.end());
    for (auto& kv : p) {
        if (kv.first == "n_mat") kv.first = "N_MAT";
    }
    std::string message;
    EXPECT_TRUE(f.Read(p, &message)) << message;
}

TEST(Description3vs, Failures) {
    struct Case {
        const char* what;
        std::function<void(Pairs&)> change;
        const char* message;
        const char* counts = "";  // what the check adds to the reader's message
    } cases[] = {
        {"counts without the default material", [](Pairs& p) { Set(p, "n_mat", "1"); },
         "Wrong number of materials and/or objects in 3VS file",
         ": n_mat is 1, the scene has 2 materials (the default one counted)"},
        {"mesh count", [](Pairs& p) { Set(p, "n_obj", "3"); },
         "Wrong number of materials and/or objects in 3VS file", ": n_obj is 3, the scene has 2 meshes"},
        {"no n_obj", [](Pairs& p) { Drop(p, "n_obj"); }, "Illegal 3VS-file"},
        {"no scale", [](Pairs& p) { Drop(p, "scale"); }, "Illegal 3VS-file"},
        {"a texture key", [](Pairs& p) { Drop(p, "mat1tex2l_y"); }, "Illegal 3VS-file"},
        {"a mesh key", [](Pairs& p) { Drop(p, "obj0flags"); }, "Illegal 3VS-file"},
        {"input screen", [](Pairs& p) { Set(p, "mat0tex1texmode", "2"); },
         "inputscreen/freeze textures not allowed!"},
        {"freeze", [](Pairs& p) { Set(p, "mat1tex1texmode", "0"); },
         "inputscreen/freeze textures not allowed!"},
        {"second texture of mode 3",
         [](Pairs& p) {
             // The second texture is switched on as well, so that the rejected mode belongs to a
             // texture in use.
             Set(p, "mat1use_2nd", "1");
             Set(p, "mat1tex2texmode", "3");
         },
         "Error updating material"},
    };
    for (const auto& c : cases) {
        // A new scene for each case keeps anything a failed read had already applied out of the
        // next one.
        SceneFixture f;
        Pairs p = Description(2, 2);
        c.change(p);
        std::string message;
        EXPECT_FALSE(f.Read(p, &message)) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        // The check must reject the same descriptions for the same reason. Its message is the
        // reader's, followed by the two counts where these disagree.
        MemoryFile file(KeyFile(p));
        std::string checked;
        EXPECT_FALSE(check3vs(&file.file, f.scene, &checked)) << c.what;
        EXPECT_EQ(checked, std::string(c.message) + c.counts) << c.what;
    }
}

TEST(Description3vs, FirstStringWithoutAtFindsNothing) {
    SceneFixture f;
    auto bytes = KeyFile(Description(2, 2));
    // One changed byte at the start is enough to fail the read, although the pairs after it are
    // intact.
    bytes[0] = 'x';
    MemoryFile file(bytes);
    std::string message;
    EXPECT_FALSE(read3vs(&file.file, f.scene, f.renderer, f.screen.data(), &message));
    EXPECT_EQ(message, "Illegal 3VS-file");
}

TEST(Description3vs, FileLookup) {
    ScopedWorkDir dir;
    SceneFixture f;
    std::string message;
    EXPECT_FALSE(load3vsFile("absent.3vs", f.scene, f.renderer, f.screen.data(), &message));
    EXPECT_EQ(message,
              "3VS-file not found\n'absent.3vs' (!outro 3vs) is not beside vork.cfg, in data/ or in the data "
              "file.");
    WriteFile("scene.3vs", KeyFile(Description(2, 2)));
    // Stored in small letters and asked for in capitals: the lookup ignores case even where the
    // file system does not.
    EXPECT_TRUE(load3vsFile("SCENE.3VS", f.scene, f.renderer, f.screen.data(), &message)) << message;
    MemoryFile good(KeyFile(Description(2, 2)));
    EXPECT_TRUE(check3vs(&good.file, f.scene, &message));
}
