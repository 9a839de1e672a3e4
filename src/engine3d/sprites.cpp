#include "engine3d/sprites.h"

void Additive3DSprite(pd3DsoftContext*, const pdVector&, float, float, const uint32_t*, int, int) {}

void pd3DsoftOutlineTri(pd3DsoftContext*, int, const pdVector*, const uint32_t*, int) {}
