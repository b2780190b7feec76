/*
 * Parses core lists into CPU sets and reads the kernel's UDP drop counter from /proc.
 */
#include "cpu_list.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace load {

// For "10-12,14" the first part sets cores 10, 11 and 12, the second core 14. One bad part rejects
// the whole list.
std::optional<cpu_set_t> ParseCpuList(const std::string& list) {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::stringstream in(list);
  std::string part;
  while (std::getline(in, part, ',')) {
    char* end = nullptr;
    const long first = std::strtol(part.c_str(), &end, 10);
    long last = first;
    if (end == part.c_str()) return std::nullopt;
    if (*end == '-') {
      const char* from = end + 1;
      last = std::strtol(from, &end, 10);
      if (end == from) return std::nullopt;
    }
    // Trailing text, negative numbers, reversed ranges such as "5-3" and cores beyond the set's
    // size end here, before CPU_SET could write out of bounds.
    if (*end != '\0' || first < 0 || last < first || last >= CPU_SETSIZE) return std::nullopt;
    for (long c = first; c <= last; ++c) CPU_SET(static_cast<int>(c), &set);
  }
  if (CPU_COUNT(&set) == 0) return std::nullopt;
  return set;
}

long long UdpReceiveBufferErrors() {
  // Two "Udp:" lines: the field names, then their values.
  std::ifstream f("/proc/net/snmp");
  std::string line, names;
  while (std::getline(f, line)) {
    if (line.rfind("Udp: ", 0) != 0) continue;
    if (names.empty()) {
      names = line;
      continue;
    }
    std::stringstream n(names), v(line);
    std::string name, value;
    // Names and values are matched by position, so both streams must advance together.
    while (n >> name && v >> value)
      if (name == "RcvbufErrors") return std::atoll(value.c_str());
    return -1;
  }
  return -1;
}

}  // namespace load
