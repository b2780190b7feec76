#pragma once
// Bounds on everything that arrives from the network. A message that breaks one of them is
// malformed: the relay closes the connection that sent it, a client drops the relay.
#include <cstddef>
#include <cstdint>

namespace net::limits {

// The protocol this build speaks, and the oldest one the relay still serves. Version 2 adds
// calls to a list of actors and the room list sent in parts; version 3, state samples packed
// several to a datagram.
inline constexpr std::uint16_t kProtocolVersion = 3;
inline constexpr std::uint16_t kStateBatchProtocolVersion = 3;
inline constexpr std::uint16_t kOldestProtocolVersion = 1;

inline constexpr std::size_t kMaxMessageBytes = 64 * 1024;  // one reliable message
inline constexpr std::size_t kMaxStateBytes = 1200;  // one state sample, fits one datagram
inline constexpr std::size_t kMaxStateBatchBytes = 1200;  // several relayed samples in one datagram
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
inline constexpr std::size_t kMaxListedRooms = 256;  // in one message (one part of the list)
// Encoded size of the properties a room lists in the lobby, so one room can never crowd out the
// list; and the budget of one part of the list, well inside one message.
inline constexpr std::size_t kMaxLobbyPropertyBytes = 1024;
inline constexpr std::size_t kLobbyPartBytes = 32 * 1024;
inline constexpr std::size_t kMaxLobbyParts = 64;
// Encoded sizes of the property tables the relay keeps, so that a whole room fits one message.
inline constexpr std::size_t kMaxRoomTableBytes = 16 * 1024;
inline constexpr std::size_t kMaxPlayerTableBytes = 512;
inline constexpr std::size_t kMaxBufferedEvents = 2048;  // per room, creations and buffered calls
// Encoded bytes of a room's buffered creations and calls, in all and of one sender: what a
// late joiner is sent stays bounded whatever the room's players do.
inline constexpr std::size_t kMaxBufferedBytesPerRoom = 1024 * 1024;
inline constexpr std::size_t kMaxBufferedBytesPerSender = 256 * 1024;
inline constexpr std::size_t kMaxObjectsPerPlayer = 999;  // network identities actor*1000+1 .. +999

// Network identities: scene objects use 1..999 (owned by the room); an actor's objects use
// actor*1000+1 .. actor*1000+999.
inline constexpr std::int32_t kIdsPerActor = 1000;
inline constexpr std::int32_t kMaxActor = 2'000'000;

// Before the version handshake the relay never answers with more bytes than it was sent; the
// hello is padded up to this size so that the welcome fits in it.
inline constexpr std::size_t kMinHelloBytes = 48;

}  // namespace net::limits
