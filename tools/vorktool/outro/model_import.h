// Reading a model file for vorktool outro, through assimp where the build has it.
#pragma once

#include <string>

#include "outro_model.h"

namespace outro {

// Whether this build reads model files at all (the Windows build has no assimp).
bool ModelImportAvailable();
// animation of ImportModel: none, or the model's first one where it has any.
constexpr int kNoAnimation = -1;
constexpr int kFirstAnimationIfAny = -2;

// Reads the model with its materials, pictures and the chosen animation (a number 0 or
// more that the model lacks is an error). false and *error when it cannot be read.
bool ImportModel(const std::string& path, int animation, Model* model, std::string* error);

}  // namespace outro
