// Feeds arbitrary bytes to both message decoders. Beyond not crashing, whatever decodes must
// encode again and decode back to the same message: the decoder accepts nothing the encoder
// could not write.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "net/protocol/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  std::vector<std::uint8_t> again;
  if (auto client = net::DecodeClientMessage(bytes); client.message) {
    if (!net::Encode(*client.message, again)) std::abort();
    auto back = net::DecodeClientMessage(again);
    if (!back.message || !(*back.message == *client.message)) std::abort();
  }
  if (auto relay = net::DecodeRelayMessage(bytes); relay.message) {
    if (!net::Encode(*relay.message, again)) std::abort();
    auto back = net::DecodeRelayMessage(again);
    if (!back.message || !(*back.message == *relay.message)) std::abort();
  }
  return 0;
}
