/*
 * Turns an entry's time, frame, type and fields into one line of JSON text and sends it to the
 * stream, if there is one.
 */
#include "apps/skarnhold/trace.h"

#include <cmath>
#include <ostream>

namespace skarnhold {

double TraceWriter::RoundTime(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

void TraceWriter::Write(double time, std::int64_t frame, std::string_view type, engine::Data::Table fields) {
  if (out_ == nullptr) return;
  std::string line = "{\"t\":";
  line += engine::Data(RoundTime(time)).ToJson();
  line += ",\"frame\":";
  line += std::to_string(frame);
  line += ",\"type\":";
  line += engine::Data(std::string(type)).ToJson();
  for (const auto& [key, value] : fields) {
    line += ',';
    line += engine::Data(key).ToJson();
    line += ':';
    line += value.ToJson();
  }
  line += "}\n";
  *out_ << line;
  // Flushing after each line hands it on at once, so a run that stops abruptly keeps its earlier
  // entries.
  out_->flush();
}

}  // namespace skarnhold
