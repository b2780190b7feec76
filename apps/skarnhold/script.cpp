/*
 * Turns script text into a list of typed commands. The text is cut at newlines, each line is split
 * into tokens, and a line that still has tokens after blanks and comments are dropped becomes one
 * ScriptCommand carrying its line number. Argument counts, quoting and number ranges are checked
 * here, so whatever runs the script gets fields that are already converted. The first bad line
 * ends the parse, and no partial script is returned.
 */
#include "apps/skarnhold/script.h"

#include <charconv>
#include <cmath>

#include "engine/core/float_chars.h"

namespace skarnhold {
namespace {

// In seconds, for waiting and steering commands whose line names no time-out.
constexpr double kDefaultWaitTimeout = 30;

// Splits a line into words and quoted strings; `quoted` marks which were quoted.
struct Token {
  std::string text;
  // Keeps `"5"` apart from `5`: labels have to be quoted, while numbers and key names must not be.
  bool quoted = false;
};

// Appends to `out`; on a bad string it returns false with `problem` set, and the tokens read
// before it stay in `out`. A bare word ends at a blank or '#', so `wait 1#x` gives `wait` and `1`,
// while a quote inside a word is an ordinary character. A closing quote ends its token without a
// blank, so `"a"b` gives two tokens.
bool Tokenize(std::string_view line, std::vector<Token>& out, std::string& problem) {
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    // A carriage return counts as a blank, so lines ending in CR LF parse like the others.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') break;
    Token token;
    if (c == '"') {
      token.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char q = line[i++];
        if (q == '"') {
          closed = true;
          break;
        }
        if (q == '\\') {
          // The length test comes first because a backslash can be the last character of the line,
          // with nothing after it to read.
          if (i >= line.size() || (line[i] != '"' && line[i] != '\\')) {
            problem = "unknown escape in string (only \\\" and \\\\)";
            return false;
          }
          token.text += line[i++];
          continue;
        }
        token.text += q;
      }
      if (!closed) {
        problem = "string without its closing quote";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#')
        token.text += line[i++];
    }
    out.push_back(std::move(token));
  }
  return true;
}

// The whole token has to be used up: `1.5` passes, `1.5s` stops at the `s` and fails. Infinities
// and NaN are turned down as well, so the range checks of the commands compare finite values.
bool ToNumber(const Token& t, double& out) {
  if (t.quoted || t.text.empty()) return false;
  const char* end = t.text.data() + t.text.size();
  auto [ptr, ec] = engine::FloatFromChars(t.text.data(), end, out);
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

// `out` may change even when this returns false: `2nd` stores 2 and then fails on the characters
// left over.
bool ToInt(const Token& t, int& out) {
  if (t.quoted || t.text.empty()) return false;
  const char* end = t.text.data() + t.text.size();
  auto [ptr, ec] = std::from_chars(t.text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// Parses one command; returns false with `problem` set.
bool ParseCommand(const std::vector<Token>& t, ScriptCommand& cmd, std::string& problem) {
  using Kind = ScriptCommand::Kind;
  // Needs at least one token, which ParseScript checks before calling. The branches below test
  // `args` before they index `t`, and rely on || and && stopping early, so keep that order when
  // adding a command.
  const std::string& name = t[0].text;
  const std::size_t args = t.size() - 1;
  // Returns false itself, so a branch can set the message and leave in one statement.
  auto wrongArgs = [&](std::string_view usage) {
    problem = "usage: " + std::string(usage);
    return false;
  };
  if (t[0].quoted) {
    problem = "a line starts with a command, not a string";
    return false;
  }
  if (name == "wait") {
    cmd.kind = Kind::Wait;
    if (args != 1 || !ToNumber(t[1], cmd.seconds) || cmd.seconds < 0) return wrongArgs("wait SECONDS");
    return true;
  }
  if (name == "press") {
    cmd.kind = Kind::Press;
    if (args != 1 || !t[1].quoted) return wrongArgs("press \"LABEL\"");
    cmd.text = t[1].text;
    return true;
  }
  if (name == "click") {
    cmd.kind = Kind::Click;
    double x = 0, y = 0;
    if (args != 2 || !ToNumber(t[1], x) || !ToNumber(t[2], y)) return wrongArgs("click X Y");
    cmd.point = {static_cast<float>(x), static_cast<float>(y)};
    return true;
  }
  if (name == "type") {
    cmd.kind = Kind::Type;
    if (args != 2 || !ToInt(t[1], cmd.number) || cmd.number < 1 || !t[2].quoted) return wrongArgs("type N \"TEXT\"");
    cmd.text = t[2].text;
    return true;
  }
  if (name == "clear") {
    cmd.kind = Kind::Clear;
    if (args != 1 || !ToInt(t[1], cmd.number) || cmd.number < 1) return wrongArgs("clear N");
    return true;
  }
  if (name == "key") {
    cmd.kind = Kind::Key;
    if (args != 1 || t[1].quoted) return wrongArgs("key NAME");
    cmd.key = engine::KeyFromName(t[1].text);
    if (cmd.key == engine::Key::None) {
      problem = "unknown key \"" + t[1].text + "\"";
      return false;
    }
    return true;
  }
  if (name == "touch") {
    // Phase and finger are common to all three forms and are checked first; the phase then decides
    // the exact count, 2 arguments for `end` and 4 for `begin` and `move`.
    if (args < 2 || t[1].quoted) return wrongArgs("touch begin|move FINGER X Y, or touch end FINGER");
    const std::string& phase = t[1].text;
    if (!ToInt(t[2], cmd.number) || cmd.number < 0)
      return wrongArgs("touch begin|move FINGER X Y, or touch end FINGER");
    if (phase == "end") {
      cmd.kind = Kind::TouchEnd;
      if (args != 2) return wrongArgs("touch end FINGER");
      return true;
    }
    if (phase != "begin" && phase != "move") return wrongArgs("touch begin|move FINGER X Y, or touch end FINGER");
    cmd.kind = phase == "begin" ? Kind::TouchBegin : Kind::TouchMove;
    double x = 0, y = 0;
    if (args != 4 || !ToNumber(t[3], x) || !ToNumber(t[4], y)) return wrongArgs("touch begin|move FINGER X Y");
    cmd.point = {static_cast<float>(x), static_cast<float>(y)};
    return true;
  }
  if (name == "tap" || name == "hold" || name == "drag") {
    const bool hold = name == "hold", drag = name == "drag";
    cmd.kind = hold ? Kind::Hold : (drag ? Kind::Drag : Kind::Tap);
    const std::string_view usage = hold   ? "hold \"NAME\" SECONDS [FINGER]"
                                   : drag ? "drag \"NAME\" DX DY SECONDS [FINGER]"
                                          : "tap \"NAME\" [FINGER]";
    // Number of required arguments, and for hold and drag also the index of SECONDS. In `drag
    // "Stick" 0 -80 0.5 2` it is 4: t[4] is the 0.5 s, and the fifth argument, t[5], is finger 2.
    const std::size_t fixed = hold ? 2 : (drag ? 4 : 1);
    if (args < fixed || args > fixed + 1 || !t[1].quoted) return wrongArgs(usage);
    cmd.text = t[1].text;
    double dx = 0, dy = 0;
    if (drag && (!ToNumber(t[2], dx) || !ToNumber(t[3], dy))) return wrongArgs(usage);
    cmd.point = {static_cast<float>(dx), static_cast<float>(dy)};
    if ((hold || drag) && (!ToNumber(t[fixed], cmd.seconds) || cmd.seconds < 0)) return wrongArgs(usage);
    // The field starts at -1, so the default finger has to be set here.
    cmd.number = 0;
    if (args == fixed + 1 && (!ToInt(t[fixed + 1], cmd.number) || cmd.number < 0)) return wrongArgs(usage);
    return true;
  }
  if (name == "waitfor") {
    cmd.kind = Kind::WaitFor;
    cmd.seconds = kDefaultWaitTimeout;
    // A time-out must be above zero, unlike the length of `wait` or `hold`, where 0 is accepted.
    if (args < 1 || args > 2 || !t[1].quoted || (args == 2 && (!ToNumber(t[2], cmd.seconds) || cmd.seconds <= 0)))
      return wrongArgs("waitfor \"LABEL\" [SECONDS]");
    cmd.text = t[1].text;
    return true;
  }
  if (name == "waitscene") {
    cmd.kind = Kind::WaitScene;
    cmd.seconds = kDefaultWaitTimeout;
    if (args < 1 || args > 2 || (args == 2 && (!ToNumber(t[2], cmd.seconds) || cmd.seconds <= 0)))
      return wrongArgs("waitscene NAME|INDEX [SECONDS]");
    if (t[1].quoted || !ToInt(t[1], cmd.number)) {
      // Restores the "by name" mark, because ToInt may have stored leading digits: `2nd` would
      // otherwise leave 2 here and be taken for a build index. A quoted `"3"` also comes this way
      // and is looked up as a name.
      cmd.number = -1;
      cmd.text = t[1].text;
    } else if (cmd.number < 0) {
      return wrongArgs("waitscene NAME|INDEX [SECONDS]");
    }
    return true;
  }
  if (name == "waitplayers") {
    cmd.kind = Kind::WaitPlayers;
    cmd.seconds = kDefaultWaitTimeout;
    if (args < 1 || args > 2 || !ToInt(t[1], cmd.number) || cmd.number < 1 ||
        (args == 2 && (!ToNumber(t[2], cmd.seconds) || cmd.seconds <= 0)))
      return wrongArgs("waitplayers N [SECONDS]");
    return true;
  }
  if (name == "move") {
    cmd.kind = Kind::Move;
    double x = 0, y = 0;
    // Each axis is limited by itself, so `move 1 1` passes although its length is about 1.41.
    if (args != 2 || !ToNumber(t[1], x) || !ToNumber(t[2], y) || std::fabs(x) > 1 || std::fabs(y) > 1)
      return wrongArgs("move X Y (each -1..1)");
    cmd.point = {static_cast<float>(x), static_cast<float>(y)};
    return true;
  }
  if (name == "walkto" || name == "face") {
    const bool walk = name == "walkto";
    cmd.kind = walk ? Kind::WalkTo : Kind::Face;
    cmd.seconds = kDefaultWaitTimeout;
    const std::string_view usage = walk ? "walkto X Z [SECONDS]" : "face DEGREES [SECONDS]";
    // Required arguments; an optional time-out follows them, at t[3] for walkto and t[2] for face.
    // For face `z` stays 0 and the heading travels in point.x.
    const std::size_t values = walk ? 2 : 1;
    double x = 0, z = 0;
    if (args < values || args > values + 1 || !ToNumber(t[1], x) || (walk && !ToNumber(t[2], z)) ||
        (args == values + 1 && (!ToNumber(t[values + 1], cmd.seconds) || cmd.seconds <= 0)))
      return wrongArgs(usage);
    cmd.point = {static_cast<float>(x), static_cast<float>(z)};
    return true;
  }
  if (name == "waitnear" || name == "aimat") {
    const bool near = name == "waitnear";
    cmd.kind = near ? Kind::WaitNear : Kind::AimAt;
    cmd.seconds = kDefaultWaitTimeout;
    const std::string_view usage = near ? "waitnear \"NAME\" X Z [SECONDS]" : "aimat \"NAME\" [SECONDS]";
    // Counts the name too, so the time-out is t[4] for waitnear and t[2] for aimat, whose point
    // stays (0, 0).
    const std::size_t values = near ? 3 : 1;
    double x = 0, z = 0;
    if (args < values || args > values + 1 || !t[1].quoted || t[1].text.empty() ||
        (near && (!ToNumber(t[2], x) || !ToNumber(t[3], z))) ||
        (args == values + 1 && (!ToNumber(t[values + 1], cmd.seconds) || cmd.seconds <= 0)))
      return wrongArgs(usage);
    cmd.text = t[1].text;
    cmd.point = {static_cast<float>(x), static_cast<float>(z)};
    return true;
  }
  if (name == "quit") {
    cmd.kind = Kind::Quit;
    if (args != 0) return wrongArgs("quit");
    return true;
  }
  problem = "unknown command \"" + name + "\"";
  return false;
}

}  // namespace

// `error` may be null when the caller does not need the message.
std::optional<Script> ParseScript(std::string_view text, std::string_view what, std::string* error) {
  Script script;
  int lineNumber = 0;
  std::size_t start = 0;
  // The `<=` lets empty text, and the empty rest after a final newline, run as one blank line that
  // adds no command. The break at the end of the text stops the loop there.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    // Blank and comment lines count too, so the number matches what an editor shows.
    ++lineNumber;
    std::vector<Token> tokens;
    std::string problem;
    ScriptCommand cmd;
    cmd.line = lineNumber;
    if (!Tokenize(line, tokens, problem) || (!tokens.empty() && !ParseCommand(tokens, cmd, problem))) {
      if (error != nullptr) *error = std::string(what) + ":" + std::to_string(lineNumber) + ": " + problem;
      return std::nullopt;
    }
    if (!tokens.empty()) script.commands.push_back(std::move(cmd));
    if (end == text.size()) break;
    start = end + 1;
  }
  return script;
}

// Gives the words a script would use. The three touch kinds share one command word, so their names
// include the phase. A new Kind needs its case here, or error messages show "?".
std::string_view CommandName(ScriptCommand::Kind kind) {
  using Kind = ScriptCommand::Kind;
  switch (kind) {
    case Kind::Wait: return "wait";
    case Kind::Press: return "press";
    case Kind::Click: return "click";
    case Kind::Type: return "type";
    case Kind::Clear: return "clear";
    case Kind::Key: return "key";
    case Kind::TouchBegin: return "touch begin";
    case Kind::TouchMove: return "touch move";
    case Kind::TouchEnd: return "touch end";
    case Kind::Tap: return "tap";
    case Kind::Hold: return "hold";
    case Kind::Drag: return "drag";
    case Kind::WaitFor: return "waitfor";
    case Kind::WaitScene: return "waitscene";
    case Kind::WaitPlayers: return "waitplayers";
    case Kind::Move: return "move";
    case Kind::WalkTo: return "walkto";
    case Kind::Face: return "face";
    case Kind::WaitNear: return "waitnear";
    case Kind::AimAt: return "aimat";
    case Kind::Quit: return "quit";
  }
  return "?";
}

}  // namespace skarnhold
