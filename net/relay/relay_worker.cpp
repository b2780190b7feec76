/*
 * Runs one relay over a link that joins its own transport to the other workers, and settles where
 * a join of a room held elsewhere goes: through the link to a worker of this process, or to
 * another relay's address.
 */
#include "net/relay/relay_worker.h"

#include <charconv>

namespace net {

long RelayWorker::WorkerOf(std::string_view holder, std::string_view relayId) {
  // With relayId "relay", "relay/2" gives 2, while "relay/", "relay2/1" and "relay/2x" give -1.
  if (holder.size() <= relayId.size() + 1 || holder.substr(0, relayId.size()) != relayId ||
      holder[relayId.size()] != '/')
    return -1;
  const std::string_view digits = holder.substr(relayId.size() + 1);
  long index = -1;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  return error == std::errc() && end == digits.data() + digits.size() ? index : -1;
}

RelayWorker::RelayWorker(Transport& local, WorkerExchange& exchange, RelayWorkerSetup setup, RelayLog log)
    : link_(local, exchange, setup.index), holder_(setup.relayId + "/" + std::to_string(setup.index)) {
  RelayOptions options = std::move(setup.relay);
  options.directory = setup.directory;
  options.holder = holder_;
  options.handOff = [this, relayId = setup.relayId, workers = exchange.Workers()](HandOff& h) {
    const long worker = WorkerOf(h.holder, relayId);
    // A signed index parses too, so negatives are refused here along with indexes beyond the
    // exchange's workers.
    if (worker < 0 || static_cast<std::size_t>(worker) >= workers) return false;
    link_.HandTo(static_cast<std::size_t>(worker), h.peer, std::move(h.connection));
    return true;
  };
  // Another relay's holder names it by the address its clients reach it at.
  options.locate = [relayId = setup.relayId](std::string_view holder, std::string& host, std::uint16_t& port) {
    // The last slash ends the id: "host:7000/1" yields "host:7000".
    const std::size_t slash = holder.rfind('/');
    if (slash == std::string_view::npos || holder.substr(0, slash) == relayId) return false;
    return ParseAddress(holder.substr(0, slash), host, port);
  };
  // Declared after link_, relay_ is destroyed first, so its shutdown can still flush through the
  // link.
  relay_ = std::make_unique<Relay>(link_, std::move(options), std::move(log));
}

void RelayWorker::Step(double now) {
  // Adopting first lets this step's flush carry the replies to handed-over requests.
  link_.TakePosts([this](PeerId peer, const HandedOver& state) { relay_->Adopt(peer, state); });
  relay_->Step(now);
}

}  // namespace net
