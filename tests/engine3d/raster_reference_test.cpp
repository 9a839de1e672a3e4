// The rasterizer against a plain, pixel-by-pixel model of its arithmetic written for this
// test: single-precision floats rounding toward minus infinity throughout, divisions where the
// rules divide, and the vertex limit counted after clipping. The model keeps the program's
// safety rules too (span ends inside the window), so any difference is a fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine3d/rasterizer.h"
#include "engine3d_test_util.h"

namespace {

struct ModelTexture {
    const uint32_t* pixels = nullptr;
    int w = 0, h = 0, lw = 0, lh = 0;
};

// Rounds down to a whole power of two, so the result is exact only for powers of two: 8 gives 3,
// and 10 would also give 3. Sizes of 1 and below give 0, which Fetch cannot use.
int Log2Of(int v) {
    int l = 0;
    while ((1 << (l + 1)) <= v) ++l;
    return l;
}

ModelTexture MakeModelTexture(const uint32_t* pixels, int w, int h) {
    return {pixels, w, h, Log2Of(w), Log2Of(h)};
}

// A vertex on the way through: camera or screen position and the carried values (texture 1
// row and column, depth, texture 2 row and column).
struct MV {
    // z holds camera depth only up to the projection. After that it is set to 0 and depth travels
    // in c[2], where it is interpolated like the texture values.
    float x, y, z;
    float c[5];
};

struct ModelResult {
    int errorCode = 0;
};

// Works on the three low bytes separately and clamps each, so a carry or borrow cannot reach the
// neighbouring channel: 0xF0 + 0x20 gives 0xFF, and 0x10 - 0x20 gives 0. The top byte is copied
// from `top` unchanged.
uint32_t PerChannel(uint32_t a, uint32_t b, bool add, uint32_t top) {
    uint32_t out = top & 0xFF000000u;
    for (int s = 0; s < 24; s += 8) {
        int x = static_cast<int>((a >> s) & 0xFF), y = static_cast<int>((b >> s) & 0xFF);
        int v = add ? std::min(255, x + y) : std::max(0, x - y);
        out |= static_cast<uint32_t>(v) << s;
    }
    return out;
}

// The row is the top lh bits of ar and the column the top lw bits of ac, so the result always lies
// inside the texture and coordinates repeat when the accumulators overflow. Both sides must be at
// least 2 texels, because a log of 0 would shift a 32-bit value by 32, which is undefined.
uint32_t Fetch(const ModelTexture& t, uint32_t ar, uint32_t ac) {
    return t.pixels[(ar >> (32 - t.lh)) * static_cast<uint32_t>(t.w) + (ac >> (32 - t.lw))];
}

// floor(v) as a 64-bit integer; the test's values stay far inside that range.
int64_t Floor64(float v) {
    // The widening to double is exact and floor ignores the rounding mode, so negative values go
    // down as well: -0.5 becomes -1, where a bare cast would give 0.
    return static_cast<int64_t>(std::floor(static_cast<double>(v)));
}

// Turns a coordinate scaled by 65536 into a 32-bit fraction of the texture size, the form Fetch
// reads. Row 3 of a texture 4 high is 0x30000; shifted left by 14 it is 0xC0000000, whose top two
// bits give 3 again. Row 4 wraps to 0 and row -1 wraps to 3. The same scaling serves for steps,
// since adding wrapped values stays correct modulo 2^32.
uint32_t Fraction(float v, int log2Size) {
    return static_cast<uint32_t>(static_cast<uint64_t>(Floor64(v)) << (16 - log2Size));
}

// Draws one polygon into buffers it does not own. DrawDown culls, clips and projects, Convert
// walks the two edge chains row by row, DrawRow steps along a span and Pixel tests depth and
// blends. The type, textures and gradients are left in members on the way, so the stages depend on
// running in that order.
class Model {
  public:
    Model(int width, int height, uint32_t* screen, uint16_t* depth)
        : width_(width), height_(height), screen_(screen), depth_(depth) {
        // Bounds are offsets from the centre. At 640 by 480, x runs from -321 to 319 and y from
        // -240 to 239. The left bound sits one pixel outside because a span starts at floor(x) +
        // 1, so an edge at -321 begins on column -320, the first of the window.
        xMin_ = -(width / 2) - 1;
        xMax_ = width / 2 - 1;
        yMin_ = -(height / 2);
        yMax_ = (height + 1) / 2 - 1;
        // Buffer index of offset (0, 0): 240 * 640 + 320 = 153920 for a 640 by 480 target.
        centre_ = (height / 2) * width + width / 2;
        scale_ = static_cast<float>(width) * 1.0f / 2.0f;
    }

    // cam needs at least three vertices, and p1 an entry for each. p2 is read only for the types
    // that use a second texture, and must then be as long too.
    ModelResult Draw(std::vector<pdVector> cam, std::vector<pdTexel> p1, std::vector<pdTexel> p2,
                     ModelTexture t1, ModelTexture t2, int type) {
        const int old = std::fegetround();
        // The mode is switched for all the float work below and put back afterwards, so the
        // caller's own arithmetic is unaffected. Code that computes floats for the model outside
        // this bracket would round differently.
        std::fesetround(FE_DOWNWARD);
        ModelResult r = DrawDown(cam, p1, p2, t1, t2, type);
        std::fesetround(old);
        return r;
    }

  private:
    // The remaining types, 1, 3, 4, 5 and 9, step texture coordinates linearly across the screen.
    bool Persp(int type) const { return type == 0 || type == 2 || type == 6 || type == 7 || type == 8; }
    bool Two(int type) const { return type >= 4 && type <= 7; }

    ModelResult DrawDown(const std::vector<pdVector>& cam, const std::vector<pdTexel>& p1,
                         const std::vector<pdTexel>& p2, const ModelTexture& t1, const ModelTexture& t2,
                         int type) {
        ModelResult result;
        const int n0 = static_cast<int>(cam.size());
        type_ = type;
        t1_ = t1;
        t2_ = t2;
        // Back faces, on the given vertices.
        const pdVector &a = cam[0], &b = cam[1], &c = cam[2];
        // Takes the sign of a · (b × c), which tells on which side of the polygon's plane the eye
        // at the origin lies. Zero counts as front-facing, so an edge-on polygon goes on, while
        // the negated comparison also drops a NaN. Only the first three vertices decide.
        float crossX = b.y * c.z - b.z * c.y;
        float crossY = b.z * c.x - b.x * c.z;
        float crossZ = b.x * c.y - b.y * c.x;
        if (!(a.x * crossX + a.y * crossY + a.z * crossZ <= 0.0f)) return result;

        // Near plane.
        std::vector<MV> poly;
        for (int i = 0; i < n0; ++i) {
            MV v{cam[i].x, cam[i].y, cam[i].z, {p1[i].row, p1[i].column, 0.0f, 0.0f, 0.0f}};
            if (Two(type)) v.c[3] = p2[i].row, v.c[4] = p2[i].column;
            poly.push_back(v);
        }
        bool allBehind = true, anyBehind = false;
        for (const MV& v : poly) {
            // A vertex exactly at 5 is in front. The limit also keeps the depth key within 32
            // bits: 2^34 / 5 is about 3.44e9, below 2^32, whereas a z of 4 would already reach
            // 2^32.
            if (v.z < 5.0f) {
                anyBehind = true;
            } else {
                allBehind = false;
            }
        }
        if (allBehind) return result;
        if (anyBehind) {
            std::vector<MV> out;
            for (int i = 0; i < n0; ++i) {
                const MV& va = poly[i];
                const MV& vb = poly[(i + 1) % n0];
                if (va.z >= 5.0f) out.push_back(va);
                if ((va.z >= 5.0f) != (vb.z >= 5.0f)) {
                    // The cut is always interpolated from the back vertex towards the front one,
                    // whichever way the edge runs. With directed rounding the starting end affects
                    // the last bit, so swapping them could change pixels. For back z = 1 and front
                    // z = 9, t is 4 / 8 = 0.5.
                    const MV& back = va.z < 5.0f ? va : vb;
                    const MV& front = va.z < 5.0f ? vb : va;
                    float t = (5.0f - back.z) / (front.z - back.z);
                    MV m;
                    m.x = back.x + t * (front.x - back.x);
                    m.y = back.y + t * (front.y - back.y);
                    // Stored outright, since interpolating z could round to just under 5.
                    m.z = 5.0f;
                    for (int k = 0; k < 5; ++k) m.c[k] = back.c[k] + t * (front.c[k] - back.c[k]);
                    out.push_back(m);
                }
            }
            poly = out;
        }

        // Projection into (x, y) = screen position, carried values per mapping.
        for (MV& v : poly) {
            float z = v.z;
            MV s;
            // Evaluated left to right, multiplying before dividing. Regrouping the terms could
            // round differently and break the bit-for-bit match.
            s.x = scale_ * v.x / z;
            s.y = scale_ * v.y / z;
            s.z = 0.0f;
            if (Persp(type)) {
                // Texture coordinates divided by z, and 1/z itself, are linear across the screen,
                // so they can be interpolated along edges and spans. DrawRow divides one by the
                // other to get the true coordinate back.
                s.c[0] = v.c[0] / z * 65536.0f;
                s.c[1] = v.c[1] / z * 65536.0f;
                s.c[2] = 1.0f / z;
                s.c[3] = v.c[3] / z * 65536.0f;
                s.c[4] = v.c[4] / z * 65536.0f;
            } else {
                s.c[0] = v.c[0] * 65536.0f;
                s.c[1] = v.c[1] * 65536.0f;
                // This is 2^34 / z, used directly as the depth key. Pixel keeps its upper 16 bits,
                // roughly 262144 / z, so z = 320 gives 819 and nearer points give larger values.
                s.c[2] = 17179869184.0f / z;
                s.c[3] = v.c[3] * 65536.0f;
                s.c[4] = v.c[4] * 65536.0f;
            }
            v = s;
        }

        // Window test and clipping.
        const float xl = static_cast<float>(xMin_), xr = static_cast<float>(xMax_);
        const float yt = static_cast<float>(yMin_), yb = static_cast<float>(yMax_);
        bool anyL = false, anyR = false, anyT = false, anyB = false;
        bool allL = true, allR = true, allT = true, allB = true;
        for (const MV& v : poly) {
            // The flags describe the polygon before any side is clipped. All vertices beyond one
            // side means nothing can show. A flagged side that an earlier clip has already cleared
            // is harmless, as ClipSide then returns its input unchanged.
            anyL |= v.x < xl, allL &= v.x < xl;
            anyR |= v.x > xr, allR &= v.x > xr;
            anyT |= v.y < yt, allT &= v.y < yt;
            anyB |= v.y > yb, allB &= v.y > yb;
        }
        if (allL || allR || allT || allB) return result;
        if (anyL) poly = ClipSide(poly, true, xl, true);
        if (anyR) poly = ClipSide(poly, true, xr, false);
        if (anyT) poly = ClipSide(poly, false, yt, true);
        if (anyB) poly = ClipSide(poly, false, yb, false);
        // A polygon can miss every rejection test and still pass outside a corner of the window,
        // in which case clipping leaves no usable shape.
        if (poly.size() < 3) return result;
        return Convert(poly);
    }

    // Walks the closed outline, keeps each vertex on the inner side and adds one where an edge
    // crosses the bound. A vertex exactly on the bound counts as inside. Vertex order is
    // preserved, which Convert needs for its two chains.
    static std::vector<MV> ClipSide(const std::vector<MV>& in, bool onX, float bound, bool keepAbove) {
        auto coord = [onX](const MV& v) { return onX ? v.x : v.y; };
        auto inside = [&](const MV& v) { return keepAbove ? coord(v) >= bound : coord(v) <= bound; };
        std::vector<MV> out;
        const size_t n = in.size();
        for (size_t i = 0; i < n; ++i) {
            const MV& a = in[i];
            const MV& b = in[(i + 1) % n];
            if (inside(a)) out.push_back(a);
            if (inside(a) != inside(b)) {
                // The fraction runs from a to b in outline order, not from the outer to the inner
                // end as at the near plane. With a at -421, b at -221 and the bound at -321, g is
                // -100 / -200 = 0.5. The divisor cannot be zero, because the two ends lie on
                // different sides.
                float g = (coord(a) - bound) / (coord(a) - coord(b));
                MV m;
                // Both coordinates are interpolated, then the clipped one is overwritten with the
                // bound itself so that rounding cannot leave it slightly off.
                m.x = a.x + g * (b.x - a.x);
                m.y = a.y + g * (b.y - a.y);
                m.z = 0.0f;
                for (int k = 0; k < 5; ++k) m.c[k] = a.c[k] + g * (b.c[k] - a.c[k]);
                (onX ? m.x : m.y) = bound;
                out.push_back(m);
            }
        }
        return out;
    }

    // State of one side of the polygon at the current row: x and the carried values with their
    // change per row, and depth a second time as integers, which the affine types use. lastRow is
    // the last row the edge covers.
    struct Edge {
        float x, dx;
        float c[5], dc[5];
        int64_t key, keyStep;
        int lastRow;
    };

    // An edge from u down to l whose first row is `row`, its values advanced from u by row - u.y.
    static Edge MakeEdge(const MV& u, const MV& l, int row) {
        // Starts zeroed, so a horizontal edge keeps zero slopes instead of dividing by zero. For
        // an edge from (0, 10.25) to (8, 14.25) starting at row 11, dx is 2, x begins at 0.75 * 2
        // = 1.5 and lastRow is 14.
        Edge e{};
        float dy = l.y - u.y;
        float pre = static_cast<float>(row) - u.y;
        if (dy != 0.0f) {
            e.dx = (l.x - u.x) / dy;
            for (int k = 0; k < 5; ++k) e.dc[k] = (l.c[k] - u.c[k]) / dy;
        }
        e.x = u.x + pre * e.dx;
        for (int k = 0; k < 5; ++k) e.c[k] = u.c[k] + pre * e.dc[k];
        // Value and step are floored separately and then added as integers, so this key can drift
        // from c[2] further down the edge.
        e.key = Floor64(e.c[2]);
        e.keyStep = Floor64(e.dc[2]);
        e.lastRow = static_cast<int>(std::floor(l.y));
        return e;
    }

    ModelResult Convert(const std::vector<MV>& in) {
        ModelResult result;
        const int n = static_cast<int>(in.size());
        // Counted here, after both clipping stages, so a polygon given with 51 vertices is
        // accepted if clipping leaves 50 or fewer, and one culled or wholly outside returns
        // earlier with no error.
        if (n > 50) {
            result.errorCode = 3;
            return result;
        }
        int top = -1;
        for (int i = 0; i < n; ++i) {
            // The highest vertex on the screen wins, the first one on a tie. Only values below
            // 10000 qualify; a NaN fails the comparison, and if no vertex qualifies the result is
            // error 4.
            if (in[i].y < 10000.0f && (top < 0 || in[i].y < in[top].y)) top = i;
        }
        if (top < 0) {
            result.errorCode = 4;
            return result;
        }
        std::vector<MV> v(n);
        // Rotated so that the top vertex is index 0, which lets the left chain count up from 0 and
        // the right chain count down from n.
        for (int i = 0; i < n; ++i) v[i] = in[(top + i) % n];
        const float topY = v[0].y;
        // Left chain forward from index li, right chain backward from index ri (n standing for 0).
        int li = 0, ri = n;
        while (li + 1 < n && v[li + 1].y == topY) ++li;
        while (ri - 1 > li + 1 && v[ri - 1].y == topY) --ri;
        // True when every vertex lies on the top row, leaving no edge that goes down. In a
        // triangle with a flat top, li is 1 and ri is 3, so both chains end at vertex 2 and
        // drawing goes ahead.
        if (li + 1 > ri - 1) return result;
        auto at = [&](int i) -> const MV& { return v[i % n]; };

        // The first row may lie exactly on the top vertex, hence ceil. Later edges start at
        // floor(u.y) + 1, because the edge that ended at u has already covered row floor(u.y).
        int row = static_cast<int>(std::ceil(topY));
        Edge left = MakeEdge(at(li), at(li + 1), row);
        Edge right = MakeEdge(at(ri), at(ri - 1), row);
        const bool persp = Persp(type_);
        const int nv = Two(type_) ? 5 : 3;
        float grad[5] = {};
        // Change per pixel along a row, worked out once and kept for the whole polygon. From a
        // single top point it comes from how fast the edges part: slopes dx -1 and 3 with value
        // changes 2 and 10 give -8 / -4 = 2. With a flat top, the two top vertices give it
        // directly.
        if (at(li).x == at(ri).x) {
            float den = left.dx - right.dx;
            for (int k = 0; k < nv; ++k) grad[k] = den != 0.0f ? (left.dc[k] - right.dc[k]) / den : 0.0f;
        } else {
            float den = at(ri).x - at(li).x;
            for (int k = 0; k < nv; ++k) grad[k] = (at(ri).c[k] - at(li).c[k]) / den;
        }
        // Points at a local array, so grad_ is valid only until Convert returns; DrawRow must not
        // be called from anywhere else.
        grad_ = grad;
        if (persp) {
            // Perspective depth is still 1/z here and needs the 2^34 factor; the affine value
            // below already contains it. Perspective texture steps are missing because DrawRow
            // derives them anew for each run of pixels.
            depthStep_ = static_cast<uint32_t>(Floor64(grad[2] * 17179869184.0f));
        } else {
            depthStep_ = static_cast<uint32_t>(Floor64(grad[2]));
            stepR1_ = Fraction(grad[0], t1_.lh);
            stepC1_ = Fraction(grad[1], t1_.lw);
            stepR2_ = nv > 3 ? Fraction(grad[3], t2_.lh) : 0u;
            stepC2_ = nv > 3 ? Fraction(grad[4], t2_.lw) : 0u;
        }

        for (;;) {
            // Replaces an edge once its last row is passed, and repeats because a short edge may
            // cover no row at all. The loop around it has no other exit than these returns, taken
            // when the two chains meet at the bottom vertex.
            while (left.lastRow < row) {
                ++li;
                if (li >= ri - 1) return result;
                const MV& u = at(li);
                left = MakeEdge(u, at(li + 1), static_cast<int>(std::floor(u.y)) + 1);
            }
            while (right.lastRow < row) {
                --ri;
                if (ri <= li + 1) return result;
                const MV& u = at(ri);
                right = MakeEdge(u, at(ri - 1), static_cast<int>(std::floor(u.y)) + 1);
            }
            const int last = std::min(left.lastRow, right.lastRow);
            // Rows outside the window still advance the edges, so values stay right when a later
            // row is drawn. Only the left edge carries texture and depth along; the right one
            // merely ends the span.
            for (; row <= last; ++row) {
                DrawRow(row, left, right, persp);
                left.x += left.dx;
                for (int k = 0; k < 5; ++k) left.c[k] += left.dc[k];
                left.key += left.keyStep;
                right.x += right.dx;
            }
        }
    }

    void DrawRow(int row, const Edge& left, const Edge& right, bool persp) {
        // Pixels strictly right of the left edge up to and including the right edge: 2.0 to 5.5
        // covers 3, 4 and 5. Polygons that share an edge therefore neither overlap nor leave a gap
        // along it.
        int first = static_cast<int>(std::floor(left.x)) + 1;
        int last = static_cast<int>(std::floor(right.x));
        // The program's safety rule: span ends inside the window.
        first = std::max(first, xMin_ + 1);
        last = std::min(last, xMax_);
        if (last < first || row < yMin_ || row > yMax_) return;
        const int count = last - first + 1;
        float c[5];
        // Measured after the clamp above, so values also skip any pixels cut from the start of the
        // span.
        const float adv = static_cast<float>(first) - left.x;
        for (int k = 0; k < 5; ++k) c[k] = left.c[k] + adv * grad_[k];
        const int index = centre_ + row * width_ + first;
        if (!persp) {
            uint32_t ar = Fraction(c[0], t1_.lh), ac = Fraction(c[1], t1_.lw);
            uint32_t br = Fraction(c[3], t2_.lh), bc = Fraction(c[4], t2_.lw);
            // Affine depth starts from the edge's integer key as it stands, without the advance to
            // the first pixel that the texture coordinates receive.
            uint32_t key = static_cast<uint32_t>(left.key);
            for (int i = 0; i < count; ++i) {
                Pixel(index + i, key, ar, ac, br, bc);
                ar += stepR1_, ac += stepC1_, br += stepR2_, bc += stepC2_, key += depthStep_;
            }
            return;
        }
        // Perspective: exact coordinates every 16 pixels and at the end of the remainder.
        float tz[4] = {c[0], c[1], c[3], c[4]};
        // Slot 2 is 1/z, the divisor for the other four, so it is kept apart from them here and in
        // tg.
        float iz = c[2];
        float start[4];
        for (int k = 0; k < 4; ++k) start[k] = tz[k] / iz;
        const int logs[4] = {t1_.lh, t1_.lw, t2_.lh, t2_.lw};
        uint32_t acc[4], step[4] = {};
        for (int k = 0; k < 4; ++k) acc[k] = Fraction(start[k], logs[k]);
        // Set once per span and then stepped evenly, which is enough because 1/z is linear along
        // the row. Only the texture coordinates need the repeated divisions.
        uint32_t key = static_cast<uint32_t>(Floor64(17179869184.0f * iz));
        const float tg[4] = {grad_[0], grad_[1], grad_[3], grad_[4]};
        int done = 0;
        while (done < count) {
            int left16 = count - done;
            int run = left16 >= 16 ? 16 : left16;
            // A full run aims at the pixel after it, where the next run starts. The last, shorter
            // one aims at its own final pixel, so no value beyond the span is used. A span of 40
            // gives runs of 16, 16 and 8 with 16, 16 and 7 steps; a single remaining pixel needs
            // no step.
            int steps = left16 >= 16 ? 16 : left16 - 1;
            if (steps > 0) {
                float fs = static_cast<float>(steps);
                for (int k = 0; k < 4; ++k) tz[k] = tz[k] + tg[k] * fs;
                iz = iz + fs * grad_[2];
                for (int k = 0; k < 4; ++k) {
                    float end = tz[k] / iz;
                    // The slope is taken between exact end points, but acc is never reset to them,
                    // so the truncation of each step carries on into the next run.
                    step[k] = Fraction((end - start[k]) / fs, logs[k]);
                    start[k] = end;
                }
            }
            for (int i = 0; i < run; ++i) {
                Pixel(index + done + i, key, acc[0], acc[1], acc[2], acc[3]);
                for (int k = 0; k < 4; ++k) acc[k] += step[k];
                key += depthStep_;
            }
            done += run;
        }
    }

    void Pixel(int index, uint32_t key, uint32_t ar, uint32_t ac, uint32_t br, uint32_t bc) {
        const uint16_t k = static_cast<uint16_t>(key >> 16);
        // Larger keys are nearer. An equal key passes, so of two polygons at the same depth the
        // later one shows, and a buffer of zeros accepts everything.
        if (k < depth_[index]) return;
        const uint32_t texel = Fetch(t1_, ar, ac);
        uint32_t& px = screen_[index];
        switch (type_) {
            case 0:
            case 1:
                px = texel;
                break;
            case 2:
            case 3:
                // Averages by halving both colours. The mask drops the bit that the shift moves
                // down from the channel above, so 0xFF with 0xFF gives 127 + 127 = 254, and the
                // top byte ends up 0.
                px = ((texel >> 1) & 0x7F7F7Fu) + ((px >> 1) & 0x7F7F7Fu);
                break;
            case 8:
            case 9:
                px = PerChannel(px, texel, true, texel);
                break;
            case 4:
            case 6:
                px = PerChannel(texel, Fetch(t2_, br, bc), true, texel);
                break;
            // Types 5 and 7: the second texture is subtracted from the first.
            default:
                px = PerChannel(texel, Fetch(t2_, br, bc), false, texel);
                break;
        }
        // Types 8 and 9 add light to the screen but leave depth alone, so they do not hide
        // anything drawn after them.
        if (type_ != 8 && type_ != 9) depth_[index] = k;
    }

    int width_, height_;
    uint32_t* screen_;
    uint16_t* depth_;
    int xMin_, xMax_, yMin_, yMax_, centre_;
    float scale_;
    int type_ = 0;
    ModelTexture t1_, t2_;
    const float* grad_ = nullptr;
    uint32_t depthStep_ = 0, stepR1_ = 0, stepC1_ = 0, stepR2_ = 0, stepC2_ = 0;
};

// A screen and depth buffer in a given state, drawn by the program and by the model.
struct Scene {
    // Both vectors must hold 640 * 480 entries, the size DrawBoth uses for the target and the
    // model.
    std::vector<uint32_t> screen;
    std::vector<uint16_t> depth;
};

struct Outcome {
    Scene program, model;
    int programError = 0, modelError = 0;
};

// Gives both sides identical copies of the starting state and returns what each made of it. p1 and
// p2 need an entry for each vertex of cam.
Outcome DrawBoth(const Scene& start, const std::vector<pdVector>& cam, const std::vector<pdTexel>& p1,
                 const std::vector<pdTexel>& p2, const std::vector<uint32_t>& tex1, int w1, int h1,
                 const std::vector<uint32_t>& tex2, int w2, int h2, int type) {
    Outcome o{start, start};
    RasterTarget t;
    t.screen = start.screen;
    // Bound again because the context holds a raw pointer and the vector has just been assigned
    // to.
    pd3DsoftSetScreen(&t.ctx, t.screen.data());
    std::memcpy(t.ctx.depth, start.depth.data(), start.depth.size() * sizeof(uint16_t));
    // Cleared just before the call so that the code read afterwards belongs to this polygon.
    ResetErrorReport();
    UV_Tex_Poly(&t.ctx, static_cast<int>(cam.size()), cam.data(), p1.data(), p2.data(), tex1.data(), w1, h1,
                tex2.data(), w2, h2, type);
    o.programError = GetLastErrorCode();
    o.program.screen = t.screen;
    std::memcpy(o.program.depth.data(), t.ctx.depth, o.program.depth.size() * sizeof(uint16_t));
    Model m(640, 480, o.model.screen.data(), o.model.depth.data());
    o.modelError = m.Draw(cam, p1, p2, MakeModelTexture(tex1.data(), w1, h1),
                          MakeModelTexture(tex2.data(), w2, h2), type)
                       .errorCode;
    return o;
}

// Index of the first pixel or depth value that differs, or -1.
long FirstDifference(const Outcome& o) {
    for (size_t i = 0; i < o.program.screen.size(); ++i) {
        if (o.program.screen[i] != o.model.screen[i] || o.program.depth[i] != o.model.depth[i])
            return static_cast<long>(i);
    }
    return -1;
}

// Counts positions where colour or depth changed. A pixel redrawn with the values it already had
// is not counted.
int Changed(const Scene& start, const Scene& after) {
    int n = 0;
    for (size_t i = 0; i < start.screen.size(); ++i)
        n += start.screen[i] != after.screen[i] || start.depth[i] != after.depth[i];
    return n;
}

Scene EmptyScene() {
    return {std::vector<uint32_t>(640 * 480, 0), std::vector<uint16_t>(640 * 480, 0)};
}

TEST(RasterizerArithmetic, ExamplePixelDepthRoundsDownward) {
    std::vector<pdVector> cam = {{10.420826f, 5.38584423f, 15.9578247f},
                                 {8.45068741f, 4.94594717f, 13.922473f},
                                 {83.6469345f, 51.3413925f, 131.373962f}};
    std::vector<pdTexel> pairs(3);
    std::vector<uint32_t> tex(4, 0x123456);
    Outcome o = DrawBoth(EmptyScene(), cam, pairs, pairs, tex, 2, 2, tex, 2, 2, kPolyAffine);
    // The position is (205, 119) from the centre. A fixed number is checked on both sides because
    // comparing them with each other would miss an error they share.
    EXPECT_EQ(o.program.depth[359 * 640 + 525], 0x1DCD);
    EXPECT_EQ(o.model.depth[359 * 640 + 525], 0x1DCD);
    EXPECT_EQ(FirstDifference(o), -1);
}

// A regular 51-gon of radius 200 pixels around a screen position, front-facing unless reversed.
std::vector<pdVector> Gon51(float sx, float sy, bool reversed) {
    std::vector<pdVector> v;
    for (int i = 0; i < 51; ++i) {
        float a = -6.2831853f * static_cast<float>(i) / 51.0f;
        // The negative angle sets the winding that passes the facing test; reversing the list
        // gives the culled version. 51 is one more than Convert accepts.
        v.push_back(AtScreen(sx + 200.0f * std::cos(a), sy + 200.0f * std::sin(a), 320.0f));
    }
    if (reversed) std::reverse(v.begin(), v.end());
    return v;
}

TEST(RasterizerArithmetic, VertexLimitCountsAfterClipping) {
    struct {
        const char* what;
        float sx, sy;
        bool reversed;
        int error;
        bool draws;
    } cases[] = {{"on the screen", 0, 0, false, 3, false},
                 {"straddling the left edge", -400, 0, false, 0, true},
                 {"straddling the bottom edge", 0, 300, false, 0, true},
                 {"culled", 0, 0, true, 0, false},
                 {"wholly off the screen", 900, 0, false, 0, false}};
    std::vector<uint32_t> tex(16, 0x00ABCDEF);
    std::vector<pdTexel> pairs(51);
    for (const auto& c : cases) {
        // One single-texture affine type, one perspective and one with two textures. The visible
        // part in the straddling cases is well above the 10000 pixels asked for below.
        for (int type : {kPolyAffine, kPolyPersp, kPolyAffineAdd2}) {
            const Scene start = EmptyScene();
            Outcome o =
                DrawBoth(start, Gon51(c.sx, c.sy, c.reversed), pairs, pairs, tex, 4, 4, tex, 4, 4, type);
            EXPECT_EQ(o.programError, c.error) << c.what << " type " << type;
            EXPECT_EQ(o.modelError, c.error) << c.what << " type " << type;
            EXPECT_EQ(Changed(start, o.program) > 10000, c.draws) << c.what << " type " << type;
            EXPECT_EQ(FirstDifference(o), -1) << c.what << " type " << type;
        }
    }
}

// A convex polygon of n vertices on an ellipse in camera space.
std::vector<pdVector> Ellipse(std::mt19937& rng, int n) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    // Multiplying two random factors favours small depths, so a good share of the polygons comes
    // close to or crosses the near plane at 5.
    float z = 2.0f + 150.0f * (0.5f + 0.5f * u(rng)) * (0.5f + 0.5f * u(rng));
    // The window's edges are at x / z = 1 and y / z = 0.75, so centres reach beyond them and
    // clipping and rejection both occur.
    float cx = u(rng) * 1.2f * z, cy = u(rng) * 0.9f * z;
    float size = (0.02f + 0.6f * std::abs(u(rng)) * std::abs(u(rng))) * z;
    float ax[3] = {u(rng) * size, u(rng) * size, u(rng) * size};
    float bx[3] = {u(rng) * size, u(rng) * size, u(rng) * size};
    std::vector<float> angles(n);
    for (float& a : angles) a = 3.14159265f * (u(rng) + 1.0f);
    // In order of angle the vertices go round the ellipse once, which makes the outline convex.
    std::sort(angles.begin(), angles.end());
    std::vector<pdVector> v;
    for (float a : angles) {
        float c = std::cos(a), s = std::sin(a);
        v.push_back({cx + c * ax[0] + s * bx[0], cy + c * ax[1] + s * bx[1], z + c * ax[2] + s * bx[2]});
    }
    return v;
}

std::string Listed(const std::vector<pdVector>& cam) {
    std::ostringstream out;
    // Nine significant digits are enough to restore a float exactly, so a failing case can be
    // rebuilt from the message.
    out.precision(9);
    for (const pdVector& p : cam) out << " (" << p.x << ", " << p.y << ", " << p.z << ")";
    return out.str();
}

// The model's facing test in double precision. Near zero the two may disagree, which does no harm,
// as this one only chooses the winding of the input.
bool FrontFacing(const std::vector<pdVector>& v) {
    const pdVector &a = v[0], &b = v[1], &c = v[2];
    double cx = double(b.y) * c.z - double(b.z) * c.y, cy = double(b.z) * c.x - double(b.x) * c.z,
           cz = double(b.x) * c.y - double(b.y) * c.x;
    return a.x * cx + a.y * cy + a.z * cz <= 0.0;
}

std::vector<uint32_t> RandomTexture(std::mt19937& rng, int w, int h) {
    std::vector<uint32_t> t(static_cast<size_t>(w) * h);
    for (uint32_t& p : t) p = rng() & 0x00FFFFFFu;
    return t;
}

TEST(RasterizerArithmetic, RandomPolygonsMatchTheModel) {
    // The fixed seed makes the cases repeatable. Adding, removing or reordering a draw from rng
    // changes every case after it.
    std::mt19937 rng(20270103);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // A background of random pixels and depths that some polygons pass and some do not.
    Scene start = EmptyScene();
    for (uint32_t& p : start.screen) p = rng();
    // Keys near 8000 correspond to a z of about 33, so nearer polygons pass everywhere while more
    // distant ones are hidden in places.
    for (uint16_t& d : start.depth) d = static_cast<uint16_t>(rng() % 8000u);
    const int kCases = 3000;
    int drawn = 0, clipped = 0;
    for (int i = 0; i < kCases; ++i) {
        // The periods 10, 7 and 13 share no factor, so polygons with more vertices and edge-on
        // triangles come up with every type.
        const int type = i % 10;
        const int n = i % 7 == 0 ? 4 + static_cast<int>(rng() % 5) : 3;
        std::vector<pdVector> cam = Ellipse(rng, n);
        if (n == 3 && i % 13 == 5) {
            // Nearly edge-on to the eye: the third vertex on the line through the other two,
            // a hair off it, so that the facing test decides near zero.
            const pdVector &a = cam[0], &b = cam[1];
            float t = unit(rng), e = (unit(rng) - 0.5f) * 1e-5f;
            cam[2] = {a.x + t * (b.x - a.x) * 1.5f + e, a.y + t * (b.y - a.y) * 1.5f - e,
                      a.z + t * (b.z - a.z) * 1.5f};
        }
        // Most back-facing polygons are turned round so that they draw; about one in eight stays
        // as it is to exercise culling.
        if (!FrontFacing(cam) && rng() % 8 != 0) std::reverse(cam.begin(), cam.end());
        // Powers of two from 2 to 256, and from 2 to 64 for the second texture, as the shifts in
        // Fetch and Fraction require.
        const int w1 = 2 << (rng() % 8), h1 = 2 << (rng() % 8), w2 = 2 << (rng() % 6), h2 = 2 << (rng() % 6);
        std::vector<uint32_t> tex1 = RandomTexture(rng, w1, h1), tex2 = RandomTexture(rng, w2, h2);
        std::vector<pdTexel> p1, p2;
        for (int k = 0; k < n; ++k) {
            // From -1.5 to 2.5 texture heights, so negative and repeating coordinates are covered.
            p1.push_back({(unit(rng) * 4.0f - 1.5f) * static_cast<float>(h1),
                          (unit(rng) * 4.0f - 1.5f) * static_cast<float>(w1)});
            p2.push_back({(unit(rng) * 3.0f - 1.0f) * static_cast<float>(h2),
                          (unit(rng) * 3.0f - 1.0f) * static_cast<float>(w2)});
        }
        // The same inputs are drawn from the same start with the setting on and off, and both must
        // match the model exactly.
        for (int simd : {1, 0}) {
            pd3DsoftSetSimd(simd);
            Outcome o = DrawBoth(start, cam, p1, p2, tex1, w1, h1, tex2, w2, h2, type);
            long d = FirstDifference(o);
            // The message is evaluated only on failure, so d is never -1 where it is used as an
            // index.
            ASSERT_EQ(d, -1) << "case " << i << " type " << type << " simd " << simd << " at column "
                             << d % 640 << " row " << d / 640 << ": pixel " << std::hex << o.program.screen[d]
                             << " depth " << o.program.depth[d] << ", the model " << o.model.screen[d]
                             << " depth " << o.model.depth[d] << "; vertices" << Listed(cam);
            ASSERT_EQ(o.programError, o.modelError) << "case " << i;
            // Counted in one of the two passes only, so each case adds at most 1.
            if (simd) {
                int changed = Changed(start, o.program);
                drawn += changed > 0;
                bool outside = false;
                for (const pdVector& p : cam) {
                    outside |= p.z < 5.0f || std::abs(320.0f * p.x / p.z) > 320.0f ||
                               std::abs(320.0f * p.y / p.z) > 240.0f;
                }
                clipped += changed > 0 && outside;
            }
        }
    }
    // The setting is not tied to a context, so it is put back to 1 for whatever runs next.
    pd3DsoftSetSimd(1);
    // The cases reach every path: most draw, many of those clipped at the screen or near plane.
    EXPECT_GT(drawn, kCases / 2) << clipped;
    // More than 1500 cases must draw and more than 300 of those must reach past the window or near
    // plane. Otherwise the comparison could pass on polygons that never produce a pixel.
    EXPECT_GT(clipped, kCases / 10);
}

}  // namespace
