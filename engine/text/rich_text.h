#pragma once
// Rich-text markup: <color=#RRGGBB>, <color=#RRGGBBAA> ... </color>, <b> ... </b>,
// <i> ... </i> and <size=N> ... </size> (N a whole number of pixels, 1 to 1024).
//
// A tag takes effect only when it is well formed and has its partner: an opening tag without a
// closing one, a closing tag without an opening one, and anything between < and > that is not
// one of the tags above are shown as typed. Tags of one kind nest; tags of different kinds may
// cross. A colour tag replaces the base colour's red, green and blue and multiplies its alpha.
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/types.h"

namespace engine {

struct RichTextRun {
  std::string text;
  Color color;
  bool bold = false;
  bool italic = false;
  int size = 0;  // 0: the text's own size
  bool operator==(const RichTextRun&) const = default;
};

struct RichText {
  std::vector<RichTextRun> runs;  // neighbouring runs always differ in style; none is empty
  std::string plain;  // the visible characters, the runs' texts joined
};

// With `richText` false the whole text is one run in the base colour, tags included.
RichText ParseRichText(std::string_view text, Color baseColor, bool richText = true);

}  // namespace engine
