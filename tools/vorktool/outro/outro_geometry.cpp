/*
 * Bounds, thins out and cuts up a model's meshes through steps that a caller runs separately. The
 * bounds are taken over sampled animation frames, and the reduction uses their radius to choose
 * the range of grid sizes it searches. Reduction changes the model in place, while splitting
 * leaves its input alone and returns new meshes. Mesh node numbers must be valid indices into the
 * model's nodes, since they pick the world transform without a check.
 */
#include "outro_geometry.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "outro_math.h"

namespace outro {

namespace {

// Frame 0 alone for a still model, otherwise also 16 even steps that end on the last frame: an
// animation of 48 frames is sampled at 0, 3, 6 and so on to 48.
std::vector<float> SampleFrames(const Model& model) {
    std::vector<float> frames = {0};
    const int samples = 16;
    for (int i = 1; i <= samples && model.animationFrames > 0; ++i)
        frames.push_back(model.animationFrames * float(i) / samples);
    return frames;
}

// The faces of a mesh whose points are merged on a grid of cell size (in the mesh's own
// axes); faces whose corners merge are dropped.
Mesh Clustered(const Mesh& m, float cell) {
    struct Cell {
        int index;
        Vec3 sum;
        int count;
    };
    std::unordered_map<uint64_t, Cell> cells;
    std::vector<int> remap(m.positions.size());
    Mesh out = m;
    out.positions.clear();
    out.uv.clear();
    for (size_t i = 0; i < m.positions.size(); ++i) {
        const Vec3& p = m.positions[i];
        uint64_t key = 0;
        // Each axis takes 21 bits of the key, so three fit in 64 bits without overlap. Adding
        // 1048576 makes negative cells non-negative: cell -1 is stored as 1048575.
        for (int c = 0; c < 3; ++c) {
            double q = std::floor(double(p[size_t(c)]) / double(cell));
            // Limiting the value before the cast keeps it within the 21 bits; a NaN or infinite
            // quotient goes to cell 0, as converting it to an integer would be undefined.
            q = std::isfinite(q) ? std::clamp(q, -1048576.0, 1048575.0) : 0.0;
            key = key * 2097152u + (uint64_t(int64_t(q) + 1048576) & 0x1FFFFF);
        }
        // The first point to reach a cell fixes its index and its texture coordinates. Only
        // positions are averaged later, so points on both sides of a texture seam can end up
        // sharing one coordinate.
        auto [it, added] = cells.try_emplace(key, Cell{int(out.positions.size()), {0, 0, 0}, 0});
        if (added) {
            out.positions.push_back(p);
            if (!m.uv.empty()) out.uv.push_back(m.uv[i]);
        }
        for (int c = 0; c < 3; ++c) it->second.sum[size_t(c)] += p[size_t(c)];
        it->second.count++;
        remap[i] = it->second.index;
    }
    for (const auto& [key, c] : cells)
        for (int k = 0; k < 3; ++k)
            out.positions[size_t(c.index)][size_t(k)] = c.sum[size_t(k)] / float(c.count);
    out.faces.clear();
    for (const auto& f : m.faces) {
        uint32_t a = uint32_t(remap[f[0]]), b = uint32_t(remap[f[1]]), c = uint32_t(remap[f[2]]);
        if (a != b && b != c && a != c) out.faces.push_back({a, b, c});
    }
    return out;
}

}  // namespace

void ModelBounds(const Model& model, Vec3* centre, float* radius) {
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    std::vector<std::vector<Affine>> worlds;
    for (float f : SampleFrames(model)) worlds.push_back(WorldTransforms(model, f));
    for (const auto& world : worlds)
        for (const Mesh& m : model.meshes)
            for (const Vec3& p : m.positions) {
                Vec3 w = world[size_t(m.node)].Apply(p);
                for (size_t c = 0; c < 3; ++c) {
                    lo[c] = std::min(lo[c], w[c]);
                    hi[c] = std::max(hi[c], w[c]);
                }
            }
    *centre = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    // Holds the squared distance until the end, so one square root serves for all points.
    float r = 0;
    for (const auto& world : worlds)
        for (const Mesh& m : model.meshes)
            for (const Vec3& p : m.positions) {
                Vec3 w = world[size_t(m.node)].Apply(p);
                float d = 0;
                for (size_t c = 0; c < 3; ++c) d += (w[c] - (*centre)[c]) * (w[c] - (*centre)[c]);
                r = std::max(r, d);
            }
    *radius = std::sqrt(r);
}

int ReduceFaces(Model* model, int maxFaces) {
    size_t before = 0;
    for (const Mesh& m : model->meshes) before += m.faces.size();
    if (before <= size_t(maxFaces) || maxFaces <= 0) return int(before);
    Vec3 centre;
    float radius = 0;
    ModelBounds(*model, &centre, &radius);
    // A cell in the model's axes is this long in each mesh's own axes.
    std::vector<Affine> world = WorldTransforms(*model, 0);
    auto faces = [&](float cell, std::vector<Mesh>* result) {
        size_t n = 0;
        for (const Mesh& m : model->meshes) {
            // The cube root of the determinant is the node's mean scale: with a node scale of 2, a
            // cell of 10 in the model's axes becomes 5 in the mesh's own. A flattened node has
            // determinant 0 and keeps the cell as it is.
            float scale = std::cbrt(std::fabs(world[size_t(m.node)].Det()));
            Mesh c = Clustered(m, cell / (scale > 0 ? scale : 1.0f));
            n += c.faces.size();
            if (result) result->push_back(std::move(c));
        }
        return n;
    };
    float lo = radius * 1e-4f, hi = radius;
    // Bisects by the geometric mean because the range spans a factor of 10000: for a radius of 400
    // it runs from 0.04 to 400 and tries 4 first. The upper end moves only to sizes that met the
    // limit, which is why the final pass uses it.
    for (int i = 0; i < 24; ++i) {
        float mid = std::sqrt(lo * hi);
        (faces(mid, nullptr) > size_t(maxFaces) ? lo : hi) = mid;
    }
    std::vector<Mesh> reduced;
    faces(hi, &reduced);
    model->meshes.clear();
    for (Mesh& m : reduced)
        if (!m.faces.empty()) model->meshes.push_back(std::move(m));
    return int(before);
}

// Points shared by faces in different pieces are copied into each piece. The limit must be at
// least 3, or no face fits and the outer loop cannot advance.
std::vector<Mesh> SplitMeshes(const std::vector<Mesh>& meshes, size_t limit) {
    std::vector<Mesh> out;
    for (const Mesh& m : meshes) {
        size_t f = 0;
        while (f < m.faces.size()) {
            Mesh piece = m;
            piece.positions.clear();
            piece.uv.clear();
            piece.faces.clear();
            std::unordered_map<uint32_t, uint32_t> index;
            for (; f < m.faces.size() && piece.faces.size() < limit; ++f) {
                // Room for three new points is required before looking at which ones the piece
                // already has, so with a limit of 65535 a piece is closed once it holds 65533
                // points.
                if (piece.positions.size() + 3 > limit) break;
                std::array<uint32_t, 3> face;
                for (size_t k = 0; k < 3; ++k) {
                    uint32_t v = m.faces[f][k];
                    auto [it, added] = index.try_emplace(v, uint32_t(piece.positions.size()));
                    if (added) {
                        piece.positions.push_back(m.positions[v]);
                        if (!m.uv.empty()) piece.uv.push_back(m.uv[v]);
                    }
                    face[k] = it->second;
                }
                piece.faces.push_back(face);
            }
            out.push_back(std::move(piece));
        }
    }
    return out;
}

}  // namespace outro
