// Turning a model into the reader's outro: a 3DS scene with a camera and keyframes, its 3VS
// description and JPEG textures, within the limits of the file format (65535 points and
// faces a mesh) and of what the software renderer draws fast.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "outro_model.h"

namespace outro {

enum class Motion { Own, Spin, Orbit };

struct BuildOptions {
    Motion motion = Motion::Spin;
    float seconds = 12;            // one turn of --spin or --orbit; the shortest outro of an own animation
    int maxFaces = 20000;          // more are reduced by merging close vertices
    int textureSize = 256;         // the largest side of a texture, a power of two
    int border = 60;               // !outro border of the issue: the band is 640 x (480 - 2 border)
    std::string prefix = "outro";  // outro.3ds, outro.3vs, outro1.jpg, ...
};

struct BuiltOutro {
    std::vector<uint8_t> scene;                                                // PREFIX.3ds
    std::vector<uint8_t> description;                                          // PREFIX.3vs
    std::vector<std::pair<std::string, std::vector<unsigned char>>> pictures;  // name, JPEG
    std::vector<std::string> notes;  // what was changed to fit, for the maker
    int faces = 0, meshes = 0, frames = 0;
};

// The radius the model is scaled to, in scene units, around the scene's origin.
constexpr float kModelRadius = 400.0f;

bool BuildOutro(const Model& model, const BuildOptions& options, BuiltOutro* out, std::string* error);

}  // namespace outro
