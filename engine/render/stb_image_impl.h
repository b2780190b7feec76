#pragma once
// stb_image for this library only: compiled once (image_file.cpp) with internal linkage,
// reading from memory only (the library reads files itself, with a size limit).
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>
