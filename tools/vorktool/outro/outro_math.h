// Vectors, quaternions and affine matrices of the model's right-handed axes, for
// vorktool outro, and sampling the model's node keys at a frame.
#pragma once

#include <algorithm>
#include <cmath>

#include "outro_model.h"

namespace outro {

// Column-vector affine transform: p' = m * p + t.
struct Affine {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 t{0, 0, 0};

    Vec3 Apply(const Vec3& p) const {
        Vec3 r;
        for (int i = 0; i < 3; ++i)
            r[size_t(i)] = m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2] + t[size_t(i)];
        return r;
    }
    // this after b
    Affine Then(const Affine& b) const;
    float Det() const {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
               m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    }
};

inline Affine Affine::Then(const Affine& b) const {
    // b applied after this one: p -> b.m (m p + t) + b.t
    Affine r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = b.m[i][0] * m[0][j] + b.m[i][1] * m[1][j] + b.m[i][2] * m[2][j];
    }
    r.t = b.Apply(t);
    return r;
}

inline Quat Normalized(Quat q) {
    float n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (!(n > 0)) return {1, 0, 0, 0};
    for (float& c : q) c /= n;
    return q;
}

inline float Dot(const Quat& a, const Quat& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

// a then... the Hamilton product a * b (b is applied first).
inline Quat Multiply(const Quat& a, const Quat& b) {
    return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3],
            a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
            a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1],
            a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}

inline Quat Conjugate(const Quat& q) {
    return {q[0], -q[1], -q[2], -q[3]};
}

inline Quat Slerp(Quat a, Quat b, float u) {
    float d = Dot(a, b);
    if (d < 0) {
        for (float& c : b) c = -c;
        d = -d;
    }
    if (d > 0.9995f) {
        Quat r;
        for (int i = 0; i < 4; ++i) r[size_t(i)] = a[size_t(i)] + (b[size_t(i)] - a[size_t(i)]) * u;
        return Normalized(r);
    }
    float th = std::acos(std::min(d, 1.0f));
    float wa = std::sin((1 - u) * th) / std::sin(th), wb = std::sin(u * th) / std::sin(th);
    Quat r;
    for (int i = 0; i < 4; ++i) r[size_t(i)] = a[size_t(i)] * wa + b[size_t(i)] * wb;
    return Normalized(r);
}

inline Vec3 Lerp(const Vec3& a, const Vec3& b, float u) {
    return {a[0] + (b[0] - a[0]) * u, a[1] + (b[1] - a[1]) * u, a[2] + (b[2] - a[2]) * u};
}
inline Quat Lerp(const Quat& a, const Quat& b, float u) {
    return Slerp(a, b, u);
}

// A track at a frame, held at its ends and interpolated between its keys.
template <typename T>
T Sample(const std::vector<Key<T>>& keys, float frame, const T& none) {
    if (keys.empty()) return none;
    if (frame <= keys.front().frame) return keys.front().value;
    if (frame >= keys.back().frame) return keys.back().value;
    auto next = std::upper_bound(keys.begin(), keys.end(), frame,
                                 [](float f, const Key<T>& k) { return f < k.frame; });
    auto prev = next - 1;
    float span = next->frame - prev->frame;
    return Lerp(prev->value, next->value, span > 0 ? (frame - prev->frame) / span : 0.0f);
}

// The node's transform relative to its parent at a frame: translation, rotation, scale.
inline Affine LocalTransform(const Node& n, float frame) {
    Vec3 p = Sample(n.position, frame, Vec3{0, 0, 0});
    Quat q = Normalized(Sample(n.rotation, frame, Quat{1, 0, 0, 0}));
    Vec3 s = Sample(n.scale, frame, Vec3{1, 1, 1});
    float w = q[0], x = q[1], y = q[2], z = q[3];
    const float r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                           {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                           {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
    Affine a;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a.m[i][j] = r[i][j] * s[size_t(j)];
    a.t = p;
    return a;
}

// Every node's transform to the model's axes at a frame (parents come first).
inline std::vector<Affine> WorldTransforms(const Model& model, float frame) {
    std::vector<Affine> world(model.nodes.size());
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        Affine local = LocalTransform(model.nodes[i], frame);
        int parent = model.nodes[i].parent;
        world[i] = parent >= 0 && size_t(parent) < i ? local.Then(world[size_t(parent)]) : local;
    }
    return world;
}

}  // namespace outro
