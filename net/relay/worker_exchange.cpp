/*
 * Passes batches of posts between worker threads through one locked mailbox per worker. Post fills
 * a mailbox and raises its event counter, and Take empties both, so a worker can sleep on the
 * counter beside its sockets.
 */
#include "net/relay/worker_exchange.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <iterator>

namespace net {

WorkerExchange::WorkerExchange(std::size_t workers) {
  for (std::size_t i = 0; i < workers; ++i) {
    boxes_.push_back(std::make_unique<Mailbox>());
    boxes_.back()->wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  }
}

WorkerExchange::~WorkerExchange() {
  for (auto& box : boxes_)
    if (box->wake >= 0) close(box->wake);
}

void WorkerExchange::Post(std::size_t to, std::vector<WorkerPost>& posts) {
  if (posts.empty()) return;
  Mailbox& box = *boxes_.at(to);
  bool wake = false;
  {
    std::lock_guard lock(box.mutex);
    // Only a batch that finds the mailbox empty signals; later ones rely on that signal until the
    // next Take.
    wake = box.posts.empty();
    if (box.posts.empty()) {
      box.posts.swap(posts);
    } else {
      box.posts.insert(box.posts.end(), std::make_move_iterator(posts.begin()), std::make_move_iterator(posts.end()));
    }
  }
  posts.clear();
  if (wake && box.wake >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(box.wake, &one, sizeof one);
  }
}

void WorkerExchange::Take(std::size_t self, std::vector<WorkerPost>& out) {
  out.clear();
  Mailbox& box = *boxes_.at(self);
  std::lock_guard lock(box.mutex);
  out.swap(box.posts);
  // Reset under the lock, so a signal consumed here belongs to posts just taken, not to later
  // ones.
  if (box.wake >= 0) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = read(box.wake, &count, sizeof count);
  }
}

}  // namespace net
