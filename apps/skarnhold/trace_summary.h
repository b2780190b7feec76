#pragma once
// A readable summary of a headless run's trace: scene loads, room and player properties, log
// lines, script progress, the last screen's controls and how the run ended.
#include <iosfwd>
#include <string>
#include <string_view>

namespace skarnhold {

// Summarises one trace (its JSON lines in `text`); `title` heads the summary. Returns false when
// the trace is unreadable or the run did not end successfully.
bool SummarizeTrace(std::string_view text, std::string_view title, std::ostream& out);

}  // namespace skarnhold
