/*
 * Implements a small 3D device: camera and world matrices, render blocks, and the drawing of
 * textured triangles and sprites into a caller's pixel buffer. The base class holds the state and
 * its checks; the software class adds a rasterizer and calls the base to open a block. Drawing is
 * accepted only between a Start or Continue call and EndRender, which share the rendering flag.
 * Points are row vectors: Transform takes them through the combined matrix to camera space, and
 * the rasterizer gets those results. Failures are reported through ReportError and the call
 * returns without drawing.
 */
#include "engine3d/pd3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine3d/raster_math.h"
#include "engine3d/sprites.h"

namespace {

constexpr int kFallbackSize = 64;

// Writes only the diagonal, so the other twelve elements have to arrive as zero from pdMatrix's
// own initialization. BasisView relies on the same for the first three elements of its last
// column.
pdMatrix Identity() {
    pdMatrix m;
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
    return m;
}

// x * y: applies x first, then y.
pdMatrix Product(const pdMatrix& x, const pdMatrix& y) {
    pdMatrix out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += x.at(r, k) * y.at(k, c);
            out.at(r, c) = sum;
        }
    }
    return out;
}

// With this order of terms, up (0, 1, 0) crossed with forward (0, 0, 1) gives right (1, 0, 0),
// which is what the view matrices are built on.
pdVector Cross(const pdVector& a, const pdVector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const pdVector& a, const pdVector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A zero vector has no direction and stays as it is, which avoids a division by zero.
void NormalizeInPlace(pdVector& v) {
    float length = std::sqrt(Dot(v, v));
    if (length != 0.0f) {
        v.x /= length;
        v.y /= length;
        v.z /= length;
    }
}

// Turns the first axis of a pair towards the second: axis 2 at 90 degrees takes x (1, 0, 0) to y
// (0, 1, 0), and axis 1 takes z to x. The angle is in radians. Any other axis number gives the
// identity.
pdMatrix AxisRotation(float angle, int axis) {
    pdMatrix out = Identity();
    static const int kPairs[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    if (axis < 0 || axis > 2) return out;
    float c = std::cos(angle);
    float s = std::sin(angle);
    int i = kPairs[axis][0];
    int j = kPairs[axis][1];
    out.at(i, i) = c;
    out.at(i, j) = s;
    out.at(j, i) = -s;
    out.at(j, j) = c;
    return out;
}

// The offset sits in the last row because points are multiplied from the left as rows.
pdMatrix Translation(const pdVector& v) {
    pdMatrix out = Identity();
    out.at(3, 0) = v.x;
    out.at(3, 1) = v.y;
    out.at(3, 2) = v.z;
    return out;
}

// Rows (r.x, u.x, f.x, 0), (r.y, u.y, f.y, 0), (r.z, u.z, f.z, 0), (-r.p, -u.p, -f.p, 1).
pdMatrix BasisView(const pdVector& r, const pdVector& u, const pdVector& f, const pdVector& p) {
    pdMatrix m;
    m.at(0, 0) = r.x, m.at(0, 1) = u.x, m.at(0, 2) = f.x;
    m.at(1, 0) = r.y, m.at(1, 1) = u.y, m.at(1, 2) = f.y;
    m.at(2, 0) = r.z, m.at(2, 1) = u.z, m.at(2, 2) = f.z;
    // The negated dot products bring p itself to the origin. With p = (0, 0, -5) and f = (0, 0, 1)
    // the last one is 5, so the world origin lies at depth 5.
    m.at(3, 0) = -Dot(r, p), m.at(3, 1) = -Dot(u, p), m.at(3, 2) = -Dot(f, p), m.at(3, 3) = 1.0f;
    return m;
}

}  // namespace

// Paints two round glows into a 64 x 64 picture: one centred at row 38, column 48 that feeds red,
// the other at row 58, column 18 that feeds green. Blue comes from the sum of both. The caller
// supplies room for all 4096 pixels.
void MakeFallbackTexture(uint32_t* pixels) {
    for (int r = 0; r < kFallbackSize; ++r) {
        for (int c = 0; c < kFallbackSize; ++c) {
            int n = 58 - r;
            int m = 18 - c;
            double a = 1.0 - std::sqrt(static_cast<double>((m + 30) * (m + 30) + (n - 20) * (n - 20))) / 32.0;
            // The even power grows again beyond a distance of 32, where a is negative. At row 0,
            // column 0 the distance is about 61, a is about -0.91 and the red glow is back at
            // roughly 178.
            double bigA = a * a * a * a * 256.0;
            float b = static_cast<float>(1.0 - std::sqrt(static_cast<double>(m * m + n * n)) / 32.0);
            double bd = b;
            // The cube keeps its sign, so green falls below zero far from its centre; at the
            // centre it reaches 256 + 30 = 286. Both ends need the clamp below before the channels
            // are packed.
            float bigB = static_cast<float>(bd * bd * bd * 256.0);
            int red = static_cast<int>(bigA + 30.0) + c / 10;
            int green = static_cast<int>(static_cast<double>(bigB) + 30.0);
            int t = static_cast<int>(bigA + static_cast<double>(bigB) + 30.0);
            int blue = t * t / 256 + r / 10;
            red = std::clamp(red, 0, 255);
            green = std::clamp(green, 0, 255);
            blue = std::clamp(blue, 0, 255);
            pixels[r * kFallbackSize + c] = static_cast<uint32_t>(red) << 16 |
                                            static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue);
        }
    }
    // Has to come after the loops, which also write this pixel.
    pixels[0] = 0;
}

// Picks the rasterizer's polygon type from the blend flags and the depth range. Flags are tested
// in a fixed order, so half transparency wins over additive, and additive over the two-texture
// modes. Depths 100 to 105 give 0.05 and count as flat, so the affine variant is used; 100 to 120
// give 0.2 and need the perspective one. A nearest depth of zero or less is not flat, which also
// keeps the division valid. twoTextures may be null.
int pd3DChoosePolyType(float zmin, float zmax, int flags, bool* twoTextures) {
    // Flat in depth: the depth range is within 10 % of the nearest depth.
    bool flat = zmin > 0.0f && (zmax - zmin) / zmin <= 0.1f;
    bool two = false;
    int type;
    if (flags & kTriHalfTransparent) {
        type = flat ? kPolyAffineHalf : kPolyPerspHalf;
    } else if (flags & kTriAdditive) {
        type = flat ? kPolyAffineAdditive : kPolyPerspAdditive;
    } else if (flags & kTriAddTexture2) {
        type = flat ? kPolyAffineAdd2 : kPolyPerspAdd2;
        two = true;
    } else if (flags & kTriSubTexture2) {
        type = flat ? kPolyAffineSub2 : kPolyPerspSub2;
        two = true;
    } else {
        type = flat ? kPolyAffine : kPolyPersp;
    }
    if (twoTextures) *twoTextures = two;
    return type;
}

// Construction and destruction.

pd3D::pd3D(int /*reserved*/, int width, int height) {
    // Refused sizes return before maxWidth is stored; the derived constructor recognizes a failed
    // base by maxWidth still being 0. Both dimensions must be even and at least 2, so 641 x 480 is
    // refused.
    if (width < 2 || height < 2) {
        ReportError(10, "illegal screen width/height in pd3D::pd3D");
        return;
    }
    if (width % 2 != 0 || height % 2 != 0) {
        ReportErrorf(10, "odd screen dimension in pd3D::pd3D (%i x %i)", width, height);
        return;
    }
    screen = nullptr;
    source = nullptr;
    maxWidth = width;
    maxHeight = height;
    // The non-throwing form yields null on failure, so the error goes to the report and not out of
    // the constructor as an exception.
    fallbackMemory.reset(new (std::nothrow) uint32_t[kFallbackSize * kFallbackSize]);
    if (!fallbackMemory) {
        ReportError(1, "Out of memory in pd3D::pd3D");
        return;
    }
    MakeFallbackTexture(fallbackMemory.get());
    for (pdTextureSlot& t : textures) t = pdTextureSlot{};
    // Slot 0 is the texture that TexturedTri falls back to for handles out of range. Its block
    // pointer equals the fallback memory, and the destructor compares the two before it frees that
    // memory.
    textures[0].pixels = fallbackMemory.get();
    textures[0].block = fallbackMemory.get();
    textures[0].width = kFallbackSize;
    textures[0].height = kFallbackSize;
    camMatrix = Identity();
    worldMatrix = Identity();
    UpdateDerivedMatrices();
}

pd3D::~pd3D() {
    if (fallbackMemory && textures[0].block == fallbackMemory.get()) {
        fallbackMemory.reset();
        textures[0] = pdTextureSlot{};
    }
    // Detaches each texture manager from the device, so that none keeps a pointer to a destroyed
    // one. The textures are released while the device pointer is still set, and next is read
    // before it is cleared.
    while (managers != nullptr) {
        pdTextureManager* manager = managers;
        manager->ReleaseAllTextures();
        manager->device = nullptr;
        managers = manager->next;
        manager->next = nullptr;
    }
    initialized = 0;
}

pd3Dsoftware::pd3Dsoftware(int reserved, int width, int height) : pd3D(reserved, width, height) {
    // A device whose base part failed has no valid size or fallback texture; it stays
    // uninitialized so that every later call is refused.
    if (maxWidth == 0 || !fallbackMemory) return;
    if (!Init_pd3DsoftRender(&raster, nullptr, width, height, 1.0f)) return;
    // Must be set before the calls below, since SetZoom and the matrix setters refuse to work on
    // an uninitialized device.
    initialized = 1;
    SetZoom(1.0f);
    SetCamMatrix(pdMatrix(Identity()));
    SetWorldMatrix(pdMatrix(Identity()));
    DirectNewTexture("$$dummy$$", fallbackMemory.get(), kFallbackSize, kFallbackSize);
}

pd3Dsoftware::~pd3Dsoftware() {
    // Starts at 1 because slot 0 holds the fallback picture, whose memory the base destructor
    // frees afterwards.
    for (int h = 1; h < textureCount; ++h) {
        if (textures[h].pixels != nullptr) DirectDelTexture(h);
    }
    pd3DsoftReleaseDepth(&raster);
}

// Derived matrices.

void pd3D::UpdateDerivedMatrices() {
    // Has to run after every change of camMatrix or worldMatrix, because Transform and
    // TransformNormal read only the results. A point goes through the world matrix first, then the
    // camera.
    transMatrix = Product(worldMatrix, camMatrix);
    normalMatrix = transMatrix;
    // Scales the first three columns to unit length, which takes a uniform scale out of the
    // normals: with a world scale of 3 and a pure rotation as camera, each column has length 3 and
    // is divided by it. A column of zeros is left alone.
    for (int c = 0; c < 3; ++c) {
        float x = normalMatrix.at(0, c), y = normalMatrix.at(1, c), z = normalMatrix.at(2, c);
        float length = std::sqrt(x * x + y * y + z * z);
        if (length == 0.0f) continue;
        for (int r = 0; r < 3; ++r) normalMatrix.at(r, c) /= length;
    }
}

// Base operations that the software back end replaces.

void pd3D::SetZoom(float) {
    if (!initialized) ReportError(8, "illegal call to pd3D::SetZoom, pd3D not initialized");
}

int pd3D::IsRendering() {
    if (!initialized) {
        ReportError(8, "illegal call to pd3D::IsRendering, pd3D not initialized");
        return 0;
    }
    return rendering;
}

void pd3D::TexturedTri(const pdVector*, const pdUV*, const pdUV*, int, int, int) {
    if (!initialized) ReportError(8, "illegal call to pd3D::TexturedTri, pd3D not initialized");
}

void pd3D::Sprite3D(const pdVector&, float, float, int, int) {
    if (!initialized) ReportError(8, "illegal call to pd3D::Sprite3D, pd3D not initialized");
}

// Camera and transforms.

void pd3D::SetCamera(const pdVector& position, float yaw, float pitch, float roll) {
    if (!initialized) {
        ReportError(8, "illegal call to pd3D::SetCamera, pd3D not initialized");
        return;
    }
    // The camera's placement is undone by moving the world by the negated position and then
    // turning it by yaw about y, pitch about x and roll about z. The order matters: turning first
    // would swing the offset around as well.
    pdVector back{-position.x, -position.y, -position.z};
    camMatrix = Product(Product(Product(Translation(back), AxisRotation(yaw, 1)), AxisRotation(pitch, 0)),
                        AxisRotation(roll, 2));
    UpdateDerivedMatrices();
}

void pd3D::SetCameraLookAt(const pdVector& eye, const pdVector& target, const pdVector& up) {
    if (!initialized) {
        ReportError(8, "illegal call to pd3D::SetCameraLookAt, pd3D not initialized");
        return;
    }
    // Builds a right-handed set of cross products from forward and up. The eye must differ from
    // the target and up must not be parallel to the view direction, since otherwise r becomes zero
    // and the x and y columns of the view vanish. u needs no normalizing, as f and r are
    // perpendicular unit vectors.
    pdVector f{target.x - eye.x, target.y - eye.y, target.z - eye.z};
    NormalizeInPlace(f);
    pdVector r = Cross(up, f);
    NormalizeInPlace(r);
    pdVector u = Cross(f, r);
    camMatrix = BasisView(r, u, f, eye);
    UpdateDerivedMatrices();
}

void pd3D::SetCamMatrix(const pdMatrix& matrix) {
    if (!initialized) {
        ReportError(8, "illegal call to pd3D::SetCamMatrix, pd3D not initialized");
        return;
    }
    camMatrix = matrix;
    UpdateDerivedMatrices();
}

void pd3D::GetCamMatrix(pdMatrix& matrix) {
    if (!initialized) {
        ReportError(8, "illegal call to pd3D::GetCamMatrix, pd3D not initialized");
        return;
    }
    matrix = camMatrix;
}

void pd3D::SetWorldMatrix(const pdMatrix& matrix) {
    if (!initialized) {
        ReportError(8, "illegal call to pd3D::SetWorldMatrix, pd3D not initialized");
        return;
    }
    worldMatrix = matrix;
    UpdateDerivedMatrices();
}

void pd3D::GetWorldMatrix(pdMatrix& matrix) {
    if (!initialized) {
        ReportError(8, "illegal call to pd3D::GetWorldMatrix, pd3D not initialized");
        return;
    }
    matrix = worldMatrix;
}

// Gives camera-space coordinates with no perspective division; z is the depth that the drawing
// methods use. The result is built in a local first, so out and in may be the same vector.
void pd3D::Transform(pdVector& out, const pdVector& in) {
    if (!initialized) {
        ReportError(8, "illegal call to pd3D::Transform, pd3D not initialized");
        return;
    }
    const pdMatrix& m = transMatrix;
    pdVector v{in.x * m.at(0, 0) + in.y * m.at(1, 0) + in.z * m.at(2, 0) + m.at(3, 0),
               in.x * m.at(0, 1) + in.y * m.at(1, 1) + in.z * m.at(2, 1) + m.at(3, 1),
               in.x * m.at(0, 2) + in.y * m.at(1, 2) + in.z * m.at(2, 2) + m.at(3, 2)};
    out = v;
}

// Leaves out the last matrix row, because a direction must turn with the object but not move with
// it. Here too, out may be the same vector as in.
void pd3D::TransformNormal(pdVector& out, const pdVector& in) {
    if (!initialized) {
        ReportError(8, "illegal call to pd3D::TransformNormal, pd3D not initialized");
        return;
    }
    const pdMatrix& m = normalMatrix;
    pdVector v{in.x * m.at(0, 0) + in.y * m.at(1, 0) + in.z * m.at(2, 0),
               in.x * m.at(0, 1) + in.y * m.at(1, 1) + in.z * m.at(2, 1),
               in.x * m.at(0, 2) + in.y * m.at(1, 2) + in.z * m.at(2, 2)};
    out = v;
}

// Utilities that do not touch the device state.

void pd3D::CreateIdentityMatrix(pdMatrix& out) {
    out = Identity();
}

// The operands are swapped on the way to Product, so b is applied first and then a. Product
// returns a new matrix, so out may also be one of the inputs.
void pd3D::MultiplyMatrix(pdMatrix& out, const pdMatrix& a, const pdMatrix& b) {
    out = Product(b, a);
}

void pd3D::CreateTransMatrix(pdMatrix& out, const pdVector& v) {
    out = Translation(v);
}

// An illegal axis is reported, yet out is still set, to the identity.
void pd3D::CreateAxisRotMatrix(pdMatrix& out, float angle, int axis) {
    out = AxisRotation(angle, axis);
    if (axis < 0 || axis > 2) ReportError(10, "illegal axis constant in pd3D::CreateAxisRotMatrix");
}

// Rotates about any line: v moves the line onto the z axis, the turn is made there, and w moves
// everything back. The direction needs no unit length but must not be zero.
void pd3D::CreateLineRotMatrix(pdMatrix& out, float angle, const pdVector& point, const pdVector& direction) {
    pdVector d = direction;
    NormalizeInPlace(d);
    // Takes a helper axis that cannot be parallel to d. For d = (0, 1, 0) it is the x axis, which
    // gives r = (0, 0, 1) and u = (1, 0, 0); with the y axis the cross product would be zero.
    pdVector h = std::fabs(d.y) > std::fabs(d.x) ? pdVector{1.0f, 0.0f, 0.0f} : pdVector{0.0f, 1.0f, 0.0f};
    pdVector r = Cross(h, d);
    NormalizeInPlace(r);
    pdVector u = Cross(d, r);
    pdMatrix v = BasisView(r, u, d, point);
    // w is the inverse of v: the basis vectors stand in rows instead of columns, and point is the
    // plain offset.
    pdMatrix w = Identity();
    w.at(0, 0) = r.x, w.at(0, 1) = r.y, w.at(0, 2) = r.z;
    w.at(1, 0) = u.x, w.at(1, 1) = u.y, w.at(1, 2) = u.z;
    w.at(2, 0) = d.x, w.at(2, 1) = d.y, w.at(2, 2) = d.z;
    w.at(3, 0) = point.x, w.at(3, 1) = point.y, w.at(3, 2) = point.z;
    out = Product(Product(v, AxisRotation(angle, 2)), w);
}

void pd3D::CreateScaleMatrix(pdMatrix& out, float factor) {
    out = Identity();
    // The last diagonal element stays 1, so an offset in a matrix multiplied with this one from
    // the right is kept unscaled.
    out.m[0] = out.m[5] = out.m[10] = factor;
}

void pd3D::Normalize(pdVector& v) {
    NormalizeInPlace(v);
}

void pd3D::CrossProduct(pdVector& out, const pdVector& a, const pdVector& b) {
    out = Cross(a, b);
}

float pd3D::DotProduct(const pdVector& a, const pdVector& b) {
    return Dot(a, b);
}

// Changes a itself and returns it, so calls can be chained.
pdVector& pd3D::AddVector(pdVector& a, const pdVector& b) {
    a.x += b.x;
    a.y += b.y;
    a.z += b.z;
    return a;
}

pdVector& pd3D::SubVector(pdVector& a, const pdVector& b) {
    a.x -= b.x;
    a.y -= b.y;
    a.z -= b.z;
    return a;
}

// Render blocks, base part.

void pd3D::StartRender(uint32_t* screenPixels, const uint32_t* sourcePixels, int width, int height) {
    // The flag and pointers are stored only after every check has passed. The methods return
    // nothing, so the software versions read rendering afterwards to learn whether the block was
    // opened.
    if (!initialized) return ReportError(8, "illegal call to pd3D::StartRender, pd3D not initialized");
    if (rendering) return ReportError(8, "illegal call to pd3D::StartRender, pd3D already started");
    if (width > maxWidth || height > maxHeight) {
        return ReportError(10, "screen width/height to big in pd3D::StartRender");
    }
    if (screenPixels == nullptr) return ReportError(12, "screen was null in StartRender");
    if (sourcePixels == nullptr) return ReportError(12, "source was null in StartRender");
    rendering = 1;
    screen = screenPixels;
    source = sourcePixels;
}

// The colour is ignored here; the software version does the filling once this check has passed.
void pd3D::StartRenderColorBack(uint32_t* screenPixels, uint32_t, int width, int height) {
    if (!initialized)
        return ReportError(8, "illegal call to pd3D::StartRenderColorBack, pd3D not initialized");
    if (rendering) return ReportError(8, "illegal call to pd3D::StartRenderColorBack, pd3D already started");
    if (width > maxWidth || height > maxHeight) {
        return ReportError(10, "screen width/height to big in pd3D::StartRenderColorBack");
    }
    if (screenPixels == nullptr) return ReportError(12, "screen was null in StartRenderColorBack");
    rendering = 1;
    screen = screenPixels;
    source = nullptr;
}

void pd3D::StartRenderNoBack(uint32_t* screenPixels, int width, int height) {
    if (!initialized) return ReportError(8, "illegal call to pd3D::StartRenderNoBack, pd3D not initialized");
    if (rendering) return ReportError(8, "illegal call to pd3D::StartRenderNoBack, pd3D already started");
    if (width > maxWidth || height > maxHeight) {
        return ReportError(10, "screen width/height to big in pd3D::StartRenderNoBack");
    }
    if (screenPixels == nullptr) return ReportError(12, "screen was null in StartRenderNoBack");
    rendering = 1;
    screen = screenPixels;
    source = nullptr;
}

// Unlike StartRender, this accepts a null source, which means that no background is copied.
void pd3D::ContinueRender(uint32_t* screenPixels, const uint32_t* sourcePixels, int width, int height) {
    if (!initialized) return ReportError(8, "illegal call to pd3D::ContinueRender, pd3D not initialized");
    if (rendering) return ReportError(8, "illegal call to pd3D::ContinueRender, pd3D already started");
    if (width > maxWidth || height > maxHeight) {
        return ReportError(10, "screen width/height to big in pd3D::ContinueRender");
    }
    if (screenPixels == nullptr) return ReportError(12, "screen was null in pd3D::ContinueRender");
    rendering = 1;
    screen = screenPixels;
    source = sourcePixels;
}

void pd3D::EndRender() {
    if (!initialized) return ReportError(8, "illegal call to pd3D::EndRender, pd3D not initialized");
    if (!rendering) return ReportError(8, "illegal call to pd3D::EndRender, rendering not started");
    rendering = 0;
}

void pd3D::EndRenderNoCopy() {
    if (!initialized) return ReportError(8, "illegal call to pd3D::EndRenderNoCopy, pd3D not initialized");
    if (!rendering) return ReportError(8, "illegal call to pd3D::EndRenderNoCopy, rendering not started");
    rendering = 0;
}

// Software back end.

void pd3Dsoftware::SetZoom(float newZoom) {
    if (!initialized) return ReportError(8, "illegal call to SetZoom, pd3Dsoftware not initialized");
    // Remembered so that PrepareBlock can apply it again after it has set the viewport.
    zoom = newZoom;
    pd3DsoftSetZoom(&raster, newZoom);
}

// Shared entry check of the four block-opening methods; the texts are parameters so that the
// report names the method called. Returns 0 after reporting a refusal, or 1 once the rasterizer
// has its screen, viewport and zoom. It leaves the rendering flag to the base method, which would
// otherwise refuse the block as already started.
int pd3Dsoftware::PrepareBlock(uint32_t* screenPixels, int width, int height, const char* notInit,
                               const char* started, const char* tooBig) {
    if (!initialized) {
        ReportError(8, notInit);
        return 0;
    }
    if (rendering) {
        ReportError(8, started);
        return 0;
    }
    // A block of no pixels is refused like an oversized one: nothing could be drawn into it.
    if (width > maxWidth || height > maxHeight || width < 1 || height < 1) {
        ReportError(10, tooBig);
        return 0;
    }
    pd3DsoftSetScreen(&raster, screenPixels);
    pd3DsoftSetViewport(&raster, width, height, 1.0f);
    SetZoom(zoom);
    return 1;
}

void pd3Dsoftware::StartRender(uint32_t* screenPixels, const uint32_t* sourcePixels, int width, int height) {
    if (!PrepareBlock(screenPixels, width, height,
                      "illegal call to StartRender, pd3Dsoftware not initialized",
                      "illegal call to pd3Dsoftware::StartRender, rendering already started!",
                      "screen width/height too big in pd3Dsoftware::StartRender")) {
        return;
    }
    pd3D::StartRender(screenPixels, sourcePixels, width, height);
    // The base call also tests both pointers for null, so this return has to come before the copy.
    if (!rendering) return;
    if (sourcePixels != screenPixels) {
        // memmove allows the two pictures to overlap. Widening to size_t before multiplying keeps
        // the byte count out of int range limits; 640 x 480 pixels make 1,228,800 bytes.
        std::memmove(screenPixels, sourcePixels, static_cast<size_t>(width) * height * sizeof(uint32_t));
    }
    pd3DsoftFrameStart(&raster, 1);
}

void pd3Dsoftware::StartRenderColorBack(uint32_t* screenPixels, uint32_t colour, int width, int height) {
    if (!PrepareBlock(screenPixels, width, height,
                      "illegal call too StartRenderColorBack, pd3Dsoftware not initialized",
                      "illegal call to pd3Dsoftware::StartRenderColorBack, rendering already started!",
                      "screen width/height to big in pd3Dsoftware::StartRenderColorBack")) {
        return;
    }
    pd3D::StartRenderColorBack(screenPixels, colour, width, height);
    if (!rendering) return;
    engine3d::FillPixels(screenPixels, static_cast<size_t>(width) * height, colour);
    pd3DsoftFrameStart(&raster, 1);
}

void pd3Dsoftware::StartRenderNoBack(uint32_t* screenPixels, int width, int height) {
    if (!PrepareBlock(screenPixels, width, height,
                      "illegal call to StartRenderNoBack, pd3Dsoftware not initialized",
                      "illegal call to pd3Dsoftware::StartRenderNoBack, rendering already started!",
                      "screen width/height too big in pd3Dsoftware::StartRenderNoBack")) {
        return;
    }
    pd3D::StartRenderNoBack(screenPixels, width, height);
    if (!rendering) return;
    pd3DsoftFrameStart(&raster, 1);
}

void pd3Dsoftware::ContinueRender(uint32_t* screenPixels, const uint32_t* sourcePixels, int width,
                                  int height) {
    if (!PrepareBlock(screenPixels, width, height,
                      "illegal call to ContinueRender, pd3Dsoftware not initialized",
                      "illegal call to pd3Dsoftware::ContinueRender, rendering already started!",
                      "screen width/height too big in pd3Dsoftware::ContinueRender")) {
        return;
    }
    pd3D::ContinueRender(screenPixels, sourcePixels, width, height);
    if (!rendering) return;
    // Without a source the screen keeps what it shows.
    if (sourcePixels != nullptr && sourcePixels != screenPixels) {
        std::memmove(screenPixels, sourcePixels, static_cast<size_t>(width) * height * sizeof(uint32_t));
    }
    // Passes 0 where the three Start methods pass 1, which is how the rasterizer tells a continued
    // frame from a new one.
    pd3DsoftFrameStart(&raster, 0);
}

void pd3Dsoftware::EndRender() {
    if (!initialized) return ReportError(8, "illegal call to EndRender, pd3Dsoftware not initialized");
    if (!rendering) return ReportError(8, "illegal call to pd3Dsoftware::EndRender, no rendering started!");
    rendering = 0;
    pd3DsoftFrameEnd(&raster);
}

void pd3Dsoftware::EndRenderNoCopy() {
    // Drawing goes straight into the caller's screen buffer, so there is nothing to leave out and
    // both ways of ending are the same.
    EndRender();
}

// Drawing.

void pd3Dsoftware::TexturedTri(const pdVector vertices[3], const pdUV uv1[3], const pdUV uv2[3], int texture1,
                               int texture2, int flags) {
    if (!initialized) return ReportError(8, "illegal call to TexturedTri, pd3Dsoftware not initialized");
    if (!rendering) {
        return ReportError(8,
                           "illegal call to pd3Dsoftware::TexturedTri outside StartRender-EndRender block");
    }
    if (vertices == nullptr) return;
    // Without a two-texture flag the second handle is replaced by slot 0, so the lookup below does
    // not depend on what the caller passed.
    if (!(flags & (kTriAddTexture2 | kTriSubTexture2))) texture2 = 0;

    pdVector cam[3];
    for (int i = 0; i < 3; ++i) Transform(cam[i], vertices[i]);
    float zmin = std::min({cam[0].z, cam[1].z, cam[2].z});
    float zmax = std::max({cam[0].z, cam[1].z, cam[2].z});
    // Drops the triangle only if its nearest corner is beyond the limit; one that reaches across
    // it is still drawn.
    if (zmin > kFarDrop) return;
    bool twoTextures = false;
    int type = pd3DChoosePolyType(zmin, zmax, flags, &twoTextures);
    if (texture1 < 0 || texture1 >= textureCount) texture1 = 0;
    if (texture2 < 0 || texture2 >= textureCount) texture2 = 0;
    const pdTextureSlot& t1 = textures[texture1];
    const pdTextureSlot& t2 = textures[texture2];

    if (flags & kTriOutline) {
        // Neither face flag gives 0, kTriBackFace alone gives 2, and kTriBothFaces gives 3 with or
        // without the other.
        int mode = ((flags & kTriBothFaces) ? 1 : 0) | ((flags & (kTriBothFaces | kTriBackFace)) ? 2 : 0);
        pd3DsoftOutlineTri(&raster, 3, cam, t1.pixels, mode);
        return;
    }

    // Outlines need no texture coordinates; filled triangles do.
    if (uv1 == nullptr) return;
    pdTexel pairs1[3];
    pdTexel pairs2[3] = {};
    for (int i = 0; i < 3; ++i) {
        // Texel pairs hold the row first, then the column: u = 0.5 and v = 0.25 on a 64 x 64
        // texture become {16, 32}.
        pairs1[i] = {uv1[i].v * static_cast<float>(t1.height), uv1[i].u * static_cast<float>(t1.width)};
        if (twoTextures && uv2 != nullptr) {
            pairs2[i] = {uv2[i].v * static_cast<float>(t2.height), uv2[i].u * static_cast<float>(t2.width)};
        }
    }
    // The corners are drawn in the given order unless kTriBackFace is set. That flag wins over
    // kTriBothFaces here, so with both set only the reversed triangle is drawn.
    if (!(flags & kTriBackFace)) {
        UV_Tex_Poly(&raster, 3, cam, pairs1, pairs2, t1.pixels, t1.width, t1.height, t2.pixels, t2.width,
                    t2.height, type);
    }
    if (flags & (kTriBothFaces | kTriBackFace)) {
        // Exchanging corners 0 and 2 reverses the winding. The texture pairs must be exchanged
        // with them, or the picture would be attached to the wrong corners; the depth range is
        // unchanged, so type still holds.
        std::swap(cam[0], cam[2]);
        std::swap(pairs1[0], pairs1[2]);
        if (twoTextures) std::swap(pairs2[0], pairs2[2]);
        UV_Tex_Poly(&raster, 3, cam, pairs1, pairs2, t1.pixels, t1.width, t1.height, t2.pixels, t2.width,
                    t2.height, type);
    }
}

void pd3Dsoftware::Sprite3D(const pdVector& position, float width, float height, int texture, int mode) {
    if (!initialized) return ReportError(8, "illegal call to Sprite3D, pd3Dsoftware not initialized");
    if (!rendering) {
        return ReportError(8, "illegal call to pd3Dsoftware::Sprite3D outside StartRender-EndRender block");
    }
    // Written as negated comparisons so that NaN sizes are turned away along with zero and
    // negative ones.
    if (!(width > 0.0f) || !(height > 0.0f)) return;
    pdVector cam;
    Transform(cam, position);
    const pdMatrix& m = transMatrix;
    // The length of the first matrix column is the scale along camera x. With a world scale of 2
    // and an unscaled camera, a sprite 10 wide is drawn 20 wide; height uses the same factor.
    float scale = std::sqrt(m.at(0, 0) * m.at(0, 0) + m.at(1, 0) * m.at(1, 0) + m.at(2, 0) * m.at(2, 0));
    if (mode != kSpriteAdditive) return;
    // A bad handle draws nothing here, whereas TexturedTri substitutes slot 0.
    if (texture < 0 || texture >= textureCount || textures[texture].pixels == nullptr) return;
    const pdTextureSlot& t = textures[texture];
    Additive3DSprite(&raster, cam, width * scale, height * scale, t.pixels, t.width, t.height);
}
