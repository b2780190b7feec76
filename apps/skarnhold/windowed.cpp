/*
 * Runs a peer behind a desktop window. RunWindowed gives RunPeer a factory that opens the window,
 * adds the content's sprites to its renderer and hands it over to a WindowFrontEnd. That front end
 * passes event pumping on to the window, presents and times a frame in AfterFrame, and in Finish
 * prints the figures and takes the screenshot, each only if the options ask for it.
 */
#include "apps/skarnhold/windowed.h"

#include <chrono>
#include <optional>
#include <ostream>

#include "apps/skarnhold/frame_times.h"
#include "apps/skarnhold/headless.h"
#include "content/game_content.h"
#include "platform/gles/frame_renderer.h"
#include "platform/sdl/desktop_front_end.h"

namespace skarnhold {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kFiguresOverFrames = 300;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

class WindowFrontEnd : public FrontEnd {
 public:
  WindowFrontEnd(std::unique_ptr<platform::DesktopFrontEnd> desktop, std::string screenshotPath, std::ostream* figures)
      : desktop_(std::move(desktop)), screenshotPath_(std::move(screenshotPath)), figures_(figures) {}
  bool PumpEvents() override { return desktop_->PumpEvents(); }
  // Besides drawing, times the whole frame (from one frame's drawing to the next: the drawing,
  // events and the engine's step) and the drawing alone (the draw work and the swap).
  void AfterFrame() override {
    const Clock::time_point start = Clock::now();
    // The first frame has no earlier start to measure from, so it adds a draw time but no frame
    // time. Starts at 0, 16 and 33 ms add frames of 16 and 17 ms, beside three draw times.
    if (lastStart_) frames_.Add(Seconds(start - *lastStart_));
    lastStart_ = start;
    desktop_->Present();
    draws_.Add(Seconds(Clock::now() - start));
  }
  bool Finish(std::ostream& err) override {
    // The figures come before the screenshot, so a failed screenshot doesn't lose them. Without a
    // screenshot path the result is true.
    if (figures_ != nullptr) PrintFigures(*figures_);
    if (screenshotPath_.empty()) return true;
    std::string error;
    if (desktop_->Screenshot(screenshotPath_, &error)) return true;
    err << "skarnhold: the screenshot failed: " << error << '\n';
    return false;
  }

 private:
  void PrintFigures(std::ostream& out) const {
    out << "window_frames_measured " << frames_.Count() << " frames\n";
    out << "window_frame_median " << frames_.Quantile(0.5) * 1e3 << " ms\n";
    out << "window_frame_p95 " << frames_.Quantile(0.95) * 1e3 << " ms\n";
    out << "window_draw_median " << draws_.Quantile(0.5) * 1e3 << " ms\n";
    // The draw calls are the renderer's counts as they stand at this moment, not medians over the
    // measured frames.
    const platform::FrameStats& stats = desktop_->Renderer().Stats();
    out << "window_draw_calls " << stats.drawCalls << " calls\n";
    out << "window_scene_draw_calls " << stats.sceneDrawCalls << " calls\n";
  }

  std::unique_ptr<platform::DesktopFrontEnd> desktop_;
  std::string screenshotPath_;
  // Not owned; null means no figures are wanted. Otherwise it is RunWindowed's out, which must
  // outlive this object.
  std::ostream* figures_;
  FrameTimes frames_{kFiguresOverFrames}, draws_{kFiguresOverFrames};
  std::optional<Clock::time_point> lastStart_;
};

}  // namespace

int RunWindowed(const ClientOptions& options, std::ostream& out, std::ostream& err) {
  return RunPeer(options, out, err,
                 [&options, &out](engine::Engine& engine, const content::GameContent& content,
                                  std::ostream& log) -> std::unique_ptr<FrontEnd> {
                   platform::DesktopOptions desktop;
                   desktop.width = options.screenWidth;
                   desktop.height = options.screenHeight;
                   desktop.sound = options.sound;
                   std::string error;
                   auto window = platform::DesktopFrontEnd::Open(engine, desktop, log, &error);
                   // A null front end tells RunPeer that there is no window; the reason is logged
                   // here, where the error text is known.
                   if (!window) {
                     log << "skarnhold: the window cannot open (" << error
                         << "); without a display, run `skarnhold --headless`\n";
                     return nullptr;
                   }
                   for (const content::Sprite& sprite : content.sprites) {
                     // An image that does not fit costs only itself: it is logged, and the loop
                     // goes on to the next.
                     if (!window->AddImage(sprite.name, sprite.width, sprite.height, sprite.rgba)) {
                       log << "skarnhold: the image " << sprite.name << " does not fit the renderer's atlas\n";
                     }
                   }
                   return std::make_unique<WindowFrontEnd>(std::move(window), options.screenshotPath,
                                                           options.frameFigures ? &out : nullptr);
                 });
}

}  // namespace skarnhold
