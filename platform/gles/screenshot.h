#pragma once
// Reads back what the current framebuffer shows and writes it as a PNG.
#include <string>

namespace platform {

// False (and why) when the file cannot be written.
bool WriteScreenshot(const std::string& path, int width, int height, std::string* error);

}  // namespace platform
