/*
 * Times a callable in batches and prints figures as flushed lines, with the command-line arguments
 * kept as a filter that a program can ask about before it runs a group.
 */
#include "report.h"

#include <algorithm>
#include <cstdio>

namespace bench {

Report::Report(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) only_.emplace_back(argv[i]);
}

bool Report::Wants(std::string_view group) const {
  return only_.empty() || std::find(only_.begin(), only_.end(), group) != only_.end();
}

void Report::Print(std::string_view name, double value, std::string_view unit) const {
  std::printf("%.*s %.4g %.*s\n", static_cast<int>(name.size()), name.data(), value, static_cast<int>(unit.size()),
              unit.data());
  std::fflush(stdout);
}

double Report::MedianSeconds(int samples, int repeat, const std::function<void()>& body) {
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(samples));
  for (int s = 0; s < samples; ++s) {
    auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < repeat; ++r) body();
    auto t1 = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double>(t1 - t0).count() / repeat);
  }
  // Only the middle element needs its sorted place. An even count gives the upper middle: 4
  // samples yield the third smallest. At least one sample is needed.
  std::nth_element(times.begin(), times.begin() + static_cast<long>(times.size() / 2), times.end());
  return times[times.size() / 2];
}

}  // namespace bench
