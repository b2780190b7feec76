#pragma once
// Prints benchmark figures, one per line: "name value unit".
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

class Report {
 public:
  // Arguments: figure-file stems to run (all when none are given).
  Report(int argc, char** argv);
  bool Wants(std::string_view group) const;
  void Print(std::string_view name, double value, std::string_view unit) const;

  // Median over `samples` runs of the seconds one call of `body` takes; each sample repeats the
  // body `repeat` times.
  static double MedianSeconds(int samples, int repeat, const std::function<void()>& body);

 private:
  std::vector<std::string> only_;
};

}  // namespace bench
