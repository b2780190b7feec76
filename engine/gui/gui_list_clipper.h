#pragma once
// Draws only the items of a long list that its scroll view shows, while the view scrolls as if
// every item were there:
//   scroll = gui.BeginScrollView(scroll);
//   engine::GuiListClipper clipper(gui, static_cast<int>(rooms.size()));
//   while (clipper.Step()) DrawRow(rooms[clipper.Index()]);
//   gui.EndScrollView();
//
// Items lie one below the other at equal distances: `itemHeight` from one item's top to the
// next's, or, when it is 0, as measured from the first two items drawn (the first frame then
// draws them all). In a laid-out scroll view the items are laid out, and the clipper stands in
// for the hidden ones with space of their height (space has no margins), so the content keeps
// its height. In a scroll view of explicit rectangles the caller places item i at the view's top
// plus i × itemHeight, and sizes the view's content for all of them. Outside a scroll view every
// item is drawn.
//
// The range is chosen in the layout pass and kept by the passes that follow it, so the two never
// differ. A clipper is identified like a control, so one that comes and goes keeps nothing.
#include "engine/gui/gui_types.h"

namespace engine {

class Gui;

namespace gui_detail {
struct GuiState;
struct ClipperMemory;
}  // namespace gui_detail

class GuiListClipper {
 public:
  GuiListClipper(Gui& gui, int count, float itemHeight = 0);
  GuiListClipper(const GuiListClipper&) = delete;
  GuiListClipper& operator=(const GuiListClipper&) = delete;

  // Moves to the next item to draw; false once the last visible one was drawn. Call it until it
  // returns false: the space after the visible items comes then.
  bool Step();
  // The item to draw now.
  int Index() const { return index_; }
  // The items drawn in this pass: [First, End).
  int First() const { return first_; }
  int End() const { return end_; }

 private:
  void ChooseRange(float itemHeight);
  void Measure();

  gui_detail::GuiState& s_;
  Gui& gui_;
  gui_detail::ClipperMemory* memory_ = nullptr;
  int count_ = 0;
  float height_ = 0;  // the distance between items, once known
  bool laidOut_ = false;
  bool started_ = false, finished_ = false;
  int first_ = 0, end_ = 0, index_ = -1;
  float firstTop_ = 0;  // the first drawn item's top, while measuring
};

}  // namespace engine
