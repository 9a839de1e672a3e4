// The pictures of a model's materials as the reader's scene textures: JPEG (the only kind
// it maps), power-of-two sides of at most the given size, so that it draws them unscaled.
#pragma once

#include <cstdint>
#include <vector>

namespace outro {

// The side the reader would give a picture side of n, held to at most maxSide.
int TextureSide(int n, int maxSide);
// The picture averaged down (or repeated up) to width x height and encoded as JPEG.
std::vector<unsigned char> TextureJpeg(const std::vector<uint32_t>& picture, int pictureWidth,
                                       int pictureHeight, int width, int height);

}  // namespace outro
