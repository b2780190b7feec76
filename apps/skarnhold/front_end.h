#pragma once
// What a peer's run hands its frames to besides the engine: nothing for a headless peer, a
// window for the desktop client.
#include <functional>
#include <iosfwd>
#include <memory>

namespace engine {
class Engine;
}
namespace content {
struct GameContent;
}

namespace skarnhold {

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Between frames: the window's events into the engine's input; false once the player has
  // closed the window.
  virtual bool PumpEvents() = 0;
  // After each frame: draw and show it.
  virtual void AfterFrame() = 0;
  // Once the run has ended; false (and why, on `err`) when its last duty failed.
  virtual bool Finish(std::ostream& err) = 0;
};

// Makes the front end once the engine has its content; nothing (and why, on `err`) when it
// cannot start.
using FrontEndFactory = std::function<std::unique_ptr<FrontEnd>(
    engine::Engine& engine, const content::GameContent& content, std::ostream& err)>;

}  // namespace skarnhold
