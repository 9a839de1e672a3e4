// The outro's per-frame work on a scene of about 5,000 faces with two textured
// materials at 640 x 480: evaluation, morph, drawing and credits; and eval3ds alone. The
// baselines are an empty render block (clear and present-ready band) and a memcpy of one
// frame in the same run.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "data/vfile.h"
#include "engine3d/pd3d.h"
#include "scene/keyframe.h"
#include "scene/renderer.h"
#include "scene/scene3ds.h"
#include "text/font.h"

// The tests' 3DS writer builds the scene file.
#include "scene/tds_writer.h"
#include "scratch.h"
#include "test_fonts.h"

namespace {

namespace fs = std::filesystem;

// Writes a size x size RGB test picture with libjpeg. A file that can't be opened makes it return
// with nothing written.
void WriteJpeg(const char* path, int size) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    FILE* f = std::fopen(path, "wb");
    if (!f) return;
    jpeg_stdio_dest(&c, f);
    // libjpeg derives its defaults from in_color_space, so these fields have to be filled in
    // before jpeg_set_defaults.
    c.image_width = JDIMENSION(size);
    c.image_height = JDIMENSION(size);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(size_t(size) * 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The cast keeps the low 8 bits, so the pattern repeats instead of saturating: at x =
            // 200 the second channel is 400 - 256 = 144.
            row[size_t(x) * 3] = uint8_t(x ^ y);
            row[size_t(x) * 3 + 1] = uint8_t(x * 2);
            row[size_t(x) * 3 + 2] = uint8_t(y);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    // The last compressed bytes reach the file here, so f has to stay open until this returns.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
}

// A wavy grid of n x n quads (2 n^2 faces) centred on the origin, mapped 0..1.
tds::MeshDesc Grid(const std::string& name, const std::string& material, int n, float z0, float wave) {
    // Points and faces are numbered in 16 bits. The face numbers run out first: n = 181 gives
    // 65,522 faces, while n = 182 would give 66,248 and wrap.
    tds::MeshDesc m;
    m.name = name;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            float x = float(i) / float(n) * 400.0f - 200.0f, y = float(j) / float(n) * 400.0f - 200.0f;
            m.points.push_back({x, y, z0 + wave * std::sin(x * 0.03f) * std::cos(y * 0.03f)});
            m.uv.push_back({float(i) / float(n), float(j) / float(n)});
        }
    }
    std::vector<uint16_t> all;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // A row holds n + 1 points, so the point below a is a + n + 1. For n = 36, i = 0, j =
            // 1 the corners are a = 37, b = 38, c = 74, d = 75, and both triangles (37, 38, 75)
            // and (37, 75, 74) turn the same way.
            uint16_t a = uint16_t(j * (n + 1) + i), b = uint16_t(a + 1), c = uint16_t(a + n + 1),
                     d = uint16_t(c + 1);
            m.faces.push_back({a, b, d, 7});
            m.faces.push_back({a, d, c, 7});
        }
    }
    // One group lists all the faces, so a single material covers the whole mesh.
    for (size_t f = 0; f < m.faces.size(); ++f) all.push_back(uint16_t(f));
    m.groups = {{material, all}};
    return m;
}

// The scene, device and screen shared by all benchmarks here except the memcpy. Member order
// matters: destruction runs in reverse, so the renderer goes before the texture manager, and the
// manager before the device that created it. ready stays false when loading or importing fails;
// the device exists even then.
struct Bench {
    fs::path dir, previous;
    std::unique_ptr<pd3Dsoftware> device;
    std::unique_ptr<pdTextureManager> manager;
    p3DS scene;
    rend3ds renderer;
    std::vector<uint32_t> screen = std::vector<uint32_t>(640 * 480, 0);
    pdMatrix identity;
    std::vector<std::string> credits;
    bool ready = false;

    Bench() {
        // Saved before the folder changes, because the destructor returns here. The pictures below
        // are written by relative name and land in the scratch folder.
        previous = fs::current_path();
        dir = vtest::MakeScratchFolder("vork-bench", "scene");
        fs::current_path(dir);
        SetDataFile("no-data-file.dat");
        WriteJpeg("wood.jpg", 256);
        WriteJpeg("rock.jpg", 128);
        vtest::CopyTestFonts(dir);

        tds::MaterialDesc a, b;
        a.name = "wood";
        a.textureMap = "wood.jpg";
        a.specular = {200, 200, 200};
        b.name = "rock";
        b.textureMap = "rock.jpg";
        b.diffuse = {100, 120, 140};
        auto front = Grid("front", "wood", 36, 0, 20);     // 2592 faces
        auto back = Grid("back", "rock", 35, -80, 30);     // 2450 faces
        // Same n as front, so the two meshes match point for point, as a morph needs. The wave is
        // the exact opposite: an even blend of 20 and -20 is a flat sheet.
        auto target = Grid("target", "wood", 36, 0, -20);  // morph target, hidden
        using tds::VecKey;
        // A rotation key is an angle in radians and an axis, so front makes almost a full turn
        // (6.2 of 6.283) about z while it morphs. The key times end at 300, like the segment given
        // to KfSeg.
        tds::NodeDesc nf;
        nf.name = "front";
        nf.tracks.push_back(
            tds::Track(tds::ROT_TRACK_TAG, {VecKey(0, {0, 0, 0, 1}), VecKey(300, {6.2f, 0, 0, 1})}));
        nf.tracks.push_back(
            tds::Track(tds::MORPH_TRACK_TAG, {tds::NameKey(0, "front"), tds::NameKey(300, "target")}));
        tds::NodeDesc nb;
        nb.name = "back";
        nb.tracks.push_back(tds::Track(
            tds::POS_TRACK_TAG, {VecKey(0, {0, 0, 0}), VecKey(150, {20, 10, 0}), VecKey(300, {0, 0, 0})}));
        tds::NodeDesc nt;
        nt.name = "target";
        nt.flags1 = 0x800;
        tds::NodeDesc cam;
        cam.id = tds::CAMERA_NODE_TAG;
        cam.name = "cam";
        cam.tracks.push_back(
            tds::Track(tds::POS_TRACK_TAG, {VecKey(0, {0, -500, 150}), VecKey(300, {100, -450, 200})}));
        cam.tracks.push_back(tds::Track(tds::FOV_TRACK_TAG, {VecKey(0, {60})}));
        // The target node bears the camera's name, which is how the 3DS keyframer pairs the two.
        // Its single key holds the aim at the origin while the camera moves.
        tds::NodeDesc tgt;
        tgt.id = tds::TARGET_NODE_TAG;
        tgt.name = "cam";
        tgt.tracks.push_back(tds::Track(tds::POS_TRACK_TAG, {VecKey(0, {0, 0, 0})}));
        std::vector<tds::Chunk> kf = {tds::KfSeg(0, 300), tds::Node(nf),  tds::Node(nb),
                                      tds::Node(nt),      tds::Node(cam), tds::Node(tgt)};
        auto bytes = tds::File({tds::Material(a), tds::Material(b), tds::Mesh(front), tds::Mesh(back),
                                tds::Mesh(target), tds::Camera("cam", {}, {}, 0, 35)},
                               &kf);
        device = std::make_unique<pd3Dsoftware>(0, 640, 480);
        manager.reset(device->CreateTextureManager());
        device->CreateIdentityMatrix(identity);
        // The scene is parsed from memory; "bench.3ds" is a label and no such file is written.
        if (!load3ds(scene, bytes.data(), bytes.size(), "bench.3ds")) return;
        if (!import3ds(renderer, device.get(), manager.get(), scene)) return;
        InitTextEngine();
        ResetText(screen.data(), 640, 360);
        // Font, size and colour are chosen once. Frame sets only the text target, so it relies on
        // these settings staying as they are.
        SelectFont("verdana", 0, 0, 0);
        SetTextSize(10);
        SetTextColor(255, 255, 255);
        for (int i = 0; i < 24; ++i)
            credits.push_back("Credit line number " + std::to_string(i) + " of the outro");
        ready = true;
    }
    // Leaves the scratch folder before deleting it, so the process isn't left in a folder that is
    // gone. The error_code form keeps a failed removal from throwing out of a destructor.
    ~Bench() {
        DoneTextEngine();
        fs::current_path(previous);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // The 640 x 360 picture starts 60 rows down, at pixel 38,400, and leaves 60 rows free below it
    // as well.
    uint32_t* Band() { return screen.data() + 60 * 640; }

    // Draws one whole frame. eval3ds goes first because the morph, camera and drawing work on the
    // scene as posed for this frame; the credits follow EndRender so that they lie over the
    // finished picture.
    void Frame(float frame) {
        device->StartRenderColorBack(Band(), 0x000010, 640, 360);
        eval3ds(scene, frame);
        morph3ds(scene);
        setCamera3ds(renderer, device.get(), scene, 0, 1.0f, identity);
        draw3ds(renderer, device.get(), scene);
        device->EndRender();
        SetTextTarget(Band(), 640, 360);
        // The credits climb 0.7 rows per frame, 20 rows apart. At frame 100 the first line is at
        // 410 and four lines (410 to 470) pass the test below; at frame 0 just one does, so the
        // text cost grows along the run.
        int y = 480 - int(frame * 0.7f);
        for (const auto& line : credits) {
            if (y >= 0 && y < 490) Write(line.c_str(), 640 - TextWidth(line.c_str()) - 20, y);
            y += 20;
        }
    }
};

// Built on the first call and kept until exit. Callers fetch it before their timing loop, so the
// set-up isn't measured.
Bench& Shared() {
    static Bench bench;
    return bench;
}

// The frame budget's yardstick: a memcpy of one 640 x 480 frame.
void BM_FrameMemcpy(benchmark::State& state) {
    std::vector<uint32_t> from(640 * 480, 0x123456), to(640 * 480);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size() * 4);
        // Makes the compiler treat the copy as observed, so it can't drop it.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMillisecond);

// Needs no ready check, since the device is made before the scene is loaded. It clears the same
// band as Frame, so the difference from BM_OutroFrame is the cost of the scene and the credits.
void BM_EmptyRenderBlock(benchmark::State& state) {
    Bench& b = Shared();
    for (auto _ : state) {
        b.device->StartRenderColorBack(b.Band(), 0x000010, 640, 360);
        b.device->EndRender();
        benchmark::DoNotOptimize(b.screen.data());
    }
}
BENCHMARK(BM_EmptyRenderBlock)->Unit(benchmark::kMillisecond);

void BM_OutroFrame(benchmark::State& state) {
    Bench& b = Shared();
    if (!b.ready) {
        state.SkipWithError("scene not loaded");
        return;
    }
    float frame = 0;
    for (auto _ : state) {
        b.Frame(frame);
        frame += 3.7f;
        // Stays within the keyed range: 81 steps reach 299.7, and the next, 303.4, starts over.
        if (frame > 300) frame = 0;
        benchmark::DoNotOptimize(b.screen.data());
    }
    state.counters["faces"] = double(b.scene.faceCount);
    // Share of the band's 230,400 pixels that differ from the clear colour after the last frame,
    // credits included. A value near 0 means that the timing covered an almost empty picture.
    int covered = 0;
    for (int i = 0; i < 640 * 360; ++i) covered += b.Band()[i] != 0x000010;
    state.counters["covered"] = covered / (640.0 * 360.0);
}
BENCHMARK(BM_OutroFrame)->Unit(benchmark::kMillisecond);

void BM_Eval3ds(benchmark::State& state) {
    Bench& b = Shared();
    if (!b.ready) {
        state.SkipWithError("scene not loaded");
        return;
    }
    float frame = 0;
    for (auto _ : state) {
        eval3ds(b.scene, frame);
        frame += 3.7f;
        if (frame > 300) frame = 0;
        benchmark::DoNotOptimize(b.scene.meshes[0].nodeMatrix[0]);
    }
}
BENCHMARK(BM_Eval3ds)->Unit(benchmark::kMicrosecond);

void BM_Morph3ds(benchmark::State& state) {
    Bench& b = Shared();
    if (!b.ready) {
        state.SkipWithError("scene not loaded");
        return;
    }
    // Posed once, outside the timing. Frame 100 lies between the morph keys at 0 and 300, so the
    // blend mixes two different shapes.
    eval3ds(b.scene, 100);
    for (auto _ : state) {
        morph3ds(b.scene);
        benchmark::DoNotOptimize(b.scene.meshes[0].vertices[0].morphed[0]);
    }
}
BENCHMARK(BM_Morph3ds)->Unit(benchmark::kMicrosecond);

}  // namespace
