/*
 * Prepares key lists once, as tangents or control quaternions, and then evaluates the tracks for a
 * given frame. A track must be linked before it is evaluated, since the search follows the next
 * pointers and remembers its last key in current. eval3ds fills node matrices, lights, cameras and
 * morph choices from their tracks and then applies parent matrices down the node list. morph3ds
 * blends vertices from the choices eval3ds left in the meshes, so it runs afterwards, as does
 * viewMatrix3ds, which reads the evaluated camera. Points are row vectors: a matrix is three axis
 * rows followed by a translation row.
 */
#include "scene/keyframe.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = 1.5707964f;
// Slightly below 2 pi (6.2831853), so that keys exactly one full turn apart already pass the
// "greater than" tests in RotationTangents.
constexpr float kFullTurn = 6.283184482025146f;

struct Quat {
    float w = 0, x = 0, y = 0, z = 0;
};

Quat Load(const float q[4]) {
    return {q[0], q[1], q[2], q[3]};
}
void Store(const Quat& q, float out[4]) {
    out[0] = q.w;
    out[1] = q.x;
    out[2] = q.y;
    out[3] = q.z;
}

// Hamilton product. With the row-vector matrices of quaternionMatrix, Mul(p, q) is the rotation q
// followed by the rotation p, so the order of the arguments matters.
Quat Mul(const Quat& p, const Quat& q) {
    return {p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z, p.w * q.x + q.w * p.x + p.y * q.z - p.z * q.y,
            p.w * q.y + q.w * p.y + p.z * q.x - p.x * q.z, p.w * q.z + q.w * p.z + p.x * q.y - p.y * q.x};
}

float Dot(const Quat& a, const Quat& b) {
    return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
}
float Norm(const Quat& a) {
    return std::sqrt(Dot(a, a));
}
Quat Scale(const Quat& a, float s) {
    return {a.w * s, a.x * s, a.y * s, a.z * s};
}
Quat Add(const Quat& a, const Quat& b) {
    return {a.w + b.w, a.x + b.x, a.y + b.y, a.z + b.z};
}

// The conjugate divided by the squared length. A zero quaternion skips the division and comes back
// as zero.
Quat Inverse(const Quat& a) {
    float n2 = Dot(a, a);
    Quat r{a.w, -a.x, -a.y, -a.z};
    if (n2 != 1.0f && n2 > 0) r = Scale(r, 1.0f / n2);
    return r;
}

// Both callers pass a key's axis with w = 0, which selects the quarter-turn angle: the axis (1, 0,
// 0) gives (pi/2, 0, 0). That stands in for the logarithm when two keys lie more than a full turn
// apart and their quaternions can't tell how far.
Quat Log(const Quat& x) {
    float len = std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z);
    float phi = x.w == 0 ? kHalfPi : std::atan(len / x.w);
    return {0, phi * x.x, phi * x.y, phi * x.z};
}

// Logarithm of the rotation that leads from a to b, as a vector of half the angle along the axis.
// From the identity to (cos 0.5, sin 0.5, 0, 0) it gives (0.5, 0, 0). The callers flip the
// neighbour's sign first, so c isn't negative and atan stays on the right branch.
Quat LogDiff(const Quat& a, const Quat& b) {
    Quat d = Mul(Inverse(a), b);
    float s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    float lengths = Norm(a) * Norm(b);
    float c = lengths > 0 ? Dot(a, b) / lengths : 1.0f;
    float psi = c == 0 ? kHalfPi : std::atan(s / c);
    // With s = 0 the vector part of d is zero as well, so the factor chosen here only has to avoid
    // the division.
    float f = s != 0 ? psi / s : psi;
    return {0, f * d.x, f * d.y, f * d.z};
}

// Inverse of the logarithm for a pure vector. Length zero returns the identity, where sin(len) /
// len would be 0 / 0.
Quat Exp(const Quat& v) {
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len == 0) return {1, v.x, v.y, v.z};
    float s = std::sin(len) / len;
    return {std::cos(len), s * v.x, s * v.y, s * v.z};
}

// Follows the arc given by the signs of a and b and doesn't pick the shorter one. theta is half
// the turning angle, so one extra full turn adds pi to it. At t = 1 with one spin, sin(theta -
// phi) is zero and the weight of b is -1: the result is -b, which is the same rotation as b.
Quat Slerp(const Quat& a, const Quat& b, float t, float spins) {
    float c = Dot(a, b);
    // Nearly parallel quaternions have sin(theta) close to zero, so they take the linear blend
    // below instead of the division.
    if (1.0f - std::fabs(c) >= 0.000001f) {
        float theta = std::acos(std::clamp(c, -1.0f, 1.0f));
        float phi = t * (theta + spins * kPi);
        float s = std::sin(theta);
        return Add(Scale(a, std::sin(theta - phi) / s), Scale(b, std::sin(phi) / s));
    }
    return Add(Scale(a, 1.0f - t), Scale(b, t));
}

// Factors for the difference to the previous key (ksm, kdm) and to the next key (ksp, kdp).
// InnerTangents builds the incoming tangent from the ks pair and the outgoing one from the kd
// pair.
struct Weights {
    float ksm, ksp, kdm, kdp;
};

// With tension, continuity and bias at 0 and equal spacing, the four weights are 0.5, so the
// tangent is the mean of both differences. Tension 1 makes them zero, and the curve stops at the
// key.
Weights KochanekBartels(const p3dsKey& k, float fp, float fn) {
    float tm = (1.0f - k.tension) / 2.0f;
    float cm = 1.0f - k.continuity, cp = 1.0f + k.continuity;
    float bm = 1.0f - k.bias, bp = 1.0f + k.bias;
    return {tm * cm * bp * fp, tm * cp * bm * fp, tm * cp * bp * fn, tm * cm * bm * fn};
}

// Spacing factors; coinciding neighbours (h = 0) give plain factors instead of a
// division by zero.
void Spacing(const p3dsKey& k, float before, float after, float h, float& fp, float& fn) {
    // h is half of both intervals together. Intervals of 10 and 30 frames give h = 20 and factors
    // 0.5 and 1.5; a continuity of 1 or -1 cancels the correction and gives 1 for both.
    float g = std::fabs(k.continuity);
    fp = fn = 1.0f;
    if (h != 0) {
        fp = g + (1.0f - g) * before / h;
        fn = g + (1.0f - g) * after / h;
    }
}

// The intervals come in as arguments instead of being taken from the keys, so that setupTrack can
// add the loop length for keys whose neighbour lies across the seam. All four elements are
// handled, whichever of them the track uses.
void InnerTangents(p3dsKey& k, const p3dsKey& p, const p3dsKey& n, float before, float after) {
    float fp, fn;
    Spacing(k, before, after, (before + after) / 2.0f, fp, fn);
    Weights w = KochanekBartels(k, fp, fn);
    for (int e = 0; e < 4; ++e) {
        float dp = k.value[e] - p.value[e];
        float dn = n.value[e] - k.value[e];
        k.in[e] = w.ksm * dp + w.ksp * dn;
        k.out[e] = w.kdm * dp + w.kdp * dn;
    }
}

// Half the ratio of the nearest interval to the one spanning two keys, for the open ends in
// setupTrack. Keys at 0, 10 and 20 give 10 / 40 = 0.25.
float EndRatio(int32_t near, int32_t far) {
    float d = float(far);
    return d != 0 ? float(near) / (2.0f * d) : 0.25f;  // coinciding keys count as evenly spaced
}

// Starts at the remembered key when that isn't past f, which makes steady playback cheap, and
// otherwise from the first key. The strict comparison leaves f on the earlier key when it equals
// the next key's frame; the local time is then 1 and yields the next key's value. The list must
// not be empty, which the evaluators check first.
template <typename Key>
Key* SearchKeys(std::vector<Key>& keys, Key*& current, float f) {
    Key* k = (current && float(current->frame) <= f) ? current : &keys[0];
    while (k->next && float(k->next->frame) < f) k = k->next;
    current = k;
    return k;
}

// The key before f and the eased local time toward its next key; false when the value
// of that key itself is the answer.
p3dsKey* FindInterval(p3dsTrack& t, float f, float& u, bool& blend) {
    blend = false;
    // Loop and repeat tracks wrap: with the last key at 100, frame 130 reads as 30 and frame 100
    // as 0. Plain tracks keep f and hold their last key.
    if (t.mode != P3DS_TRACK_PLAIN && t.lastKeyFrame > 0) f = std::fmod(f, float(t.lastKeyFrame));
    p3dsKey* k = SearchKeys(t.keys, t.current, f);
    p3dsKey* n = k->next;
    // The wrapped frame can fall before the first key even though the evaluators tested the
    // unwrapped one, so that case is caught again here.
    if (!n || f < float(k->frame)) return k;
    float span = float(n->frame - k->frame);
    if (!(span > 0)) return k;  // equal key frames hold the earlier key
    u = ease3ds((f - float(k->frame)) / span, k->easeFrom, n->easeTo);
    blend = true;
    return k;
}

// Cubic Hermite evaluation of count elements starting at first. An empty track writes zeros, a
// single key or a frame before the first key gives that key's value. The negated test also turns
// away a NaN frame, leaving out untouched.
void EvalElements(p3dsTrack& t, float f, int first, int count, float* out) {
    if (!(f >= 0)) return;
    if (t.keys.empty()) {
        for (int i = 0; i < count; ++i) out[i] = 0;
        return;
    }
    const p3dsKey& k0 = t.keys[0];
    if (t.keys.size() == 1 || f < float(k0.frame)) {
        for (int i = 0; i < count; ++i) out[i] = k0.value[first + i];
        return;
    }
    float u = 0;
    bool blend;
    p3dsKey* k = FindInterval(t, f, u, blend);
    if (!blend) {
        for (int i = 0; i < count; ++i) out[i] = k->value[first + i];
        return;
    }
    const p3dsKey* n = k->next;
    float u2 = u * u, u3 = u2 * u;
    // At u = 0 only h1 is 1 and at u = 1 only h2, so the curve passes through its keys. At u = 0.5
    // the weights are 0.5, 0.5, 0.125 and -0.125.
    float h1 = 2 * u3 - 3 * u2 + 1, h2 = 3 * u2 - 2 * u3, h3 = u3 - 2 * u2 + u, h4 = u3 - u2;
    for (int i = 0; i < count; ++i) {
        int e = first + i;
        out[i] = k->value[e] * h1 + n->value[e] * h2 + k->out[e] * h3 + n->in[e] * h4;
    }
}

// Computes the two inner control quaternions of a rotation key. Unlike in the other tracks, in and
// out hold quaternions here, which evalRotationTrack blends as a second curve beside the keys. gi
// describes the turn from the previous key, go the turn to the next.
void RotationTangents(p3dsKey& k, const p3dsKey* p, const p3dsKey* n) {
    Quat q = Load(k.rotation);
    Quat gi, go;
    if (p) {
        // value[0] holds the accumulated angle, the one place where turns beyond a full circle
        // survive. The axis is that of the later key of the pair, because a key's axis describes
        // the turn that leads to it.
        if (std::fabs(k.value[0] - p->value[0]) > kFullTurn) {
            gi = Log({0, k.value[1], k.value[2], k.value[3]});
        } else {
            Quat a = Load(p->rotation);
            // q and -q are the same rotation; the neighbour takes the sign closer to this key, and
            // is scaled to unit length with it.
            if (Dot(a, q) < 0) {
                float len = Norm(a);
                a = Scale(a, len > 0 ? -1.0f / len : -1.0f);
            }
            gi = LogDiff(a, q);
        }
    }
    if (n) {
        if (std::fabs(n->value[0] - k.value[0]) > kFullTurn) {
            go = Log({0, n->value[1], n->value[2], n->value[3]});
        } else {
            Quat b = Load(n->rotation);
            if (Dot(b, q) < 0) {
                float len = Norm(b);
                b = Scale(b, len > 0 ? -1.0f / len : -1.0f);
            }
            go = LogDiff(q, b);
        }
    }
    // An end key has one neighbour, whose turn serves for both sides. With default spline values
    // the two then cancel below, and the control quaternion equals the key itself.
    if (!p) gi = go;
    if (!n) go = gi;
    float fp = 1, fn = 1;
    if (p && n) {
        float h = float(n->frame - p->frame) / 2.0f;
        if (h == 0) h = 0.000001f;
        Spacing(k, float(k.frame - p->frame), float(n->frame - k.frame), h, fp, fn);
    }
    Weights w = KochanekBartels(k, fp, fn);
    // With default spline values and even spacing both vectors come to (gi - go) / 4, so a steady
    // rotation, where gi equals go, gets no bend.
    Quat ta = Scale(Add(Scale(gi, w.kdm), Scale(go, w.kdp - 1.0f)), 0.5f);
    Quat tb = Scale(Add(Scale(gi, 1.0f - w.ksm), Scale(go, -w.ksp)), 0.5f);
    Store(Mul(q, Exp(ta)), k.in);
    Store(Mul(q, Exp(tb)), k.out);
}

// Builds the node's matrix relative to its parent: scale, then rotation, then translation. eval3ds
// applies the parents afterwards.
void EvalNode(p3dsMesh& m, float f) {
    float pos[3] = {0, 0, 0};
    float scale[3] = {1, 1, 1};
    float q[4] = {0, 0, 0, 0};
    EvalElements(m.positionTrack, f, 1, 3, pos);
    // An empty track would write zeros and collapse the mesh, so a missing scale track keeps 1. A
    // missing rotation track needs no such test: its zero quaternion becomes the identity in
    // quaternionMatrix.
    if (!m.scaleTrack.keys.empty()) EvalElements(m.scaleTrack, f, 1, 3, scale);
    evalRotationTrack(m.rotationTrack, f, q);
    float r[9];
    quaternionMatrix(q, r);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) m.nodeMatrix[row * 3 + col] = scale[row] * r[row * 3 + col];
    }
    std::copy(pos, pos + 3, m.nodeMatrix + 9);
}

// The result is collected in r first, because eval3ds passes the same array as input and output.
void TransformPoint(const float p[3], const float m[12], float out[3]) {
    float r[3];
    for (int col = 0; col < 3; ++col)
        r[col] = p[0] * m[col] + p[1] * m[3 + col] + p[2] * m[6 + col] + m[9 + col];
    std::copy(r, r + 3, out);
}

}  // namespace

// Maps local time so that speed rises over the share from, stays constant and falls over the share
// to. With 0.5 for both, k is 1 and t = 0.25 gives 0.0625 / 0.5 = 0.125. Shares that add up to
// more than 1 are scaled down to 1; negative or NaN shares count as 0.
float ease3ds(float t, float from, float to) {
    if (!(from > 0)) from = 0;
    if (!(to > 0)) to = 0;
    float s = from + to;
    if (s == 0) return t;
    if (s > 1) {
        from /= s;
        to /= s;
    }
    float k = 1.0f / (2.0f - from - to);
    if (t < from) return k * t * t / from;
    if (t < 1.0f - to) return k * (2.0f * t - from);
    // Reached at t = 1 without easing at the end; returning here avoids the division by to.
    if (to <= 0) return 1.0f;
    float r = 1.0f - t;
    return 1.0f - k * r * r / to;
}

namespace {
// Both track kinds chain their keys the same way.
template <class Track>
void LinkKeys(Track& track) {
    auto& keys = track.keys;
    for (size_t i = 0; i < keys.size(); ++i) {
        keys[i].prev = i > 0 ? &keys[i - 1] : nullptr;
        keys[i].next = i + 1 < keys.size() ? &keys[i + 1] : nullptr;
    }
    track.keyCount = int32_t(keys.size());
    track.current = nullptr;
}
}  // namespace

void linkTrack(p3dsTrack& track) {
    LinkKeys(track);
}

void linkMorphTrack(p3dsMorphTrack& track) {
    LinkKeys(track);
}

// Computes the tangents that EvalElements uses. mode and, for loops, lastKeyFrame must be set
// before. Two keys get straight-line tangents whatever the mode, damped by tension.
void setupTrack(p3dsTrack& track) {
    auto& k = track.keys;
    size_t n = k.size();
    for (auto& key : k) {
        std::fill(key.in, key.in + 4, 0.0f);
        std::fill(key.out, key.out + 4, 0.0f);
    }
    if (n < 2) return;
    if (n == 2) {
        for (int e = 0; e < 4; ++e) {
            float d = k[1].value[e] - k[0].value[e];
            k[0].out[e] = (1.0f - k[0].tension) * d;
            k[1].in[e] = (1.0f - k[1].tension) * d;
        }
        return;
    }
    for (size_t i = 1; i + 1 < n; ++i) {
        InnerTangents(k[i], k[i - 1], k[i + 1], float(k[i].frame - k[i - 1].frame),
                      float(k[i + 1].frame - k[i].frame));
    }
    p3dsKey& first = k[0];
    p3dsKey& last = k[n - 1];
    const p3dsKey& lastPrev = k[n - 2];
    const p3dsKey& second = k[1];
    // In a loop the first and last keys are the same moment, so both take the last but one and the
    // second key as neighbours. With keys at 0, 10 and 30, the first key's interval before it is 0
    // - 10 + 30 = 20 and the last key's interval after it is 10 - 30 + 30 = 10.
    if (track.mode == P3DS_TRACK_LOOP) {
        float L = float(track.lastKeyFrame);
        InnerTangents(first, lastPrev, second, float(first.frame - lastPrev.frame) + L,
                      float(second.frame - first.frame));
        InnerTangents(last, lastPrev, second, float(last.frame - lastPrev.frame),
                      float(second.frame - last.frame) + L);
        return;
    }
    const p3dsKey& third = k[2];
    const p3dsKey& thirdLast = k[n - 3];
    float r0 = EndRatio(second.frame - first.frame, third.frame - first.frame);
    float rn = EndRatio(last.frame - lastPrev.frame, last.frame - thirdLast.frame);
    for (int e = 0; e < 4; ++e) {
        float d1 = second.value[e] - first.value[e], d2 = third.value[e] - first.value[e];
        // For motion at constant speed this reduces to the plain difference to the neighbour:
        // frames 0, 10, 40 with values 0, 10, 40 give 1.5 * (10 - 20) + 40 * (0.75 - 0.125) = 10.
        first.out[e] = (1.0f - first.tension) * (1.5f * (d1 - d2 / 2.0f) + d2 * (0.75f - r0));
        float e1 = last.value[e] - lastPrev.value[e], e2 = last.value[e] - thirdLast.value[e];
        last.in[e] = (1.0f - last.tension) * (1.5f * (e1 - e2 / 2.0f) + e2 * (0.75f - rn));
    }
}

void buildRotationKeys(p3dsTrack& track, std::vector<p3dsKey> fileKeys) {
    if (fileKeys.size() == 2) {
        p3dsKey first = fileKeys[0];
        p3dsKey half = fileKeys[1];
        // The turn is divided equally between the middle key and the end key, so an angle of 3
        // becomes 1.5 and 1.5 and the accumulated end angle is unchanged. For frames 0 and 15 the
        // middle key falls on 7.
        half.value[0] = fileKeys[1].value[0] / 2.0f;
        half.value[2] -= 0.00041f;
        half.value[3] += 0.00041f;
        p3dsKey middle = half;
        int32_t span = fileKeys[1].frame - first.frame;
        middle.frame = first.frame + int32_t(std::floor(float(span) / 2.0f));
        fileKeys = {first, middle, half};
    }
    float angle = 0;
    Quat absolute{1, 0, 0, 0};
    for (auto& k : fileKeys) {
        float theta = k.value[0];
        float ax = k.value[1], ay = k.value[2], az = k.value[3];
        float s = std::sin(theta / 2.0f);
        // The axis changes to engine order, y and z exchanged, here and in value below. Each
        // relative turn is applied after the rotation reached so far, hence r on the left.
        Quat r{std::cos(theta / 2.0f), s * ax, s * az, s * ay};
        angle += theta;
        absolute = Mul(r, absolute);
        // The running sum replaces the relative angle, because RotationTangents and
        // evalRotationTrack compare neighbouring angles to find extra turns.
        k.value[0] = angle;
        k.value[1] = ax;
        k.value[2] = az;
        k.value[3] = ay;
        Store(absolute, k.rotation);
    }
    track.keys = std::move(fileKeys);
    linkTrack(track);
}

// Works from the absolute quaternions and accumulated angles, so buildRotationKeys must have run.
// A single key needs no control points, as its rotation is returned directly.
void setupRotTrack(p3dsTrack& track) {
    auto& k = track.keys;
    size_t n = k.size();
    if (n < 2) return;
    if (n == 2) {
        RotationTangents(k[0], nullptr, &k[1]);
        RotationTangents(k[1], &k[0], nullptr);
        return;
    }
    for (size_t i = 1; i + 1 < n; ++i) RotationTangents(k[i], &k[i - 1], &k[i + 1]);
    if (track.mode == P3DS_TRACK_LOOP) {
        RotationTangents(k[0], &k[n - 2], &k[1]);
        RotationTangents(k[n - 1], &k[n - 2], &k[1]);
    } else {
        RotationTangents(k[0], nullptr, &k[1]);
        RotationTangents(k[n - 1], &k[n - 2], nullptr);
    }
}

// Vector keys keep their numbers in elements 1 to 3 and scalar keys in element 0, the layout the
// scene reader fills in.
void evalVectorTrack(p3dsTrack& track, float frame, float out[3]) {
    EvalElements(track, frame, 1, 3, out);
}

void evalScalarTrack(p3dsTrack& track, float frame, float* out) {
    EvalElements(track, frame, 0, 1, out);
}

void evalRotationTrack(p3dsTrack& t, float f, float out[4]) {
    if (!(f >= 0)) return;
    if (t.keys.empty()) {
        std::fill(out, out + 4, 0.0f);
        return;
    }
    const p3dsKey& k0 = t.keys[0];
    if (t.keys.size() == 1 || f < float(k0.frame)) {
        std::copy(k0.rotation, k0.rotation + 4, out);
        return;
    }
    float u = 0;
    bool blend;
    p3dsKey* k = FindInterval(t, f, u, blend);
    if (!blend) {
        std::copy(k->rotation, k->rotation + 4, out);
        return;
    }
    const p3dsKey* n = k->next;
    // Whole extra turns between the keys: a difference of 7 radians gives 1, of 6 gives 0, of -7
    // gives -1.
    float spins = std::trunc((n->value[0] - k->value[0]) / (2.0f * kPi));
    Quat x = Slerp(Load(k->rotation), Load(n->rotation), u, spins);
    Quat y = Slerp(Load(k->out), Load(n->in), u, spins);
    // The weight 2u(1 - u) is zero at both ends, so the keys are met exactly, and 0.5 midway. No
    // spins are added here because both curves already carry them.
    Store(Slerp(x, y, 2.0f * u * (1.0f - u), 0.0f), out);
}

// Only chooses the two meshes and the blend factor; morph3ds moves the vertices. An empty track
// clears the flag, which makes morph3ds skip the mesh.
void evalMorphTrack(p3dsMesh& m, float f) {
    if (!(f >= 0)) return;
    auto& t = m.morphTrack;
    if (t.keys.empty()) {
        m.flags &= ~P3DS_MESH_MORPHING;
        return;
    }
    p3dsMorphKey* k = SearchKeys(t.keys, t.current, f);
    if (k->next && float(k->frame) <= f) {
        p3dsMorphKey* n = k->next;
        float span = float(n->frame - k->frame);
        m.morphSource = k->target;
        m.morphTarget = n->target;
        m.morphFactor = span > 0 ? ease3ds((f - float(k->frame)) / span, k->easeFrom, n->easeTo) : 0.0f;
    } else {
        // Past the last key, or before the first, factor 1 shows this key's target alone.
        m.morphTarget = k->target;
        m.morphSource = k->prev ? k->prev->target : k->target;
        m.morphFactor = 1.0f;
    }
    m.flags |= P3DS_MESH_MORPHING;
}

// Expects a unit quaternion and uses the row-vector form: a quarter turn about z (w = z = 0.7071)
// gives m[1] = 1, sending x to y.
void quaternionMatrix(const float q[4], float m[9]) {
    float w = q[0], x = q[1], y = q[2], z = q[3];
    m[0] = 1 - 2 * y * y - 2 * z * z;
    m[1] = 2 * x * y + 2 * w * z;
    m[2] = 2 * x * z - 2 * w * y;
    m[3] = 2 * x * y - 2 * w * z;
    m[4] = 1 - 2 * x * x - 2 * z * z;
    m[5] = 2 * y * z + 2 * w * x;
    m[6] = 2 * x * z + 2 * w * y;
    m[7] = 2 * y * z - 2 * w * x;
    m[8] = 1 - 2 * x * x - 2 * y * y;
}

// Only the last row of a is a point, so b's translation is added to that row alone. The temporary
// lets result be the same array as a or b, as eval3ds does.
void multiplyMatrix12(const float a[12], const float b[12], float result[12]) {
    float r[12];
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            r[row * 3 + col] =
                a[row * 3] * b[col] + a[row * 3 + 1] * b[3 + col] + a[row * 3 + 2] * b[6 + col];
        }
    }
    for (int col = 0; col < 3; ++col) r[9 + col] += b[9 + col];
    std::copy(r, r + 12, result);
}

bool eval3ds(p3DS& s, float f) {
    for (int i = 0; i < s.meshCount; ++i) {
        EvalNode(s.meshes[size_t(i)], f);
        evalMorphTrack(s.meshes[size_t(i)], f);
    }
    for (int i = 0; i < s.dummyCount; ++i) EvalNode(s.dummies[size_t(i)], f);
    for (int i = 0; i < s.lightCount; ++i) {
        p3dsLight& l = s.lights[size_t(i)];
        evalVectorTrack(l.positionTrack, f, l.position);
        evalVectorTrack(l.colorTrack, f, l.color);
        if (l.spot) {
            evalScalarTrack(l.rollTrack, f, &l.roll);
            evalVectorTrack(l.targetTrack, f, l.target);
        }
    }
    for (int i = 0; i < s.cameraCount; ++i) {
        p3dsCamera& c = s.cameras[size_t(i)];
        evalVectorTrack(c.positionTrack, f, c.position);
        evalVectorTrack(c.targetTrack, f, c.target);
        evalScalarTrack(c.fovTrack, f, &c.fov);
        evalScalarTrack(c.rollTrack, f, &c.roll);
    }
    // Local matrices become scene matrices by walking the list once. This needs parents to stand
    // before their children in the list, so that a parent's matrix is finished when it is handed
    // on; the reader links nodes only to earlier ones.
    if (!s.hierarchy) return true;
    for (p3dsNode* node = s.firstNode; node; node = node->next) {
        if (node->kind != P3DS_NODE_OBJECT || !node->mesh) continue;
        float m[12];
        std::copy(node->mesh->nodeMatrix, node->mesh->nodeMatrix + 12, m);
        for (p3dsNode* c = node->child; c; c = c->sibling) {
            switch (c->kind) {
                case P3DS_NODE_OBJECT:
                    if (c->mesh) multiplyMatrix12(c->mesh->nodeMatrix, m, c->mesh->nodeMatrix);
                    break;
                case P3DS_NODE_CAMERA:
                    TransformPoint(c->camera->position, m, c->camera->position);
                    break;
                case P3DS_NODE_LIGHT:
                    TransformPoint(c->light->position, m, c->light->position);
                    break;
                case P3DS_NODE_CAMERA_TARGET: {
                    float t[3] = {c->camera->target[0], -c->camera->target[1], c->camera->target[2]};
                    TransformPoint(t, m, c->camera->target);
                    break;
                }
                case P3DS_NODE_LIGHT_TARGET:
                    TransformPoint(c->light->target, m, c->light->target);
                    break;
                default:
                    break;
            }
        }
    }
    return true;
}

// Writes to morphed and morphedNormal and leaves local and normal alone, so a mesh can serve as
// the source or target of others, or of itself, in any order.
void morph3ds(p3DS& s) {
    for (int i = 0; i < s.meshCount; ++i) {
        p3dsMesh& m = s.meshes[size_t(i)];
        if ((m.flags & P3DS_MESH_HIDDEN) || !m.isMesh || !(m.flags & P3DS_MESH_MORPHING)) continue;
        // A missing mesh, or one with fewer vertices or faces, lends the morphing mesh's own.
        const p3dsMesh& src = m.morphSource ? *m.morphSource : m;
        const p3dsMesh& dst = m.morphTarget ? *m.morphTarget : m;
        float e = m.morphFactor;
        for (int j = 0; j < m.vertexCount; ++j) {
            p3dsVertex& v = m.vertices[j];
            const p3dsVertex& a = j < src.vertexCount ? src.vertices[j] : v;
            const p3dsVertex& b = j < dst.vertexCount ? dst.vertices[j] : v;
            for (int k = 0; k < 3; ++k) {
                v.morphed[k] = a.local[k] + e * (b.local[k] - a.local[k]);
                v.morphedNormal[k] = a.normal[k] + e * (b.normal[k] - a.normal[k]);
            }
        }
        for (int j = 0; j < m.faceCount; ++j) {
            p3dsFace& f = m.faces[j];
            const p3dsFace& a = j < src.faceCount ? src.faces[j] : f;
            const p3dsFace& b = j < dst.faceCount ? dst.faces[j] : f;
            for (int k = 0; k < 3; ++k) f.morphedNormal[k] = a.normal[k] + e * (b.normal[k] - a.normal[k]);
        }
    }
}

// Returns false and leaves the matrix unchanged when the target is no more than one unit away,
// coinciding points included. Otherwise the third column is the unit viewing direction, so depth
// grows away from the camera; looking along +z without roll gives identity axes.
bool viewMatrix3ds(p3dsCamera& c) {
    float d[3] = {c.target[0] - c.position[0], c.target[1] - c.position[1], c.target[2] - c.position[2]};
    float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (len == 0) len = 1;
    if (!(len > 1)) return false;
    float pitch = std::asin(std::clamp(d[1] / len, -1.0f, 1.0f));
    float yaw = -std::atan2(d[0], d[2]);
    float rho = -c.roll;
    float sp = std::sin(pitch), cp = std::cos(pitch);
    float sy = std::sin(yaw), cy = std::cos(yaw);
    float sr = std::sin(rho), cr = std::cos(rho);
    float* m = c.viewMatrix;
    m[0] = sy * sp * sr + cr * cy;
    m[1] = sy * sp * cr - sr * cy;
    m[2] = -sy * cp;
    m[3] = sr * cp;
    m[4] = cr * cp;
    m[5] = sp;
    m[6] = sy * cr - sp * sr * cy;
    m[7] = -cy * sp * cr - sy * sr;
    m[8] = cy * cp;
    // The translation is the negated position turned into view axes, which puts the camera itself
    // at the origin.
    for (int col = 0; col < 3; ++col) {
        m[9 + col] = -(c.position[0] * m[col] + c.position[1] * m[3 + col] + c.position[2] * m[6 + col]);
    }
    return true;
}
