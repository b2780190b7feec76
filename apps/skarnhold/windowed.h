#pragma once
// The desktop client: one peer, as a headless run sets it up, in a window.
#include <iosfwd>

#include "apps/skarnhold/options.h"

namespace skarnhold {

// The exit codes of RunHeadless; 2 also when no window can be opened (no display).
int RunWindowed(const ClientOptions& options, std::ostream& out, std::ostream& err);

}  // namespace skarnhold
