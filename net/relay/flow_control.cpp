// Flow control of what the relay sends: a joiner's catch-up goes out as its transport drains,
// and a connection that stops reading is closed before what waits for it grows without bound.
#include <algorithm>

#include "net/relay/relay_impl.h"

namespace net {

void Relay::Impl::ContinueCatchUps() {
  std::vector<Connection*> due;
  for (auto& [peer, c] : connections)
    if (c->catchingUp) due.push_back(c.get());
  for (Connection* c : due) ContinueCatchUp(*c);  // may close `c`
}

void Relay::Impl::ContinueCatchUp(Connection& c) {
  if (c.outboxBytes > options.maxOutboxBytes) {
    ++stats.closedForBacklog;
    Close(c, CloseReason::Backlog, "too slow to catch up with the room", true);
    return;
  }
  auto room = [&]() -> Room* { return c.room; };
  auto send = [&](std::span<const std::uint8_t> bytes) {
    if (transport.Send(c.peer, Channel::Reliable, bytes)) {
      ++stats.messagesOut;
      stats.bytesOut += bytes.size();
    }
  };
  while (transport.QueuedBytes(c.peer) < options.catchUpWindowBytes) {
    // First the room's buffer as it was at the join (events dropped since are passed over),
    // then what the room sent meanwhile, in order.
    Room* r = room();
    if (r != nullptr && c.catchUpNext < c.catchUpEnd) {
      auto it = std::lower_bound(r->buffer.begin(), r->buffer.end(), c.catchUpNext,
                                 [](const BufferedEvent& e, std::uint64_t serial) { return e.serial < serial; });
      if (it != r->buffer.end() && it->serial < c.catchUpEnd) {
        c.catchUpNext = it->serial + 1;
        send(it->bytes);
        continue;
      }
      c.catchUpNext = c.catchUpEnd;
    }
    if (c.outboxNext == c.outbox.size()) {
      c.outbox = {};
      c.outboxNext = 0;
      c.catchingUp = false;
      --catchingUp;
      return;
    }
    std::vector<std::uint8_t>& next = c.outbox[c.outboxNext++];
    send(next);
    c.outboxBytes -= next.size();
    next = {};
    if (c.outboxNext >= 64 && c.outboxNext * 2 >= c.outbox.size()) {  // what was sent goes
      c.outbox.erase(c.outbox.begin(), c.outbox.begin() + static_cast<std::ptrdiff_t>(c.outboxNext));
      c.outboxNext = 0;
    }
  }
}

void Relay::Impl::CheckBacklogs() {
  std::vector<Connection*> stalled;
  for (auto& [peer, c] : connections)
    if (transport.QueuedBytes(c->peer) > options.maxBacklogBytes) stalled.push_back(c.get());
  for (Connection* c : stalled) {
    ++stats.closedForBacklog;
    Close(*c, CloseReason::Backlog, "not reading what the relay sends", true);
  }
}

}  // namespace net
