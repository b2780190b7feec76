// Scenes by build index and by name, the loaded notification, and objects kept across loads.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"

namespace {

using engine::Engine;

// Registers two scenes, requests loads by index or by name, and checks the outcome after one step.
// A request takes effect only during the next step, which replaces the objects, runs the scene's
// build function and then announces the build index. Listener, a component, and SceneWatcher, an
// engine module, each append the announced index to a list, which shows who heard about a load and
// in what order.
class Listener : public engine::Behaviour<Listener> {
 public:
  void OnSceneLoaded(int buildIndex) override { heard.push_back(buildIndex); }
  std::vector<int> heard;
};

class SceneWatcher : public engine::Module {
 public:
  explicit SceneWatcher(Engine&) {}
  void OnSceneLoaded(int buildIndex) override { heard.push_back(buildIndex); }
  std::vector<int> heard;
};

struct Scenes : ::testing::Test {
  Engine e{{.echoLog = false}};
  void SetUp() override {
    // Build indexes follow the order of these calls: Menu is 0 and Harbor is 1.
    e.Scenes().Add({"Menu", [](Engine& en) { en.CreateObject("menu camera"); }});
    e.Scenes().Add({"Harbor", [](Engine& en) {
                      en.CreateObject("crate");
                      en.CreateObject("listener in map")->AddComponent<Listener>();
                    }});
  }
};

TEST_F(Scenes, LoadingHappensAtTheScenePointAndReplacesTheObjects) {
  e.LoadScene(0);
  EXPECT_EQ(e.ActiveSceneIndex(), -1);  // requested, not yet done
  e.Step(0.02);
  EXPECT_EQ(e.ActiveSceneIndex(), 0);
  EXPECT_EQ(e.ActiveSceneName(), "Menu");
  ASSERT_NE(e.FindObject("menu camera"), nullptr);

  e.LoadScene("Harbor");
  e.Step(0.02);
  EXPECT_EQ(e.ActiveSceneIndex(), 1);
  EXPECT_EQ(e.FindObject("menu camera"), nullptr);
  EXPECT_NE(e.FindObject("crate"), nullptr);
  EXPECT_EQ(e.ObjectCount(), 2u);
}

TEST_F(Scenes, ComponentsAndModulesHearTheBuildIndex) {
  SceneWatcher& watcher = e.Emplace<SceneWatcher>();
  engine::GameObject* kept = e.CreateObject("connect menu");
  Listener* persistent = kept->AddComponent<Listener>();
  Listener* doomed = e.CreateObject("doomed")->AddComponent<Listener>();
  engine::Ref<Listener> doomedRef(doomed);
  // Exempts this one object from the replacement; "doomed" is created the same way but goes with
  // the load.
  e.KeepAcrossLoads(kept);
  e.LoadScene("Harbor");
  e.Step(0.02);
  EXPECT_FALSE(doomedRef.Alive());
  EXPECT_EQ(persistent->heard, std::vector<int>{1});
  EXPECT_EQ(e.FindObjectOfType<Listener>() != nullptr, true);
  // The listener made by the build function hears its own scene's index, so the announcement comes
  // after the build.
  EXPECT_EQ(e.FindObject("listener in map")->GetComponent<Listener>()->heard, std::vector<int>{1});
  EXPECT_EQ(watcher.heard, std::vector<int>{1});
  e.LoadScene(0);
  e.Step(0.02);
  EXPECT_EQ(persistent->heard, (std::vector<int>{1, 0}));
}

TEST_F(Scenes, UnknownScenesAreLoggedAndChangeNothing) {
  e.LoadScene(7);
  e.LoadScene("Nowhere");
  e.Step(0.02);
  EXPECT_EQ(e.ActiveSceneIndex(), -1);
  EXPECT_EQ(e.ActiveSceneName(), "");
  // One line for each refused request.
  EXPECT_EQ(e.GetLog().Lines().size(), 2u);
}

}  // namespace
