#include "net/relay/relay_worker.h"

#include <charconv>

namespace net {

long RelayWorker::WorkerOf(std::string_view holder, std::string_view relayId) {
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
  auto elsewhere = std::move(options.handOff);
  options.handOff = [this, relayId = setup.relayId, elsewhere = std::move(elsewhere),
                     workers = exchange.Workers()](HandOff& h) {
    const long worker = WorkerOf(h.holder, relayId);
    if (worker >= 0 && static_cast<std::size_t>(worker) < workers) {
      link_.HandTo(static_cast<std::size_t>(worker), h.peer, std::move(h.connection));
      return true;
    }
    return worker < 0 && elsewhere && elsewhere(h);
  };
  relay_ = std::make_unique<Relay>(link_, std::move(options), std::move(log));
}

void RelayWorker::Step(double now) {
  link_.TakePosts([this](PeerId peer, const HandedOver& state) { relay_->Adopt(peer, state); });
  relay_->Step(now);
}

}  // namespace net
