// Pictures of models' materials in the formats modelling tools write them (PNG, JPEG, BMP),
// decoded for vorktool outro, which turns them into JPEG textures of the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// 0x00RRGGBB, top row first; alpha is dropped (the reader's textures have none). false
// when the bytes are none of the three formats or do not decode.
bool DecodeModelPicture(const unsigned char* data, size_t size, std::vector<uint32_t>* pixels, int* width,
                        int* height);
