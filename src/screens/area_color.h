// Rectangle colour operations of the menu box and the link highlights. The rectangle is
// x1, y1 inclusive to x2, y2 exclusive; the colour is given as red, green, blue 0..255.
#pragma once

#include <cstdint>

// Each channel becomes (c + k) / 2; clipped to the target.
void BlendAreaColor(uint32_t* target, int width, int height, int x1, int y1, int x2, int y2, int red,
                    int green, int blue);
// Each channel becomes c + k, saturated. A rectangle reaching outside the target is a
// fatal "bad coords in bright area" report.
void BrightenArea(uint32_t* target, int width, int height, int x1, int y1, int x2, int y2, int red, int green,
                  int blue);
// Each channel becomes c - k, saturated at 0; clipped to the target.
void DarkenArea(uint32_t* target, int width, int height, int x1, int y1, int x2, int y2, int red, int green,
                int blue);
