// Keyframe animation of a 3DS scene: Kochanek-Bartels splines with ease for positions,
// scales and scalars, squad with extra turns for rotations, morph selection, the node
// hierarchy and the camera's view matrix.
#pragma once

#include "scene/scene3ds.h"

float ease3ds(float t, float from, float to);

void setupTrack(p3dsTrack& track);
void setupRotTrack(p3dsTrack& track);

// Fills the key list of a rotation track from the file's relative keys (angle in
// element 0 of value, axis in 1..3 in file order x, y, z): accumulated angles, absolute
// quaternions, and a two-key track split into three keys. Links the keys.
void buildRotationKeys(p3dsTrack& track, std::vector<p3dsKey> fileKeys);

// Links a track's keys to each other and resets its cache.
void linkTrack(p3dsTrack& track);
void linkMorphTrack(p3dsMorphTrack& track);

// Track evaluation; frames below 0 leave the output untouched.
void evalVectorTrack(p3dsTrack& track, float frame, float out[3]);
void evalScalarTrack(p3dsTrack& track, float frame, float* out);
void evalRotationTrack(p3dsTrack& track, float frame, float quaternion[4]);
void evalMorphTrack(p3dsMesh& mesh, float frame);

// Rotation matrix (3 x 3 rows) of a quaternion w, x, y, z.
void quaternionMatrix(const float q[4], float m[9]);
// a x b of two 12-float matrices: a applied first.
void multiplyMatrix12(const float a[12], const float b[12], float result[12]);

bool eval3ds(p3DS& scene, float frame);
void morph3ds(p3DS& scene);
bool viewMatrix3ds(p3dsCamera& camera);
