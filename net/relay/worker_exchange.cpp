#include "net/relay/worker_exchange.h"

#include <iterator>

namespace net {

WorkerExchange::WorkerExchange(std::size_t workers) {
  for (std::size_t i = 0; i < workers; ++i) boxes_.push_back(std::make_unique<Mailbox>());
}

void WorkerExchange::Post(std::size_t to, std::vector<WorkerPost>& posts) {
  if (posts.empty()) return;
  Mailbox& box = *boxes_.at(to);
  {
    std::lock_guard lock(box.mutex);
    if (box.posts.empty()) {
      box.posts.swap(posts);
    } else {
      box.posts.insert(box.posts.end(), std::make_move_iterator(posts.begin()), std::make_move_iterator(posts.end()));
    }
  }
  posts.clear();
}

void WorkerExchange::Take(std::size_t self, std::vector<WorkerPost>& out) {
  out.clear();
  Mailbox& box = *boxes_.at(self);
  std::lock_guard lock(box.mutex);
  out.swap(box.posts);
}

}  // namespace net
