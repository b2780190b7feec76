#pragma once
// stb_truetype for this library only: the implementation is compiled once (font.cpp) with
// internal linkage, so it can never clash with another copy in the same program.
#define STBTT_STATIC
#include <stb/stb_truetype.h>
