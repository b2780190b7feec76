/*
 * Checks decoding, encoding and stepping through UTF-8 text. A byte that cannot be part of a valid
 * character yields one replacement character and decoding goes on with the byte after it, so
 * damaged text never stops a reader.
 */
#include "engine/text/utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

// The loop ends because Next moves pos forward even on a bad byte.
std::vector<char32_t> Decode(std::string_view s) {
  std::vector<char32_t> out;
  for (std::size_t pos = 0; pos < s.size();) out.push_back(utf8::Next(s, pos));
  return out;
}

constexpr char32_t R = utf8::kReplacement;

TEST(Utf8, DecodesValidTextAndReplacesEveryBadByte) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<char32_t> expected;
  };
  // In the truncated case E2 announces three bytes but only 82 follows, so both are replaced
  // separately.
  const std::vector<Case> cases = {
      {"ascii", "ab", {U'a', U'b'}},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {0xE9, 0x20AC, 0x1F600}},
      {"truncated at the end", "a\xE2\x82", {U'a', R, R}},
      {"lone continuation", "\x80x", {R, U'x'}},
      {"overlong slash", "\xC0\xAF", {R, R}},
      {"surrogate", "\xED\xA0\x80", {R, R, R}},
      {"above the last code point", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"lead byte followed by ascii", "\xC3(", {R, U'('}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.text), c.expected) << c.name;
}

TEST(Utf8, EncodesWhatItDecodes) {
  std::string out;
  // The last value is a surrogate, which UTF-8 cannot represent, so Append writes the replacement
  // character instead.
  for (char32_t cp : {char32_t{U'z'}, char32_t{0xE9}, char32_t{0x20AC}, char32_t{0x1F600}, char32_t{0xD800}})
    utf8::Append(out, cp);
  EXPECT_EQ(Decode(out), (std::vector<char32_t>{U'z', 0xE9, 0x20AC, 0x1F600, R}));
}

TEST(Utf8, CountsAndStepsByCodePoint) {
  const std::string s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a, e-acute, euro, emoji: 1+2+3+4 bytes
  EXPECT_EQ(utf8::Length(s), 4u);
  EXPECT_EQ(utf8::PrefixBytes(s, 2), 3u);
  EXPECT_EQ(utf8::PrefixBytes(s, 99), s.size());
  // The text has 10 bytes; stepping back over the four-byte emoji gives 6, and over the three-byte
  // euro gives 3.
  EXPECT_EQ(utf8::PreviousBoundary(s, s.size()), 6u);
  EXPECT_EQ(utf8::PreviousBoundary(s, 6), 3u);
  EXPECT_EQ(utf8::PreviousBoundary(s, 1), 0u);
  EXPECT_EQ(utf8::PreviousBoundary(s, 0), 0u);
  EXPECT_EQ(utf8::PreviousBoundary("ab\x80", 3), 2u);  // a stray byte is a character of its own
}

}  // namespace
}  // namespace engine
