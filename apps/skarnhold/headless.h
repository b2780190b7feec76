#pragma once
// One peer, headless or in a window: the game's content on an engine instance, an optional embedded
// relay, a script that plays it and a trace of what it saw.
#include <iosfwd>

#include "apps/skarnhold/front_end.h"
#include "apps/skarnhold/options.h"

namespace skarnhold {

// Returns the process exit code: 0 when the run ended as it should (the script finished or
// quit, or the limit was reached without a script), 1 when the script failed or did not finish
// in time, 2 when the run could not start (bad content, script or files).
int RunHeadless(const ClientOptions& options, std::ostream& out, std::ostream& err);
// The same run with a front end (a window) made by `makeFrontEnd` once the engine is set up; a
// front end that cannot start ends the run with 2.
int RunPeer(const ClientOptions& options, std::ostream& out, std::ostream& err, const FrontEndFactory& makeFrontEnd);

// Prints a summary of each trace; 0 when every run ended well.
int SummarizeTraces(const ClientOptions& options, std::ostream& out, std::ostream& err);

}  // namespace skarnhold
