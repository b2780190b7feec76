#include "apps/skarnhold/windowed.h"

#include <ostream>

#include "apps/skarnhold/headless.h"
#include "content/game_content.h"
#include "platform/sdl/desktop_front_end.h"

namespace skarnhold {
namespace {

class WindowFrontEnd : public FrontEnd {
 public:
  WindowFrontEnd(std::unique_ptr<platform::DesktopFrontEnd> desktop, std::string screenshotPath)
      : desktop_(std::move(desktop)), screenshotPath_(std::move(screenshotPath)) {}
  bool PumpEvents() override { return desktop_->PumpEvents(); }
  void AfterFrame() override { desktop_->Present(); }
  bool Finish(std::ostream& err) override {
    if (screenshotPath_.empty()) return true;
    std::string error;
    if (desktop_->Screenshot(screenshotPath_, &error)) return true;
    err << "skarnhold: the screenshot failed: " << error << '\n';
    return false;
  }

 private:
  std::unique_ptr<platform::DesktopFrontEnd> desktop_;
  std::string screenshotPath_;
};

}  // namespace

int RunWindowed(const ClientOptions& options, std::ostream& out, std::ostream& err) {
  return RunPeer(options, out, err,
                 [&options](engine::Engine& engine, const content::GameContent& content,
                            std::ostream& log) -> std::unique_ptr<FrontEnd> {
                   platform::DesktopOptions desktop;
                   desktop.width = options.screenWidth;
                   desktop.height = options.screenHeight;
                   desktop.sound = options.sound;
                   std::string error;
                   auto window = platform::DesktopFrontEnd::Open(engine, desktop, log, &error);
                   if (!window) {
                     log << "skarnhold: the window cannot open (" << error
                         << "); without a display, run `skarnhold --headless`\n";
                     return nullptr;
                   }
                   for (const content::Sprite& sprite : content.sprites) {
                     if (!window->AddImage(sprite.name, sprite.width, sprite.height, sprite.rgba)) {
                       log << "skarnhold: the image " << sprite.name << " does not fit the renderer's atlas\n";
                     }
                   }
                   return std::make_unique<WindowFrontEnd>(std::move(window), options.screenshotPath);
                 });
}

}  // namespace skarnhold
