/*
 * Flattens the canvases into one list of elements in drawing order, and uses that list both for
 * drawing and for hit tests. Collect refits each active canvas and walks its objects; DrawList
 * copies the result into self-contained items, while Raycast reads it backwards to find the
 * topmost hit. OnFrameBegin turns mouse and touch input into calls of Handle, which raycasts once
 * and then sends hover, press, drag and release events. The list in `scratch_` holds raw pointers
 * and is rebuilt on each use, whereas what must last between frames is held in references.
 */
#include "engine/canvas/canvas_system.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/canvas/pointer_events.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/text.h"
#include "engine/core/engine.h"

namespace engine {
namespace {

Vec2 XY(Vec3 v) { return {v.x, v.y}; }

// Brings an angle into (-180, 180]: 270 becomes -90, and -180 becomes 180.
float SignedDegrees(float d) {
  d = std::fmod(d, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

bool HasHandler(GameObject& o, auto probe) {
  for (const auto& c : o.Components())
    if (c->IsActiveAndEnabled() && probe(c.get()) != nullptr) return true;
  return false;
}

// The object itself or its nearest ancestor with an enabled handler of kind H.
template <class H>
GameObject* Bubble(GameObject* o) {
  for (; o != nullptr; o = o->GetTransform().Parent() != nullptr ? &o->GetTransform().Parent()->Object() : nullptr)
    if (HasHandler(*o, [](Component* c) { return dynamic_cast<H*>(c); })) return o;
  return nullptr;
}

// Calls `call` on every enabled handler of kind H on `o`; handlers may destroy what they like.
template <class H, class F>
void Send(Engine& engine, GameObject* o, F call) {
  if (o == nullptr) return;
  const ObjectRef ref(o);
  std::vector<SlotId> ids;
  // Ids are gathered first because a handler may add or remove components and so change the list.
  // Each is resolved again just before its call, which skips a component that an earlier handler
  // destroyed.
  for (const auto& c : o->Components()) ids.push_back(c->Id());
  for (SlotId id : ids) {
    if (!ref) return;
    Component* c = engine.ResolveComponent(id);
    if (c == nullptr || !c->IsActiveAndEnabled()) continue;
    if (H* h = dynamic_cast<H*>(c)) call(*h);
  }
}

// False when `of` is null, so moving to or from nothing makes Handle treat the whole parent chain
// as left or entered.
bool IsSelfOrAncestor(const GameObject* candidate, GameObject* of) {
  for (const Transform* t = of != nullptr ? &of->GetTransform() : nullptr; t != nullptr; t = t->Parent())
    if (&t->Object() == candidate) return true;
  return false;
}

}  // namespace

CanvasSystem::CanvasSystem(Engine& engine) : engine_(engine) {}
CanvasSystem::~CanvasSystem() = default;

// Adding a canvas twice has no effect, so it cannot be drawn twice.
void CanvasSystem::Add(Canvas& canvas) {
  for (const Ref<Canvas>& c : canvases_)
    if (c.Get() == &canvas) return;
  canvases_.emplace_back(&canvas);
}

void CanvasSystem::Remove(Canvas& canvas) {
  std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return c.Get() == nullptr || c.Get() == &canvas; });
}

// Lists an object's graphics before those of its children, so later entries lie on top. An
// inactive object hides its whole subtree.
void CanvasSystem::Walk(GameObject& object, const Canvas& canvas, std::vector<Element>& out) {
  if (!object.ActiveInHierarchy()) return;
  if (&object != &canvas.Object() && object.GetComponent<Canvas>() != nullptr) return;  // a canvas of its own
  const auto isGraphic = [](const auto& c) { return dynamic_cast<const Graphic*>(c.get()) != nullptr; };
  const auto& components = object.Components();
  if (std::any_of(components.begin(), components.end(), isGraphic)) {
    EnsureRectTransform(object);  // before walking the list it may grow
  }
  // Synced before the recursion below, so parents are up to date before their children.
  if (RectTransform* rt = object.GetComponent<RectTransform>()) rt->Sync();
  for (const auto& c : object.Components())
    if (const Graphic* graphic = dynamic_cast<const Graphic*>(c.get()); graphic != nullptr && c->Enabled())
      out.push_back(Element{&object, c.get(), graphic, &canvas});
  const Transform& t = object.GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i)
    if (Transform* child = t.Child(i)) Walk(child->Object(), canvas, out);
}

void CanvasSystem::Collect(std::vector<Element>& out) {
  out.clear();
  // Dead references must go first, as the loop below dereferences the rest unchecked.
  std::erase_if(canvases_, [](const Ref<Canvas>& c) { return c.Get() == nullptr; });
  std::vector<const Canvas*> order;
  for (const Ref<Canvas>& c : canvases_)
    if (c->IsActiveAndEnabled()) order.push_back(c.Get());
  // Stable, so canvases of equal order keep the order in which they were added.
  std::stable_sort(order.begin(), order.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (const Canvas* canvas : order) {
    canvas->Fit();
    Walk(canvas->Object(), *canvas, out);
  }
}

std::vector<CanvasDrawItem> CanvasSystem::DrawList() {
  Collect(scratch_);
  std::vector<CanvasDrawItem> items;
  items.reserve(scratch_.size());
  for (const Element& e : scratch_) {
    const Transform& t = e.object->GetTransform();
    // Cannot be null: Walk gives each object with a graphic a rect transform before listing it.
    const RectTransform& rt = *e.object->GetComponent<RectTransform>();
    CanvasDrawItem item;
    item.object = e.object;
    item.name = e.object->Name();
    const Rect local = rt.LocalRect();
    const Vec3 scale = t.LossyScale();
    item.pivot = XY(t.Position());
    const Vec2 size(local.width * std::abs(scale.x), local.height * std::abs(scale.y));
    // The bottom-left lies a pivot's share of the size away from the pivot point: a 100 by 40
    // element with pivot (0.5, 0.5) at (400, 300) starts at (350, 280). The absolute scale keeps
    // the size positive when the element is mirrored.
    item.rect = {item.pivot.x - rt.pivot.x * size.x, item.pivot.y - rt.pivot.y * size.y, size.x, size.y};
    item.rotation = SignedDegrees(t.EulerAngles().z);
    item.corners = {XY(t.TransformPoint({local.x, local.y, 0})), XY(t.TransformPoint({local.x, local.yMax(), 0})),
                    XY(t.TransformPoint({local.xMax(), local.yMax(), 0})),
                    XY(t.TransformPoint({local.xMax(), local.y, 0}))};
    if (e.canvas->pixelPerfect) {
      // One shift, taken from the bottom-left of the unrotated rectangle, moves rectangle, pivot
      // and corners together, so they still agree. The size is not rounded.
      const Vec2 snap(std::round(item.rect.x) - item.rect.x, std::round(item.rect.y) - item.rect.y);
      item.rect.x += snap.x, item.rect.y += snap.y;
      item.pivot += snap;
      for (Vec2& corner : item.corners) corner += snap;
    }
    if (const auto* text = dynamic_cast<const Text*>(e.component)) {
      item.kind = CanvasDrawItem::Kind::Text;
      item.color = text->color;
      item.text = text->text;
      item.runs = text->Runs();
      item.font = text->font;
      item.fontSize = text->fontSize;
      item.fontStyle = text->fontStyle;
      item.alignment = text->alignment;
      item.wrap = text->horizontalOverflow == HorizontalWrapMode::Wrap;
      item.truncate = text->verticalOverflow == VerticalWrapMode::Truncate;
      item.lineSpacing = text->lineSpacing;
    } else if (const auto* image = dynamic_cast<const Image*>(e.component)) {
      item.kind = CanvasDrawItem::Kind::Image;
      item.color = image->color;
      item.sprite = image->sprite;
    } else {
      // Any other graphic keeps the default kind, Image, with an empty sprite and just its colour.
      item.color = e.graphic->color;
    }
    items.push_back(std::move(item));
  }
  return items;
}

GameObject* CanvasSystem::Raycast(Vec2 screenPoint) {
  Collect(scratch_);
  // Backwards, so the first match is the one drawn last. Elements that are no raycast target, or
  // whose canvas has no enabled caster, let the point through to what lies below.
  for (auto it = scratch_.rbegin(); it != scratch_.rend(); ++it) {
    if (!it->graphic->raycastTarget) continue;
    const GraphicRaycaster* caster = it->canvas->Object().GetComponent<GraphicRaycaster>();
    if (caster == nullptr || !caster->Enabled()) continue;
    const Transform& t = it->object->GetTransform();
    // Testing in the element's own space lets a rotated or scaled element be hit by its real
    // shape, not by its bounding box.
    const Vec3 local = t.InverseTransformPoint({screenPoint.x, screenPoint.y, t.Position().z});
    if (it->object->GetComponent<RectTransform>()->LocalRect().Contains({local.x, local.y})) return it->object;
  }
  return nullptr;
}

// Finds the state of a pointer or starts a new one. The reference is good only until another
// pointer is added, so fetch it anew for each Handle call.
CanvasSystem::PointerState& CanvasSystem::Pointer(int id) {
  for (PointerState& p : pointers_)
    if (p.id == id) return p;
  pointers_.push_back(PointerState{});
  pointers_.back().id = id;
  return pointers_.back();
}

void CanvasSystem::Handle(PointerState& p, Vec2 position, bool pressed, bool held, bool released, bool leaves) {
  PointerEventData e;
  e.pointerId = p.id;
  e.position = position;
  // A pointer that has just appeared has no earlier position, so its first delta is zero rather
  // than a jump.
  e.delta = p.active ? position - p.position : Vec2(0, 0);
  e.pressPosition = p.pressPosition;
  p.position = position;
  p.active = true;
  GameObject* hit = Raycast(position);

  // Sends exits from the old object upwards, then enters from the outside in, leaving out
  // ancestors common to both. Going from C in B in A to D in A, C and B are left and D is entered,
  // while A hears nothing.
  const auto moveHover = [&](GameObject* to) {
    GameObject* from = p.hovered.Get();
    if (from == to) return;
    for (GameObject* o = from; o != nullptr && !IsSelfOrAncestor(o, to);
         o = o->GetTransform().Parent() != nullptr ? &o->GetTransform().Parent()->Object() : nullptr)
      Send<PointerExitHandler>(engine_, o, [&](PointerExitHandler& h) { h.OnPointerExit(e); });
    std::vector<GameObject*> entering;
    for (GameObject* o = to; o != nullptr && !IsSelfOrAncestor(o, from);
         o = o->GetTransform().Parent() != nullptr ? &o->GetTransform().Parent()->Object() : nullptr)
      entering.push_back(o);
    p.hovered = to;
    for (auto it = entering.rbegin(); it != entering.rend(); ++it)
      Send<PointerEnterHandler>(engine_, *it, [&](PointerEnterHandler& h) { h.OnPointerEnter(e); });
  };

  moveHover(hit);
  if (pressed) {
    p.pressPosition = e.pressPosition = position;
    p.pressed = hit;
    // The drag target is fixed at the press, so dragging goes on when the pointer slides off it.
    p.dragged = Bubble<DragHandler>(hit);
    Send<PointerDownHandler>(engine_, Bubble<PointerDownHandler>(hit),
                             [&](PointerDownHandler& h) { h.OnPointerDown(e); });
  } else if (held && e.delta != Vec2(0, 0)) {
    Send<DragHandler>(engine_, p.dragged.Get(), [&](DragHandler& h) { h.OnDrag(e); });
  }
  // Not an else branch: a press and release within one frame deliver both events.
  if (released) {
    // Goes to what was pressed, even if the pointer is now elsewhere. If that object is gone, the
    // null passes through Bubble and Send without a call.
    Send<PointerUpHandler>(engine_, Bubble<PointerUpHandler>(p.pressed.Get()),
                           [&](PointerUpHandler& h) { h.OnPointerUp(e); });
    p.pressed = nullptr;
    p.dragged = nullptr;
  }
  // Comes after the release, so a lifted finger sends up before exit, and clearing `active` marks
  // its state for removal.
  if (leaves) {
    moveHover(nullptr);
    p.active = false;
  }
}

void CanvasSystem::OnFrameBegin() {
  // Pointers left over after the last canvas went still get processed.
  if (canvases_.empty() && pointers_.empty()) return;
  const Input& in = engine_.GetInput();
  const Vec2 mouse = in.PointerPosition();
  const bool down = in.GetMouseButtonDown(0), held = in.GetMouseButton(0), up = in.GetMouseButtonUp(0);
  if (!mouseSeen_ && (mouse != mouseAtStart_ || down || held || up)) mouseSeen_ = true;
  if (mouseSeen_) Handle(Pointer(-1), mouse, down, held, up, false);
  for (const Touch& t : in.Touches()) {
    // A cancelled touch is handled as a lifted one, so pressed elements still get their release.
    const bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    Handle(Pointer(t.fingerId), t.position, t.phase == TouchPhase::Began, !ended, ended, ended);
  }
  // Done after the loop, since Handle works on a reference into this list. The mouse state is
  // kept, so its next delta has a position to start from.
  std::erase_if(pointers_, [](const PointerState& p) { return p.id != -1 && !p.active; });
}

}  // namespace engine
