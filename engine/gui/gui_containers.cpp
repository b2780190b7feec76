// Windows, groups, scroll views and their scroll bars.
#include <algorithm>

#include "engine/gui/gui.h"
#include "engine/gui/gui_state.h"

namespace engine {

using gui_detail::Frame;
using gui_detail::GuiState;

namespace {

// Rectangles that do not overlap give a zero size, never a negative one: spans 0 to 100 and 120 to
// 150 start at 120 with width 0.
Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Saves the outer origin and clip before replacing them. `screenRect` is in screen pixels, and the
// origin is passed separately because a scrolled view's origin is not its corner.
void PushFrame(GuiState& s, Frame::Kind kind, const Rect& screenRect, Vec2 newOrigin) {
  s.frames.push_back(Frame{kind, s.origin, s.clip});
  s.origin = newOrigin;
  s.clip = Intersect(s.clip, screenRect);
}

// Looks only at the innermost frame. When its kind is not among `kinds`, the error is reported and
// the origin, clip and stack stay as they are.
bool PopFrame(GuiState& s, std::initializer_list<Frame::Kind> kinds, const char* what) {
  if (s.frames.empty() || std::find(kinds.begin(), kinds.end(), s.frames.back().kind) == kinds.end()) {
    s.ReportOnce(std::string(what) + " without its begin");
    return false;
  }
  s.origin = s.frames.back().origin;
  s.clip = s.frames.back().clip;
  s.frames.pop_back();
  return true;
}

// A skin that fixes no thickness gets bars of 14.
float BarWidth(const GuiSkin& skin) {
  return skin.verticalScrollbar.fixedWidth > 0 ? skin.verticalScrollbar.fixedWidth : 14;
}
float BarHeight(const GuiSkin& skin) {
  return skin.horizontalScrollbar.fixedHeight > 0 ? skin.horizontalScrollbar.fixedHeight : 14;
}

// A scroll bar over `rect` (local) for a view showing `visible` of `total`; returns the new
// offset. The thumb drags, a press beside it pages.
float Scrollbar(GuiState& s, GuiId view, const Rect& rect, float value, float visible, float total, bool vertical) {
  // Both ids derive from the view's id and the direction, so a press on the thumb, a press beside
  // it and the view's other bar are all told apart.
  const GuiId barId = gui_detail::HashId(vertical ? "vertical bar" : "horizontal bar", view);
  const GuiId thumbId = gui_detail::HashId(vertical ? "vertical thumb" : "horizontal thumb", view);
  const GuiSkin& skin = s.Skin();
  const GuiStyle& barStyle = vertical ? skin.verticalScrollbar : skin.horizontalScrollbar;
  const GuiStyle& thumbStyle = vertical ? skin.verticalScrollbarThumb : skin.horizontalScrollbarThumb;
  const Rect screen = s.ToScreen(rect);
  const float length = vertical ? rect.height : rect.width;
  const float range = std::max(0.0f, total - visible);
  // The thumb takes the visible share of the bar, but at least 16. A bar of 200 showing 200 of 800
  // has a thumb of 50, a range of 600 and a travel of 150; with a total of 8000 the share would be
  // 5 and becomes 16. On a bar shorter than 16 the minimum drops to the bar's length, because
  // std::clamp needs its lower bound not to exceed the upper.
  const float thumbLength =
      total > 0 ? std::clamp(length * std::min(1.0f, visible / total), std::min(16.0f, length), length) : length;
  const float travel = length - thumbLength;
  const auto thumbAt = [&](float v) {
    // With the numbers above, an offset of 300 puts the thumb at 300 / 600 * 150 = 75. Content
    // that fits has a range of 0, hence the guard against dividing by it.
    const float offset = range > 0 ? v / range * travel : 0;
    return vertical ? Rect{rect.x, rect.y + offset, rect.width, thumbLength}
                    : Rect{rect.x + offset, rect.y, thumbLength, rect.height};
  };
  const GuiEvent& e = s.event;
  const auto along = [&](Vec2 p) { return vertical ? p.y - screen.y : p.x - screen.x; };
  const float thumbStart = range > 0 ? value / range * travel : 0;
  switch (e.type) {
    case GuiEventType::PointerDown:
      if (!s.enabled || !s.Reaches(screen, e.position)) break;
      s.hotPointer = e.pointerId;
      if (along(e.position) >= thumbStart && along(e.position) < thumbStart + thumbLength) {
        s.hot = thumbId;
        // Remembers where in the thumb the press landed, so that the thumb does not jump under the
        // pointer. A press at 85 on a thumb starting at 75 stores 10; dragging to 110 then gives
        // (110 - 10) / 150 * 600 = 400.
        s.grab = along(e.position) - thumbStart;
      } else {
        s.hot = barId;
        // Pages by one visible length towards the press; going past an end is put right by the
        // clamp after the switch.
        value += along(e.position) < thumbStart ? -visible : visible;
      }
      s.Use();
      break;
    case GuiEventType::PointerDrag:
      // Only a held thumb drags. After a press beside it the bar is hot instead, and moving the
      // pointer does nothing.
      if (s.hot == thumbId && e.pointerId == s.hotPointer) {
        value = travel > 0 ? (along(e.position) - s.grab) / travel * range : 0;
        s.Use();
      }
      break;
    case GuiEventType::PointerUp:
      // The release counts wherever it happens, even off the bar, but only from the pointer that
      // pressed; another finger lifting leaves the drag going.
      if ((s.hot == thumbId || s.hot == barId) && e.pointerId == s.hotPointer) {
        s.hot = 0;
        s.Use();
      }
      break;
    default: break;
  }
  // Covers both paging and drags beyond the bar's ends, and also pulls in an offset that was
  // already too large. Drawing comes after it, so the thumb shows the value that is returned.
  value = std::clamp(value, 0.0f, range);
  if (s.repaintPass) {
    s.Draw(GuiControlKind::Scrollbar, barId, rect, {}, barStyle, s.Hovered(screen, barId), s.hot == barId, false);
    const Rect thumb = thumbAt(value);
    s.Draw(GuiControlKind::ScrollbarThumb, thumbId, thumb, {}, thumbStyle, s.Hovered(s.ToScreen(thumb), thumbId),
           s.hot == thumbId, false);
  }
  return value;
}

// Notes on the view's frame what a list clipper inside it needs: where it is scrolled to and how
// much of it shows. A laid-out view's layout pass takes the size from the pass that last placed it.
void RecordView(GuiState& s, GuiId id, float contentTop, float scrollY, Vec2 client, bool placed) {
  // Writes to the innermost frame, so the view's own frame must have been pushed already.
  Frame& f = s.frames.back();
  f.view = id;
  f.contentTop = contentTop;
  f.visibleTop = contentTop + scrollY;
  gui_detail::ViewMemory* memory = s.FindView(id);
  if (placed) {
    f.client = client;
    f.clientKnown = true;
    // A view with an explicit rectangle knows its size in every pass and needs no memory between
    // them.
    if (f.kind != Frame::Kind::LayoutScrollView) return;
    if (memory == nullptr) memory = &s.views.emplace_back();
    memory->id = id;
    memory->client = client;
    memory->frame = s.frameNumber;
  } else if (memory != nullptr) {
    // A view laid out for the first time has no memory yet, and its size is then not marked as
    // known. Reading the memory stamps it with the current frame, just as storing does.
    f.client = memory->client;
    f.clientKnown = true;
    memory->frame = s.frameNumber;
  }
}

// The bars are known by the view's id. `placed` is false in the layout pass of a laid-out view,
// which knows neither its rectangle nor its content yet.
Vec2 ScrollViewBegin(GuiState& s, Frame::Kind kind, const Rect& position, Vec2 scroll, const Rect& view, bool showH,
                     bool showV, bool placed = true) {
  const GuiId id = s.NextId(GuiControlKind::ScrollView, {});
  // Kept from before the clamping, because the placeholder sizes of the layout pass would squeeze
  // the scroll position to almost nothing.
  const Vec2 asked = scroll;
  const GuiSkin& skin = s.Skin();
  const float barW = BarWidth(skin), barH = BarHeight(skin);
  // The bars take their strips from the view: with a vertical bar of 14, a position 200 wide
  // leaves 186 for the content.
  const Rect client{position.x, position.y, std::max(0.0f, position.width - (showV ? barW : 0)),
                    std::max(0.0f, position.height - (showH ? barH : 0))};
  // Brings the position back when the content has shrunk. In a client 100 high, a scroll of 200 is
  // fine for content of 300, but becomes 50 once the content is 150.
  scroll.x = std::clamp(scroll.x, 0.0f, std::max(0.0f, view.width - client.width));
  scroll.y = std::clamp(scroll.y, 0.0f, std::max(0.0f, view.height - client.height));
  if (s.repaintPass) s.Draw(GuiControlKind::ScrollView, id, position, {}, skin.scrollView, false, false, false);
  // The bars run before the frame is pushed: they lie in the outer coordinates and outside the
  // client rectangle, where the view's clip would cut them off. They also get the event before the
  // content does.
  if (showV) {
    scroll.y =
        Scrollbar(s, id, {client.xMax(), position.y, barW, client.height}, scroll.y, client.height, view.height, true);
  }
  if (showH) {
    scroll.x =
        Scrollbar(s, id, {position.x, client.yMax(), client.width, barH}, scroll.x, client.width, view.width, false);
  }
  const Rect screenClient = s.ToScreen(client);
  // Shifts the content against the scroll. With the client at screen y 100, a scroll of 30 and a
  // view starting at 0, the origin is 70, so content at y 30 appears at the client's top edge.
  PushFrame(s, kind, screenClient, Vec2(screenClient.x - scroll.x - view.x, screenClient.y - scroll.y - view.y));
  RecordView(s, id, view.y, placed ? scroll.y : asked.y, {client.width, client.height}, placed);
  return scroll;
}

}  // namespace

Rect Gui::Window(int id, const GuiRect& rect, const std::function<void(int)>& content, std::string_view title) {
  s_->Enter();
  return Window(id, rect, content, title, s_->Skin().window);
}

Rect Gui::Window(int id, const GuiRect& rect, const std::function<void(int)>& content, std::string_view title,
                 const GuiStyle& style) {
  GuiState& s = *s_;
  s.Enter();
  // The content is not run in this case, and the caller gets its rectangle back unchanged.
  if (s.inWindow) {
    s.ReportOnce("a window cannot open inside another window's content");
    return rect;
  }
  // A window is known by the caller's number for it, within the caller's scopes.
  const GuiId gid = gui_detail::HashId(static_cast<std::uint64_t>(static_cast<std::uint32_t>(id)),
                                       gui_detail::HashId("window", s.ScopeSeed()));
  const int seq = ++s.order;
  const Rect screen = s.ToScreen(rect);
  s.windows.push_back({seq, gid, id, s.depth, screen});

  // The window's content starts from the state around it and leaves it as it was.
  const Color color = s.color, contentColor = s.contentColor, backgroundColor = s.backgroundColor;
  const bool enabled = s.enabled;
  const int depth = s.depth;
  // Shares ownership, so the outer skin stays alive even if the content sets another one.
  const std::shared_ptr<const GuiSkin> skin = s.skin;
  // These counts show afterwards what the content left open, and how far to cut back.
  const std::size_t frameCount = s.frames.size();
  const std::size_t scopeCount = s.scopes.size(), scopeFloor = s.scopeFloor;

  s.inWindow = true;
  s.window = s.windows.back();
  s.scopes.push_back(gid);
  s.scopeFloor = s.scopes.size();  // the content cannot pop the window's scope
  // Drawn in the outer coordinates, before the window's frame moves the origin, and before the
  // content so that the content is on top.
  if (s.repaintPass) s.Draw(GuiControlKind::Window, gid, rect, title, style, false, false, false);
  PushFrame(s, Frame::Kind::Window, screen, Vec2(screen.x, screen.y));
  s.layout.Root(style.padding.Shrink({0, 0, rect.width, rect.height}), false);
  // An empty function is allowed and gives a window without content; calling it would throw.
  if (content) content(id);
  if (s.layout.CloseRoot() > 0) s.ReportOnce("a layout group was left open in a window");
  if (s.frames.size() > frameCount + 1) s.ReportOnce("a group or scroll view was left open in a window");
  // Cuts the stack back to the window's own frame, which PopFrame expects on top. With 2 frames
  // outside and a group left open, 4 become 3. The content cannot have popped the window's frame,
  // since the end calls check the kind.
  s.frames.resize(frameCount + 1);
  if (s.scopes.size() > scopeCount + 1) s.ReportOnce("PushId without its PopId in a window");
  // Removes the window's own scope together with any the content left behind.
  s.scopes.resize(scopeCount);
  s.scopeFloor = scopeFloor;
  PopFrame(s, {Frame::Kind::Window}, "window end");
  s.inWindow = false;
  s.color = color, s.contentColor = contentColor, s.backgroundColor = backgroundColor;
  s.enabled = enabled;
  s.depth = depth;
  s.skin = skin;
  return rect;
}

void Gui::BeginGroup(const GuiRect& rect) {
  GuiState& s = *s_;
  s.Enter();
  const Rect screen = s.ToScreen(rect);
  PushFrame(s, Frame::Kind::Group, screen, Vec2(screen.x, screen.y));
}

void Gui::EndGroup() {
  s_->Enter();
  PopFrame(*s_, {Frame::Kind::Group}, "EndGroup");
}

Vec2 Gui::BeginScrollView(const GuiRect& position, Vec2 scroll, const GuiRect& view, bool alwaysShowHorizontal,
                          bool alwaysShowVertical) {
  GuiState& s = *s_;
  s.Enter();
  const GuiSkin& skin = s.Skin();
  // Each bar takes room the other may then need, so the vertical one is tested twice. At a
  // position of 200 by 100 with bars of 14, a view of 190 by 150 needs the vertical bar, which
  // leaves 186 and so forces the horizontal one. A view of 250 by 95 needs the horizontal bar
  // first, which leaves a height of 86 and brings in the vertical one.
  bool showV = alwaysShowVertical || view.height > position.height;
  const bool showH = alwaysShowHorizontal || view.width > position.width - (showV ? BarWidth(skin) : 0);
  if (showH && view.height > position.height - BarHeight(skin)) showV = true;
  return ScrollViewBegin(s, Frame::Kind::ScrollView, position, scroll, view, showH, showV);
}

void Gui::EndScrollView() {
  GuiState& s = *s_;
  s.Enter();
  // Read before the pop, which removes the frame that tells the two kinds of view apart.
  const bool laidOut = !s.frames.empty() && s.frames.back().kind == Frame::Kind::LayoutScrollView;
  if (!PopFrame(s, {Frame::Kind::ScrollView, Frame::Kind::LayoutScrollView}, "EndScrollView")) return;
  // The origin and clip are already restored by now, so a layout mismatch spoils only the layout
  // group.
  if (laidOut && !s.layout.End(gui_detail::LayoutKind::ScrollView) && !s.EventUsed())
    s.ReportOnce("EndScrollView does not match the layout group open");
}

// --- laid-out scroll view, here because it shares the view's workings ---

Vec2 Gui::BeginScrollView(Vec2 scroll, bool alwaysShowHorizontal, bool alwaysShowVertical, GuiOptions options) {
  GuiState& s = *s_;
  s.Enter();
  if (!s.layout.HasOpenRoot()) s.layout.Root(s.screen, true);
  const GuiSkin& skin = s.Skin();
  const gui_detail::LayoutEntry* e = s.layout.ScrollView(alwaysShowHorizontal, alwaysShowVertical, BarWidth(skin),
                                                         BarHeight(skin), skin.scrollView, options);
  // A view is begun even without a rectangle, so that its id is taken in this pass too and
  // EndScrollView finds a frame to pop.
  if (s.layout.Recording() || e == nullptr) {
    // Nothing is placed yet: the view keeps its scroll position until a pass that knows its size.
    ScrollViewBegin(s, Frame::Kind::LayoutScrollView, {0, 0, 1, 1}, scroll, {0, 0, 1, 1}, alwaysShowHorizontal,
                    alwaysShowVertical, false);
    return scroll;
  }
  const gui_detail::LayoutEntry& content = s.layout.ContentOf(*e);
  const Rect position = skin.scrollView.padding.Shrink(e->rect);
  // The content starts at (0, 0) of the view, and whether the bars show was settled by the layout,
  // so it is not worked out again here.
  return ScrollViewBegin(s, Frame::Kind::LayoutScrollView, position, scroll,
                         {0, 0, content.rect.width, content.rect.height}, e->showH, e->showV);
}

}  // namespace engine
