#pragma once
// Bounds on everything that arrives from the network. A message that breaks one of them is
// malformed: the relay closes the connection that sent it, a client drops the relay.
#include <cstddef>
#include <cstdint>

namespace net::limits {

inline constexpr std::uint16_t kProtocolVersion = 1;

inline constexpr std::size_t kMaxMessageBytes = 64 * 1024;  // one reliable message
inline constexpr std::size_t kMaxStateBytes = 1200;  // one state sample, fits one datagram
inline constexpr std::size_t kMaxStringBytes = 1024;  // string values and arguments
inline constexpr std::size_t kMaxNameBytes = 64;  // keys, names of rooms, players, methods, templates
inline constexpr std::size_t kMaxVersionBytes = 32;  // game version string
inline constexpr std::size_t kMaxRegionBytes = 16;
inline constexpr std::size_t kMaxReasonBytes = 200;
inline constexpr std::size_t kMaxIntArray = 1024;
inline constexpr std::size_t kMaxTableEntries = 128;
inline constexpr int kMaxDepth = 4;  // tables inside tables
inline constexpr std::size_t kMaxArguments = 32;  // remote-call arguments, creation data, state values
inline constexpr std::size_t kMaxLobbyKeys = 16;
inline constexpr std::size_t kMaxPlayersPerRoom = 64;
inline constexpr std::size_t kMaxListedRooms = 256;
// Encoded sizes of the property tables the relay keeps, so that a whole room fits one message.
inline constexpr std::size_t kMaxRoomTableBytes = 16 * 1024;
inline constexpr std::size_t kMaxPlayerTableBytes = 512;
inline constexpr std::size_t kMaxBufferedEvents = 2048;  // per room, creations and buffered calls
inline constexpr std::size_t kMaxObjectsPerPlayer = 999;  // network identities actor*1000+1 .. +999

// Network identities: scene objects use 1..999 (owned by the room); an actor's objects use
// actor*1000+1 .. actor*1000+999.
inline constexpr std::int32_t kIdsPerActor = 1000;
inline constexpr std::int32_t kMaxActor = 2'000'000;

// Before the version handshake the relay never answers with more bytes than it was sent; the
// hello is padded up to this size so that the welcome fits in it.
inline constexpr std::size_t kMinHelloBytes = 48;

}  // namespace net::limits
