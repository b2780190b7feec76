// The C library's number forms must write and read exactly what the standard library's do, since
// the web build's store, data files and clock use them in its place.
#include "engine/core/float_chars.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <string_view>

namespace engine {
namespace {

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
// Includes both zeros, both infinities and values below DBL_MIN, such as 5e-324. The shortest form
// also decides the notation: 100000 is written as 1e+05, which is one character shorter.
constexpr double kDoubles[] = {0.0,
                               -0.0,
                               1.0,
                               0.1,
                               -2.5,
                               100000.0,
                               1e20,
                               1e21,
                               1e-7,
                               1e-5,
                               0.3333333333333333,
                               123456789012.0,
                               3.141592653589793,
                               DBL_MAX,
                               DBL_MIN,
                               5e-324,
                               1.5e300,
                               -7e-310,
                               123.456,
                               1e16,
                               1e15,
                               HUGE_VAL,
                               -HUGE_VAL};

// The writers add no terminator, so the string is cut at the returned pointer. A failure becomes a
// fixed word, so two failures compare as equal.
std::string Text(std::to_chars_result r, char* buffer) {
  return r.ec == std::errc() ? std::string(static_cast<const char*>(buffer), static_cast<const char*>(r.ptr))
                             : std::string("error");
}

TEST(FloatChars, WritesTheStandardLibrarysShortestForm) {
  for (double v : kDoubles) {
    char ours[64], theirs[64];
    EXPECT_EQ(Text(PortableFloatToChars(ours, ours + sizeof ours, v, false), ours),
              Text(std::to_chars(theirs, theirs + sizeof theirs, v), theirs))
        << v;
    // The last argument selects float precision. The float nearest 0.1 must be written as 0.1, not
    // with the longer digits it would need as a double.
    const float f = static_cast<float>(v);
    EXPECT_EQ(Text(PortableFloatToChars(ours, ours + sizeof ours, f, true), ours),
              Text(std::to_chars(theirs, theirs + sizeof theirs, f), theirs))
        << f;
  }
  char tiny[3];
  // 0.125 needs five characters and the buffer holds three.
  EXPECT_EQ(PortableFloatToChars(tiny, tiny + sizeof tiny, 0.125, false).ec, std::errc::value_too_large);
}

TEST(FloatChars, ReadsWhatTheStandardLibraryReads) {
  // Many of these are forms that from_chars refuses or reads in part: a leading space or plus sign
  // fails, and "0x10" gives 0 and stops at the x.
  const std::string_view texts[] = {"1.5", "-2e3", "0.1",  "1e999",  "-1e999", "1e-999",  "abc",
                                    " 1",  "+1",   "0x10", "-0x1p3", "1.5xyz", "inf",     "-nan",
                                    ".5",  "5.",   "1e",   "-",      "",       "00012.5", "4.9406564584124654e-324"};
  for (std::string_view t : texts) {
    // Both start at a marker value and are compared further down only when the read succeeded.
    double ours = -1, theirs = -1;
    const std::from_chars_result a = PortableFloatFromChars(t.data(), t.data() + t.size(), ours, false);
    const std::from_chars_result b = std::from_chars(t.data(), t.data() + t.size(), theirs);
    EXPECT_EQ(a.ec, b.ec) << '"' << t << '"';
    // The end pointers show how much was consumed, for example three characters of "1.5xyz".
    EXPECT_EQ(a.ptr - t.data(), b.ptr - t.data()) << '"' << t << '"';
    // NaN is excluded because it never equals itself.
    if (b.ec == std::errc() && !std::isnan(theirs)) {
      EXPECT_EQ(ours, theirs) << '"' << t << '"';
    }
  }
}
#endif

// Stands outside the condition above, so it also runs where the standard library lacks the
// floating-point forms.
TEST(FloatChars, EveryFiniteValueReadsBackExactly) {
  // 1.0 + DBL_EPSILON is the next double after 1 and needs 17 digits, so a writer that stops
  // earlier would lose it.
  const double values[] = {0.1, 2.0 / 3.0, 1e-300, 6.02214076e23, -123.0625, 1.0 + DBL_EPSILON};
  for (double v : values) {
    char buffer[64];
    const std::to_chars_result w = PortableFloatToChars(buffer, buffer + sizeof buffer, v, false);
    ASSERT_EQ(w.ec, std::errc());
    double back = 0;
    // Reading ends at w.ptr, since the rest of the buffer is uninitialised.
    ASSERT_EQ(PortableFloatFromChars(buffer, w.ptr, back, false).ec, std::errc());
    EXPECT_EQ(back, v) << std::string_view(buffer, static_cast<std::size_t>(w.ptr - buffer));
  }
}

}  // namespace
}  // namespace engine
