#pragma once
// A folder of its own for one test's files (scripts, traces, stores), made new and empty under
// the system's temporary folder and removed with everything in it when the helper goes, also
// when the test stops early at a failed assertion.
#include <filesystem>
#include <string>

namespace e2e {

class ScratchDir {
 public:
  // A new folder whose name starts with `prefix`; throws when none can be made.
  explicit ScratchDir(const std::string& prefix);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace e2e
