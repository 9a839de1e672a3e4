// The geometry steps of vorktool outro: the model's extent over its animation, fewer faces
// where it has too many, and meshes cut to the 3DS limit of 65535 points and faces.
#pragma once

#include <vector>

#include "outro_model.h"

namespace outro {

// The centre of the box around every mesh at the sampled frames, and the largest
// distance of a point from it.
void ModelBounds(const Model& model, Vec3* centre, float* radius);

// Merges points closer than a grid cell until at most maxFaces faces remain (faces that
// collapse are dropped). Returns the face count before.
int ReduceFaces(Model* model, int maxFaces);

// Meshes of at most limit points and limit faces each, in the order of the faces.
std::vector<Mesh> SplitMeshes(const std::vector<Mesh>& meshes, size_t limit);

}  // namespace outro
