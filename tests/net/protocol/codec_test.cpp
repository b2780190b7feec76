/*
 * Checks that messages survive encoding and decoding unchanged, and that broken input is refused
 * with a cause found in the error text. Two sample builders feed the round-trip test, which also
 * cuts each encoding short at every length. Other tests write bytes by hand and so pin the layout:
 * little-endian integers, and lengths in groups of seven bits, low group first. State messages
 * have a second path, ReadStateInPlace and WriteStateSample, which must agree with the ordinary
 * decoder and encoder.
 */
#include "net/protocol/codec.h"

#include <gtest/gtest.h>

#include <cmath>

#include "net/protocol/messages.h"

namespace net {
namespace {

// Wraps the leaf table depth times, so the result is depth + 1 tables: Nested(0) is {leaf: 1} and
// Nested(2) is {t: {t: {leaf: 1}}}. The depth tests below have to allow for that extra one.
Table Nested(int depth) {
  Table t{{"leaf", 1}};
  for (int i = 0; i < depth; ++i) t = Table{{"t", Value(t)}};
  return t;
}

// The keys stand here out of order, while the decoder refuses a table whose keys are not sorted,
// so a round trip of this table also shows that they are sorted before they reach the wire.
Table EveryType() {
  Table inner{{"x", 1}};
  return Table{{"n", true},
               {"i", -7},
               {"f", 1.5f},
               {"d", 2.25},
               {"s", "h\xC3\xA9llo"},
               {"ia", std::vector<std::int32_t>{1, -2, 3}},
               {"v", Vec3{1, 2, 3}},
               {"q", Quat{0, 1, 0, 0}},
               {"p", PlayerRef{1002}},
               {"t", inner}};
}

// A new client message type needs a sample here, since the round-trip and prefix checks see only
// what this list holds. Give its fields values other than their defaults where possible: a field
// the codec drops would otherwise read back as its default and still compare equal.
std::vector<ClientMessage> ClientSamples() {
  msg::JoinOrCreate join;
  join.roomName = "Gaming Room 12345";
  join.options.maxPlayers = 10;
  join.options.properties = EveryType();
  join.options.lobbyKeys = {"MapName", "GameMode"};
  join.playerProperties = Table{{"Team", 0}};
  msg::Instantiate inst{.viewId = 2001,
                        .templateName = "Soldier",
                        .position = {1, 2, 3},
                        .rotation = {},
                        .group = 0,
                        .data = {Value(5), Value("x")}};
  msg::Rpc rpc{.viewId = 100,
               .method = "SendChatRemote",
               .target = RpcTarget::Others,
               .buffered = true,
               .args = {Value("Player 1"), Value("hi"), Value(1), Value(false)}};
  return {msg::Hello{.protocol = 1, .gameVersion = "v1.0", .region = "eu", .playerName = "A", .backgroundTimeout = 45},
          msg::Ping{.clientTime = 12.5},
          msg::SetName{.name = "Player 77"},
          join,
          msg::Leave{},
          msg::SetRoomProps{.requestId = 9, .properties = Table{{"GameStatus", 0}}},
          msg::SetPlayerProps{.requestId = 10, .actor = 2, .properties = Table{{"Kills", 3}}},
          inst,
          msg::Destroy{.viewId = 2001},
          rpc,
          msg::State{.viewId = 2001, .sequence = 77, .values = {Value(Vec3{1, 2, 3}), Value(3), Value(true)}},
          msg::Background{.background = true},
          msg::RpcTo{.viewId = 100, .method = "SendChatRemote", .targets = {1, 4, -2}, .args = {Value("team")}}};
}

std::vector<RelayMessage> RelaySamples() {
  msg::Lobby lobby{
      .totalPlayers = 3,
      .totalRooms = 1,
      .rooms = {RoomInfo{.name = "r", .players = 2, .maxPlayers = 4, .properties = Table{{"MapName", "Dust"}}}}};
  msg::Joined joined{.roomName = "r",
                     .actor = 2,
                     .master = 1,
                     .maxPlayers = 4,
                     .open = true,
                     .visible = false,
                     .cleanupOnLeave = true,
                     .created = false,
                     .roomProperties = EveryType(),
                     .players = {PlayerInfo{1, "A", {}}, PlayerInfo{2, "B", Table{{"Team", 1}}}}};
  msg::WriteRefused refused{.requestId = 4,
                            .target = 0,
                            .reason = "only the master client writes room properties",
                            .current = Table{{"GameStatus", 1}},
                            .missing = {"Foo"}};
  return {
      msg::Welcome{.serverTime = 3.0},
      msg::Pong{.clientTime = 1, .serverTime = 2},
      lobby,
      joined,
      msg::JoinFailed{.code = JoinError::Full, .reason = "room is full"},
      msg::PlayerJoined{.player = PlayerInfo{3, "C", {}}},
      msg::PlayerLeft{.actor = 1, .cleanup = true},
      msg::MasterChanged{.actor = 2},
      msg::RoomPropsChanged{.sender = 1, .properties = Table{{"GameStatus", 0}}},
      msg::PlayerPropsChanged{.sender = 1, .target = 2, .properties = Table{{"PlayerHP", 70}}},
      refused,
      msg::Instantiated{.owner = 2,
                        .viewId = 2001,
                        .templateName = "Soldier",
                        .position = {},
                        .rotation = {},
                        .group = 1,
                        .data = {},
                        .serverTime = 7},
      msg::Destroyed{.viewId = 2001},
      msg::RpcCall{.sender = 2, .viewId = 100, .method = "PostActivityRemote", .args = {Value("a")}, .serverTime = 1},
      msg::StateSample{.sender = 2, .viewId = 2001, .sequence = 5, .serverTime = 9.5, .values = {Value(1.0f)}},
      msg::Left{},
      msg::Notice{.code = NoticeCode::Closing, .text = "bye"},
      msg::PlayerRenamed{.actor = 2, .name = "Z"},
      msg::Closing{.reason = CloseReason::Flooding, .text = "flooding"},

      msg::LobbyPart{.totalPlayers = 9, .totalRooms = 2, .part = 1, .parts = 2, .rooms = lobby.rooms},
      msg::Redirect{.host = "10.0.0.2", .port = 27961, .roomName = "r"}};
}

TEST(Codec, EveryMessageRoundTripsAndEveryProperPrefixIsRefused) {
  // One buffer serves all the messages without being cleared in between, so Encode has to replace
  // its contents; if it appended, the decoder would not read back the message just encoded.
  std::vector<std::uint8_t> bytes;
  for (const ClientMessage& m : ClientSamples()) {
    ASSERT_TRUE(Encode(m, bytes)) << m.index();
    auto decoded = DecodeClientMessage(bytes);
    ASSERT_TRUE(decoded.message) << m.index() << ": " << decoded.error;
    EXPECT_EQ(*decoded.message, m) << m.index();
    // n stops one short of the full size: for a message of 9 bytes the cuts are 0 to 8 bytes long.
    // Each must fail, so a message cut short is not taken for a shorter valid one.
    for (std::size_t n = 0; n < bytes.size(); ++n)
      EXPECT_FALSE(DecodeClientMessage(std::span(bytes).first(n)).message) << "client " << m.index() << " prefix " << n;
  }
  for (const RelayMessage& m : RelaySamples()) {
    ASSERT_TRUE(Encode(m, bytes)) << m.index();
    auto decoded = DecodeRelayMessage(bytes);
    ASSERT_TRUE(decoded.message) << m.index() << ": " << decoded.error;
    EXPECT_EQ(*decoded.message, m) << m.index();
    for (std::size_t n = 0; n < bytes.size(); ++n)
      EXPECT_FALSE(DecodeRelayMessage(std::span(bytes).first(n)).message) << "relay " << m.index() << " prefix " << n;
  }
}

TEST(Codec, DirectionsDoNotMix) {
  // A client that sends a relay message (for instance a remote call with a forged sender) is
  // sending garbage as far as the relay is concerned.
  std::vector<std::uint8_t> bytes;
  // The relay's own encoding is used as it stands, so the bytes are well formed and it is the
  // leading type byte that is wrong for this direction. The error text shows that the refusal
  // comes from the type and not from a field further on.
  ASSERT_TRUE(Encode(
      RelayMessage(msg::RpcCall{.sender = 1, .viewId = 100, .method = "KillPlayer", .args = {}, .serverTime = 0}),
      bytes));
  auto decoded = DecodeClientMessage(bytes);
  EXPECT_FALSE(decoded.message);
  EXPECT_NE(decoded.error.find("unknown message type"), std::string::npos);
}

// The closing message as it is on the wire, an older relay's closing notice (no code), and a
// newer relay's code this build does not name: all read, and the code keeps its range.
TEST(Codec, CloseReasonsReadFromEveryRelayGeneration) {
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(Encode(RelayMessage(msg::Closing{.reason = CloseReason::VersionMismatch, .text = "v"}), bytes));
  // The code is 4000, or 0x0FA0, sent low byte first as A0 0F; then come the text length, 1, and
  // the text.
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{static_cast<std::uint8_t>(MsgType::Closing), 0xA0, 0x0F, 1, 'v'}));

  const std::vector<std::uint8_t> oldNotice = {static_cast<std::uint8_t>(MsgType::Notice), 2, 3, 'b', 'y', 'e'};
  auto notice = DecodeRelayMessage(oldNotice);
  ASSERT_TRUE(notice.message) << notice.error;
  EXPECT_EQ(std::get<msg::Notice>(*notice.message), (msg::Notice{.code = NoticeCode::Closing, .text = "bye"}));

  const std::vector<std::uint8_t> newer = {static_cast<std::uint8_t>(MsgType::Closing), 0x6F, 0x17, 0};  // 5999
  auto unknown = DecodeRelayMessage(newer);
  ASSERT_TRUE(unknown.message) << unknown.error;
  const CloseReason reason = std::get<msg::Closing>(*unknown.message).reason;
  EXPECT_EQ(static_cast<unsigned>(reason), 5999u);
  // The class comes from the number's range and not from a list of known codes, so a client can
  // still tell what kind of ending it was when the name is unknown.
  EXPECT_EQ(ClassOf(reason), CloseClass::Misc);
  EXPECT_EQ(CloseReasonName(reason), "unknown");
}

TEST(Codec, CloseReasonsFallInTheirRangesAndTravelAsATransportWord) {
  struct Case {
    CloseReason reason;
    CloseClass expected;
  };
  const Case cases[] = {
      {CloseReason::None, CloseClass::None},
      {CloseReason::ClientLeft, CloseClass::App},
      {CloseReason::RelayClosing, CloseClass::App},
      {CloseReason::Flooding, CloseClass::AppException},
      {CloseReason::MalformedMessage, CloseClass::AppException},
      {CloseReason::TransportFailed, CloseClass::Local},
      {CloseReason::VersionMismatch, CloseClass::Remote},
      {CloseReason::Timeout, CloseClass::Misc},
      {CloseReason::LinkLost, CloseClass::Misc},
      {static_cast<CloseReason>(7000), CloseClass::Unknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassOf(c.reason), c.expected) << static_cast<unsigned>(c.reason);
    // The number must come back even where it has no class: 7000 is Unknown to ClassOf, yet it
    // travels as a word and returns as 7000.
    EXPECT_EQ(CloseReasonFromWord(WordOf(c.reason)), c.reason);
  }
  // A disconnect word from a peer that is no code at all reads as no reason.
  EXPECT_EQ(CloseReasonFromWord(0x10000u), CloseReason::None);
  // Cut to 16 bits, 0x10000 would turn into 0 and 0xFFFFFFFF into 65535, which could pass for a
  // code, so the whole word has to be looked at before it is narrowed.
  EXPECT_EQ(CloseReasonFromWord(0xFFFFFFFFu), CloseReason::None);
}

TEST(Codec, HelloIsPaddedSoTheWelcomeIsNeverLarger) {
  std::vector<std::uint8_t> hello, welcome;
  ASSERT_TRUE(Encode(ClientMessage(msg::Hello{}), hello));
  ASSERT_TRUE(Encode(RelayMessage(msg::Welcome{.serverTime = 1e9}), welcome));
  EXPECT_GE(hello.size(), limits::kMinHelloBytes);
  EXPECT_LE(welcome.size(), hello.size());
}

// Builds a State message by hand: the type byte, view 1 and sequence 0 in four bytes each, the
// value count, then valueBytes untouched. The count is not worked out from valueBytes, so a caller
// can announce 20 values and supply one.
std::vector<std::uint8_t> StateWithValueBytes(std::vector<std::uint8_t> valueBytes, std::uint8_t count = 1) {
  std::vector<std::uint8_t> out = {static_cast<std::uint8_t>(MsgType::State), 1, 0, 0, 0, 0, 0, 0, 0, count};
  for (std::uint8_t b : valueBytes) out.push_back(b);
  return out;
}

TEST(Codec, MalformedInputIsRefusedWithItsCause) {
  const std::uint8_t valueInt = static_cast<std::uint8_t>(ValueType::Int);
  const std::uint8_t valueTable = static_cast<std::uint8_t>(ValueType::Table);
  const std::uint8_t valueString = static_cast<std::uint8_t>(ValueType::String);
  const std::uint8_t valueIntArray = static_cast<std::uint8_t>(ValueType::IntArray);
  const std::uint8_t valueFloat = static_cast<std::uint8_t>(ValueType::Float);
  // The cause is a part of the error text, so rewording an error in the codec can break a case
  // here while the refusal itself still works.
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* cause;
  };
  // E8 07 reads as 104 + 7 * 128 = 1000, which is within the bound but more than the input holds.
  // FF FF 03 is 65535 and 81 10 is 2049, both over theirs. Bounds have to be checked before the
  // data is looked for: these two and the count of 100 have nothing behind them, yet must report
  // the bound and not a truncated input. C0 80 is an overlong form of a zero byte, and 00 00 C0 7F
  // is the float 0x7FC00000, a NaN.
  std::vector<Case> cases = {
      {"empty", {}, "empty"},
      {"unknown message type", {200}, "unknown message type"},
      {"unknown value type", StateWithValueBytes({99}), "unknown value type"},
      {"bad bool", StateWithValueBytes({static_cast<std::uint8_t>(ValueType::Bool), 7}), "bad bool"},
      {"trailing bytes", StateWithValueBytes({valueInt, 1, 0, 0, 0, 0xAA}), "trailing"},
      {"argument count over bound", StateWithValueBytes({}, 100), "over its bound"},
      {"count larger than the input", StateWithValueBytes({valueInt, 0, 0, 0, 0}, 20), "truncated"},
      {"int array count larger than input", StateWithValueBytes({valueIntArray, 0xE8, 0x07, 1, 2, 3, 4}), "truncated"},
      {"int array count over bound", StateWithValueBytes({valueIntArray, 0xFF, 0xFF, 0x03}), "over its bound"},
      {"string length over bound", StateWithValueBytes({valueString, 0x81, 0x10}), "over its bound"},
      {"overlong length", StateWithValueBytes({valueString, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}), "bad length"},
      {"invalid UTF-8", StateWithValueBytes({valueString, 2, 0xC0, 0x80}), "UTF-8"},
      {"NaN float", StateWithValueBytes({valueFloat, 0, 0, 0xC0, 0x7F}), "non-finite"},
      {"unsorted keys",
       StateWithValueBytes({valueTable, 2, 1, 'b', valueInt, 0, 0, 0, 0, 1, 'a', valueInt, 0, 0, 0, 0}),
       "not in order"},
      {"repeated keys",
       StateWithValueBytes({valueTable, 2, 1, 'a', valueInt, 0, 0, 0, 0, 1, 'a', valueInt, 0, 0, 0, 0}), "repeated"},
      {"bad enumeration", {static_cast<std::uint8_t>(MsgType::Rpc), 0, 0, 0, 0, 0, 9, 0, 0}, "out of range"},
  };
  // Deep nesting: a chain of single-entry tables one level deeper than allowed.
  std::vector<std::uint8_t> deep = {valueTable};
  // Each round appends a count of 1, a key length of 1, the key 't' and the tag of the table it
  // holds. The tag already in deep opens the first table, so kMaxDepth + 1 tables have an entry
  // and the innermost has none.
  for (int i = 0; i < limits::kMaxDepth + 1; ++i) deep.insert(deep.end(), {1, 1, 't', valueTable});
  // A count of 0 completes the innermost table, so that depth and not a truncated input is the
  // cause.
  deep.push_back(0);
  cases.push_back({"nesting too deep", StateWithValueBytes(deep), "nested deeper"});
  for (const Case& c : cases) {
    auto decoded = DecodeClientMessage(c.bytes);
    EXPECT_FALSE(decoded.message) << c.name;
    EXPECT_NE(decoded.error.find(c.cause), std::string::npos) << c.name << ": " << decoded.error;
    // The relay's in-place check of a sample refuses the same bytes for the same cause.
    if (PeekType(c.bytes) != static_cast<std::uint8_t>(MsgType::State)) continue;
    StateView view;
    const std::string error = ReadStateInPlace(c.bytes, view);
    EXPECT_NE(error.find(c.cause), std::string::npos) << c.name << ": " << error;
  }
}

TEST(Codec, StateReadInPlaceAgreesWithTheDecoderAndRelaysByteForByte) {
  // An ordinary sample, one with the highest sequence number and no values, and one with a nested
  // table, which the in-place reader has to step through to find where the value ends.
  const msg::State states[] = {
      msg::State{.viewId = 2001, .sequence = 77, .values = {Value(Vec3{1, 2, 3}), Value(3), Value(true)}},
      msg::State{.viewId = 5, .sequence = 0xFFFFFFFF, .values = {}},
      msg::State{.viewId = 3004, .sequence = 1, .values = {Value(EveryType()), Value(Quat{}), Value("é")}},
  };
  for (const msg::State& state : states) {
    std::vector<std::uint8_t> bytes, relayed, expected;
    ASSERT_TRUE(Encode(ClientMessage(state), bytes));
    StateView view;
    ASSERT_EQ(ReadStateInPlace(bytes, view), "");
    EXPECT_EQ(view.viewId, state.viewId);
    EXPECT_EQ(view.sequence, state.sequence);
    // 4 is the sender and 12.5 the relay's time, the two things a sample gains on its way; the
    // rest is taken from the view.
    WriteStateSample(4, view, 12.5, relayed);
    ASSERT_TRUE(Encode(RelayMessage(msg::StateSample{.sender = 4,
                                                     .viewId = state.viewId,
                                                     .sequence = state.sequence,
                                                     .serverTime = 12.5,
                                                     .values = state.values}),
                       expected));
    EXPECT_EQ(relayed, expected);
    for (std::size_t n = 0; n < bytes.size(); ++n)
      EXPECT_NE(ReadStateInPlace(std::span(bytes).first(n), view), "") << "prefix of " << n << " bytes";
  }
  // Well-formed but not as the encoder writes it (a count in two bytes): passed on as it is, it
  // still reads as the same sample.
  const std::vector<std::uint8_t> overlong = {
      static_cast<std::uint8_t>(MsgType::State), 9, 0, 0, 0, 1, 0, 0, 0, 0x81, 0x00,
      static_cast<std::uint8_t>(ValueType::Int), 5, 0, 0, 0};
  StateView view;
  // 81 00 is 1 + 0 * 128 = 1, so the message announces one value, the Int 5.
  ASSERT_EQ(ReadStateInPlace(overlong, view), "");
  std::vector<std::uint8_t> relayed;
  WriteStateSample(4, view, 1.0, relayed);
  auto read = DecodeRelayMessage(relayed);
  ASSERT_TRUE(read.message) << read.error;
  // Compares decoded messages and not bytes, because an ordinary encoding would write the count in
  // one byte.
  EXPECT_EQ(*read.message, RelayMessage(msg::StateSample{
                               .sender = 4, .viewId = 9, .sequence = 1, .serverTime = 1.0, .values = {Value(5)}}));
  // A ping is well formed but of another type, so the in-place reader must check the type byte
  // itself and not rely on its caller.
  std::vector<std::uint8_t> ping;
  ASSERT_TRUE(Encode(ClientMessage(msg::Ping{.clientTime = 1}), ping));
  EXPECT_NE(ReadStateInPlace(ping, view), "");
}

TEST(Codec, NestingUpToTheBoundIsAccepted) {
  std::vector<std::uint8_t> bytes;
  // kMaxDepth - 1 wraps around the leaf make kMaxDepth tables, the properties table itself
  // included.
  msg::SetRoomProps ok{.requestId = 1, .properties = Nested(limits::kMaxDepth - 1)};
  ASSERT_TRUE(Encode(ClientMessage(ok), bytes));
  EXPECT_TRUE(DecodeClientMessage(bytes).message);
}

TEST(Codec, EncoderRefusesWhatTheDecoderWouldRefuse) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  struct Case {
    const char* name;
    ClientMessage message;
  };
  // The name, the arguments and the targets are each one past their limit. The targets all repeat
  // player 1, so it is the number of entries that is bounded and not the number of different
  // players.
  const Case cases[] = {
      {"long name", msg::SetName{.name = std::string(limits::kMaxNameBytes + 1, 'x')}},
      {"deep table", msg::SetRoomProps{.properties = Nested(limits::kMaxDepth + 1)}},
      {"NaN position", msg::Instantiate{.viewId = 1001,
                                        .templateName = "t",
                                        .position = {0, std::nanf(""), 0},
                                        .rotation = {},
                                        .group = 0,
                                        .data = {}}},
      {"too many arguments",
       msg::Rpc{.viewId = 1, .method = "m", .args = ValueList(limits::kMaxArguments + 1, Value(1))}},
      {"not UTF-8", msg::SetName{.name = "\xFF"}},
      {"too many targets", msg::RpcTo{.viewId = 1,
                                      .method = "m",
                                      .targets = std::vector<std::int32_t>(limits::kMaxPlayersPerRoom + 1, 1),
                                      .args = {}}},
  };
  for (const Case& c : cases) {
    error.clear();
    EXPECT_FALSE(Encode(c.message, bytes, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    // An empty buffer keeps a caller that overlooks the result from sending half a message.
    EXPECT_TRUE(bytes.empty()) << c.name;
  }
}

TEST(Utf8, AcceptsWellFormedAndRefusesBrokenSequences) {
  EXPECT_TRUE(IsValidUtf8("plain"));
  EXPECT_TRUE(IsValidUtf8("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"));
  EXPECT_FALSE(IsValidUtf8("\xC3"));  // cut short
  // E0 80 AF would decode to U+002F, a slash, which already has a form of one byte.
  EXPECT_FALSE(IsValidUtf8("\xE0\x80\xAF"));  // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // surrogate
  // F4 90 80 80 would be U+110000, the first value past the limit.
  EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));  // above U+10FFFF
}

}  // namespace
}  // namespace net
