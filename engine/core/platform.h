#pragma once
// What the program's host gives an engine instance: where its files are and its clock. The apps
// and the test rigs fill it in (platform/host for a desktop or headless process; a browser page
// names the folders of the data packed with it and of its persistent storage); the engine and
// the content code take paths only from here, so no fixed path is built into either.
#include <string>

namespace engine {

class MonotonicClock;

struct Platform {
  std::string assetRoot{};  // the game's data files: the content manifest and what it names
  std::string storePath{};  // the persistent store's file; empty: kept in memory only
  std::string fontDirectory{};  // font faces (<family>.ttf, ...); empty: text uses the fixed-advance fallback
  MonotonicClock* clock = nullptr;  // paces real-time frames; null: frames on the virtual clock only
};

}  // namespace engine
