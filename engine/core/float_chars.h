#pragma once
// Floating-point numbers to and from text in the shortest form that reads back exactly, with
// std::to_chars and std::from_chars where the standard library has them for floating point,
// else with the C library (older libraries only have the integer forms). Same rules either way:
// no leading spaces or plus sign, no hexadecimal, out-of-range values report an error.
#include <charconv>

namespace engine {

std::to_chars_result FloatToChars(char* first, char* last, double value);
std::to_chars_result FloatToChars(char* first, char* last, float value);
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value);
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);

}  // namespace engine

namespace engine {

// The C library's forms, which the functions above use when the standard library has none;
// public so that they are tested against it where it has them.
std::to_chars_result PortableFloatToChars(char* first, char* last, double value, bool asFloat);
std::from_chars_result PortableFloatFromChars(const char* first, const char* last, double& value, bool asFloat);

}  // namespace engine
