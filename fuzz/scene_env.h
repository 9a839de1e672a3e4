// A fixed small scene for the fuzz targets that need one: two materials (one of them
// "vork", the screen texture), three meshes with texture coordinates, a camera, and a
// keyframer with a morph, so that every drawing path has something to draw.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/tds_writer.h"

namespace fuzzio {

inline std::vector<uint8_t> FixedSceneFile() {
    using namespace tds;
    MaterialDesc a, b;
    a.name = "vork";
    a.diffuse = {200, 100, 50};
    b.name = "glass";
    b.specular = {255, 255, 255};
    b.transparency = 40;
    MeshDesc q;
    q.name = "q";
    q.points = {{0, 0, 0}, {40, 0, 0}, {40, 30, 5}, {0, 30, 0}};
    q.faces = {{0, 1, 2, 7}, {0, 2, 3, 7}};
    q.uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    q.groups = {{"vork", {0, 1}}};
    MeshDesc r = q;
    r.name = "r";
    r.points[2].z = -10;
    r.groups = {{"glass", {0, 1}}};
    MeshDesc s = q;
    s.name = "s";
    s.groups = {};
    NodeDesc nq;
    nq.name = "q";
    nq.tracks.push_back(Track(MORPH_TRACK_TAG, {NameKey(0, "q"), NameKey(10, "r")}));
    NodeDesc cam;
    cam.id = CAMERA_NODE_TAG;
    cam.name = "c";
    cam.tracks.push_back(Track(POS_TRACK_TAG, {VecKey(0, {0, -80, 10}), VecKey(10, {20, -60, 10})}));
    cam.tracks.push_back(Track(FOV_TRACK_TAG, {VecKey(0, {60})}));
    std::vector<Chunk> kf = {KfSeg(0, 10), Node(nq), Node(cam)};
    return File(
        {Material(a), Material(b), Mesh(q), Mesh(r), Mesh(s), Camera("c", {0, -80, 10}, {20, 15, 0}, 0, 35)},
        &kf);
}

}  // namespace fuzzio
