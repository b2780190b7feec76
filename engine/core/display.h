#pragma once
// Screen, application and quality settings. A headless instance only records what is asked of it.
#include <string>
#include <vector>

namespace engine {

class Display {
 public:
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool FullScreen() const { return fullScreen_; }
  // What the front-end reports as the device's screen (tests set it directly).
  void SetScreenSize(int width, int height) {
    width_ = width;
    height_ = height;
  }
  void SetResolution(int width, int height, bool fullScreen);

  int TargetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  const std::vector<std::string>& QualityNames() const { return qualityNames_; }
  void SetQualityNames(std::vector<std::string> names);
  int QualityLevel() const { return qualityLevel_; }
  // Clamped to the list of levels.
  void SetQualityLevel(int level);

  bool PointerLocked() const { return pointerLocked_; }
  void SetPointerLocked(bool locked) { pointerLocked_ = locked; }
  bool PointerVisible() const { return pointerVisible_; }
  void SetPointerVisible(bool visible) { pointerVisible_ = visible; }

  // Never launches anything by itself: the front-end, if any, opens what is recorded here.
  void OpenURL(const std::string& url) { openedUrls_.push_back(url); }
  const std::vector<std::string>& OpenedUrls() const { return openedUrls_; }

 private:
  int width_ = 1280;
  int height_ = 720;
  bool fullScreen_ = false;
  int targetFrameRate_ = -1;
  std::vector<std::string> qualityNames_{"Default"};
  int qualityLevel_ = 0;
  bool pointerLocked_ = false;
  bool pointerVisible_ = true;
  std::vector<std::string> openedUrls_;
};

}  // namespace engine
