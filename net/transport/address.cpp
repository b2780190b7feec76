/*
 * Splits a HOST:PORT text into its parts, writing host and port only when the whole text is valid.
 */
#include <charconv>

#include "net/transport/transport.h"

namespace net {

bool ParseAddress(std::string_view text, std::string& host, std::uint16_t& port) {
  // The last colon splits, so a:b:80 gives host a:b and port 80.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size()) return false;
  std::string_view portText = text.substr(colon + 1);
  unsigned value = 0;
  auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
  // The number must fill the rest: 80x and 65536 are refused, 0 passes.
  if (ec != std::errc() || end != portText.data() + portText.size() || value > 65535) return false;
  host = std::string(text.substr(0, colon));
  port = static_cast<std::uint16_t>(value);
  return true;
}

}  // namespace net
