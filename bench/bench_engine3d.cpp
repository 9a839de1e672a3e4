// Fill rates of the software rasterizer at 640 x 480, against clearing the frame and depth
// buffers with memset in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine3d/pd3d.h"
#include "engine3d/rasterizer.h"

namespace {

constexpr int kW = 640;
constexpr int kH = 480;
constexpr int kSmallTriangles = 5000;

struct Target {
    pd3DsoftContext ctx;
    std::vector<uint32_t> screen = std::vector<uint32_t>(kW * kH, 0x00203040);
    std::vector<uint32_t> tex1 = std::vector<uint32_t>(256 * 256);
    std::vector<uint32_t> tex2 = std::vector<uint32_t>(64 * 64);

    Target() {
        Init_pd3DsoftRender(&ctx, nullptr, kW, kH, 1.0f);
        pd3DsoftSetScreen(&ctx, screen.data());
        pd3DsoftSetViewport(&ctx, kW, kH, 1.0f);
        pd3DsoftFrameStart(&ctx, 1);
        for (int i = 0; i < 256 * 256; ++i) tex1[i] = static_cast<uint32_t>(i * 2654435761u) & 0x00FFFFFF;
        for (int i = 0; i < 64 * 64; ++i) tex2[i] = static_cast<uint32_t>(i * 40503u) & 0x003F3F3F;
    }

    int Count() const {
        int n = 0;
        for (int i = 0; i < kW * kH; ++i) n += ctx.depth[i] != 0;
        return n;
    }

    // Additive types leave the depth alone; their opaque twins cover the same pixels.
    static int Opaque(int type) { return type == 8 ? 0 : type == 9 ? 1 : type; }
};

// A camera-space point on screen offset (sx, sy) at depth z (projection scale 320).
pdVector At(float sx, float sy, float z) {
    return {sx * z / 320.0f, sy * z / 320.0f, z};
}

bool IsPerspective(int type) {
    return type == 0 || type == 2 || type == 6 || type == 7 || type == 8;
}

void Tri(Target& t, const pdVector* v, const pdTexel* p, int type) {
    UV_Tex_Poly(&t.ctx, 3, v, p, p, t.tex1.data(), 256, 256, t.tex2.data(), 64, 64, type);
}

void BM_Memset(benchmark::State& state) {
    std::vector<uint32_t> frame(kW * kH);
    std::vector<uint16_t> depth(kW * kH);
    for (auto _ : state) {
        std::memset(frame.data(), 0, frame.size() * sizeof(uint32_t));
        std::memset(depth.data(), 0, depth.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(frame.data());
        benchmark::DoNotOptimize(depth.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_Memset);

// Two triangles covering the whole target; perspective types get a floor-like depth slope.
void BM_FullScreen(benchmark::State& state) {
    int type = static_cast<int>(state.range(0));
    pd3DsoftSetSimd(static_cast<int>(state.range(1)));
    Target t;
    float zTop = IsPerspective(type) ? 400.0f : 320.0f, zBottom = IsPerspective(type) ? 200.0f : 320.0f;
    pdVector a[3] = {At(-330, -250, zTop), At(-330, 250, zBottom), At(330, 250, zBottom)};
    pdVector b[3] = {At(-330, -250, zTop), At(330, 250, zBottom), At(330, -250, zTop)};
    pdTexel pa[3] = {{0, 0}, {512, 0}, {512, 768}};
    pdTexel pb[3] = {{0, 0}, {512, 768}, {0, 768}};
    Target probe;
    Tri(probe, a, pa, Target::Opaque(type));
    Tri(probe, b, pb, Target::Opaque(type));
    const int pixels = probe.Count();
    for (auto _ : state) {
        Tri(t, a, pa, type);
        Tri(t, b, pb, type);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels);
    pd3DsoftSetSimd(1);
}
// Second argument: 1 with the SIMD span loops, 0 with the plain ones.
BENCHMARK(BM_FullScreen)->ArgsProduct({benchmark::CreateDenseRange(0, 9, 1), {1, 0}});

// 5,000 triangles of about 100 pixels spread over the target.
void BM_SmallTriangles(benchmark::State& state) {
    int type = static_cast<int>(state.range(0));
    Target t;
    std::vector<pdVector> verts;
    std::vector<pdTexel> pairs;
    for (int i = 0; i < kSmallTriangles; ++i) {
        float x = static_cast<float>((i * 37) % 600 - 300), y = static_cast<float>((i * 53) % 440 - 220);
        float z = IsPerspective(type) ? 150.0f + static_cast<float>(i % 7) * 10.0f : 320.0f;
        float zFar = IsPerspective(type) ? z * 1.5f : z;
        verts.push_back(At(x, y, z));
        verts.push_back(At(x, y + 14, zFar));
        verts.push_back(At(x + 14, y + 14, z));
        pairs.push_back({0, 0});
        pairs.push_back({40, 0});
        pairs.push_back({40, 40});
    }
    // Pixels of one triangle, measured alone: all have the same size on screen in the affine case.
    Target probe;
    Tri(probe, verts.data(), pairs.data(), Target::Opaque(type));
    const int perTriangle = probe.Count();
    state.counters["pixels_per_triangle"] = perTriangle;
    for (auto _ : state) {
        for (int i = 0; i < kSmallTriangles; ++i) Tri(t, &verts[3 * i], &pairs[3 * i], type);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSmallTriangles * static_cast<int64_t>(perTriangle));
}
BENCHMARK(BM_SmallTriangles)->DenseRange(0, 9);

// One whole render block through the device: clear, 5,000 textured triangles, end.
void BM_FullBlock(benchmark::State& state) {
    pd3Dsoftware device(0, kW, kH);
    std::vector<uint32_t> screen(kW * kH);
    std::vector<uint32_t> tex(256 * 256);
    for (int i = 0; i < 256 * 256; ++i) tex[i] = static_cast<uint32_t>(i * 2654435761u) & 0x00FFFFFF;
    int handle = device.DirectNewTexture("bench", tex.data(), 256, 256);
    std::vector<pdVector> verts;
    for (int i = 0; i < kSmallTriangles; ++i) {
        float x = static_cast<float>((i * 37) % 600 - 300), y = static_cast<float>((i * 53) % 440 - 220);
        float z = 150.0f + static_cast<float>(i % 7) * 10.0f;
        verts.push_back(At(x, y, z));
        verts.push_back(At(x, y + 14, z * 1.5f));
        verts.push_back(At(x + 14, y + 14, z));
    }
    pdUV uv[3] = {{0, 0}, {0, 0.15f}, {0.15f, 0.15f}};
    for (auto _ : state) {
        device.StartRenderColorBack(screen.data(), 0, kW, kH);
        for (int i = 0; i < kSmallTriangles; ++i) device.TexturedTri(&verts[3 * i], uv, uv, handle, 0, 0);
        device.EndRender();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_FullBlock);

}  // namespace
