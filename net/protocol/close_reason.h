#pragma once
// Why a connection ended, as a number a program can act on; the text beside it is for logs.
// The thousands say who ended it and how:
//   1xxx  ended as the application meant to (the client left, the relay shut down)
//   2xxx  ended by the relay for a fault it found in what the peer sent
//   3xxx  ended by a problem found on this side (no socket, a bad address)
//   4xxx  ended by a problem with the far side (it speaks another protocol, it sent garbage)
//   5xxx  everything else, time-outs first
// The code travels in the relay's closing message and in the transport's disconnect, so a peer
// of another protocol version still learns it. Codes this build does not know stay as numbers.
#include <cstdint>
#include <string>
#include <string_view>

namespace net {

enum class CloseReason : std::uint16_t {
  None = 0,  // not ended, or ended without a word

  ClientLeft = 1000,
  RelayClosing = 1001,
  Redirected = 1002,  // the room is on another relay: the client reconnects there

  Flooding = 2000,
  MalformedMessage = 2001,
  UnexpectedMessage = 2002,  // a message out of order or on the wrong channel
  RelayFull = 2003,  // no connection slot left
  RoomTooLarge = 2004,  // the room's state does not fit one message
  Backlog = 2005,  // it stopped reading: what waited for it passed its bound

  TransportFailed = 3000,  // no socket could be opened
  BadAddress = 3001,  // the address does not resolve, or no slot for the attempt
  InboxOverflow = 3002,  // too many messages waited while processing was paused

  VersionMismatch = 4000,
  RemoteMalformed = 4001,  // the relay sent what this client cannot read
  Refused = 4002,  // closed before the handshake finished, without a reason

  Timeout = 5000,  // no word from the far side for too long
  ConnectTimeout = 5001,  // no answer to the connection attempt
  HandshakeTimeout = 5002,  // connected, but the hello never came
  LinkLost = 5003,  // the transport lost the link without a reason given
};

enum class CloseClass : std::uint8_t { None, App, AppException, Local, Remote, Misc, Unknown };

constexpr CloseClass ClassOf(CloseReason reason) {
  const auto v = static_cast<std::uint16_t>(reason);
  if (v == 0) return CloseClass::None;
  switch (v / 1000) {
    case 1: return CloseClass::App;
    case 2: return CloseClass::AppException;
    case 3: return CloseClass::Local;
    case 4: return CloseClass::Remote;
    case 5: return CloseClass::Misc;
    default: return CloseClass::Unknown;
  }
}

// The reason as a transport's disconnect word carries it: a word that is no code reads as None.
constexpr CloseReason CloseReasonFromWord(std::uint32_t word) {
  return word <= 0xFFFFu ? static_cast<CloseReason>(word) : CloseReason::None;
}
constexpr std::uint32_t WordOf(CloseReason reason) { return static_cast<std::uint32_t>(reason); }

// A short English name for logs ("flooding", "timed out"); "unknown" for a code this build lacks.
constexpr std::string_view CloseReasonName(CloseReason reason) {
  switch (reason) {
    case CloseReason::None: return "no reason given";
    case CloseReason::ClientLeft: return "the client left";
    case CloseReason::RelayClosing: return "the relay is shutting down";
    case CloseReason::Redirected: return "moved to another relay";
    case CloseReason::Flooding: return "flooding";
    case CloseReason::MalformedMessage: return "malformed message";
    case CloseReason::UnexpectedMessage: return "unexpected message";
    case CloseReason::RelayFull: return "the relay is full";
    case CloseReason::RoomTooLarge: return "room state too large";
    case CloseReason::Backlog: return "not reading";
    case CloseReason::TransportFailed: return "no socket";
    case CloseReason::BadAddress: return "bad address";
    case CloseReason::InboxOverflow: return "too many messages waiting";
    case CloseReason::VersionMismatch: return "version mismatch";
    case CloseReason::RemoteMalformed: return "malformed message from the relay";
    case CloseReason::Refused: return "refused";
    case CloseReason::Timeout: return "timed out";
    case CloseReason::ConnectTimeout: return "no answer";
    case CloseReason::HandshakeTimeout: return "handshake timed out";
    case CloseReason::LinkLost: return "link lost";
  }
  return "unknown";
}

// How a connection ended, as a client reports it: the code, and the cause as text for logs
// (it may say more than the code, such as which bound a malformed message broke).
struct ConnectionEnd {
  CloseReason reason = CloseReason::None;
  std::string cause;
};

}  // namespace net
