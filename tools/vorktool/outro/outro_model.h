// A 3D model as vorktool outro takes it from a model file: node tree, triangle meshes,
// materials with their pictures and the node animation, in the model's own right-handed
// Y-up axes. The importer fills it; the outro builder turns it into the reader's scene.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace outro {

using Vec3 = std::array<float, 3>;
using Quat = std::array<float, 4>;  // w, x, y, z

struct Material {
    std::string name;
    Vec3 ambient{0, 0, 0}, diffuse{0.8f, 0.8f, 0.8f}, specular{0, 0, 0};
    float opacity = 1;
    bool twoSided = false;
    // The picture of the diffuse map, 0x00RRGGBB top row first; empty for none.
    std::vector<uint32_t> picture;
    int pictureWidth = 0, pictureHeight = 0;
    std::string pictureSource;  // where it came from, for messages
};

struct Mesh {
    std::string name;
    int material = 0;
    int node = 0;  // the node whose axes the positions are in
    std::vector<Vec3> positions;
    std::vector<std::array<float, 2>> uv;  // one per position, or empty
    std::vector<std::array<uint32_t, 3>> faces;
};

template <typename T>
struct Key {
    float frame;  // at 30 frames per second
    T value;
};

struct Node {
    std::string name;
    int parent = -1;  // nodes come after their parents
    // The node's transform relative to its parent; one key for a node that does not move.
    std::vector<Key<Vec3>> position;
    std::vector<Key<Quat>> rotation;
    std::vector<Key<Vec3>> scale;
};

struct Model {
    std::vector<Node> nodes;  // nodes[0] is the root
    std::vector<Mesh> meshes;
    std::vector<Material> materials;
    float animationFrames = 0;  // length of the chosen animation; 0 without one
    std::vector<std::string> warnings;
};

}  // namespace outro
