#pragma once
// The persistent store's file kept in the browser's storage: a folder of the page's file system
// backed by the browser's database, read in once before the game starts and written back
// whenever the store's file changed. The page's `Module.skarnholdStoreWrites` counts the writes
// that reached the browser's storage.
#include <functional>
#include <string>

namespace platform {

class PageStore {
 public:
  // The store's file, for the engine's platform.
  static constexpr const char* kPath = "/persist/store.txt";

  // Mounts the folder and reads the browser's copy in; `ready` runs once that is done. When the
  // browser's storage cannot be read (a private window may refuse it), `ready` still runs and
  // the store starts empty; the page's console says why. The store must outlive the reading.
  explicit PageStore(std::function<void()> ready);
  PageStore(const PageStore&) = delete;
  PageStore& operator=(const PageStore&) = delete;

  // Writes the folder back when the file differs from what was last written (it reads the
  // file: call it every few frames, not every frame).
  void WriteBackIfChanged();
  // Called by the page once the browser's copy has been read.
  void Ready();

 private:
  std::function<void()> ready_;
  std::string written_;
};

}  // namespace platform
