/*
 * Turns each combat event the engine reports into one trace entry. The object registers itself as
 * a sink on construction, and from then on the engine drives it: a handler builds the fields,
 * resolves actor numbers to names, and Write adds the time and frame. The engine and the trace
 * writer are held by reference and must outlive it.
 */
#include "apps/skarnhold/match_trace.h"

#include <string>

#include "apps/skarnhold/trace.h"
#include "engine/core/engine.h"
#include "net/package/network_client.h"

namespace skarnhold {

MatchTrace::MatchTrace(engine::Engine& engine, TraceWriter& trace) : engine_(engine), trace_(trace) {
  engine.Get<game::MatchEvents>().AddSink(*this);
}

MatchTrace::~MatchTrace() {
  // The events object may already be gone, and Find then gives null where there is nothing to
  // unregister.
  if (auto* events = engine_.Find<game::MatchEvents>()) events->RemoveSink(*this);
}

// Stamps the entry with the engine's time at the moment of the event, not at the end of the frame.
void MatchTrace::Write(std::string_view type, engine::Data::Table fields) {
  const engine::Time& t = engine_.GetTime();
  trace_.Write(t.time, t.frameCount, type, std::move(fields));
}

// An unknown actor gives an empty name; the number written beside it still identifies the player.
std::string MatchTrace::NameOf(std::int32_t actor) const {
  const net::Player* p = engine_.Get<net::NetworkClient>().FindPlayer(actor);
  return p != nullptr ? p->name : std::string();
}

void MatchTrace::OnShot(const game::ShotEvent& e) {
  engine::Data::Table fields{{"shooter", e.shooter},
                             {"shooterName", NameOf(e.shooter)},
                             {"weapon", std::string(e.weapon)},
                             {"pellets", e.pellets}};
  // Written just for copies' shots, so a reader must take a missing field as false.
  if (e.thirdPerson) fields.emplace_back("remote", true);
  Write("shot", std::move(fields));
}

void MatchTrace::OnHit(const game::HitEvent& e) {
  Write("hit", {{"shooter", e.shooter},
                {"shooterName", NameOf(e.shooter)},
                {"victim", e.victim},
                {"victimName", NameOf(e.victim)},
                {"weapon", std::string(e.weapon)},
                {"part", e.bodyPart},
                {"direction", e.direction}});
}

void MatchTrace::OnKill(const game::KillEvent& e) {
  Write("kill", {{"killer", e.killer},
                 {"killerName", NameOf(e.killer)},
                 {"victim", e.victim},
                 {"victimName", NameOf(e.victim)},
                 {"weapon", std::string(e.weapon)},
                 {"part", e.bodyPart}});
}

void MatchTrace::OnCash(const game::CashEvent& e) {
  // The reason is copied into an owned string, as the weapon and item names are in the other
  // entries.
  Write("cash", {{"amount", e.amount}, {"reason", std::string(e.reason)}, {"balance", e.balance}});
}

void MatchTrace::OnPurchase(const game::PurchaseEvent& e) {
  Write("purchase", {{"item", std::string(e.item)}, {"price", e.price}, {"section", e.section}});
}

void MatchTrace::OnDeathCamera(const game::DeathCameraEvent& e) {
  Write("deathcam", {{"killer", e.killer}, {"killerName", NameOf(e.killer)}, {"followsKiller", e.followsKiller}});
}

}  // namespace skarnhold
