/*
 * Converts floating-point numbers to and from text with the conventions of std::to_chars and
 * std::from_chars. Where the standard library supports floating point there, the public overloads
 * forward to it; otherwise they use the portable pair built on snprintf, strtod and strtof.
 * Writing tries growing digit counts until the text reads back as the same value, and reading
 * first rejects or trims input that strtod would accept but from_chars would not.
 */
#include "engine/core/float_chars.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine {
namespace {

// A float is parsed with strtof so that it needs only enough digits to identify the float, not its
// wider double value.
bool ReadsBack(const char* text, double value, bool asFloat) {
  return asFloat ? std::strtof(text, nullptr) == static_cast<float>(value) : std::strtod(text, nullptr) == value;
}

// Writes nothing when the text does not fit, and adds no terminating null.
std::to_chars_result Copy(char* first, char* last, const std::string& text) {
  if (text.size() > static_cast<std::size_t>(last - first)) return {last, std::errc::value_too_large};
  std::copy(text.begin(), text.end(), first);
  return {first + text.size(), std::errc()};
}

std::string Printed(const char* format, int precision, double value) {
  // Large enough for the fixed form of any double: the largest has 309 integer digits, the
  // smallest need a little over 320 decimals.
  char buffer[512];
  const int n = std::snprintf(buffer, sizeof buffer, format, precision, value);
  return n > 0 && static_cast<std::size_t>(n) < sizeof buffer ? std::string(buffer, static_cast<std::size_t>(n)) : "";
}

}  // namespace

std::to_chars_result PortableFloatToChars(char* first, char* last, double value, bool asFloat) {
  if (std::isnan(value)) return Copy(first, last, std::signbit(value) ? "-nan" : "nan");
  if (std::isinf(value)) return Copy(first, last, value < 0 ? "-inf" : "inf");
  // The fewest significant digits that read back exactly, then the shorter of the fixed and
  // the scientific forms of those digits (fixed on a tie).
  const int maxDigits = asFloat ? 9 : 17;
  std::string scientific;
  int digits = 1;
  for (; digits <= maxDigits; ++digits) {
    scientific = Printed("%.*e", digits - 1, value);
    if (ReadsBack(scientific.c_str(), value, asFloat)) break;
  }
  if (digits > maxDigits) digits = maxDigits;
  const std::size_t e = scientific.find('e');
  const int exponent = e == std::string::npos ? 0 : std::atoi(scientific.c_str() + e + 1);
  // For 0.1 one digit suffices: "1e-01" has exponent -1, giving one decimal and the shorter "0.1".
  // For 100000, "1e+05" beats the six characters of the fixed form.
  const int decimals = digits - 1 - exponent > 0 ? digits - 1 - exponent : 0;
  const std::string fixed = Printed("%.*f", decimals, value);
  return Copy(first, last, !fixed.empty() && fixed.size() <= scientific.size() ? fixed : scientific);
}

std::from_chars_result PortableFloatFromChars(const char* first, const char* last, double& value, bool asFloat) {
  // strtod would skip leading spaces and accept a plus sign, so both are refused beforehand.
  if (first == last || std::isspace(static_cast<unsigned char>(*first)) || *first == '+')
    return {first, std::errc::invalid_argument};
  // The input range need not end in a null, which strtod requires.
  std::string text(first, last);
  // Hexadecimal is not read: "0x1" is the number 0 followed by other text.
  const std::size_t sign = text[0] == '-' ? 1 : 0;
  // "-0x1" is cut to "-0", so it reads as negative zero and the returned pointer stops at the x.
  if (text.size() > sign + 1 && text[sign] == '0' && (text[sign + 1] == 'x' || text[sign + 1] == 'X'))
    text.resize(sign + 1);
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success.
  errno = 0;
  const double read = asFloat ? std::strtof(text.c_str(), &end) : std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  // A subnormal result is a value like any other; only a result rounded to zero or infinity is
  // out of range.
  if (errno == ERANGE && (read == 0 || std::isinf(read))) return {stop, std::errc::result_out_of_range};
  value = read;
  return {stop, std::errc()};
}

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
std::to_chars_result FloatToChars(char* first, char* last, double value) { return std::to_chars(first, last, value); }
std::to_chars_result FloatToChars(char* first, char* last, float value) { return std::to_chars(first, last, value); }
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
  return std::from_chars(first, last, value);
}
#else
std::to_chars_result FloatToChars(char* first, char* last, double value) {
  return PortableFloatToChars(first, last, value, false);
}
std::to_chars_result FloatToChars(char* first, char* last, float value) {
  return PortableFloatToChars(first, last, value, true);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
  return PortableFloatFromChars(first, last, value, false);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
  double wide = 0;
  const std::from_chars_result r = PortableFloatFromChars(first, last, wide, true);
  // On failure the caller's value stays untouched. The narrowing is exact, since the number was
  // read by strtof.
  if (r.ec == std::errc()) value = static_cast<float>(wide);
  return r;
}
#endif

}  // namespace engine
