/*
 * Reads the standard steady clock as seconds in a double, and sleeps the calling thread for
 * positive durations.
 */
#include "engine/core/monotonic_clock.h"

#include <chrono>
#include <thread>

namespace engine {

double SteadyClock::Now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::Sleep(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace engine
