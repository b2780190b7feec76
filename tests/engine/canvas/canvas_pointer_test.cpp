/*
 * Feeds touches and mouse input to the engine and checks which objects receive which pointer
 * events, and in what order. A Recorder on an object turns each event into a line of log_, Frame
 * steps the engine once so that pending input is delivered, and Take returns the lines and empties
 * the log. Input therefore has to be set before Frame, and each expectation covers just the lines
 * gathered since the previous Take.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "engine/canvas/pointer_events.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace engine::testing {
namespace {

// Writes every event it gets as "<object> <kind> <pointer> <x>,<y>" (drags with their delta).
class Recorder : public Behaviour<Recorder>,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public DragHandler,
                 public PointerEnterHandler,
                 public PointerExitHandler {
 public:
  // Not owned. Record sets it right after adding the component, and it must be set before the
  // first event because Write uses it unchecked.
  std::vector<std::string>* log = nullptr;
  void OnPointerDown(const PointerEventData& e) override { Write("down", e); }
  void OnPointerUp(const PointerEventData& e) override { Write("up", e); }
  void OnDrag(const PointerEventData& e) override {
    Write("drag", e);
    // Write has just appended the line of this drag, so back() is the line to extend.
    log->back() +=
        " by " + std::to_string(static_cast<int>(e.delta.x)) + "," + std::to_string(static_cast<int>(e.delta.y));
  }
  void OnPointerEnter(const PointerEventData& e) override { Write("enter", e); }
  void OnPointerExit(const PointerEventData& e) override { Write("exit", e); }

 private:
  void Write(const char* kind, const PointerEventData& e) {
    log->push_back(Object().Name() + " " + kind + " " + std::to_string(e.pointerId) + " " +
                   std::to_string(static_cast<int>(e.position.x)) + "," +
                   std::to_string(static_cast<int>(e.position.y)));
  }
};

class CanvasPointerTest : public CanvasTest {
 protected:
  Recorder& Record(GameObject& o) {
    Recorder* r = o.AddComponent<Recorder>();
    r->log = &log_;
    return *r;
  }
  void Frame() { engine_.Step(1.0 / 60); }
  std::vector<std::string> Take() { return std::exchange(log_, {}); }
  // It is destroyed before engine_, which belongs to the base class, so a recorder must not write
  // to it while the engine is torn down.
  std::vector<std::string> log_;
};

using Lines = std::vector<std::string>;

TEST_F(CanvasPointerTest, ATouchEntersPressesDragsReleasesAndLeaves) {
  Image& pad = AddImage("Pad", {0, 0}, {0, 0}, {100, 100}, {110, 110});
  Record(pad.Object());
  engine_.GetInput().BeginTouch(4, {150, 150});
  Frame();
  EXPECT_EQ(Take(), (Lines{"Pad enter 4 150,150", "Pad down 4 150,150"}));
  // The delta runs from the last position: 400 - 150 = 250 and 160 - 150 = 10. The exit is
  // reported before the drag.
  engine_.GetInput().MoveTouch(4, {400, 160});  // dragged off the pad: the drag stays with it
  Frame();
  EXPECT_EQ(Take(), (Lines{"Pad exit 4 400,160", "Pad drag 4 400,160 by 250,10"}));
  Frame();
  EXPECT_EQ(Take(), Lines{}) << "a finger at rest sends nothing";
  engine_.GetInput().EndTouch(4);
  Frame();
  // The release goes to the object that was pressed, although the finger is elsewhere. There is no
  // second exit, as the pointer had already left.
  EXPECT_EQ(Take(), (Lines{"Pad up 4 400,160"}));
}

TEST_F(CanvasPointerTest, TheTopmostRaycastTargetGetsThePointerAndParentsCatchWhatChildrenDoNot) {
  Image& under = AddImage("Under", {0, 0}, {0, 0}, {200, 200}, {0, 0});
  Record(under.Object());
  Image& over = AddImage("Over", {0, 0}, {0, 0}, {100, 100}, {50, 50});
  Record(over.Object());
  // Glass is drawn last and covers both touches, so it would take them if it were a raycast
  // target.
  Image& glass = AddImage("Glass", {0, 0}, {0, 0}, {400, 400}, {0, 0});
  glass.raycastTarget = false;
  // Icon has no handlers, so the touch that hits it is passed up to Under.
  Image& icon = AddImage("Icon", {0, 0}, {0, 0}, {20, 20}, {160, 160}, &under.Object());
  engine_.GetInput().BeginTouch(1, {60, 60});
  engine_.GetInput().BeginTouch(2, {165, 165});
  Frame();
  EXPECT_EQ(Take(),
            (Lines{"Over enter 1 60,60", "Over down 1 60,60", "Under enter 2 165,165", "Under down 2 165,165"}));
  // Raycast returns the object that was hit, not the parent that handles its events.
  EXPECT_EQ(system().Raycast({165, 165}), &icon.Object());
  EXPECT_EQ(system().Raycast({300, 300}), nullptr) << "the glass lets the pointer through";
  // Without a ray caster the canvas takes no pointer at all.
  root_->GetComponent<GraphicRaycaster>()->SetEnabled(false);
  EXPECT_EQ(system().Raycast({60, 60}), nullptr);
}

TEST_F(CanvasPointerTest, TheMouseActsOnlyOnceItExistsAndHoversInAndOut) {
  Image& corner = AddImage("Corner", {0, 0}, {0, 0}, {50, 50}, {0, 0});
  Record(corner.Object());
  // Corner covers (0, 0), so a mouse assumed to be there would log an enter.
  Frame(), Frame();
  EXPECT_EQ(Take(), Lines{}) << "a mouse that never moved is not at (0, 0)";
  engine_.GetInput().SetPointerPosition({10, 10});
  Frame();
  EXPECT_EQ(Take(), (Lines{"Corner enter -1 10,10"}));
  // The log is not taken between the next three frames, so the expectation below spans them all.
  engine_.GetInput().SetPointerButton(0, true);
  Frame();
  engine_.GetInput().SetPointerPosition({20, 10});
  Frame();
  engine_.GetInput().SetPointerButton(0, false);
  // Moving and releasing in one frame gives an exit and an up but no drag.
  engine_.GetInput().SetPointerPosition({300, 300});
  Frame();
  EXPECT_EQ(Take(), (Lines{"Corner down -1 10,10", "Corner drag -1 20,10 by 10,0", "Corner exit -1 300,300",
                           "Corner up -1 300,300"}));
}

TEST_F(CanvasPointerTest, AHandlerMayDestroyWhatItIsCalledOn) {
  class Destroyer : public Behaviour<Destroyer>, public PointerDownHandler {
   public:
    void OnPointerDown(const PointerEventData&) override { GetEngine().DestroyImmediate(&Object()); }
  };
  Image& button = AddImage("Button", {0, 0}, {0, 0}, {50, 50}, {0, 0});
  // Added before the recorder. The object is gone by the time the recorder would be called, so the
  // log has no down line.
  button.Object().AddComponent<Destroyer>();
  Record(button.Object());
  engine_.GetInput().BeginTouch(1, {10, 10});
  Frame();
  // The pressed object no longer exists, and its release must go nowhere.
  engine_.GetInput().EndTouch(1);
  Frame();
  EXPECT_EQ(Take(), (Lines{"Button enter 1 10,10"}));
  EXPECT_EQ(Item("Button"), nullptr);
}

}  // namespace
}  // namespace engine::testing
