// The headless client runs the ladder script on Harbour with its embedded relay: the soldier
// spawns, walks to the warehouse ladder, climbs it and steps off onto the roof, as the soldier
// entries of its trace show.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/data.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

struct Sample {
  double t = 0;
  float x = 0, y = 0, z = 0;
  int state = -1;
};

// The trace's soldier entries in order.
std::vector<Sample> SoldierSamples(const fs::path& path) {
  std::vector<Sample> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const std::optional<engine::Data> e = engine::Data::Parse(line);
    if (!e) continue;
    const engine::Data* type = e->Find("type");
    if (type == nullptr || !type->IsString() || type->AsString() != "soldier") continue;
    const engine::Data* p = e->Find("position");
    const engine::Data* state = e->Find("state");
    const engine::Data* t = e->Find("t");
    if (p == nullptr || !p->IsList() || p->AsList().size() != 3 || state == nullptr || t == nullptr) continue;
    const engine::Data::List& xyz = p->AsList();
    out.push_back({t->AsNumber(), static_cast<float>(xyz[0].AsNumber()), static_cast<float>(xyz[1].AsNumber()),
                   static_cast<float>(xyz[2].AsNumber()), static_cast<int>(state->AsNumber())});
  }
  return out;
}

TEST(LadderRun, TheSoldierWalksToTheLadderClimbsItAndStepsOffOntoTheRoof) {
  const e2e::ScratchDir dir("skarnhold-ladder-e2e");
  const fs::path trace = dir / "ladder.trace";
  e2e::Child client({SKARNHOLD_PATH, "--headless", "--store", "none", "--seed", "5", "--script",
                     std::string(SCRIPTS_DIR) + "/ladder_climb.txt", "--trace", trace.string(), "--max-time", "90"});
  ASSERT_TRUE(client.Started());
  ASSERT_EQ(client.Wait(120), 0) << client.Output();
  const std::vector<Sample> samples = SoldierSamples(trace);
  ASSERT_GT(samples.size(), 50u);

  // Ten entries a second of game time (the first one comes with the spawn, between two).
  for (std::size_t i = 2; i < samples.size(); ++i) ASSERT_NEAR(samples[i].t - samples[i - 1].t, 0.1, 0.02) << i;
  // Spawned on the ground among the Militia's spawn points, south-east of the warehouse.
  EXPECT_GT(samples.front().x, 25);
  EXPECT_LT(samples.front().z, 20);
  EXPECT_LT(samples.front().y, 0.5f);
  // Walked to the foot of the ladder on the ground (the warehouse's west wall is at x = 18).
  std::size_t climbStart = 0;
  while (climbStart < samples.size() && samples[climbStart].state != 4) ++climbStart;
  ASSERT_LT(climbStart, samples.size()) << "never climbed";
  const Sample& foot = samples[climbStart];
  EXPECT_LT(foot.y, 1);
  EXPECT_NEAR(foot.x, 17.2f, 0.6f);
  EXPECT_NEAR(foot.z, 26, 0.6f);
  for (std::size_t i = 0; i < climbStart; ++i) ASSERT_LT(samples[i].y, 0.5f) << "left the ground before the ladder";
  // Climbed: height rises while attached, and the soldier stays against the ladder.
  std::size_t climbEnd = climbStart;
  while (climbEnd + 1 < samples.size() && samples[climbEnd + 1].state == 4) ++climbEnd;
  EXPECT_GT(samples[climbEnd].y, 5);
  for (std::size_t i = climbStart + 1; i <= climbEnd; ++i) {
    ASSERT_GT(samples[i].y, samples[i - 1].y) << i;
    ASSERT_LT(samples[i].x, 18) << i;
  }
  // Stepped off at the top: standing on the roof (its top at 6.5), over the warehouse.
  const Sample& last = samples.back();
  EXPECT_EQ(last.state, 0);
  EXPECT_NEAR(last.y, 6.5f, 0.15f);
  EXPECT_GT(last.x, 18.5f);
  EXPECT_NEAR(last.z, 26, 1);
}

}  // namespace
