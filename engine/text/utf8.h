#pragma once
// UTF-8 helpers. Text from users and peers may be malformed: decoding never reads past the end
// and turns every invalid byte into U+FFFD.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// Decodes the code point starting at `pos` and moves `pos` past it. An invalid or truncated
// sequence, an overlong form or a surrogate yields U+FFFD and moves on by one byte.
char32_t Next(std::string_view text, std::size_t& pos);
// Appends `cp` encoded; values that are not code points are written as U+FFFD.
void Append(std::string& out, char32_t cp);
// Number of code points (each invalid byte counts as one).
std::size_t Length(std::string_view text);
// Byte length of the first `count` code points.
std::size_t PrefixBytes(std::string_view text, std::size_t count);
// Start of the code point that ends at `pos` (0 stays 0).
std::size_t PreviousBoundary(std::string_view text, std::size_t pos);

}  // namespace engine::utf8
