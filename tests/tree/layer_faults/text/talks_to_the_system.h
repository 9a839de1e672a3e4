// A fixture of the include-layer check: system headers outside the platform.
#pragma once

#include <SDL.h>
#include <sys/stat.h>

#include <cstdio>
