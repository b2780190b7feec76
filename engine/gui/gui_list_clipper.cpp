/*
 * Works out which rows of an evenly spaced list the innermost scroll view can show, so the
 * caller's loop draws only those. The constructor fetches memory that outlasts the pass and
 * settles the range, then Step walks it. In a laid-out view Step also fills the hidden stretches
 * with space, and Measure stores the list's top and spacing for later layout passes to choose
 * from.
 */
#include "engine/gui/gui_list_clipper.h"

#include <algorithm>
#include <cmath>

#include "engine/gui/gui.h"
#include "engine/gui/gui_state.h"

namespace engine {

using gui_detail::Frame;

namespace {

const Frame* InnermostScrollView(const gui_detail::GuiState& s) {
  for (auto it = s.frames.rbegin(); it != s.frames.rend(); ++it)
    if (it->kind == Frame::Kind::ScrollView || it->kind == Frame::Kind::LayoutScrollView) return &*it;
  return nullptr;
}

}  // namespace

GuiListClipper::GuiListClipper(Gui& gui, int count, float itemHeight)
    : s_(*gui.s_), gui_(gui), count_(std::max(0, count)) {
  s_.Enter();
  const GuiId base = gui_detail::HashId("list clipper", s_.ScopeSeed());
  // Clippers in the same scope are told apart by the order they are made in, so each keeps its own
  // memory.
  const std::uint32_t repeat = s_.occurrences.Next(base);
  memory_ = &s_.Clipper(repeat == 0 ? base : gui_detail::HashId(std::uint64_t{repeat}, base));
  ChooseRange(std::isfinite(itemHeight) ? itemHeight : 0);
}

void GuiListClipper::ChooseRange(float itemHeight) {
  gui_detail::ClipperMemory& m = *memory_;
  height_ = itemHeight > 0 ? itemHeight : m.itemHeight;
  const Frame* view = InnermostScrollView(s_);
  laidOut_ = view != nullptr && view->kind == Frame::Kind::LayoutScrollView;
  // The passes after a layout pass keep the range it chose.
  if (laidOut_ && !s_.layoutPass && m.chosenIn == s_.layoutPasses) {
    // The count may have shrunk since: a kept range of 10 to 20 becomes 10 to 15 with 15 items.
    first_ = std::min(m.first, count_);
    end_ = std::clamp(m.end, first_, count_);
    return;
  }
  first_ = 0;
  end_ = count_;
  if (view != nullptr && view->clientKnown && height_ > 0 && (m.topKnown || !laidOut_)) {
    const float top = laidOut_ ? m.listTop : view->contentTop;
    // With items 20 high, the list's top at 0, 50 scrolled past and 100 visible, this gives 2.5
    // and 7.5, rounded outward to draw items 2 to 7.
    const float from = (view->visibleTop - top) / height_;
    const float to = (view->visibleTop + view->client.y - top) / height_;
    if (std::isfinite(from) && std::isfinite(to)) {
      first_ = static_cast<int>(std::clamp(std::floor(from), 0.0f, static_cast<float>(count_)));
      end_ = static_cast<int>(std::clamp(std::ceil(to), static_cast<float>(first_), static_cast<float>(count_)));
    }
  }
  m.first = first_;
  m.end = end_;
  m.chosenIn = s_.layoutPasses;
}

bool GuiListClipper::Step() {
  if (!started_) {
    started_ = true;
    index_ = first_;
    // Skipped when nothing is visible, as the closing space then covers the whole list.
    if (laidOut_ && first_ > 0 && first_ < end_) gui_.Space(height_ * static_cast<float>(first_));
  } else if (index_ < end_) {
    ++index_;
  }
  // Must run before the caller draws the item, because it peeks at the entry that drawing will
  // take.
  if (laidOut_ && !s_.layoutPass && index_ <= first_ + 1) Measure();
  if (index_ < end_) return true;
  if (!finished_) {
    finished_ = true;
    // The items after the visible ones; all of them when none is visible.
    const int hidden = first_ < end_ ? count_ - end_ : count_;
    if (laidOut_ && hidden > 0) gui_.Space(height_ * static_cast<float>(hidden));
  }
  return false;
}

// In a pass that places the laid-out items: the first two drawn tell where the list begins and,
// when the caller gave no height, how far apart its items are.
void GuiListClipper::Measure() {
  const gui_detail::LayoutEntry* next = s_.layout.Upcoming();
  if (next == nullptr || index_ >= end_) return;
  gui_detail::ClipperMemory& m = *memory_;
  if (index_ == first_) {
    firstTop_ = next->rect.y;
    if (height_ > 0) {
      m.listTop = firstTop_ - height_ * static_cast<float>(first_);
      m.topKnown = true;
    }
    return;
  }
  if (height_ > 0 && m.itemHeight <= 0) return;  // the caller's height holds
  const float measured = next->rect.y - firstTop_;
  if (measured > 0 && std::isfinite(measured)) m.itemHeight = measured;
  // With no height known when the pass began, the top could not be derived from the first item
  // alone.
  if (height_ <= 0 && m.itemHeight > 0) {
    m.listTop = firstTop_ - m.itemHeight * static_cast<float>(first_);
    m.topKnown = true;
  }
}

}  // namespace engine
