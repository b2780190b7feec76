#pragma once
// Where a soldier's weapons meet its replication and its third-person animation, which come
// with other work: announcing a single shot and a reload to the other peers, and the body's
// fire and reload animations on remote copies. A link nobody has filled records the call and
// has no other effect.
#include <functional>

namespace game {

struct SoldierLinks {
  std::function<void()> fireSingleRemote;
  std::function<void()> doReload;
  std::function<void()> playFireAnimation;
  std::function<void(float)> playReloadAnimation;  // seconds the reload lasts

  struct Calls {
    int singleShots = 0;
    int reloads = 0;
    int fireAnimations = 0;
    int reloadAnimations = 0;
    float lastReloadSeconds = 0;
  };
  Calls calls;

  void FireSingleRemote() {
    ++calls.singleShots;
    if (fireSingleRemote) fireSingleRemote();
  }
  void DoReload() {
    ++calls.reloads;
    if (doReload) doReload();
  }
  void PlayFireAnimation() {
    ++calls.fireAnimations;
    if (playFireAnimation) playFireAnimation();
  }
  void PlayReloadAnimation(float seconds) {
    ++calls.reloadAnimations;
    calls.lastReloadSeconds = seconds;
    if (playReloadAnimation) playReloadAnimation(seconds);
  }
};

}  // namespace game
