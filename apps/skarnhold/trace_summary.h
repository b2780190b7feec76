#pragma once
// A readable summary of a headless run's trace: scene loads, room and player properties, log
// lines, script progress, deaths, purchases, the last screen's controls and how the run ended;
// and the trace's part of a match report (match_tally.h).
#include <iosfwd>
#include <string>
#include <string_view>

namespace skarnhold {

class MatchTally;

// Summarises one trace (its JSON lines in `text`); `title` heads the summary. Counts what the
// trace's own player did and suffered into `tally` when there is one. Returns false when the
// trace is unreadable or the run did not end successfully.
bool SummarizeTrace(std::string_view text, std::string_view title, std::ostream& out, MatchTally* tally = nullptr);

}  // namespace skarnhold
