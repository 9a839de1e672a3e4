// Additive camera-facing sprites and anti-aliased, depth-tested outline triangles.
#pragma once

#include <cstdint>

#include "engine3d/rasterizer.h"
#include "engine3d/vecmath.h"

// width and height in world units, already scaled by the world transform.
void Additive3DSprite(pd3DsoftContext* ctx, const pdVector& centre, float width, float height,
                      const uint32_t* pixels, int texWidth, int texHeight);

// Draws the edges of a camera-space polygon in the colour of the texture's first pixel.
// mode 3: any orientation; odd: back faces only; even: front faces only.
void pd3DsoftOutlineTri(pd3DsoftContext* ctx, int count, const pdVector* vertices, const uint32_t* pixels,
                        int mode);

// One outline line between screen positions (x0, y0) and (x1, y1) with depth keys k0 and k1;
// the end with the larger major coordinate is not drawn.
void pd3DsoftLine(pd3DsoftContext* ctx, float x0, float y0, float x1, float y1, float k0, float k1,
                  uint32_t colour);
