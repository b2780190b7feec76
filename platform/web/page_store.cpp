/*
 * Loads a settings file from the browser's storage and saves it back when its content changes.
 * Construction starts an asynchronous read that calls back into Ready with the object's address;
 * from then on WriteBackIfChanged compares the file with the last known content.
 */
#include "platform/web/page_store.h"

#include <emscripten/emscripten.h>

#include <fstream>
#include <iterator>

// Kept alive and given C linkage so the page's script can call it by name when the read finishes.
extern "C" EMSCRIPTEN_KEEPALIVE void skarnhold_page_store_ready(void* store) {
  static_cast<platform::PageStore*>(store)->Ready();
}

namespace {

// clang-format off
EM_JS(void, MountAndRead, (void* store), {
  try { FS.mkdir('/persist'); } catch (e) {}
  FS.mount(IDBFS, {}, '/persist');
  FS.syncfs(true, (error) => {
    if (error) console.warn('the stored settings cannot be read: ' + error);
    _skarnhold_page_store_ready(store);
  });
});
// One write at a time: a write asked for meanwhile follows the one under way.
EM_JS(void, WriteBack, (), {
  const state = Module.skarnholdStoreSync = Module.skarnholdStoreSync || {busy: false, again: false};
  if (state.busy) { state.again = true; return; }
  state.busy = true;
  const write = () => FS.syncfs(false, (error) => {
    if (error) console.warn('the settings cannot be stored: ' + error);
    else Module.skarnholdStoreWrites = (Module.skarnholdStoreWrites || 0) + 1;
    if (state.again) { state.again = false; write(); } else { state.busy = false; }
  });
  write();
});
// clang-format on

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  // A file that is missing reads as empty, the same as an empty one.
  return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

}  // namespace

namespace platform {

PageStore::PageStore(std::function<void()> ready) : ready_(std::move(ready)) { MountAndRead(this); }

void PageStore::Ready() {
  // The baseline is set before the callback runs, so changes made by the callback count as
  // changes.
  written_ = ReadFile(kPath);
  if (auto ready = std::move(ready_)) ready();
}

void PageStore::WriteBackIfChanged() {
  std::string now = ReadFile(kPath);
  if (now == written_) return;
  // Remembered as the write is asked for, since the write itself finishes later.
  written_ = std::move(now);
  WriteBack();
}

}  // namespace platform
