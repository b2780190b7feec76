#pragma once
// Opens web pages the game asks for in the desktop's browser, through `xdg-open` started with
// the address as its own argument (never through a shell), and reaps the children it started.
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Only http and https addresses of printable characters, no spaces, at most 2048 bytes.
bool IsOpenableUrl(std::string_view url);

class UrlOpener {
 public:
  UrlOpener() = default;
  ~UrlOpener();
  UrlOpener(const UrlOpener&) = delete;
  UrlOpener& operator=(const UrlOpener&) = delete;

  // False (and why) for an address that is refused or when the opener cannot start.
  bool Open(const std::string& url, std::string* error);
  // Collects the openers that have ended.
  void Reap();

 private:
  std::vector<pid_t> children_;
};

}  // namespace platform
