/*
 * Turns an imported model into a 3DS scene, its 3VS description and JPEG textures. BuildOutro
 * reduces and splits the meshes of a copy, settles the motion and its length, then writes
 * materials, meshes and a camera, followed by keyframer nodes. The nodes refer to meshes and the
 * camera by name and to their parents by number, so the order in which they are added matters.
 * Values stay in the model's axes until a chunk is made from them. Last, Describe loads the
 * finished scene with the reader's own code and writes out the settings which that gives.
 */
#include "outro_build.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

#include "engine3d/pd3d.h"
#include "engine3d/texture.h"
#include "outro_geometry.h"
#include "outro_math.h"
#include "outro_textures.h"
#include "scene/renderer.h"
#include "scene/scene3ds.h"
#include "scene/tds_writer.h"

namespace outro {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kFovDegrees = 50;
constexpr float kElevationDegrees = 15;
constexpr size_t kFileLimit = 65535;  // points and faces of one 3DS mesh
// A 3DS rotation key turns the other way round its axis than the right-hand rule says.
constexpr float kKeyAngleSign = -1;

// The model's right-handed Y-up axes to the 3DS file's right-handed Z-up ones (a quarter
// turn about X); the reader then trades the file's Y and Z for its own axes.
tds::Vec3 FileAxes(const Vec3& v) {
    // (1, 2, 3) becomes (1, -3, 2): the model's up goes to the file's z, and its front (+Z) to -y.
    return {v[0], -v[2], v[1]};
}
std::vector<float> FileValue(const Vec3& v) {
    tds::Vec3 f = FileAxes(v);
    return {f.x, f.y, f.z};
}
std::vector<float> FileScale(const Vec3& s) {
    // A scale factor belongs to an axis and has no direction, so Y and Z trade places without the
    // sign change of FileAxes.
    return {s[0], s[2], s[1]};
}

// Gives the angle, then the axis. r and -r are the same turn; taking the one with r[0] >= 0 keeps
// the angle within 0 to pi, so one key expresses at most half a turn. A quarter turn about Y,
// (0.707, 0, 0.707, 0), has the angle 1.571 and the file axis (0, 0, 1), and is stored as -1.571,
// 0, 0, 1.
std::vector<float> RotationKeyValue(Quat r) {
    r = Normalized(r);
    if (r[0] < 0)
        for (float& c : r) c = -c;
    // Rounding can leave r[0] slightly above 1, where acos would give NaN.
    float angle = 2 * std::acos(std::min(r[0], 1.0f));
    float s = std::sqrt(std::max(0.0f, 1 - r[0] * r[0]));
    // With almost no turn s is near 0 and dividing by it gives no usable axis. Any axis serves for
    // such a turn, so Y is taken.
    Vec3 axis = s > 1e-6f ? Vec3{r[1] / s, r[2] / s, r[3] / s} : Vec3{0, 1, 0};
    tds::Vec3 a = FileAxes(axis);
    return {kKeyAngleSign * angle, a.x, a.y, a.z};
}

// axis has to have length 1, otherwise the result is not a unit quaternion.
Quat AxisAngle(const Vec3& axis, float angle) {
    return {std::cos(angle / 2), axis[0] * std::sin(angle / 2), axis[1] * std::sin(angle / 2),
            axis[2] * std::sin(angle / 2)};
}

// Names the reader matches exactly: printable ASCII, cut to fit the format's short fields,
// never "default" (the built-in material) or "vork" (the screen), unique.
std::string UniqueName(const std::string& wanted, const std::string& fallback, size_t limit,
                       std::set<std::string>* used) {
    // Three characters of the limit are held back for the underscore and a number: a limit of 16
    // leaves 13 for the base. A second "wood" becomes "wood2".
    std::string base;
    for (unsigned char c : wanted)
        if (base.size() < limit - 3) base += (std::isalnum(c) || c == '_' || c == '-') ? char(c) : '_';
    if (base.empty()) base = fallback;
    std::string lower;
    // The reserved names are compared in lower case, so "Vork" gets its underscore too.
    for (char c : base) lower += char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "default" || lower == "vork") base += "_";
    std::string name = base;
    for (int n = 2; used->count(name); ++n) name = base + std::to_string(n);
    used->insert(name);
    return name;
}

tds::Rgb Rgb(const Vec3& c) {
    // Clamping comes first so that the result fits a byte; 0.5 gives 128.
    auto b = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {b(c[0]), b(c[1]), b(c[2])};
}

// A single key is just a pose, as the importer leaves for a still node; it takes a second key in
// some track to move.
bool Animated(const Node& n) {
    return n.position.size() > 1 || n.rotation.size() > 1 || n.scale.size() > 1;
}

// Keys at whole frames: the node's own key frames within the animation, its start and end.
std::vector<int> KeyFrames(const Node& n, int length) {
    // The set sorts the frames and merges keys that round to the same one, such as 9.8 and 10.2.
    // With a length of 0 everything falls on frame 0.
    std::set<int> frames = {0};
    if (Animated(n)) {
        frames.insert(length);
        for (const auto& k : n.position) frames.insert(std::clamp(int(std::lround(k.frame)), 0, length));
        for (const auto& k : n.rotation) frames.insert(std::clamp(int(std::lround(k.frame)), 0, length));
        for (const auto& k : n.scale) frames.insert(std::clamp(int(std::lround(k.frame)), 0, length));
    }
    return {frames.begin(), frames.end()};
}

// Rotation keys hold each turn relative to the key before; the first one from no turn.
tds::Chunk RotationTrack(const std::vector<Quat>& absolute, const std::vector<int>& frames, uint16_t flags) {
    std::vector<tds::Key> keys;
    // Absolute turns of 0, 45 and 90 degrees about one axis become keys of 0, 45 and 45. absolute
    // and frames run in step and need the same length.
    Quat previous{1, 0, 0, 0};
    for (size_t i = 0; i < absolute.size(); ++i) {
        Quat q = Normalized(absolute[i]);
        // Of q and -q, which are the same turn, the one nearer to the previous is taken, so the
        // key goes the shorter way round.
        if (Dot(q, previous) < 0)
            for (float& c : q) c = -c;
        keys.push_back(tds::VecKey(frames[i], RotationKeyValue(Multiply(q, Conjugate(previous)))));
        previous = q;
    }
    return tds::Track(tds::ROT_TRACK_TAG, keys, flags);
}

// The three tracks are sampled at one shared list of frames, so a key in any of them yields a key
// in all. The flags differ from 0 only for a moving node in an animation that has to repeat.
std::vector<tds::Chunk> NodeTracks(const Node& n, int length, bool repeat) {
    std::vector<int> frames = KeyFrames(n, length);
    uint16_t flags = repeat && Animated(n) ? 2 : 0;
    std::vector<tds::Key> position, scale;
    std::vector<Quat> rotation;
    for (int f : frames) {
        position.push_back(tds::VecKey(f, FileValue(Sample(n.position, float(f), Vec3{0, 0, 0}))));
        scale.push_back(tds::VecKey(f, FileScale(Sample(n.scale, float(f), Vec3{1, 1, 1}))));
        rotation.push_back(Sample(n.rotation, float(f), Quat{1, 0, 0, 0}));
    }
    return {tds::Track(tds::POS_TRACK_TAG, position, flags), RotationTrack(rotation, frames, flags),
            tds::Track(tds::SCL_TRACK_TAG, scale, flags)};
}

// $$$DUMMY is the 3DS name of a node without a mesh. As these nodes all share it, instance tells
// them apart. parent is a node's number in the order of the file, or -1 for none.
tds::Chunk Dummy(const std::string& instance, int parent, std::vector<tds::Chunk> tracks) {
    tds::NodeDesc d;
    d.name = "$$$DUMMY";
    d.instance = instance;
    d.parent = int16_t(parent);
    d.tracks = std::move(tracks);
    return tds::Node(d);
}

struct KeyFile {
    std::vector<uint8_t> bytes;
    void Put(const std::string& key, const std::string& value) {
        bytes.push_back('@');
        bytes.insert(bytes.end(), key.begin(), key.end());
        bytes.push_back(0);
        bytes.insert(bytes.end(), value.begin(), value.end());
        bytes.push_back(0);
    }
    void Int(const std::string& key, int v) { Put(key, std::to_string(v)); }
    // The mask drops what lies above the 24 colour bits and so keeps negative values to six
    // digits: -1 gives 0xFFFFFF.
    void Colour(const std::string& key, int32_t v) {
        char s[16];
        std::snprintf(s, sizeof s, "0x%06X", unsigned(v) & 0xFFFFFFu);
        Put(key, s);
    }
    void Float(const std::string& key, float v) {
        char s[32];
        std::snprintf(s, sizeof s, "%.3f", double(v));
        Put(key, s);
    }
};

std::string BaseName(const char* path) {
    std::string s = path;
    size_t cut = s.find_last_of("\\/");
    return cut == std::string::npos ? s : s.substr(cut + 1);
}

// The description as the reader's import derives it from the scene's materials, written out
// so that every value can be changed; the pictures by their names alone.
bool Describe(const std::vector<uint8_t>& scene3ds, std::vector<uint8_t>* out, std::string* error) {
    p3DS scene;
    // Loading the bytes just made also shows whether the reader accepts them. On a failure *out
    // stays as it was.
    if (!load3ds(scene, scene3ds.data(), scene3ds.size(), "outro.3ds")) {
        *error = std::string("the scene written does not load: ") + errorText3ds(scene.errorCode);
        return false;
    }
    pd3Dsoftware device(0, 640, 480);
    // The order of these locals counts: they are destroyed in reverse, so r goes before the
    // manager and the manager before the device.
    std::unique_ptr<pdTextureManager> manager(device.CreateTextureManager());
    rend3ds r;
    if (!manager || !import3ds(r, &device, manager.get(), scene)) {
        *error = "the scene written does not import";
        return false;
    }
    KeyFile k;
    k.Int("n_mat", scene.materialCount);
    k.Int("n_obj", scene.meshCount);
    k.Float("scale", 1.0f);
    for (int i = 0; i < scene.materialCount; ++i) {
        const rendMaterial& m = r.materials[size_t(i)];
        std::string p = "mat" + std::to_string(i);
        k.Put(p + "name", m.name);
        k.Int(p + "transtype", m.transType);
        k.Int(p + "wire", m.wire);
        k.Int(p + "use_2nd", m.useSecond);
        // t counts from 0 but the keys count from 1: mat0tex1, then mat0tex2.
        for (int t = 0; t < 2; ++t) {
            const rendTexture& x = m.tex[t];
            std::string q = p + "tex" + std::to_string(t + 1);
            k.Int(q + "texmode", x.mode);
            k.Put(q + "bitmapname", BaseName(x.bitmapName));
            k.Float(q + "blur", x.blur);
            k.Colour(q + "base_clr", x.baseColor);
            k.Colour(q + "spec_clr", x.specColor);
            k.Int(q + "spec", x.specExponent);
            k.Colour(q + "diff_clr", x.diffColor);
            k.Int(q + "diff", x.diffExponent);
            k.Float(q + "l_x", x.lightX);
            k.Float(q + "l_y", x.lightY);
            k.Int(q + "use_mapping", x.useMapping);
        }
    }
    for (int o = 0; o < scene.meshCount; ++o) {
        const rendObject& obj = r.objects[size_t(o)];
        std::string p = "obj" + std::to_string(o);
        k.Int(p + "visible", obj.visible);
        k.Int(p + "sprite", obj.sprite);
        k.Float(p + "sprite_w", obj.spriteWidth);
        k.Float(p + "sprite_h", obj.spriteHeight);
        k.Int(p + "sprite_vtx", obj.spriteVertexMode);
        k.Int(p + "flags", obj.flags);
    }
    *out = std::move(k.bytes);
    return true;
}

struct Camera {
    std::vector<tds::Key> position;
    float distance = 0;
};

// The camera sees the whole model, radius kModelRadius round the origin, in the band's
// narrower direction, from a little above its front (+Z), or circling it once.
Camera FramingCamera(const BuildOptions& o, int frames) {
    // The lines left between the two borders of a 480-line picture: a border of 60 leaves 360.
    float band = float(480 - 2 * std::clamp(o.border, 0, 230));
    float tanHorizontal = std::tan(kFovDegrees / 2 * kPi / 180);
    // With 360 lines, tan 25 degrees = 0.466 times 360/640 gives 0.262, a half angle of about 14.7
    // degrees.
    float half = std::atan(std::min(tanHorizontal, tanHorizontal * band / 640.0f));
    Camera c;
    // The sine is used because the edge of the view has to touch the sphere; the tangent would fit
    // only its middle disc and cut off the nearer part. The factor adds a margin of five per cent.
    // At 14.7 degrees the distance is about 4.1 times kModelRadius.
    c.distance = kModelRadius / std::sin(half) * 1.05f;
    float e = kElevationDegrees * kPi / 180;
    auto at = [&](float turn) {
        return Vec3{c.distance * std::cos(e) * std::sin(turn), c.distance * std::sin(e),
                    c.distance * std::cos(e) * std::cos(turn)};
    };
    if (o.motion == Motion::Orbit) {
        // The loop makes 17 keys, the last at the place of the first, which closes the circle.
        // With 360 frames they lie 22.5 frames apart before rounding.
        const int steps = 16;
        for (int k = 0; k <= steps; ++k)
            c.position.push_back(tds::VecKey(int(std::lround(float(frames) * k / steps)),
                                             FileValue(at(2 * kPi * float(k) / steps))));
    } else {
        c.position.push_back(tds::VecKey(0, FileValue(at(0))));
    }
    return c;
}

}  // namespace

// *out has to come in fresh, because faces are summed onto it and textures are numbered from what
// it holds. After false it may be partly filled. The model needs at least one material.
bool BuildOutro(const Model& input, const BuildOptions& o, BuiltOutro* out, std::string* error) {
    Model model = input;
    int before = ReduceFaces(&model, o.maxFaces);
    // Corner numbers are cast to 16 bits further down, so each mesh has to fit the limit before
    // that.
    std::vector<Mesh> meshes = SplitMeshes(model.meshes, kFileLimit);
    for (const Mesh& m : meshes) out->faces += int(m.faces.size());
    if (out->faces < before)
        out->notes.push_back("the model's " + std::to_string(before) + " faces are reduced to " +
                             std::to_string(out->faces) + " (--max-faces) by merging close points");
    if (meshes.size() > model.meshes.size())
        out->notes.push_back(std::to_string(model.meshes.size()) + " meshes are cut into " +
                             std::to_string(meshes.size()) + " of at most 65535 points and faces");
    if (meshes.empty()) {
        *error = "no faces are left";
        return false;
    }

    Motion motion = o.motion;
    int animation = int(std::lround(model.animationFrames));
    bool moves = false;
    for (const Node& n : model.nodes) moves = moves || Animated(n);
    // Own motion needs an animation of at least one frame and a node with more than one key;
    // otherwise the outro would stand still.
    if (motion == Motion::Own && (animation < 1 || !moves)) {
        out->notes.push_back("the model has no animation that moves: it spins instead");
        motion = Motion::Spin;
    }
    // Twelve seconds give 360 frames. An animation shorter than this is repeated.
    const int least = std::max(1, int(std::lround(o.seconds * 30)));
    int frames = least;
    bool repeat = false;
    if (motion == Motion::Own) {
        frames = animation;
        if (animation < least) {
            repeat = true;
            // Rounds up to whole repeats so that the scene does not stop in mid-cycle: 100 frames
            // against 360 give (360 + 99) / 100 = 4 repeats, 400 frames.
            frames = (least + animation - 1) / animation * animation;
            out->notes.push_back("the model's animation of " + std::to_string(animation) +
                                 " frames repeats to fill " + std::to_string(frames));
        }
    }
    out->frames = frames;

    Vec3 centre;
    float radius = 0;
    ModelBounds(model, &centre, &radius);
    // A model whose points all coincide has radius 0 and keeps its size, which avoids a division
    // by zero.
    float scale = radius > 0 ? kModelRadius / radius : 1.0f;

    // Materials, with their pictures as JPEG textures.
    std::vector<tds::Chunk> mdata;
    std::set<std::string> used;
    std::vector<std::string> materialNames;
    std::vector<bool> textured;
    // Only the materials that faces use (importers add a default one that none may use).
    std::vector<bool> usedMaterial(model.materials.size(), false);
    // A number outside the list is clamped to its nearest end. The loop over the meshes below
    // clamps the same way, so it looks up a material marked here.
    for (const Mesh& m : meshes)
        usedMaterial[size_t(std::clamp(m.material, 0, int(model.materials.size()) - 1))] = true;
    for (size_t i = 0; i < model.materials.size(); ++i) {
        const Material& m = model.materials[i];
        if (!usedMaterial[i]) {
            // The empty entries keep both lists in step with model.materials, whose numbers the
            // meshes use.
            materialNames.push_back("");
            textured.push_back(false);
            continue;
        }
        tds::MaterialDesc d;
        d.name = UniqueName(m.name, "mat" + std::to_string(i + 1), 16, &used);
        Vec3 ambient = m.ambient;
        // Lifts the ambient colour to at least 30 per cent of the diffuse one, so unlit sides do
        // not go black where the model gives little ambient light.
        for (size_t c = 0; c < 3; ++c) ambient[c] = std::max(ambient[c], m.diffuse[c] * 0.3f);
        d.ambient = Rgb(ambient);
        d.diffuse = Rgb(m.diffuse);
        d.specular = Rgb(m.specular);
        d.shininess = 30;
        // The file holds transparency in per cent, the reverse of opacity: 0.25 gives 75.
        d.transparency = int(std::lround(std::clamp(1 - m.opacity, 0.0f, 1.0f) * 100));
        d.twoSided = m.twoSided;
        bool hasPicture = !m.picture.empty() && m.pictureWidth > 0 && m.pictureHeight > 0;
        if (hasPicture) {
            // The reader adds a lit sphere of these colours onto the picture: a dim diffuse
            // term and half the highlight keep the picture's own colours (a model's diffuse
            // colour under a picture is mostly white, which would wash it out).
            Vec3 diffuse = m.diffuse, specular = m.specular;
            for (size_t c = 0; c < 3; ++c) {
                diffuse[c] *= 0.27f;
                specular[c] *= 0.5f;
            }
            d.diffuse = Rgb(diffuse);
            d.specular = Rgb(specular);
            // The number counts pictures, not materials: with the prefix "outro" the first
            // textured material gets outro1.jpg wherever it stands in the list.
            std::string name = o.prefix + std::to_string(out->pictures.size() + 1) + ".jpg";
            int w = TextureSide(m.pictureWidth, o.textureSize),
                h = TextureSide(m.pictureHeight, o.textureSize);
            std::vector<unsigned char> jpeg = TextureJpeg(m.picture, m.pictureWidth, m.pictureHeight, w, h);
            if (jpeg.empty()) {
                *error = "the picture of material '" + m.name + "' cannot be encoded";
                return false;
            }
            out->pictures.push_back({name, std::move(jpeg)});
            d.textureMap = name;
        }
        materialNames.push_back(d.name);
        textured.push_back(hasPicture);
        mdata.push_back(tds::Material(d));
    }

    // Meshes in their nodes' own axes; the keyframer puts them in place.
    std::set<std::string> meshNames;
    std::vector<std::string> meshNodeNames;
    for (const Mesh& m : meshes) {
        tds::MeshDesc d;
        d.name = UniqueName("m" + m.name, "mesh", 10, &meshNames);
        for (const Vec3& p : m.positions) d.points.push_back(FileAxes(p));
        std::vector<uint16_t> all;
        for (const auto& f : m.faces) {
            // Taken before the push, so it is the number the next face will have.
            all.push_back(uint16_t(d.faces.size()));
            d.faces.push_back({uint16_t(f[0]), uint16_t(f[1]), uint16_t(f[2]), 7});
        }
        size_t material = size_t(std::clamp(m.material, 0, int(model.materials.size()) - 1));
        if (textured[material])
            for (const auto& uv : m.uv) d.uv.push_back({uv[0], uv[1]});
        d.groups.push_back({materialNames[material], all});
        meshNodeNames.push_back(d.name);
        mdata.push_back(tds::Mesh(d));
    }
    out->meshes = int(meshes.size());

    Camera camera = FramingCamera(o, frames);
    // This camera stands straight in front of the model. The node of the same name further down
    // gives the positions for the animation, raised or circling.
    mdata.push_back(tds::Camera("Camera01", FileAxes({0, 0, camera.distance}), {0, 0, 0}, 0, 35));

    // Keyframer nodes: 0 the turntable, 1 the model scaled round the origin, then the
    // model's nodes, then a node per mesh under its model node.
    std::vector<tds::Chunk> kf;
    kf.push_back(tds::KfSeg(0, frames));
    std::vector<tds::Chunk> turntable;
    if (motion == Motion::Spin) {
        // A key holds at most half a turn, so a full circle in one key would come out as no turn.
        // Eight steps of 45 degrees add up to it.
        const int steps = 8;
        std::vector<Quat> turns = {{1, 0, 0, 0}};
        std::vector<int> at = {0};
        for (int k = 1; k <= steps; ++k) {
            turns.push_back(Multiply(AxisAngle({0, 1, 0}, 2 * kPi / steps), turns.back()));
            at.push_back(int(std::lround(float(frames) * k / steps)));
        }
        turntable.push_back(RotationTrack(turns, at, 0));
    }
    kf.push_back(Dummy("turntable", -1, std::move(turntable)));
    // The points are scaled before they are shifted, so the centre has to be scaled as well: with
    // the centre at 10 and a scale of 0.5 it lands on 5, and a shift of -5 brings it to 0.
    Vec3 shift{-centre[0] * scale, -centre[1] * scale, -centre[2] * scale};
    kf.push_back(Dummy("model", 0,
                       {tds::Track(tds::POS_TRACK_TAG, {tds::VecKey(0, FileValue(shift))}),
                        tds::Track(tds::SCL_TRACK_TAG, {tds::VecKey(0, {scale, scale, scale})})}));
    // Has to equal the number of nodes added above, since parents are given by position in the
    // file.
    const int firstModelNode = 2;
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const Node& n = model.nodes[i];
        int parent = n.parent >= 0 ? firstModelNode + n.parent : 1;
        // Without own motion the length is 0, which leaves one key per track at frame 0. A
        // repeating animation gets keys for a single pass only.
        kf.push_back(Dummy("n" + std::to_string(i + 1), parent,
                           NodeTracks(n, motion == Motion::Own ? animation : 0, repeat)));
    }
    for (size_t i = 0; i < meshes.size(); ++i) {
        // The node has no tracks of its own; its parent, the model node that holds the mesh, puts
        // it in place.
        tds::NodeDesc d;
        d.name = meshNodeNames[i];
        d.parent = int16_t(firstModelNode + meshes[i].node);
        kf.push_back(tds::Node(d));
    }
    // The camera and its target come after the numbered nodes, so they do not shift the parent
    // numbers.
    tds::NodeDesc cam;
    cam.id = tds::CAMERA_NODE_TAG;
    cam.name = "Camera01";
    cam.tracks.push_back(tds::Track(tds::POS_TRACK_TAG, camera.position));
    cam.tracks.push_back(tds::Track(tds::FOV_TRACK_TAG, {tds::VecKey(0, {kFovDegrees})}));
    cam.tracks.push_back(tds::Track(tds::ROLL_TRACK_TAG, {tds::VecKey(0, {0})}));
    kf.push_back(tds::Node(cam));
    tds::NodeDesc target;
    target.id = tds::TARGET_NODE_TAG;
    target.name = "Camera01.Target";
    target.tracks.push_back(tds::Track(tds::POS_TRACK_TAG, {tds::VecKey(0, {0, 0, 0})}));
    kf.push_back(tds::Node(target));

    out->scene = tds::File(mdata, &kf);
    return Describe(out->scene, &out->description, error);
}

}  // namespace outro
