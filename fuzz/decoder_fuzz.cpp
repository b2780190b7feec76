// Feeds arbitrary bytes to both message decoders. Beyond not crashing, whatever decodes must
// encode again and decode back to the same message: the decoder accepts nothing the encoder
// could not write. The relay's in-place check of state samples must accept exactly the state
// messages the decoder accepts, and what it relays must decode to the sample the relay means
// (the sender's value bytes pass as they are, so a value list that is well-formed but not as
// the encoder would write it still reads the same on every receiver). A batch of relayed samples
// that reads must be what the batch writer makes of its samples, byte for byte.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "net/protocol/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  std::vector<std::uint8_t> again;
  auto client = net::DecodeClientMessage(bytes);
  if (client.message) {
    if (!net::Encode(*client.message, again)) std::abort();
    auto back = net::DecodeClientMessage(again);
    if (!back.message || !(*back.message == *client.message)) std::abort();
  }
  net::StateView view;
  const bool inPlace = net::ReadStateInPlace(bytes, view).empty();
  const auto* state = client.message ? std::get_if<net::msg::State>(&*client.message) : nullptr;
  if (inPlace != (state != nullptr)) std::abort();
  if (state != nullptr) {
    std::vector<std::uint8_t> relayed;
    net::WriteStateSample(3, view, 1.5, relayed);
    const net::RelayMessage meant = net::msg::StateSample{
        .sender = 3, .viewId = state->viewId, .sequence = state->sequence, .serverTime = 1.5, .values = state->values};
    auto read = net::DecodeRelayMessage(relayed);
    if (!read.message || !(*read.message == meant)) std::abort();
  }
  std::vector<std::span<const std::uint8_t>> samples;
  if (net::ReadStateBatch(bytes, samples).empty()) {
    net::BeginStateBatch(again);
    for (std::span<const std::uint8_t> sample : samples)
      if (!net::AppendToStateBatch(again, sample)) std::abort();
    if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) std::abort();
  }
  if (auto relay = net::DecodeRelayMessage(bytes); relay.message) {
    if (!net::Encode(*relay.message, again)) std::abort();
    auto back = net::DecodeRelayMessage(again);
    if (!back.message || !(*back.message == *relay.message)) std::abort();
  }
  return 0;
}
