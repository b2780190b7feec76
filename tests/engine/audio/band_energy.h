#pragma once
// Spectral energy of a stretch of the left channel of interleaved stereo, for filter tests.
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace engine::audio_test {

// Energy between two frequencies in 4096 frames from `firstFrame`: a plain DFT over every
// second bin of the band (white noise is flat, so the ratios the tests compare are unchanged).
inline double BandEnergy(const std::vector<float>& stereo, int rate, double lo, double hi,
                         std::size_t firstFrame = 1024) {
  const std::size_t n = 4096;
  double e = 0;
  for (std::size_t k = 1; k < n / 2; k += 2) {
    const double f = static_cast<double>(k) * rate / n;
    if (f < lo || f >= hi) continue;
    const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(k) / n);
    std::complex<double> twiddle = 1;
    std::complex<double> sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      sum += static_cast<double>(stereo[2 * (i + firstFrame)]) * twiddle;
      twiddle *= step;
    }
    e += std::norm(sum);
  }
  return e;
}

}  // namespace engine::audio_test
