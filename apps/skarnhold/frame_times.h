#pragma once
// The durations of a run's most recent frames, for the window's frame figures.
#include <cstddef>
#include <vector>

namespace skarnhold {

class FrameTimes {
 public:
  explicit FrameTimes(std::size_t kept) : kept_(kept == 0 ? 1 : kept) {}
  // Keeps the newest `kept` durations; non-finite or negative ones are not durations.
  void Add(double seconds);
  std::size_t Count() const { return samples_.size(); }
  // The q-quantile (q in [0, 1], nearest rank) of the kept durations; 0 when there are none.
  double Quantile(double q) const;

 private:
  std::size_t kept_;
  std::size_t next_ = 0;
  std::vector<double> samples_;
};

}  // namespace skarnhold
