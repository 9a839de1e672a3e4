// The scene description (3VS): a key file that sets, for every material and mesh of the
// 3DS scene, how the renderer draws it, and the scene's scale.
#pragma once

#include <cstdint>
#include <string>

#include "data/vfile.h"
#include "scene/renderer.h"
#include "scene/scene3ds.h"

// Reads the description from an open key file into the renderer, replacing its
// materials' textures. screenBlock is the shared 512 x 256 block that a material named
// "vork" shows. On failure message holds the program's text and false is returned;
// materials read before the failure keep their new records.
bool read3vs(VFile* file, p3DS& scene, rend3ds& renderer, uint32_t* screenBlock, std::string* message);

// Opens the named file through the file layer and reads it; "3VS-file not found" when it
// cannot be opened.
bool load3vsFile(const char* name, p3DS& scene, rend3ds& renderer, uint32_t* screenBlock,
                 std::string* message);

// The start-up's form: the application's scene, renderer and screen block; a failure is
// reported as a fatal error.
bool load3vs(const char* name);

// Checks that a description is complete and fits the scene, without building textures.
// Counts that differ are named after the reader's message.
bool check3vs(VFile* file, const p3DS& scene, std::string* message);
