#pragma once
// The headless engine demo: two engine instances stepped alternately on one thread.
#include <cstdio>

namespace skarnhold {

struct EngineDemoOptions {
  double seconds = 5;
  double frameSeconds = 1.0 / 60.0;
};

// Prints each instance's frame count, routine wake times and invocation count to `out`.
// Returns the process exit code.
int RunEngineDemo(const EngineDemoOptions& options, std::FILE* out);

}  // namespace skarnhold
