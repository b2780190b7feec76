#pragma once
// What a match analyst needs of the play, as this peer sees it: every shot fired (the local
// soldier's own, and other players' shots its copies play), every hit that may cost health, every
// death with its killer, the local player's cash changes and purchases, and the camera the local
// player watches after a death. The game reports them here; observers outside the game (the
// headless driver's trace, tools) listen through the sink interface, and the game knows nothing
// of them. Players are named by actor number. One per engine; with no sink, a report costs
// nothing beyond finding the module.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/module.h"

namespace game {

struct ShotEvent {
  std::int32_t shooter = 0;
  std::string_view weapon;  // the weapon object's name
  int pellets = 1;  // rays of the shot (a shotgun's seven)
  bool thirdPerson = false;  // another player's shot, as its copy here plays it
};

struct HitEvent {
  std::int32_t shooter = 0;
  std::int32_t victim = 0;
  std::string_view weapon;  // empty for direct damage (a fall)
  int bodyPart = 0;  // 0 head, 1 torso, 2 limbs; the fall code for a fall
  int direction = 0;  // 1 front, 2 back, 3 left, 4 right, 0 none
};

// A soldier's death; `killer` is the victim itself for a fall. The weapon and body part are
// those of the last hit this peer saw on the soldier (none: empty and -1).
struct KillEvent {
  std::int32_t killer = 0;
  std::int32_t victim = 0;
  std::string_view weapon;
  int bodyPart = -1;
};

struct CashEvent {
  int amount = 0;  // gained (above 0) or paid (below 0)
  std::string_view reason;
  int balance = 0;  // after the change
};

struct PurchaseEvent {
  std::string_view item;  // the weapon's name
  int price = 0;
  int section = 0;  // 1 primary, 2 secondary, 3 special
};

// After the local soldier's death: the camera shows it from outside, aimed at its killer's
// soldier when this peer has one.
struct DeathCameraEvent {
  std::int32_t killer = 0;
  bool followsKiller = false;
};

class MatchEventSink {
 public:
  virtual ~MatchEventSink() = default;
  virtual void OnShot(const ShotEvent& /*event*/) {}
  virtual void OnHit(const HitEvent& /*event*/) {}
  virtual void OnKill(const KillEvent& /*event*/) {}
  virtual void OnCash(const CashEvent& /*event*/) {}
  virtual void OnPurchase(const PurchaseEvent& /*event*/) {}
  virtual void OnDeathCamera(const DeathCameraEvent& /*event*/) {}
};

class MatchEvents final : public engine::Module {
 public:
  MatchEvents() = default;

  // A sink hears every report from now on until it is removed; it outlives its membership.
  void AddSink(MatchEventSink& sink) { sinks_.push_back(&sink); }
  void RemoveSink(MatchEventSink& sink) { std::erase(sinks_, &sink); }
  // Whether any sink listens: reports that take work to build are skipped otherwise.
  bool Listening() const { return !sinks_.empty(); }

  void Shot(const ShotEvent& e) const { Tell(&MatchEventSink::OnShot, e); }
  void Hit(const HitEvent& e) const { Tell(&MatchEventSink::OnHit, e); }
  void Kill(const KillEvent& e) const { Tell(&MatchEventSink::OnKill, e); }
  void Cash(const CashEvent& e) const { Tell(&MatchEventSink::OnCash, e); }
  void Purchase(const PurchaseEvent& e) const { Tell(&MatchEventSink::OnPurchase, e); }
  void DeathCamera(const DeathCameraEvent& e) const { Tell(&MatchEventSink::OnDeathCamera, e); }

 private:
  template <class Event>
  void Tell(void (MatchEventSink::*hook)(const Event&), const Event& e) const {
    for (MatchEventSink* sink : sinks_) (sink->*hook)(e);
  }
  std::vector<MatchEventSink*> sinks_;
};

}  // namespace game
