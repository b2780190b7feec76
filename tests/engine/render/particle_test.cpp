// Particle bursts: motion from speed, spread and gravity, sameness from the seed, billboards in
// the render list, and removal with their object once the last particle has faded.
#include <glm/geometric.hpp>

#include "engine/render/particle_burst.h"
#include "engine/render/render_list.h"
#include "engine/render/texture_library.h"
#include "render_fixture.h"

namespace engine {
namespace {

class ParticleTest : public RenderFixture {
 protected:
  ParticleBurst* Burst(Vec3 position, Vec3 euler = Vec3(0)) {
    auto* b = Object("Impact", position, euler)->AddComponent<ParticleBurst>();
    return b;
  }
};

TEST_F(ParticleTest, ParticlesFlyAlongTheConeAndFallWithGravity) {
  ParticleBurst* b = Burst({1, 2, 3}, {0, 90, 0});  // forward is +x
  b->spreadAngle = 0;
  b->speedVariation = 0;
  b->speed = 4;
  b->gravity = 10;
  b->lifetime = 1;
  b->size = 0.2f;
  b->endSize = 0;
  b->color = {1, 0.5f, 0, 1};
  ParticleBurst::Particle p;
  ASSERT_TRUE(b->ParticleAt(0, 0.5f, p));
  // 4 * 0.5 along +x; 0.5 * 10 * 0.25 down.
  ExpectVec(p.position, {3, 0.75f, 3});
  EXPECT_FALSE(b->ParticleAt(0, 1.0f, p));  // every particle is gone by the lifetime
  EXPECT_FALSE(b->ParticleAt(b->count, 0.1f, p));
  EXPECT_FALSE(b->ParticleAt(-1, 0.1f, p));
  ASSERT_TRUE(b->ParticleAt(3, 0.0f, p));
  EXPECT_EQ(p.size, 0.2f);
  EXPECT_EQ(p.color.a, 1);

  // A cone of 30 degrees: every direction stays within it, and speeds within their range.
  b->spreadAngle = 30;
  b->speedVariation = 0.5f;
  b->gravity = 0;
  b->count = 200;
  for (int i = 0; i < b->count; ++i) {
    if (!b->ParticleAt(i, 0.1f, p)) continue;
    const Vec3 travel = p.position - Vec3(1, 2, 3);
    const float speed = glm::length(travel) / 0.1f;
    EXPECT_GE(speed, 2 - 1e-3f);
    EXPECT_LE(speed, 4 + 1e-3f);
    EXPECT_GE(glm::dot(travel / glm::length(travel), Vec3(1, 0, 0)), std::cos(30 * math::kDeg2Rad) - 1e-4f);
  }
}

TEST_F(ParticleTest, TheSameSeedGivesTheSameBurst) {
  ParticleBurst* a = Burst({0, 0, 0});
  ParticleBurst* b = Burst({0, 0, 0});
  EXPECT_NE(a->Seed(), b->Seed());  // each start draws a new number
  a->Restart(42);
  b->Restart(42);
  ParticleBurst::Particle pa, pb;
  for (int i = 0; i < a->count; ++i) {
    ASSERT_EQ(a->ParticleAt(i, 0.2f, pa), b->ParticleAt(i, 0.2f, pb));
    EXPECT_EQ(pa.position, pb.position);
  }
  b->Restart(43);
  int differ = 0;
  for (int i = 0; i < a->count; ++i)
    if (a->ParticleAt(i, 0.2f, pa) && b->ParticleAt(i, 0.2f, pb) && pa.position != pb.position) ++differ;
  EXPECT_GT(differ, a->count / 2);
  // Two peers with the same seed throw the same bursts.
  Engine other(EngineOptions{.echoLog = false});
  Engine again(EngineOptions{.echoLog = false});
  for (Engine* peer : {&other, &again}) {
    peer->Emplace<TextureLibrary>();
    peer->Emplace<RenderScene>();
  }
  auto* x = other.CreateObject("Impact")->AddComponent<ParticleBurst>();
  auto* y = again.CreateObject("Impact")->AddComponent<ParticleBurst>();
  EXPECT_EQ(x->Seed(), y->Seed());
}

TEST_F(ParticleTest, BurstsDrawAsBillboardsAndGoWithTheirObject) {
  MakeCamera({0, 0, -10});
  ParticleBurst* b = Burst({0, 0, 0});
  b->count = 20;
  b->lifetime = 0.5f;
  b->blend = BlendMode::Additive;
  const ObjectRef object = &b->Object();
  engine_.Step(0.1);
  RenderList list;
  scene_.BuildRenderList(list);
  ASSERT_EQ(list.views.size(), 1u);
  const auto& billboards = list.views[0].billboards;
  ASSERT_GT(billboards.size(), 10u);
  EXPECT_LE(billboards.size(), 20u);
  for (std::size_t i = 0; i < billboards.size(); ++i) {
    EXPECT_EQ(billboards[i].texture, engine_.Get<TextureLibrary>().Find(kParticleTexture));
    EXPECT_EQ(billboards[i].blend, BlendMode::Additive);
    EXPECT_LT(billboards[i].color.a, 1);  // fading already
    if (i > 0) {
      EXPECT_GE(billboards[i - 1].distance, billboards[i].distance);
    }
  }
  // The default keeps the object until the lifetime has passed, then removes it.
  engine_.Advance(20, 0.02);
  EXPECT_FALSE(object.Alive());
  scene_.BuildRenderList(list);
  EXPECT_TRUE(list.views[0].billboards.empty());
  EXPECT_EQ(scene_.BurstCount(), 0u);

  ParticleBurst* kept = Burst({0, 0, 0});
  kept->destroyObject = false;  // read when the burst starts, at the next frame
  engine_.Advance(60, 0.02);
  EXPECT_TRUE(kept->Object().ActiveInHierarchy());
  EXPECT_TRUE(kept->Finished());
  scene_.BuildRenderList(list);
  EXPECT_TRUE(list.views[0].billboards.empty());
}

}  // namespace
}  // namespace engine
