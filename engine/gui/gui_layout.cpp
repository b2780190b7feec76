/*
 * Sizes and places automatically laid out GUI controls. A recording pass appends an entry for each
 * call to a flat array, linked into trees by index; Compute then sizes those trees, and consuming
 * passes hand the entries back through a cursor. The calls must therefore come in the same order
 * and with the same kinds in both sorts of pass; at the first mismatch the consuming pass counts
 * as broken and gives null from then on. Compute settles widths before heights, because the height
 * of wrapped text depends on its width.
 */
#include "engine/gui/gui_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/text/font.h"
#include "engine/text/text_layout.h"

namespace engine::gui_detail {
namespace {

// A ScrollView is left out because it handles its single content child itself. Root and
// ScrollContent stack their children downwards, as Vertical does.
bool IsGroup(LayoutKind k) {
  return k == LayoutKind::Root || k == LayoutKind::Vertical || k == LayoutKind::Horizontal ||
         k == LayoutKind::ScrollContent;
}
bool Horizontal(LayoutKind k) { return k == LayoutKind::Horizontal; }

}  // namespace

// The recorded entries stay in place; while idle, Take returns null and End accepts any kind.
void GuiLayout::BeginIdle() {
  mode_ = Mode::Idle;
  open_.clear();
  broken_ = false;
}

void GuiLayout::BeginPass(bool recording) {
  mode_ = recording ? Mode::Recording : Mode::Consuming;
  broken_ = false;
  cursor_ = 0;
  open_.clear();
  lastRect_ = {0, 0, 1, 1};
  if (recording) {
    entries_.clear();
    roots_.clear();
    // Only the count is reset: the wrapped_ slots stay, so their strings can reuse their storage.
    wrappedUsed_ = 0;
  }
}

// Appends an entry as the last child of the innermost open group. The array may move as it grows,
// so a reference or pointer to an entry holds only until the next append; the links are indices
// for that reason.
int GuiLayout::Add(LayoutKind kind) {
  const int index = static_cast<int>(entries_.size());
  entries_.push_back(LayoutEntry{});
  LayoutEntry& e = entries_.back();
  e.kind = kind;
  // With no group open the entry is linked to nothing, and Compute, which starts from roots_, does
  // not reach it.
  if (!open_.empty()) {
    e.parent = open_.back();
    LayoutEntry& parent = At(e.parent);
    if (parent.lastChild >= 0) {
      At(parent.lastChild).next = index;
    } else {
      parent.firstChild = index;
    }
    parent.lastChild = index;
  }
  return index;
}

const LayoutEntry* GuiLayout::Take(LayoutKind kind) {
  if (broken_ || mode_ == Mode::Idle) return nullptr;
  // If Leaf, Space was recorded and Leaf, Leaf is asked for, the second call gets null and so do
  // all later ones in the pass, since the cursor can no longer be matched to the calls.
  if (cursor_ >= entries_.size() || entries_[cursor_].kind != kind) {
    broken_ = true;
    return nullptr;
  }
  const LayoutEntry* e = &entries_[cursor_++];
  lastRect_ = e->rect;
  return e;
}

void GuiLayout::ApplyOptions(LayoutEntry& e, GuiOptions options) {
  for (const GuiLayoutOption& o : options) {
    switch (o.kind) {
      // Clamped at zero because a negative value in these fields means "not set".
      case GuiLayoutOption::Kind::Width: e.fixedW = std::max(0.0f, o.value); break;
      case GuiLayoutOption::Kind::Height: e.fixedH = std::max(0.0f, o.value); break;
      case GuiLayoutOption::Kind::MinWidth: e.optMinW = std::max(0.0f, o.value); break;
      case GuiLayoutOption::Kind::MaxWidth: e.optMaxW = std::max(0.0f, o.value); break;
      case GuiLayoutOption::Kind::MinHeight: e.optMinH = std::max(0.0f, o.value); break;
      case GuiLayoutOption::Kind::MaxHeight: e.optMaxH = std::max(0.0f, o.value); break;
      case GuiLayoutOption::Kind::ExpandWidth: e.stretchW = o.value != 0; break;
      case GuiLayoutOption::Kind::ExpandHeight: e.stretchH = o.value != 0; break;
    }
  }
  // Checked after the loop, so a fixed size beats an expand option whatever their order.
  if (e.fixedW >= 0) e.stretchW = false;
  if (e.fixedH >= 0) e.stretchH = false;
}

namespace {

// Fixed sizes and bounds from the options override what the content asks for.
void Bound(float& mn, float& mx, float fixed, float optMin, float optMax) {
  if (fixed >= 0) {
    mn = mx = fixed;
    return;
  }
  // The maximum is applied last and wins a conflict: content 50 to 80 with minimum 100 and maximum
  // 60 goes to 100 and 100, then to 60 and 60.
  if (optMin >= 0) mn = optMin, mx = std::max(mx, optMin);
  if (optMax >= 0) mx = optMax, mn = std::min(mn, optMax);
}

}  // namespace

const LayoutEntry* GuiLayout::Root(Rect rect, bool implicit) {
  if (mode_ != Mode::Recording) {
    const LayoutEntry* e = Take(LayoutKind::Root);
    // The index goes on the open stack in consuming passes too, so that End can check the kind and
    // find the group's rectangle.
    if (e != nullptr) open_.push_back(static_cast<int>(e - entries_.data()));
    return e;
  }
  // A root belongs to no group: it is not linked into the group open around it, which is
  // open again once the root ends.
  const int i = static_cast<int>(entries_.size());
  entries_.push_back(LayoutEntry{});
  LayoutEntry& e = entries_.back();
  e.kind = LayoutKind::Root;
  // The caller's rectangle is final: Compute fits the children into it and does not resize the
  // root.
  e.rect = rect;
  e.implicitRoot = implicit;
  roots_.push_back(i);
  open_.push_back(i);
  return &e;
}

const LayoutEntry* GuiLayout::Group(LayoutKind kind, const GuiStyle* style, GuiOptions options) {
  if (mode_ != Mode::Recording) {
    const LayoutEntry* e = Take(kind);
    if (e != nullptr) open_.push_back(static_cast<int>(e - entries_.data()));
    return e;
  }
  const int i = Add(kind);
  LayoutEntry& e = At(i);
  // Without a style a group stretches in width but not in height; a style replaces both settings.
  e.stretchW = true;
  if (style != nullptr) {
    e.padding = style->padding;
    e.margin = style->margin;
    e.stretchW = style->stretchWidth;
    e.stretchH = style->stretchHeight;
    // In a style a fixed size counts only above zero, while an option may fix a size at zero.
    // Options come afterwards and so override the style.
    if (style->fixedWidth > 0) e.fixedW = style->fixedWidth, e.stretchW = false;
    if (style->fixedHeight > 0) e.fixedH = style->fixedHeight, e.stretchH = false;
  }
  ApplyOptions(e, options);
  open_.push_back(i);
  return &e;
}

const LayoutEntry* GuiLayout::ScrollView(bool alwaysH, bool alwaysV, float barW, float barH, const GuiStyle& style,
                                         GuiOptions options) {
  if (mode_ != Mode::Recording) {
    const LayoutEntry* e = Take(LayoutKind::ScrollView);
    if (e == nullptr || Take(LayoutKind::ScrollContent) == nullptr) return nullptr;
    // Taking the content entry moved lastRect_ to the content, so it is put back to the view
    // itself.
    lastRect_ = e->rect;
    open_.push_back(static_cast<int>(e - entries_.data()));
    open_.push_back(e->firstChild);
    return e;
  }
  const int i = Add(LayoutKind::ScrollView);
  {
    // The reference is confined to this block, because the Add for the content may move the
    // entries.
    LayoutEntry& e = At(i);
    e.stretchW = e.stretchH = true;
    e.padding = style.padding;
    e.margin = style.margin;
    // showH and showV start from the "always" flags; SetWidth and SetHeight may turn them on later
    // but never off.
    e.alwaysH = e.showH = alwaysH;
    e.alwaysV = e.showV = alwaysV;
    e.barW = barW;
    e.barH = barH;
    ApplyOptions(e, options);
  }
  open_.push_back(i);
  const int content = Add(LayoutKind::ScrollContent);
  At(content).stretchW = At(content).stretchH = true;
  // Both view and content are now open, so children attach to the content; End pops the two
  // together.
  open_.push_back(content);
  return &At(i);
}

const LayoutEntry* GuiLayout::Leaf(const LeafNeeds& needs, const GuiStyle& style, GuiOptions options) {
  if (mode_ != Mode::Recording) return Take(LayoutKind::Leaf);
  const int i = Add(LayoutKind::Leaf);
  LayoutEntry& e = At(i);
  e.margin = style.margin;
  e.padding = style.padding;
  e.stretchW = style.stretchWidth;
  e.stretchH = style.stretchHeight;
  e.maxW = needs.width;
  // A negative minWidth means the leaf cannot shrink; otherwise the minimum is held to the natural
  // width so that min does not exceed max.
  e.minW = needs.minWidth >= 0 ? std::min(needs.minWidth, needs.width) : needs.width;
  e.minH = e.maxH = needs.height;
  if (style.fixedWidth > 0) e.minW = e.maxW = style.fixedWidth, e.stretchW = false;
  if (style.fixedHeight > 0) e.minH = e.maxH = style.fixedHeight, e.stretchH = false;
  // A height fixed by the style does not depend on the line count, so no text is kept for
  // measuring.
  if (needs.wrapFont != nullptr && style.fixedHeight <= 0) {
    if (wrappedUsed_ == wrapped_.size()) wrapped_.push_back({});
    WrappedText& w = wrapped_[wrappedUsed_];
    w.font = needs.wrapFont;
    w.size = needs.wrapSize;
    // Copied, because Compute measures the text only after this call has returned.
    w.text.assign(needs.wrapText);
    e.wrap = static_cast<int>(wrappedUsed_++);
  }
  ApplyOptions(e, options);
  // Only the width is bounded here. The height waits for Calc on the Y axis, once wrapping is
  // measured.
  Bound(e.minW, e.maxW, e.fixedW, e.optMinW, e.optMaxW);
  return &e;
}

const LayoutEntry* GuiLayout::Space(float pixels) {
  if (mode_ != Mode::Recording) return Take(LayoutKind::Space);
  LayoutEntry& e = At(Add(LayoutKind::Space));
  // Which axis the space uses is unknown here in the entry itself; Calc takes it from the parent's
  // direction.
  e.space = std::max(0.0f, pixels);
  return &e;
}

const LayoutEntry* GuiLayout::Flexible() {
  if (mode_ != Mode::Recording) return Take(LayoutKind::Flexible);
  return &At(Add(LayoutKind::Flexible));
}

// Closes the innermost group and returns false if that is of another kind. In a broken pass groups
// were not pushed, so a matching End can fail there too.
bool GuiLayout::End(LayoutKind kind) {
  if (mode_ == Mode::Idle) return true;
  if (open_.empty()) return false;
  if (kind == LayoutKind::ScrollView) {
    if (open_.size() < 2 || At(open_.back()).kind != LayoutKind::ScrollContent) return false;
    open_.pop_back();
  }
  const int top = open_.back();
  if (At(top).kind != kind) return false;
  open_.pop_back();
  // After a group ends, the last rectangle is the group's own rather than that of its last child.
  if (mode_ != Mode::Recording) lastRect_ = At(top).rect;
  return true;
}

// Pops up to and including the innermost root and returns how many groups were left open in it.
// With Root, Vertical, Root, Horizontal open it returns 1 and leaves the first two.
int GuiLayout::CloseRoot() {
  int unclosed = 0;
  while (!open_.empty()) {
    const LayoutKind kind = At(open_.back()).kind;
    open_.pop_back();
    if (kind == LayoutKind::Root) break;
    // A scroll view has two entries on the stack; skipping the content counts it once.
    if (kind != LayoutKind::ScrollContent) ++unclosed;
  }
  return unclosed;
}

int GuiLayout::FinishPass() {
  int unclosed = 0;
  while (!open_.empty()) {
    const LayoutEntry& e = At(open_.back());
    // An implicit root is not counted as unclosed, but any other root still open here is.
    if (!e.implicitRoot && e.kind != LayoutKind::ScrollContent) ++unclosed;
    open_.pop_back();
  }
  return unclosed;
}

// --- placement ---

void GuiLayout::Compute() {
  for (int r : roots_) {
    LayoutEntry& root = At(r);
    const Rect rect = root.rect;
    // Calc works upwards from the children to find what each entry needs; SetWidth and SetHeight
    // work downwards to share out what there is.
    Calc(r, Axis::X);
    SetWidth(r, rect.x, rect.width);
    Calc(r, Axis::Y);
    SetHeight(r, rect.y, rect.height);
  }
}

namespace {

// An entry's sizes along one axis.
struct Extent {
  // The references point into the entry, so what Calc assigns through them is stored there; the
  // remaining members are copies.
  float& min;
  float& max;
  bool& stretch;
  float fixed, optMin, optMax;
};
Extent On(LayoutEntry& e, Axis a) {
  if (a == Axis::X) return {e.minW, e.maxW, e.stretchW, e.fixedW, e.optMinW, e.optMaxW};
  return {e.minH, e.maxH, e.stretchH, e.fixedH, e.optMinH, e.optMaxH};
}
float Lead(const RectOffset& m, Axis a) { return a == Axis::X ? m.left : m.top; }
float Trail(const RectOffset& m, Axis a) { return a == Axis::X ? m.right : m.bottom; }
float Both(const RectOffset& m, Axis a) { return a == Axis::X ? m.Horizontal() : m.Vertical(); }
// Whether a group places its children one after another along the axis (else across it).
bool RunsAlong(LayoutKind k, Axis a) { return IsGroup(k) && Horizontal(k) == (a == Axis::X); }

}  // namespace

// Finds the least and greatest size of an entry along one axis, children first. Nothing is
// appended during Compute, so references may be held across the recursion.
void GuiLayout::Calc(int i, Axis axis) {
  LayoutEntry& e = At(i);
  const bool inLine = e.parent >= 0 && RunsAlong(At(e.parent).kind, axis);
  Extent x = On(e, axis);
  switch (e.kind) {
    case LayoutKind::Leaf:
      // Measured when recorded; only a wrapped text's height waits for its width.
      if (axis == Axis::Y) {
        MeasureWrapped(e);
        Bound(x.min, x.max, x.fixed, x.optMin, x.optMax);
      }
      return;
    // A space counts only along its parent's direction: 10 pixels in a Horizontal group add width
    // and no height.
    case LayoutKind::Space: x.min = x.max = inLine ? e.space : 0; return;
    case LayoutKind::Flexible:
      x.min = x.max = 0;
      x.stretch = inLine;
      return;
    case LayoutKind::ScrollView: {
      Calc(e.firstChild, axis);
      const Extent content = On(At(e.firstChild), axis);
      // The vertical bar takes width when it always shows; the horizontal one height once shown.
      const float bar = axis == Axis::X ? (e.alwaysV ? e.barW : 0) : (e.showH ? e.barH : 0);
      // The content's minimum is left out because the view can scroll: with content 500 high,
      // padding 4 in all and no bar, the view asks for 4 to 504.
      x.min = bar + Both(e.padding, axis);
      x.max = content.max + bar + Both(e.padding, axis);
      Bound(x.min, x.max, x.fixed, x.optMin, x.optMax);
      return;
    }
    default: break;
  }
  float mn = 0, mx = 0;
  if (RunsAlong(e.kind, axis)) {
    float previousMargin = 0;
    bool first = true;
    for (int c = e.firstChild; c >= 0; c = At(c).next) {
      Calc(c, axis);
      LayoutEntry& ch = At(c);
      const Extent child = On(ch, axis);
      // Neighbouring margins overlap and the larger one counts. Children of 50 and 30 with margins
      // of 4 and 6 on both sides need 4 + 50 + 6 + 30 + 6 = 96.
      const float gap = first ? Lead(ch.margin, axis) : std::max(previousMargin, Lead(ch.margin, axis));
      mn += gap + child.min;
      mx += gap + child.max;
      previousMargin = Trail(ch.margin, axis);
      first = false;
    }
    mn += previousMargin;
    mx += previousMargin;
  } else {
    for (int c = e.firstChild; c >= 0; c = At(c).next) {
      Calc(c, axis);
      LayoutEntry& ch = At(c);
      const Extent child = On(ch, axis);
      // Across the direction children do not add up; the largest one with its margins decides.
      mn = std::max(mn, child.min + Both(ch.margin, axis));
      mx = std::max(mx, child.max + Both(ch.margin, axis));
    }
  }
  x.min = mn + Both(e.padding, axis);
  x.max = mx + Both(e.padding, axis);
  Bound(x.min, x.max, x.fixed, x.optMin, x.optMax);
}

// A wrapped text narrower than its natural width grows in height; otherwise it keeps the height
// measured when it was recorded.
void GuiLayout::MeasureWrapped(LayoutEntry& e) {
  if (e.wrap < 0 || e.rect.width >= e.maxW) return;
  const WrappedText& w = wrapped_[static_cast<std::size_t>(e.wrap)];
  // At least one pixel, even when the padding takes the whole width.
  const float inner = std::max(1.0f, e.rect.width - e.padding.Horizontal());
  const TextSpan span{w.text, w.font, w.size};
  LayoutText({&span, 1}, TextBox{inner, 0, TextAnchor::UpperLeft, true, 1}, scratch_);
  const int lines = static_cast<int>(scratch_.lines.size());
  // Three lines of 18 with 8 of vertical padding give 62, as both minimum and maximum.
  e.minH = e.maxH = static_cast<float>(lines * w.font->Line(w.size).lineHeight) + e.padding.Vertical();
}

namespace {

// Size across a group's direction. For 40 to 100 with 200 available a stretching child gets 200,
// or 150 under a cap of 150, and another gets 100. With 20 available both keep 40 and overflow.
float Across(float mn, float mx, bool stretch, float cap, float available) {
  if (stretch) {
    const float size = std::max(available, mn);
    return cap >= 0 ? std::max(mn, std::min(size, cap)) : size;
  }
  return std::max(mn, std::min(mx, available));
}

}  // namespace

// Sizes and places the children of `group` along its direction; their rectangles get the
// result on that axis, and the caller recurses.
void GuiLayout::Distribute(int group, bool horizontal, float start, float length) {
  const LayoutEntry& g = At(group);
  // items_ is one buffer shared by all groups; that works because callers recurse only after this
  // method has finished with it.
  items_.clear();
  float margins = 0, previousMargin = 0;
  bool first = true;
  bool anyFlexible = false;
  for (int c = g.firstChild; c >= 0; c = At(c).next) {
    const LayoutEntry& ch = At(c);
    const float lead = horizontal ? ch.margin.left : ch.margin.top;
    // Margins must overlap here just as in Calc, or the sizes would not add up to the length Calc
    // asked for.
    margins += first ? lead : std::max(previousMargin, lead);
    previousMargin = horizontal ? ch.margin.right : ch.margin.bottom;
    first = false;
    const bool stretch = horizontal ? ch.stretchW : ch.stretchH;
    // The weight marks a class of taker, not a share: once a flexible space is present, stretching
    // children get none of the left-over room.
    const int weight = !stretch ? 0 : (ch.kind == LayoutKind::Flexible ? 2 : 1);
    anyFlexible |= weight == 2;
    const float cap = horizontal ? ch.optMaxW : ch.optMaxH;
    items_.push_back({horizontal ? ch.minW : ch.minH, horizontal ? ch.maxW : ch.maxH, cap, 0, weight});
  }
  margins += previousMargin;
  const float available = length - margins;
  float sumMin = 0, sumMax = 0;
  for (const Item& it : items_) sumMin += it.min, sumMax += it.max;
  // With too little room the children keep their minimums and run past the end. The second test
  // also keeps the division below from dividing by zero.
  if (available <= sumMin || sumMax <= sumMin) {
    for (Item& it : items_) it.size = it.min;
  } else {
    // Children grow from minimum to maximum by the same fraction: 20 to 100 and 20 to 40 in 90
    // give t = (90 - 40) / (140 - 40) = 0.5, so 60 and 30.
    const float t = std::min(1.0f, (available - sumMin) / (sumMax - sumMin));
    for (Item& it : items_) it.size = it.min + (it.max - it.min) * t;
  }
  // Left-over room: to the flexible spaces when there are any, else to the stretching children.
  float extra = available - std::max(sumMax, sumMin);
  const int takers = anyFlexible ? 2 : 1;
  // What a cap cuts off is shared again in the next round. With 60 left over for two children of
  // 50, one capped at 60, the first round gives 60 and 80 and returns 20, which the second adds to
  // make 100.
  for (int round = 0; extra > 1e-4f && round < 8; ++round) {
    int count = 0;
    for (const Item& it : items_)
      if (it.weight == takers && (it.cap < 0 || it.size < it.cap)) ++count;
    if (count == 0) break;
    const float share = extra / static_cast<float>(count);
    extra = 0;
    for (Item& it : items_) {
      if (it.weight != takers || (it.cap >= 0 && it.size >= it.cap)) continue;
      float grown = it.size + share;
      if (it.cap >= 0 && grown > it.cap) extra += grown - it.cap, grown = it.cap;
      it.size = grown;
    }
  }
  float pos = start;
  previousMargin = 0;
  first = true;
  std::size_t k = 0;
  // This walk must visit the children in the same order as the first, since items_[k] is matched
  // to them by position alone.
  for (int c = g.firstChild; c >= 0; c = At(c).next, ++k) {
    LayoutEntry& ch = At(c);
    const float lead = horizontal ? ch.margin.left : ch.margin.top;
    pos += first ? lead : std::max(previousMargin, lead);
    previousMargin = horizontal ? ch.margin.right : ch.margin.bottom;
    first = false;
    if (horizontal) {
      ch.rect.x = pos, ch.rect.width = items_[k].size;
    } else {
      ch.rect.y = pos, ch.rect.height = items_[k].size;
    }
    pos += items_[k].size;
  }
}

void GuiLayout::SetWidth(int i, float x, float width) {
  LayoutEntry& e = At(i);
  e.rect.x = x;
  e.rect.width = width;
  if (e.kind == LayoutKind::ScrollView) {
    LayoutEntry& content = At(e.firstChild);
    const float view = width - e.padding.Horizontal();
    // Content that cannot shrink into the view turns the horizontal bar on, which SetHeight later
    // takes off the visible height.
    if (!e.showH && content.minW > view - (e.showV ? e.barW : 0)) e.showH = true;
    // The content starts at 0, so rectangles inside it are relative to the content; it is never
    // narrower than its minimum, and the excess is scrolled.
    SetWidth(e.firstChild, 0, std::max(view - (e.showV ? e.barW : 0), content.minW));
    return;
  }
  if (!IsGroup(e.kind)) return;
  const float innerX = x + e.padding.left;
  const float innerW = width - e.padding.Horizontal();
  if (Horizontal(e.kind)) {
    Distribute(i, true, innerX, innerW);
    // Distribute has already set each child's x and width; passing them on places the
    // grandchildren.
    for (int c = e.firstChild; c >= 0; c = At(c).next) SetWidth(c, At(c).rect.x, At(c).rect.width);
  } else {
    for (int c = e.firstChild; c >= 0; c = At(c).next) {
      const LayoutEntry& ch = At(c);
      const float w = Across(ch.minW, ch.maxW, ch.stretchW, ch.optMaxW, innerW - ch.margin.Horizontal());
      SetWidth(c, innerX + ch.margin.left, w);
    }
  }
}

void GuiLayout::SetHeight(int i, float y, float height) {
  LayoutEntry& e = At(i);
  e.rect.y = y;
  e.rect.height = height;
  if (e.kind == LayoutKind::ScrollView) {
    LayoutEntry& content = At(e.firstChild);
    const float viewW = e.rect.width - e.padding.Horizontal();
    // The horizontal bar may have been turned on by SetWidth, so its height can be taken off now.
    float viewH = height - e.padding.Vertical() - (e.showH ? e.barH : 0);
    if (!e.showV && content.minH > viewH) {
      // The content is taller than the view: make room for the vertical bar and measure again.
      e.showV = true;
      SetWidth(e.firstChild, 0, std::max(viewW - e.barW, content.minW));
      // The width lost to the vertical bar can in turn call for the horizontal one, which lowers
      // the view.
      if (!e.showH && content.minW > viewW - e.barW) {
        e.showH = true;
        viewH -= e.barH;
      }
      // Narrower content may wrap into more lines, so its heights are measured again before they
      // are handed out.
      Calc(e.firstChild, Axis::Y);
    }
    SetHeight(e.firstChild, 0, std::max(viewH, content.minH));
    return;
  }
  if (!IsGroup(e.kind)) return;
  const float innerY = y + e.padding.top;
  const float innerH = height - e.padding.Vertical();
  // The mirror of SetWidth: stacked children share the height, while those side by side are each
  // fitted into the full inner height.
  if (!Horizontal(e.kind)) {
    Distribute(i, false, innerY, innerH);
    for (int c = e.firstChild; c >= 0; c = At(c).next) SetHeight(c, At(c).rect.y, At(c).rect.height);
  } else {
    for (int c = e.firstChild; c >= 0; c = At(c).next) {
      const LayoutEntry& ch = At(c);
      const float h = Across(ch.minH, ch.maxH, ch.stretchH, ch.optMaxH, innerH - ch.margin.Vertical());
      SetHeight(c, innerY + ch.margin.top, h);
    }
  }
}

}  // namespace engine::gui_detail
