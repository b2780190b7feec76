/*
 * Gives the canvas tests a running engine and a short way to build elements and read back their
 * layout. The constructor prepares the screen, the canvas system and the root object, AddImage
 * hangs elements under that root, and Item and Order ask the system for its draw list. The list is
 * fetched anew on each query, so a test changes elements first and queries afterwards.
 */
#pragma once
// An engine with an 800 × 600 screen and one overlay canvas that receives the pointer.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string_view>

#include "engine/canvas/canvas.h"
#include "engine/canvas/canvas_system.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/text.h"
#include "engine/core/engine.h"

namespace engine::testing {

class CanvasTest : public ::testing::Test {
 protected:
  static constexpr float W = 800, H = 600;
  static EngineOptions Options() {
    EngineOptions o;
    o.echoLog = false;
    return o;
  }
  CanvasTest() : engine_(Options()) {
    engine_.GetDisplay().SetScreenSize(static_cast<int>(W), static_cast<int>(H));
    engine_.Emplace<CanvasSystem>();
    root_ = engine_.CreateObject("Canvas");
    canvas_ = root_->AddComponent<Canvas>();
    root_->AddComponent<GraphicRaycaster>();
  }

  // An image element under `parent` (the canvas when null), its pivot placed at the screen
  // point `at` the way the HUD places its elements.
  Image& AddImage(std::string name, Vec2 anchor, Vec2 pivot, Vec2 size, Vec2 at, GameObject* parent = nullptr) {
    GameObject* o = engine_.CreateObject(std::move(name));
    o->GetTransform().SetParent(&(parent != nullptr ? parent : root_)->GetTransform(), true);
    Image* image = o->AddComponent<Image>();
    // The rect transform is not added here but is expected to come with the image. A fatal gtest
    // assertion needs a function returning void, so a missing one is reported by throwing.
    RectTransform* found = o->GetComponent<RectTransform>();
    if (found == nullptr) throw std::logic_error("an image element has no rect transform");
    RectTransform& rt = *found;
    rt.anchorMin = rt.anchorMax = anchor;
    rt.pivot = pivot;
    rt.sizeDelta = size;
    // Set after the anchors, pivot and size, so the point applies to the finished layout.
    o->GetTransform().SetPosition({at.x, at.y, 0});
    return *image;
  }

  CanvasSystem& system() { return engine_.Get<CanvasSystem>(); }
  // The list is kept in items_ so that the returned pointer outlives the call. The next call
  // replaces it, so don't use an older pointer after that. Null means that nothing of this name is
  // drawn.
  const CanvasDrawItem* Item(std::string_view name) {
    items_ = system().DrawList();
    for (const CanvasDrawItem& i : items_)
      if (i.name == name) return &i;
    return nullptr;
  }
  std::vector<std::string> Order() {
    std::vector<std::string> names;
    for (const CanvasDrawItem& i : system().DrawList()) names.push_back(i.name);
    return names;
  }

  Engine engine_;
  GameObject* root_ = nullptr;
  Canvas* canvas_ = nullptr;
  std::vector<CanvasDrawItem> items_;
};

inline void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
  EXPECT_NEAR(actual.width, expected.width, 1e-3f) << what;
  EXPECT_NEAR(actual.height, expected.height, 1e-3f) << what;
}

}  // namespace engine::testing
