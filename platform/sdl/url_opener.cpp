/*
 * Checks an address, then starts a separate process to open it without waiting for the result.
 * Each started process id is kept until Reap finds it has ended.
 */
#include "platform/sdl/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>

extern char** environ;

namespace platform {

bool IsOpenableUrl(std::string_view url) {
  if (url.size() > 2048) return false;
  if (!url.starts_with("http://") && !url.starts_with("https://")) return false;
  const std::size_t scheme = url.find("://") + 3;
  if (scheme >= url.size()) return false;
  return std::all_of(url.begin(), url.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u != 0x7f;
  });
}

UrlOpener::~UrlOpener() { Reap(); }

bool UrlOpener::Open(const std::string& url, std::string* error) {
  if (!IsOpenableUrl(url)) {
    if (error != nullptr) *error = "not an http or https address: " + url.substr(0, 80);
    return false;
  }
  std::string program = "xdg-open";
  std::string argument = url;
  // The argument list needs writable strings and a closing null, hence the local copies.
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    // posix_spawnp returns the error number itself instead of setting errno.
    if (error != nullptr) *error = std::string("xdg-open cannot start: ") + std::strerror(rc);
    return false;
  }
  children_.push_back(pid);
  return true;
}

void UrlOpener::Reap() {
  std::erase_if(children_, [](pid_t pid) {
    int status = 0;
    // Zero means still running, so the id is kept; an ended child or an error removes it.
    return waitpid(pid, &status, WNOHANG) != 0;
  });
}

}  // namespace platform
