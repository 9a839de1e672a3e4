/*
 * Builds trees of chunks in memory and flattens them into little-endian 3DS bytes. The append
 * methods extend a chunk's own data, Add hangs a finished child below it, and the helpers return
 * subtrees that the caller collects and passes to File. Lengths are worked out only when Bytes
 * runs, so nothing has to be patched while a tree grows. In the output a chunk's data comes before
 * its children, whatever order the calls were made in.
 */
#include "scene/tds_writer.h"

#include <cstring>

namespace tds {

Chunk& Chunk::U8(uint8_t v) {
    data.push_back(v);
    return *this;
}

Chunk& Chunk::U16(uint16_t v) {
    data.push_back(uint8_t(v));
    data.push_back(uint8_t(v >> 8));
    return *this;
}

Chunk& Chunk::U32(uint32_t v) {
    // Lowest byte first: 0x0A0B0C0D is stored as 0D 0C 0B 0A.
    for (int i = 0; i < 4; ++i) data.push_back(uint8_t(v >> (8 * i)));
    return *this;
}

Chunk& Chunk::F32(float v) {
    uint32_t bits;
    // Copies the bit pattern, where a cast would convert the number: 1.0f becomes 0x3F800000 and
    // is stored as 00 00 80 3F.
    std::memcpy(&bits, &v, 4);
    return U32(bits);
}

Chunk& Chunk::Floats(std::initializer_list<float> values) {
    for (float v : values) F32(v);
    return *this;
}

Chunk& Chunk::Str(const std::string& text) {
    data.insert(data.end(), text.begin(), text.end());
    data.push_back(0);
    return *this;
}

// The child is taken by value, so later changes to the caller's chunk do not reach the tree. The
// parent is returned, which makes chained Add calls produce siblings, not deeper levels.
Chunk& Chunk::Add(Chunk child) {
    children.push_back(std::move(child));
    return *this;
}

// Flattens depth first: each child returns its complete bytes, header included, and these are
// appended behind this chunk's own data.
std::vector<uint8_t> Chunk::Bytes() const {
    std::vector<uint8_t> body(data);
    for (const auto& c : children) {
        auto b = c.Bytes();
        body.insert(body.end(), b.begin(), b.end());
    }
    // The length covers the 6 header bytes (2 for the id, 4 for the length itself) as well as the
    // body. A chunk holding one U32 therefore has length 10.
    uint32_t length = uint32_t(body.size() + 6);
    std::vector<uint8_t> out = {uint8_t(id), uint8_t(id >> 8)};
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(length >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

namespace {

Chunk Colour(uint16_t id, Rgb c) {
    Chunk out(id);
    out.Add(Chunk(COLOR_24).U8(c.r).U8(c.g).U8(c.b));
    return out;
}

Chunk Percent(uint16_t id, int value) {
    Chunk out(id);
    out.Add(Chunk(INT_PERCENTAGE).U16(uint16_t(value)));
    return out;
}

Chunk Map(uint16_t id, const std::string& name) {
    Chunk out(id);
    out.Add(Chunk(INT_PERCENTAGE).U16(100));
    out.Add(Chunk(MAT_MAPNAME).Str(name));
    return out;
}

}  // namespace

Chunk Material(const MaterialDesc& m) {
    Chunk e(MAT_ENTRY);
    e.Add(Chunk(MAT_NAME).Str(m.name));
    e.Add(Colour(MAT_AMBIENT, m.ambient));
    e.Add(Colour(MAT_DIFFUSE, m.diffuse));
    e.Add(Colour(MAT_SPECULAR, m.specular));
    e.Add(Percent(MAT_SHININESS, m.shininess));
    e.Add(Percent(MAT_SHIN2PCT, m.shininessStrength));
    e.Add(Percent(MAT_TRANSPARENCY, m.transparency));
    e.Add(Percent(MAT_XPFALL, m.transparencyFalloff));
    e.Add(Percent(MAT_REFBLUR, m.reflectionBlur));
    // These switches are chunks without data: their presence means on, and leaving them out means
    // off.
    if (m.twoSided) e.Add(Chunk(MAT_TWO_SIDE));
    if (m.soft) e.Add(Chunk(MAT_PHONGSOFT));
    if (m.wire) e.Add(Chunk(MAT_WIRE));
    if (m.additive) e.Add(Chunk(MAT_ADDITIVE));
    // An empty name drops the whole map chunk; a named map is written with a fixed 100 percent.
    if (!m.textureMap.empty()) e.Add(Map(MAT_TEXMAP, m.textureMap));
    if (!m.specularMap.empty()) e.Add(Map(MAT_SPECMAP, m.specularMap));
    if (!m.reflectionMap.empty()) e.Add(Map(MAT_REFLMAP, m.reflectionMap));
    if (!m.opacityMap.empty()) e.Add(Map(MAT_OPACMAP, m.opacityMap));
    if (!m.bumpMap.empty()) e.Add(Map(MAT_BUMPMAP, m.bumpMap));
    return e;
}

// The counts of points, uv pairs, faces and group entries are written as 16-bit values, so each
// list must stay within 65535 entries.
Chunk Mesh(const MeshDesc& m) {
    Chunk tri(N_TRI_OBJECT);
    Chunk points(POINT_ARRAY);
    points.U16(uint16_t(m.points.size()));
    for (const auto& p : m.points) points.Floats({p.x, p.y, p.z});
    tri.Add(points);
    Chunk uv(TEX_VERTS);
    uv.U16(uint16_t(m.uv.size()));
    for (const auto& [u, v] : m.uv) uv.Floats({u, v});
    // The uv chunk can stand before or after the faces, and uvAfterFaces picks one of the two
    // places. With no uv pairs it is left out at both.
    if (!m.uv.empty() && !m.uvAfterFaces) tri.Add(uv);
    // Any length other than 12 leaves the matrix out.
    if (m.matrix.size() == 12) {
        Chunk matrix(MESH_MATRIX);
        for (float f : m.matrix) matrix.F32(f);
        tri.Add(matrix);
    }
    Chunk faces(FACE_ARRAY);
    faces.U16(uint16_t(m.faces.size()));
    for (const auto& f : m.faces) faces.U16(f.a).U16(f.b).U16(f.c).U16(f.flags);
    // Groups and smoothing data are children of the face chunk, so they land behind the face
    // records. The group entries are indexes into m.faces.
    for (const auto& [name, list] : m.groups) {
        Chunk g(MSH_MAT_GROUP);
        g.Str(name).U16(uint16_t(list.size()));
        for (uint16_t i : list) g.U16(i);
        faces.Add(g);
    }
    Chunk smooth(SMOOTH_GROUP);
    // One 32-bit mask per face; the same bit everywhere puts the whole mesh in one smoothing
    // group.
    for (size_t i = 0; i < m.faces.size(); ++i) smooth.U32(1);
    faces.Add(smooth);
    tri.Add(faces);
    if (!m.uv.empty() && m.uvAfterFaces) tri.Add(uv);
    Chunk object(NAMED_OBJECT);
    object.Str(m.name).Add(tri);
    return object;
}

Chunk Camera(const std::string& name, Vec3 p, Vec3 t, float bank, float lens) {
    Chunk cam(N_CAMERA);
    cam.Floats({p.x, p.y, p.z, t.x, t.y, t.z, bank, lens});
    Chunk object(NAMED_OBJECT);
    object.Str(name).Add(cam);
    return object;
}

Chunk Light(const std::string& name, Vec3 p, Vec3 colour, const Vec3* spot) {
    Chunk light(N_DIRECT_LIGHT);
    light.Floats({p.x, p.y, p.z});
    light.Add(Chunk(COLOR_F).Floats({colour.x, colour.y, colour.z}));
    // A null spot leaves a plain light. The two numbers behind the target are fixed here and
    // cannot be set by the caller.
    if (spot) light.Add(Chunk(DL_SPOTLIGHT).Floats({spot->x, spot->y, spot->z, 20.0f, 30.0f}));
    Chunk object(NAMED_OBJECT);
    object.Str(name).Add(light);
    return object;
}

Key VecKey(int frame, std::vector<float> value) {
    Key k;
    k.frame = frame;
    k.value = std::move(value);
    return k;
}

Key TensionKey(int frame, float tension, std::vector<float> value) {
    Key k = VecKey(frame, std::move(value));
    k.tension = tension;
    return k;
}

Key NameKey(int frame, std::string morphName) {
    Key k;
    k.frame = frame;
    k.morphName = std::move(morphName);
    return k;
}

// Writes a 14-byte track header (flags, two zero words, key count) and then the keys in the order
// given; they are not sorted by frame.
Chunk Track(uint16_t id, const std::vector<Key>& keys, uint16_t flags) {
    Chunk t(id);
    t.U16(flags).U32(0).U32(0).U32(uint32_t(keys.size()));
    for (const auto& k : keys) {
        const float spline[5] = {k.tension, k.continuity, k.bias, k.easeTo, k.easeFrom};
        uint16_t bits = 0;
        for (int i = 0; i < 5; ++i) {
            // Bit i announces that spline value i follows, so the bits and the floats below must
            // use the same order. Tension 0.5 with easeTo 1 sets bits 0 and 3, giving 9, followed
            // by two floats.
            if (spline[i] != 0) bits |= uint16_t(1u << i);
        }
        t.U32(uint32_t(k.frame)).U16(bits);
        for (int i = 0; i < 5; ++i) {
            if (spline[i] != 0) t.F32(spline[i]);
        }
        // Morph keys carry only a name. Other keys write their values without a count, so each key
        // must hold exactly as many as its track type expects.
        if (id == MORPH_TRACK_TAG) {
            t.Str(k.morphName);
        } else {
            for (float v : k.value) t.F32(v);
        }
    }
    return t;
}

Chunk Node(const NodeDesc& n) {
    Chunk node(n.id);
    // A parent of -1 is stored as 0xFFFF.
    node.Add(Chunk(NODE_HDR).Str(n.name).U16(n.flags1).U16(n.flags2).U16(uint16_t(n.parent)));
    if (!n.instance.empty()) node.Add(Chunk(INSTANCE_NAME).Str(n.instance));
    if (n.hasPivot) node.Add(Chunk(PIVOT).Floats({n.pivot.x, n.pivot.y, n.pivot.z}));
    for (const auto& t : n.tracks) node.Add(t);
    return node;
}

Chunk KfSeg(int32_t start, int32_t end) {
    Chunk c(KFSEG);
    c.U32(uint32_t(start)).U32(uint32_t(end));
    return c;
}

std::vector<uint8_t> File(const std::vector<Chunk>& mdata, const std::vector<Chunk>* keyframer,
                          uint32_t meshVersion) {
    Chunk main(MAIN);
    main.Add(Chunk(M3D_VERSION).U32(3));
    Chunk md(MDATA);
    // Offset 28 is the sum of 6 bytes of MAIN header, 10 of M3D_VERSION, 6 of MDATA header and 6
    // of this chunk's header. Adding anything earlier would move it.
    md.Add(Chunk(MESH_VERSION).U32(meshVersion));
    for (const auto& c : mdata) md.Add(c);
    main.Add(md);
    // A null keyframer omits KFDATA, while an empty list still writes a bare 6-byte chunk.
    if (keyframer) {
        Chunk kf(KFDATA);
        for (const auto& c : *keyframer) kf.Add(c);
        main.Add(kf);
    }
    return main.Bytes();
}

}  // namespace tds
