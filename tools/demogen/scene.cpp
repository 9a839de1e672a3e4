// The outro scene: outro.3ds (materials, meshes, a camera flight of 20 seconds, a spinning
// ring, cubes hanging from a rotating dummy) and its description outro.3vs.
// The chunks are written with the scene folder's 3DS writer (scene/tds_writer.h).
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "demogen.h"
#include "scene/tds_writer.h"

namespace {
constexpr float kPi = 3.14159265f;
// Rotation keys fall every 50 frames, so this should stay a multiple of 50 for the last key to
// land on the final frame: 600 / 50 gives keys 0 to 12, the last at frame 600.
constexpr int kLastFrame = 600;  // 20 s at 30 frames per second

struct Vec3 {
    float x, y, z;  // Y up, as the reader keeps them after reading
};

// Zero-based indices into the vertices of the same mesh. MeshChunk narrows them to 16 bits, so a
// mesh must stay within 65536 vertices.
struct Face {
    int a, b, c;
};

// A mesh with its keyframer data. For a root mesh, origin and nodePosition agree; for a child they
// differ. The first cube has its origin at {180, 360, 0} in the world but nodePosition {180, 0, 0}
// under its parent.
struct Mesh {
    std::string name;
    std::string material;
    std::vector<Vec3> vertices;  // world positions at frame 0
    std::vector<float> uv;       // two per vertex, or empty
    std::vector<Face> faces;
    Vec3 origin{0, 0, 0};         // node position, also the MESH_MATRIX origin
    int parent = -1;              // keyframer node number of the parent
    Vec3 nodePosition{0, 0, 0};   // position key relative to the parent
    // Zero means no spin: ObjectTracks then writes a single rest key and ignores spinAxis.
    float spinDegreesPerKey = 0;  // rotation about the vertical axis, one key every 50 frames
    Vec3 spinAxis{0, 1, 0};
};

struct Material {
    std::string name;
    uint8_t ambient[3], diffuse[3], specular[3];
    int transparency = 0;  // percent
    bool additive = false, wire = false;
    std::string texmap, reflmap;
};

Mesh NewMesh(const std::string& name, const std::string& material) {
    Mesh m;
    m.name = name;
    m.material = material;
    return m;
}

// Corners must follow the outline of the quad, because the two triangles share the diagonal a-c.
// The four vertices are appended fresh instead of shared with earlier quads, so neighbouring sides
// can carry different texture coordinates at the same point.
void Quad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, float u0, float v0, float u1, float v1) {
    // Taken before the vertices are appended, so the new faces point at this quad and not at
    // earlier ones in the mesh.
    int base = int(m.vertices.size());
    for (Vec3 p : {a, b, c, d}) m.vertices.push_back(p);
    m.uv.insert(m.uv.end(), {u0, v0, u1, v0, u1, v1, u0, v1});
    m.faces.push_back({base, base + 1, base + 2});
    m.faces.push_back({base, base + 2, base + 3});
}

// h is half the edge length: the cubes pass 28 and come out 56 units wide. Six separate quads give
// 24 vertices and 12 faces.
Mesh Box(const std::string& name, const std::string& mat, Vec3 c, float h) {
    Mesh m = NewMesh(name, mat);
    Vec3 p[8];
    // The bits of i choose the side: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 (binary 101)
    // is therefore at +x, -y, +z.
    for (int i = 0; i < 8; ++i)
        p[i] = {c.x + ((i & 1) ? h : -h), c.y + ((i & 2) ? h : -h), c.z + ((i & 4) ? h : -h)};
    // Neighbouring corners in these lists differ in one bit, which keeps each walk on the edges of
    // the box. The six quads share one winding, so a change of order in one must be matched in the
    // others.
    Quad(m, p[0], p[1], p[3], p[2], 0, 0, 1, 1);
    Quad(m, p[4], p[6], p[7], p[5], 0, 0, 1, 1);
    Quad(m, p[0], p[4], p[5], p[1], 0, 0, 1, 1);
    Quad(m, p[2], p[3], p[7], p[6], 0, 0, 1, 1);
    Quad(m, p[0], p[2], p[6], p[4], 0, 0, 1, 1);
    Quad(m, p[1], p[5], p[7], p[3], 0, 0, 1, 1);
    m.origin = c;
    m.nodePosition = c;
    return m;
}

// A ring standing upright around the screen, in the XY plane.
Mesh Torus(const std::string& name, const std::string& mat, Vec3 c, float r, float tube, int seg, int sides) {
    Mesh m = NewMesh(name, mat);
    // Vertices are stored ring segment by ring segment, vertex (i, j) at index i * sides + j; the
    // face loop below relies on that order. Angle a runs round the ring, b round the tube, and rr
    // is the distance from the ring's centre line, 236 to 264 for radius 250 and tube 14.
    for (int i = 0; i < seg; ++i)
        for (int j = 0; j < sides; ++j) {
            float a = 2 * kPi * i / seg, b = 2 * kPi * j / sides;
            float rr = r + tube * std::cos(b);
            m.vertices.push_back({c.x + rr * std::cos(a), c.y + rr * std::sin(a), c.z + tube * std::sin(b)});
            m.uv.insert(m.uv.end(), {float(i) / seg * 4, float(j) / sides});
        }
    for (int i = 0; i < seg; ++i)
        for (int j = 0; j < sides; ++j) {
            // The modulo closes the surface in both directions without duplicate vertices. With 32
            // segments and 8 sides, the last cell (31, 7) uses vertices 255, 7, 0 and 248.
            int a = i * sides + j, b = ((i + 1) % seg) * sides + j,
                cc = ((i + 1) % seg) * sides + (j + 1) % sides, d = i * sides + (j + 1) % sides;
            m.faces.push_back({a, b, cc});
            m.faces.push_back({a, cc, d});
        }
    m.origin = c;
    m.nodePosition = c;
    return m;
}

// c is the centre of the base, not of the body, and w is half the base side. The five vertices are
// shared by four side faces and two base triangles, so each has just one texture coordinate.
Mesh Pyramid(const std::string& name, const std::string& mat, Vec3 c, float w, float h) {
    Mesh m = NewMesh(name, mat);
    m.vertices = {{c.x - w, c.y, c.z - w},
                  {c.x + w, c.y, c.z - w},
                  {c.x + w, c.y, c.z + w},
                  {c.x - w, c.y, c.z + w},
                  {c.x, c.y + h, c.z}};
    m.uv = {0, 0, 1, 0, 1, 1, 0, 1, 0.5f, 0.5f};
    m.faces = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}, {0, 2, 1}, {0, 3, 2}};
    m.origin = c;
    m.nodePosition = c;
    return m;
}

// An icosahedron: twelve vertices, twenty faces; drawn as outlines.
Mesh Icosahedron(const std::string& name, const std::string& mat, Vec3 c, float r) {
    Mesh m = NewMesh(name, mat);
    // t is the golden ratio. The raw corners have length sqrt(1 + t * t), about 1.902, so s scales
    // them onto a sphere of radius r; for r = 90 it is about 47.3.
    float t = (1 + std::sqrt(5.0f)) / 2, s = r / std::sqrt(1 + t * t);
    Vec3 v[12] = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                  {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (auto& p : v) m.vertices.push_back({c.x + p.x * s, c.y + p.y * s, c.z + p.z * s});
    m.faces = {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
               {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
               {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    m.origin = c;
    m.nodePosition = c;
    return m;
}

// Points for additive sprites, one per vertex; the faces only make the mesh drawable.
Mesh Sparks(const std::string& name, const std::string& mat, Vec3 c, float r, int count) {
    Mesh m = NewMesh(name, mat);
    for (int i = 0; i < count; ++i) {
        float a = 2 * kPi * i / count;
        // The height follows three full waves per turn, so the points rise and fall by 20 units
        // around the circle.
        m.vertices.push_back({c.x + r * std::cos(a), c.y + 20 * std::sin(a * 3), c.z + r * std::sin(a)});
    }
    // The faces use disjoint triples. 24 points give 8 faces that touch every vertex; a count not
    // divisible by three would leave the last one or two points without a face.
    for (int i = 0; i + 2 < count; i += 3) m.faces.push_back({i, i + 1, i + 2});
    m.origin = c;
    m.nodePosition = c;
    return m;
}

// The order of meshes matters: it gives the object numbers in outro.3vs and, with the dummy
// inserted after the third mesh, the node numbers in outro.3ds.
struct Scene {
    std::vector<Material> materials;
    std::vector<Mesh> meshes;
};

// Mesh order is tied to Write3ds: screen, floor and ring must come first so that the dummy becomes
// node 3.
Scene Build() {
    Scene s;
    // The nine bytes are three RGB triples: ambient, diffuse, specular. The lambda appends
    // straight to s.materials, so the call order is the material order.
    auto mat = [&](const std::string& name, std::array<uint8_t, 9> colours, int transparency = 0,
                   bool additive = false, bool wire = false, const std::string& texmap = "",
                   const std::string& reflmap = "") {
        Material m;
        m.name = name;
        for (int i = 0; i < 3; ++i) {
            m.ambient[i] = colours[size_t(i)];
            m.diffuse[i] = colours[size_t(3 + i)];
            m.specular[i] = colours[size_t(6 + i)];
        }
        m.transparency = transparency;
        m.additive = additive;
        m.wire = wire;
        m.texmap = texmap;
        m.reflmap = reflmap;
        s.materials.push_back(m);
    };
    // Meshes refer to these names, and Write3vs compares against them to choose its settings. A
    // rename has to be made in all those places, or the description falls back to its default
    // values.
    mat("vork", {200, 200, 200, 255, 255, 255, 0, 0, 0});
    mat("checker", {80, 80, 90, 200, 200, 220, 60, 60, 60}, 0, false, false, "tex_checker.jpg");
    mat("chrome", {120, 120, 140, 180, 180, 200, 255, 255, 255}, 0, false, false, "", "env_chrome.jpg");
    mat("marble", {90, 90, 110, 220, 220, 235, 255, 255, 255}, 0, false, false, "tex_marble.jpg");
    mat("glass", {40, 90, 160, 90, 160, 255, 255, 255, 255}, 50);
    mat("glow", {255, 200, 120, 255, 200, 120, 0, 0, 0}, 0, true);
    mat("wire", {120, 255, 140, 120, 255, 140, 0, 0, 0}, 0, false, true);

    Mesh screen = NewMesh("screen", "vork");
    // The screen is 320 by 240 units with its centre at {0, 160, 0}, the point the ring surrounds
    // and the camera target returns to.
    Quad(screen, {-160, 40, 0}, {160, 40, 0}, {160, 280, 0}, {-160, 280, 0}, 0, 0, 1, 1);
    screen.origin = screen.nodePosition = {0, 0, 0};
    s.meshes.push_back(screen);

    Mesh floor = NewMesh("floor", "checker");
    // Texture coordinates run to 6, so the checker image repeats six times across 1800 units, one
    // tile per 300 units.
    Quad(floor, {-900, 0, -900}, {900, 0, -900}, {900, 0, 900}, {-900, 0, 900}, 0, 0, 6, 6);
    s.meshes.push_back(floor);

    Mesh ring = Torus("ring", "chrome", {0, 160, 0}, 250, 14, 32, 8);
    // Twelve steps of 45 degrees make 540 degrees, one and a half turns during the flight.
    ring.spinDegreesPerKey = 45;
    s.meshes.push_back(ring);

    // Three cubes hang from the dummy "orbit" (node 3), which turns above the screen.
    const Vec3 orbit{0, 360, 0};
    for (int i = 0; i < 3; ++i) {
        float a = 2 * kPi * i / 3;
        Vec3 offset{180 * std::cos(a), 0, 180 * std::sin(a)};
        Mesh cube = Box("cube" + std::to_string(i + 1), "marble",
                        {orbit.x + offset.x, orbit.y + offset.y, orbit.z + offset.z}, 28);
        // This is a keyframer node number, not an index into s.meshes, where entry 3 is the first
        // cube itself.
        cube.parent = 3;
        // Replaces the world position set by Box. The dummy already contributes {0, 360, 0}, so
        // keeping the world value would add that height twice.
        cube.nodePosition = offset;
        cube.spinDegreesPerKey = 90;
        cube.spinAxis = {1, 0, 0};
        s.meshes.push_back(cube);
    }
    s.meshes.push_back(Pyramid("pyramid", "glass", {-420, 0, -260}, 90, 200));
    s.meshes.push_back(Sparks("sparks", "glow", {0, 470, 0}, 320, 24));
    Mesh ball = Icosahedron("wireball", "wire", {420, 120, -260}, 90);
    ball.spinDegreesPerKey = 30;
    s.meshes.push_back(ball);
    return s;
}

// The scene is built Y-up; files are Z-up like every 3D Studio scene, so the second and
// third coordinates trade places (the reader trades them back).
tds::Vec3 File(const Vec3& v) {
    // Swapping two axes is its own inverse but also mirrors the scene, so the turning sense of
    // faces and rotations is reversed in file coordinates.
    return {v.x, v.z, v.y};
}
std::vector<float> FileV(const Vec3& v) {
    return {v.x, v.z, v.y};
}
tds::Rgb Colour(const uint8_t c[3]) {
    return {c[0], c[1], c[2]};
}

// Turns one mesh into a file object. Points stay in world space; moving to the parent's space is
// left to the node tracks.
tds::Chunk MeshChunk(const Mesh& m) {
    tds::MeshDesc d;
    d.name = m.name;
    for (const Vec3& v : m.vertices) d.points.push_back(File(v));
    for (const Face& f : m.faces) d.faces.push_back({uint16_t(f.a), uint16_t(f.b), uint16_t(f.c), 7});
    // Writing the test as i + 1 < size keeps an empty list from entering the loop. The icosahedron
    // and the sparks have no coordinates and so get none in the file.
    for (size_t i = 0; i + 1 < m.uv.size(); i += 2) d.uv.push_back({m.uv[i], m.uv[i + 1]});
    std::vector<uint16_t> all;
    for (size_t i = 0; i < m.faces.size(); ++i) all.push_back(uint16_t(i));
    // One group lists every face, so a mesh has exactly one material.
    d.groups.push_back({m.material, all});
    tds::Vec3 o = File(m.origin);  // identity axes, the origin at the node position
    d.matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, o.x, o.y, o.z};
    return tds::Mesh(d);
}

// Builds the position, rotation and scale tracks. Position and scale have one key at frame 0, so
// only rotation changes over time.
std::vector<tds::Chunk> ObjectTracks(const Mesh& m) {
    std::vector<tds::Chunk> t;
    t.push_back(tds::Track(tds::POS_TRACK_TAG, {tds::VecKey(0, FileV(m.nodePosition))}));
    std::vector<tds::Key> rot;
    if (m.spinDegreesPerKey != 0) {
        std::vector<float> axis = FileV(m.spinAxis);
        for (int k = 0; k <= kLastFrame / 50; ++k) {
            // Rotation keys in 3DS are relative to the previous key, so each holds the step and
            // not the running total. Key 0 has no turn, which leaves frame 0 matching the stored
            // vertices.
            float angle = k == 0 ? 0.0f : m.spinDegreesPerKey * kPi / 180;
            rot.push_back(tds::VecKey(k * 50, {angle, axis[0], axis[1], axis[2]}));
        }
    } else {
        // A zero turn still gets an axis of unit length.
        rot.push_back(tds::VecKey(0, {0, 0, 0, 1}));
    }
    t.push_back(tds::Track(tds::ROT_TRACK_TAG, rot));
    t.push_back(tds::Track(tds::SCL_TRACK_TAG, {tds::VecKey(0, {1, 1, 1})}));
    return t;
}

// The name is passed separately from the mesh because a dummy goes under a fixed node name and
// keeps its own name in instance. A parent of -1 means a root node.
tds::Chunk ObjectNode(const std::string& name, int parent, const Mesh& m, const std::string& instance = "") {
    tds::NodeDesc n;
    n.name = name;
    n.parent = int16_t(parent);
    n.instance = instance;
    n.hasPivot = true;
    n.tracks = ObjectTracks(m);
    return tds::Node(n);
}

std::vector<tds::Key> PathKeys(const std::vector<std::pair<int, Vec3>>& path) {
    std::vector<tds::Key> keys;
    for (auto& [frame, p] : path) keys.push_back(tds::VecKey(frame, FileV(p)));
    return keys;
}

std::vector<tds::Key> ScalarKeys(const std::vector<std::pair<int, float>>& values) {
    std::vector<tds::Key> keys;
    for (auto& [frame, v] : values) keys.push_back(tds::VecKey(frame, {v}));
    return keys;
}

// Materials, meshes, camera and light go into mdata, their animation into kf. The order in which
// nodes are pushed to kf is what the parent numbers count.
Bytes Write3ds(const Scene& s) {
    std::vector<tds::Chunk> mdata;
    for (const Material& m : s.materials) {
        tds::MaterialDesc d;
        d.name = m.name;
        d.ambient = Colour(m.ambient);
        d.diffuse = Colour(m.diffuse);
        d.specular = Colour(m.specular);
        d.shininess = 40;
        d.shininessStrength = 60;
        d.transparency = m.transparency;
        d.twoSided = true;  // the screen and the floor are seen from both sides
        d.additive = m.additive;
        d.wire = m.wire;
        d.textureMap = m.texmap;
        d.reflectionMap = m.reflmap;
        mdata.push_back(tds::Material(d));
    }
    for (const Mesh& m : s.meshes) mdata.push_back(MeshChunk(m));
    mdata.push_back(tds::Camera("Camera01", File({0, 260, 1500}), File({0, 160, 0}), 0, 35));
    mdata.push_back(tds::Light("Light01", File({300, 800, 600}), {1, 0.95f, 0.9f}));

    // Node numbers: 0 screen, 1 floor, 2 ring, 3 the dummy "orbit", 4..6 cubes, then the rest.
    std::vector<tds::Chunk> kf;
    kf.push_back(tds::KfSeg(0, kLastFrame));
    // Only the three meshes ahead of the dummy. Another mesh here would move the dummy off number
    // 3 and detach the cubes from it.
    for (size_t i = 0; i < 3; ++i)
        kf.push_back(ObjectNode(s.meshes[i].name, s.meshes[i].parent, s.meshes[i]));
    // Only a carrier of position and spin for ObjectTracks; it has no geometry and is not added to
    // the mesh chunks.
    Mesh orbit = NewMesh("orbit", "");
    // Must equal the orbit constant in Build, from which the cubes' world vertices were computed.
    orbit.nodePosition = {0, 360, 0};
    // Twelve steps of 60 degrees carry the cubes around twice.
    orbit.spinDegreesPerKey = 60;
    kf.push_back(ObjectNode("$$$DUMMY", -1, orbit, "orbit"));
    // From here node numbers are one above the mesh index: mesh 3, the first cube, is node 4.
    for (size_t i = 3; i < s.meshes.size(); ++i)
        kf.push_back(ObjectNode(s.meshes[i].name, s.meshes[i].parent, s.meshes[i]));

    // The flight: from far in front, around the ring and behind it, back to the screen.
    tds::NodeDesc cam;
    cam.id = tds::CAMERA_NODE_TAG;
    // Must match the name of the camera chunk above, since keyframer nodes find their object by
    // name. The same holds for the target and the light.
    cam.name = "Camera01";
    // The first key repeats the position in the camera chunk. The last is level with the screen
    // centre and 420 units in front of it, so the flight ends looking straight at the screen.
    cam.tracks.push_back(tds::Track(tds::POS_TRACK_TAG, PathKeys({{0, {0, 260, 1500}},
                                                                  {120, {760, 320, 720}},
                                                                  {240, {700, 560, -700}},
                                                                  {360, {-600, 200, -600}},
                                                                  {480, {-520, 260, 560}},
                                                                  {kLastFrame, {0, 160, 420}}})));
    cam.tracks.push_back(
        tds::Track(tds::FOV_TRACK_TAG, ScalarKeys({{0, 55}, {240, 75}, {480, 60}, {kLastFrame, 48}})));
    cam.tracks.push_back(
        tds::Track(tds::ROLL_TRACK_TAG, ScalarKeys({{0, 0}, {200, 12}, {400, -10}, {kLastFrame, 0}})));
    kf.push_back(tds::Node(cam));
    tds::NodeDesc target;
    target.id = tds::TARGET_NODE_TAG;
    target.name = "Camera01.Target";
    // The aim rises from 160 to 240 by frame 240, while the camera is at its highest, and is back
    // on the screen centre from frame 480 on.
    target.tracks.push_back(tds::Track(
        tds::POS_TRACK_TAG,
        PathKeys({{0, {0, 160, 0}}, {240, {0, 240, 0}}, {480, {0, 160, 0}}, {kLastFrame, {0, 160, 0}}})));
    kf.push_back(tds::Node(target));
    tds::NodeDesc light;
    light.id = tds::LIGHT_NODE_TAG;
    light.name = "Light01";
    light.tracks.push_back(
        tds::Track(tds::POS_TRACK_TAG, PathKeys({{0, {300, 800, 600}}, {kLastFrame, {-300, 800, 600}}})));
    kf.push_back(tds::Node(light));
    return tds::File(mdata, &kf);
}

// Collects entries of the form '@', key, zero byte, value, zero byte. Values are text, numbers
// included; an empty value leaves two zero bytes in a row. Neither key nor value may contain a
// zero byte.
struct KeyFile {
    Bytes b;
    void Put(const std::string& key, const std::string& value) {
        b.push_back('@');
        b.insert(b.end(), key.begin(), key.end());
        b.push_back(0);
        b.insert(b.end(), value.begin(), value.end());
        b.push_back(0);
    }
    void Put(const std::string& key, int v) { Put(key, std::to_string(v)); }
    // Pads to at least six digits: 0 becomes 0x000000.
    void Hex(const std::string& key, uint32_t v) {
        char s[16];
        std::snprintf(s, sizeof s, "0x%06X", v);
        Put(key, std::string(s));
    }
    void Float(const std::string& key, float v) {
        char s[32];
        std::snprintf(s, sizeof s, "%.3f", double(v));
        Put(key, std::string(s));
    }
};

// Write3vs fills this with positional brace lists, so the field order is part of its use:
// inserting or moving a field silently shifts the values behind it.
struct TexDesc {
    std::string bitmap;
    float blur = 0;
    uint32_t base = 0x808080, spec = 0, diff = 0;
    int specExp = 4, diffExp = 2;
    int useMapping = 0;
};

struct MatDesc {
    std::string name;
    int trans = 0, wire = 0;
    TexDesc t1;
    bool use2 = false;
    TexDesc t2;
};

// Builds a list of material settings first, then writes counts, materials and objects as numbered
// keys.
Bytes Write3vs(const Scene& s) {
    std::vector<MatDesc> mats;
    MatDesc def;
    // Takes index 0, so materials of the scene are numbered one higher than in s.materials: "vork"
    // is mat1. With seven scene materials n_mat is 8.
    def.name = "default";
    def.t1.base = 0xA0A0A0;
    def.t1.spec = 0xFFFFFF;
    def.t1.diff = 0x808080;
    mats.push_back(def);
    // A material whose name matches none of the tests keeps the MatDesc defaults: opaque, solid
    // and a single grey layer.
    for (const Material& m : s.materials) {
        MatDesc d;
        d.name = m.name;
        if (m.name == "vork") d.t1 = {"", 0, 0x808080, 0, 0, 4, 2, 1};
        if (m.name == "checker") {
            d.t1 = {"tex_checker.jpg", 0, 0x808080, 0, 0, 4, 2, 1};
            d.use2 = true;
            d.t2 = {"", 0, 0x404040, 0x909090, 0x202020, 5, 1, 0};
        }
        if (m.name == "chrome") d.t1 = {"env_chrome.jpg", 0, 0x909090, 0xFFFFFF, 0, 5, 2, 0};
        if (m.name == "marble") {
            d.t1 = {"tex_marble.jpg", 0, 0x808080, 0, 0, 4, 2, 1};
            d.use2 = true;
            d.t2 = {"", 0, 0x505060, 0xFFFFFF, 0x8080A0, 4, 2, 0};
        }
        if (m.name == "glass") {
            d.trans = 1;
            d.t1 = {"", 0, 0x6080C0, 0xFFFFFF, 0x4060A0, 3, 1, 0};
        }
        if (m.name == "glow") {
            d.trans = 2;
            d.t1 = {"glow.jpg", 0, 0x808080, 0, 0, 4, 2, 0};
        }
        if (m.name == "wire") {
            d.wire = 1;
            d.t1 = {"", 0, 0xC0FFC8, 0, 0, 4, 2, 0};
        }
        mats.push_back(d);
    }
    KeyFile k;
    k.Put("n_mat", int(mats.size()));
    k.Put("n_obj", int(s.meshes.size()));
    k.Float("scale", 1.0f);
    for (size_t i = 0; i < mats.size(); ++i) {
        std::string p = "mat" + std::to_string(i);
        const MatDesc& m = mats[i];
        k.Put(p + "name", m.name);
        k.Put(p + "transtype", m.trans);
        k.Put(p + "wire", m.wire);
        k.Put(p + "use_2nd", m.use2 ? 1 : 0);
        // Both layers are written even when use_2nd is 0, so the set of keys is the same for each
        // material. A full key looks like mat2tex1base_clr.
        for (int t = 1; t <= 2; ++t) {
            const TexDesc& x = t == 1 ? m.t1 : m.t2;
            std::string q = p + "tex" + std::to_string(t);
            k.Put(q + "texmode", 1);
            k.Put(q + "bitmapname", x.bitmap);
            k.Float(q + "blur", x.blur);
            k.Hex(q + "base_clr", x.base);
            k.Hex(q + "spec_clr", x.spec);
            k.Put(q + "spec", x.specExp);
            k.Hex(q + "diff_clr", x.diff);
            k.Put(q + "diff", x.diffExp);
            k.Float(q + "l_x", -0.1f);
            k.Float(q + "l_y", -0.3f);
            k.Put(q + "use_mapping", x.useMapping);
        }
    }
    // Object numbers follow s.meshes and do not count the dummy: the pyramid is obj6 here but node
    // 7 in the keyframer.
    for (size_t i = 0; i < s.meshes.size(); ++i) {
        std::string p = "obj" + std::to_string(i);
        const Mesh& m = s.meshes[i];
        bool sprite = m.name == "sparks";
        k.Put(p + "visible", 1);
        k.Put(p + "sprite", sprite ? 1 : 0);
        k.Float(p + "sprite_w", 40);
        k.Float(p + "sprite_h", 40);
        k.Put(p + "sprite_vtx", 0);
        // rfind with position 0 can match only at the start, so it is a prefix test. cube1 to
        // cube3 get 2, the pyramid 1 and the rest 0.
        k.Put(p + "flags", m.name.rfind("cube", 0) == 0 ? 2 : (m.name == "pyramid" ? 1 : 0));
    }
    return k.b;
}
}  // namespace

// Both files are made from the same Scene, which keeps object order and material names in step
// between them.
void MakeScene(const OutputDirs& dirs) {
    Scene s = Build();
    if (!WriteFile(dirs.files + "/outro.3ds", Write3ds(s))) Fail("cannot write outro.3ds");
    if (!WriteFile(dirs.files + "/outro.3vs", Write3vs(s))) Fail("cannot write outro.3vs");
}
