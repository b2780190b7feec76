#pragma once
// The automatic layout of the GUI (internal). The layout pass records a tree of entries, one per
// laid-out control or group, with what each needs; Compute then places them; the passes that
// follow in the same frame take the entries back in the same order and get their rectangles.
//
// Placement, along a group's direction: every child first gets its minimum; when there is more
// room, children grow in proportion toward their preferred (maximum) size; what is left then
// goes to the flexible spaces, or, when a group has none, shared equally by the children that
// stretch. Across the direction a child fills the group when it stretches, else it keeps its
// preferred size. Neighbours are kept apart by the larger of their two facing margins; the
// outer children by their margin inside the group's padding.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/gui/gui_style.h"
#include "engine/gui/gui_types.h"
#include "engine/text/text_layout.h"

namespace engine {
class Font;
}

namespace engine::gui_detail {

enum class Axis : std::uint8_t { X, Y };
enum class LayoutKind : std::uint8_t { Root, Vertical, Horizontal, Leaf, Space, Flexible, ScrollView, ScrollContent };

// What a leaf control needs: its size without wrapping, and for wrapped text how to measure the
// height once the width is known.
struct LeafNeeds {
  float width = 0;
  float height = 0;
  float minWidth = -1;  // a wrapped text's narrowest sensible width (its longest word); -1: width
  const Font* wrapFont = nullptr;
  int wrapSize = 0;
  std::string_view wrapText;
};

struct LayoutEntry {
  LayoutKind kind = LayoutKind::Leaf;
  int parent = -1, firstChild = -1, lastChild = -1, next = -1;
  float minW = 0, maxW = 0, minH = 0, maxH = 0;
  bool stretchW = false, stretchH = false;
  // From the options; negative when not given.
  float fixedW = -1, fixedH = -1, optMinW = -1, optMaxW = -1, optMinH = -1, optMaxH = -1;
  RectOffset margin, padding;
  float space = 0;
  int wrap = -1;  // index into the wrapped texts
  bool implicitRoot = false;
  bool alwaysH = false, alwaysV = false, showH = false, showV = false;
  float barW = 0, barH = 0;
  Rect rect;  // in the coordinates of the root or scroll content it lies in
};

class GuiLayout {
 public:
  // Starts a layout pass (recording) or a pass that uses the last computed layout.
  void BeginPass(bool recording);
  // Outside the passes every layout call is ignored (a GUI call from elsewhere does no harm).
  void BeginIdle();
  bool Recording() const { return mode_ == Mode::Recording; }
  // Whether a root is open for layout calls.
  bool HasOpenRoot() const { return mode_ == Mode::Idle || !open_.empty(); }

  // Roots hold laid-out content in a fixed rectangle. In a consuming pass these return the
  // entry (nullptr when the calls no longer match the layout pass).
  const LayoutEntry* Root(Rect rect, bool implicit);
  const LayoutEntry* Group(LayoutKind kind, const GuiStyle* style, GuiOptions options);
  const LayoutEntry* ScrollView(bool alwaysH, bool alwaysV, float barW, float barH, const GuiStyle& style,
                                GuiOptions options);
  const LayoutEntry* Leaf(const LeafNeeds& needs, const GuiStyle& style, GuiOptions options);
  const LayoutEntry* Space(float pixels);
  const LayoutEntry* Flexible();
  // Closes the innermost group, scroll view or root; false when the kind does not match.
  bool End(LayoutKind kind);
  // Closes the innermost root and whatever is still open inside it; returns how many groups or
  // scroll views were left open inside.
  int CloseRoot();
  // Closes everything still open at the end of a pass; returns how many explicit groups, areas
  // or windows were left open (the implicit screen root does not count).
  int FinishPass();
  // Places every entry recorded in this layout pass.
  void Compute();

  // The content group of an open scroll view entry.
  const LayoutEntry& ContentOf(const LayoutEntry& scroll) const {
    return entries_[static_cast<std::size_t>(scroll.firstChild)];
  }
  // The rectangle of the last entry taken or closed, in its own coordinates.
  Rect LastRect() const { return lastRect_; }
  bool Broken() const { return broken_; }
  // In a pass that uses the layout, the entry the next laid-out call will take; nullptr when none.
  const LayoutEntry* Upcoming() const {
    return mode_ == Mode::Consuming && !broken_ && cursor_ < entries_.size() ? &entries_[cursor_] : nullptr;
  }
  std::size_t EntryCount() const { return entries_.size(); }

 private:
  struct WrappedText {
    const Font* font;
    int size;
    std::string text;
  };
  LayoutEntry& At(int i) { return entries_[static_cast<std::size_t>(i)]; }
  int Add(LayoutKind kind);
  const LayoutEntry* Take(LayoutKind kind);
  void ApplyOptions(LayoutEntry& e, GuiOptions options);
  // Measures entry `i` and what it holds along one axis: its minimum and preferred size.
  void Calc(int i, Axis axis);
  void MeasureWrapped(LayoutEntry& e);
  void SetWidth(int i, float x, float width);
  void SetHeight(int i, float y, float height);
  void Distribute(int group, bool horizontal, float start, float length);

  enum class Mode : std::uint8_t { Idle, Recording, Consuming };
  Mode mode_ = Mode::Idle;
  bool broken_ = false;
  std::vector<LayoutEntry> entries_;
  std::vector<int> roots_;
  std::vector<int> open_;
  std::vector<WrappedText> wrapped_;
  std::size_t wrappedUsed_ = 0;
  std::size_t cursor_ = 0;
  Rect lastRect_;
  struct Item {
    float min, max, cap, size;
    int weight;  // 0 fixed, 1 stretches, 2 flexible space
  };
  std::vector<Item> items_;  // scratch of Distribute
  TextLayout scratch_;  // scratch of wrapped-text measuring
};

}  // namespace engine::gui_detail
