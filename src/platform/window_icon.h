// The program's icon, given once and put on every window the platform opens.
#pragma once

#include <cstdint>

struct SDL_Window;

// Keeps a copy of size x size pixels, 0xAARRGGBB, top row first; null or size < 1 forgets it.
void SetProgramIcon(const uint32_t* pixels, int size);
// 1 when an icon is kept.
int ProgramIconSet();
// For the platform's own window code: puts the kept icon on a new window.
void ApplyProgramIcon(SDL_Window* window);
