// The starter issue's outro: a picture frame that shows the last menu screen (the material
// "vork") and a turning cube, seen by a camera that moves in, and the 3VS description that
// gives the frame the screen and the cube its texture.
#include <cmath>
#include <cstdio>
#include <string>

#include "data/image_encode.h"
#include "new_media.h"
#include "scene/tds_writer.h"

namespace {

constexpr int kLastFrame = 239;  // eight seconds at the outro's 30 frames a second

// A flat rectangle of 320 by 240 units in the plane y = 0. The corners run anticlockwise as seen
// from -y, and both triangles keep that order across their shared diagonal 0-2, so they face the
// same way.
tds::Chunk FrameMesh() {
    tds::MeshDesc m;
    m.name = "frame";
    const float w = 160, h = 120;  // the screen's 4:3, in the file's Z-up axes: upright, facing -y
    m.points = {{-w, 0, -h}, {w, 0, -h}, {w, 0, h}, {-w, 0, h}};
    m.uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m.faces = {{0, 1, 2, 7}, {0, 2, 3, 7}};
    // The group ties both faces to their material by name, so the string has to equal the name
    // Scene3ds gives the screen's material.
    m.groups = {{"vork", {0, 1}}};
    return tds::Mesh(m);
}

tds::Chunk CubeMesh() {
    tds::MeshDesc m;
    m.name = "cube";
    const float s = 36;
    // The bits of i choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 (binary 101)
    // is (36, -36, 36). The table of sides relies on this numbering.
    for (int i = 0; i < 8; ++i) m.points.push_back({i & 1 ? s : -s, i & 2 ? s : -s, i & 4 ? s : -s});
    // Two triangles per side, wound outwards.
    const uint16_t sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                  {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::vector<uint16_t> all;
    for (const auto& q : sides) {
        // Splits the side along the diagonal q[0]-q[2]; taking the corners in the table's order
        // keeps the winding in both halves.
        m.faces.push_back({q[0], q[1], q[2], 7});
        m.faces.push_back({q[0], q[2], q[3], 7});
    }
    for (uint16_t f = 0; f < 12; ++f) all.push_back(f);
    m.groups = {{"cube", all}};
    return tds::Mesh(m);
}

// Position and scale get a single key at frame 0, so an object stays where it is put and only
// turns. The turns add up: the frame's 0.35 and then -0.7 radians leave it at -0.35. name has to
// equal the mesh's name for the node to move it.
tds::Chunk ObjectNode(const std::string& name, tds::Vec3 at, std::vector<tds::Key> turns) {
    tds::NodeDesc n;
    n.name = name;
    n.tracks.push_back(tds::Track(tds::POS_TRACK_TAG, {tds::VecKey(0, {at.x, at.y, at.z})}));
    n.tracks.push_back(tds::Track(tds::ROT_TRACK_TAG, turns));
    n.tracks.push_back(tds::Track(tds::SCL_TRACK_TAG, {tds::VecKey(0, {1, 1, 1})}));
    return tds::Node(n);
}

// The order of the chunks matters to Scene3vs, which numbers by position: vork before cube among
// the materials, frame before cube among the meshes.
std::vector<unsigned char> Scene3ds() {
    tds::MaterialDesc screen;
    screen.name = "vork";
    screen.ambient = screen.diffuse = {200, 200, 200};
    screen.twoSided = true;
    tds::MaterialDesc cube;
    cube.name = "cube";
    cube.ambient = {40, 60, 80};
    cube.diffuse = {255, 176, 64};
    cube.specular = {255, 255, 255};
    std::vector<tds::Chunk> mdata = {tds::Material(screen), tds::Material(cube), FrameMesh(), CubeMesh(),
                                     tds::Camera("Camera01", {0, -700, 40}, {0, 0, 0}, 0, 35)};

    std::vector<tds::Chunk> kf;
    kf.push_back(tds::KfSeg(0, kLastFrame));
    // Rotation keys turn by an angle (radians) about an axis, each from the key before.
    kf.push_back(ObjectNode("frame", {0, 0, 0},
                            {tds::VecKey(0, {0, 0, 0, 1}), tds::VecKey(120, {0.35f, 0, 0, 1}),
                             tds::VecKey(kLastFrame, {-0.7f, 0, 0, 1})}));
    // Makes (axis, 0, axis) a vector of length 1, since its squares are 1/2 + 1/2.
    const float axis = 1.0f / std::sqrt(2.0f);
    // The cube stands in front of the frame's plane, its centre 20 units past the right edge at x
    // = 160. Its three turns of 2.1 radians (about 120 degrees) change axis each time, so it
    // tumbles.
    kf.push_back(ObjectNode(
        "cube", {180, -140, 95},
        {tds::VecKey(0, {0, axis, 0, axis}), tds::VecKey(80, {2.1f, axis, 0, axis}),
         tds::VecKey(160, {2.1f, 0, axis, axis}), tds::VecKey(kLastFrame, {2.1f, axis, 0, axis})}));
    tds::NodeDesc camera;
    camera.id = tds::CAMERA_NODE_TAG;
    camera.name = "Camera01";
    // The distance to the target at the origin falls from about 916 units to about 472 over the
    // scene.
    camera.tracks.push_back(tds::Track(
        tds::POS_TRACK_TAG, {tds::VecKey(0, {-120, -900, 120}), tds::VecKey(kLastFrame, {40, -470, 10})}));
    camera.tracks.push_back(tds::Track(tds::FOV_TRACK_TAG, {tds::VecKey(0, {50})}));
    camera.tracks.push_back(tds::Track(tds::ROLL_TRACK_TAG, {tds::VecKey(0, {0})}));
    kf.push_back(tds::Node(camera));
    tds::NodeDesc target;
    target.id = tds::TARGET_NODE_TAG;
    target.name = "Camera01.Target";
    target.tracks.push_back(tds::Track(tds::POS_TRACK_TAG, {tds::VecKey(0, {0, 0, 0})}));
    kf.push_back(tds::Node(target));
    return tds::File(mdata, &kf);
}

// The key file: "@key", NUL, value, NUL, for every key.
struct KeyFile {
    std::vector<unsigned char> bytes;
    // The NULs are added as single characters, because one inside a string literal would end the
    // text there. Put("n_mat", 3) adds nine bytes: @n_mat, NUL, 3, NUL.
    void Put(const std::string& key, const std::string& value) {
        std::string pair = "@" + key + '\0' + value + '\0';
        bytes.insert(bytes.end(), pair.begin(), pair.end());
    }
    void Put(const std::string& key, int value) { Put(key, std::to_string(value)); }
};

// The defaults describe a layer without a picture; Scene3vs writes them unchanged as the second
// texture of each material.
struct TextureDesc {
    std::string bitmap;
    int base = 0x808080, specColour = 0, spec = 4, diffColour = 0, diff = 2, useMapping = 0;
};

void PutTexture(KeyFile& k, const std::string& prefix, const TextureDesc& t) {
    char hex[16];
    k.Put(prefix + "texmode", 1);
    k.Put(prefix + "bitmapname", t.bitmap);
    k.Put(prefix + "blur", "0");
    // Pads to six digits, so 0 becomes 0x000000. The returned string is a copy, which lets the
    // next call reuse hex.
    auto colour = [&](int c) {
        std::snprintf(hex, sizeof hex, "0x%06X", c);
        return std::string(hex);
    };
    k.Put(prefix + "base_clr", colour(t.base));
    k.Put(prefix + "spec_clr", colour(t.specColour));
    k.Put(prefix + "spec", t.spec);
    k.Put(prefix + "diff_clr", colour(t.diffColour));
    k.Put(prefix + "diff", t.diff);
    k.Put(prefix + "l_x", "0.4");
    k.Put(prefix + "l_y", "0.6");
    k.Put(prefix + "use_mapping", t.useMapping);
}

std::vector<unsigned char> Scene3vs() {
    struct MaterialDesc {
        const char* name;
        TextureDesc first;
    };
    // Material 0 is the scene's built-in default; then the file's materials in their order.
    const MaterialDesc materials[] = {
        {"default", {"", 0xA0A0A0, 0, 4, 0x808080, 2, 0}},
        {"vork", {"", 0x808080, 0, 4, 0, 2, 1}},
        {"cube", {"cube.jpg", 0x707070, 0xFFFFFF, 4, 0x504030, 1, 0}},
    };
    KeyFile k;
    // These counts have to agree with the table above, with the two loops below and with the
    // meshes of Scene3ds.
    k.Put("n_mat", 3);
    k.Put("n_obj", 2);
    k.Put("scale", "1.0");
    for (int i = 0; i < 3; ++i) {
        const std::string p = "mat" + std::to_string(i);
        k.Put(p + "name", materials[i].name);
        k.Put(p + "transtype", 0);
        k.Put(p + "wire", 0);
        k.Put(p + "use_2nd", 0);
        PutTexture(k, p + "tex1", materials[i].first);
        PutTexture(k, p + "tex2", TextureDesc{});
    }
    for (int o = 0; o < 2; ++o) {
        const std::string p = "obj" + std::to_string(o);
        k.Put(p + "visible", 1);
        k.Put(p + "sprite", 0);
        k.Put(p + "sprite_w", "0");
        k.Put(p + "sprite_h", "0");
        k.Put(p + "sprite_vtx", 0);
        k.Put(p + "flags", o == 1 ? 2 : 0);  // the cube gets black edges
    }
    return k.bytes;
}

// Warm stripes for the cube's environment texture.
std::vector<unsigned char> CubeTexture() {
    const int n = 64;
    std::vector<uint32_t> px(size_t(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The product of sine and cosine lies in -1 to 1, so v lies in 0 to 1 and the channels
            // need no clamping: red 120 to 255, green 70 to 180, blue 30 to 70.
            float v = 0.5f + 0.5f * std::sin(float(x + y) * 0.3f) * std::cos(float(x - y) * 0.15f);
            int r = int(120 + 135 * v), g = int(70 + 110 * v), b = int(30 + 40 * v);
            px[size_t(y) * n + size_t(x)] = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
    std::vector<unsigned char> bytes;
    EncodeJPEG(px.data(), n, n, 90, &bytes);
    return bytes;
}

}  // namespace

// The name cube.jpg has to equal the bitmap name in Scene3vs, the one place in the scene's data
// that mentions the texture.
std::vector<NewFile> NewIssueScene() {
    return {{"outro.3ds", Scene3ds()}, {"outro.3vs", Scene3vs()}, {"cube.jpg", CubeTexture()}};
}
