// The store's file is text, one value a line:
//   skarnhold-store 1
//   s <key>=<text>      i <key>=<integer>      f <key>=<float>
//   end <number of values>
// Keys and texts escape backslash, '=', new line, carriage return and NUL, so any bytes
// round-trip. The closing line tells a complete file from a cut one.
#include "engine/store/key_value_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <type_traits>

#include "engine/core/float_chars.h"
#include "engine/core/log.h"

namespace engine {

namespace {
// Decode compares the whole first line with this, so a file with another number after the name is
// refused as well.
constexpr std::string_view kHeader = "skarnhold-store 1";

// Appends to `out` without clearing it. Escaping line breaks keeps a record on one line, and
// escaping '=' leaves the separator as the only bare one: key "a=b" with text "c" becomes "s
// a\==c" once Encode has added the type and separator.
void Escape(std::string_view text, std::string& out) {
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '=': out += "\\="; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\0': out += "\\0"; break;
      default: out += c;
    }
  }
}

// Reads escaped text up to an unescaped `stop` (or the end when stop is 0).
bool Unescape(std::string_view& in, char stop, std::string& out, std::string& error) {
  while (!in.empty()) {
    const char c = in.front();
    // The stop character stays at the front of `in` for the caller to remove. An escaped one never
    // gets here, because it is consumed together with its backslash below.
    if (stop != 0 && c == stop) return true;
    in.remove_prefix(1);
    if (c != '\\') {
      // Escape never writes a bare '=', so one inside a text means the line is damaged.
      if (c == '=') {
        error = "unescaped '='";
        return false;
      }
      out += c;
      continue;
    }
    if (in.empty()) {
      error = "escape at the end of the line";
      return false;
    }
    const char e = in.front();
    in.remove_prefix(1);
    switch (e) {
      case '\\': out += '\\'; break;
      case '=': out += '='; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case '0': out += '\0'; break;
      default: error = std::string("unknown escape \\") + e; return false;
    }
  }
  // The input ran out before the separator was found.
  if (stop != 0) {
    error = "missing '='";
    return false;
  }
  return true;
}

// Accepts a number only if it fills the whole text: "12x" stops at the 'x' and is refused, and so
// is 2147483648 for an int, which is out of range.
template <class T>
bool ParseNumber(std::string_view text, T& value) {
  if (text.empty()) return false;
  std::from_chars_result r{};
  if constexpr (std::is_floating_point_v<T>) {
    r = engine::FloatFromChars(text.data(), text.data() + text.size(), value);
  } else {
    r = std::from_chars(text.data(), text.data() + text.size(), value);
  }
  const auto [end, ec] = r;
  return ec == std::errc() && end == text.data() + text.size();
}

std::string NumberText(float v) {
  char buffer[32];
  const auto [end, ec] = engine::FloatToChars(buffer, buffer + sizeof buffer, v);  // shortest exact form
  return ec == std::errc() ? std::string(buffer, end) : "0";
}

// Call this straight after the failing call, since close and unlink can overwrite errno.
std::string ErrnoText() { return std::strerror(errno); }
}  // namespace

// The map is sorted by key, so equal contents give equal text. One integer "lives" of 3 becomes
// the header, "i lives=3" and "end 1".
std::string KeyValueStore::Encode(const std::map<std::string, Value, std::less<>>& values) {
  std::string out(kHeader);
  out += '\n';
  for (const auto& [key, value] : values) {
    if (const auto* s = std::get_if<std::string>(&value)) {
      out += "s ";
      Escape(key, out);
      out += '=';
      Escape(*s, out);
    } else if (const auto* i = std::get_if<int>(&value)) {
      out += "i ";
      Escape(key, out);
      out += '=';
      out += std::to_string(*i);
    } else {
      out += "f ";
      Escape(key, out);
      out += '=';
      out += NumberText(std::get<float>(value));
    }
    out += '\n';
  }
  out += "end " + std::to_string(values.size()) + "\n";
  return out;
}

// Goes through the text line by line and gives up at the first problem, so the result is the
// complete map or nothing. The error names the line, counted from 1.
std::optional<std::map<std::string, KeyValueStore::Value, std::less<>>> KeyValueStore::Decode(std::string_view text,
                                                                                              std::string* error) {
  std::map<std::string, Value, std::less<>> values;
  int lineNumber = 0;
  bool ended = false;
  std::string problem;
  auto fail = [&](const std::string& what) {
    if (error != nullptr) *error = "line " + std::to_string(lineNumber) + ": " + what;
    return std::nullopt;
  };
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t newline = text.find('\n');
    // Encode ends every line with a new line, the last one too, so a missing one means the file
    // was cut.
    if (newline == std::string_view::npos) return fail("the line is cut off");
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline + 1);
    if (ended) return fail("text after the end line");
    if (lineNumber == 1) {
      if (line != kHeader) return fail("not a store file");
      continue;
    }
    // This cannot be mistaken for a value, whose second character is a space.
    if (line.starts_with("end ")) {
      std::size_t count = 0;
      // The count catches whole lines that were lost. It is compared with the size of the map,
      // which works because duplicate keys are refused below.
      if (!ParseNumber(line.substr(4), count) || count != values.size()) return fail("the end line does not match");
      ended = true;
      continue;
    }
    if (line.size() < 2 || line[1] != ' ') return fail("expected a type letter and a space");
    const char type = line[0];
    line.remove_prefix(2);
    std::string key;
    if (!Unescape(line, '=', key, problem)) return fail(problem);
    // Unescape succeeded with '=' as its stop, so the line is not empty here. An empty key is
    // accepted.
    line.remove_prefix(1);  // the '='
    if (values.count(key) != 0) return fail("the key appears twice");
    if (type == 's') {
      std::string value;
      if (!Unescape(line, 0, value, problem)) return fail(problem);
      values.emplace(std::move(key), std::move(value));
    } else if (type == 'i') {
      int value = 0;
      if (!ParseNumber(line, value)) return fail("bad integer");
      values.emplace(std::move(key), value);
    } else if (type == 'f') {
      float value = 0;
      if (!ParseNumber(line, value)) return fail("bad float");
      values.emplace(std::move(key), value);
    } else {
      return fail(std::string("unknown type '") + type + "'");
    }
  }
  if (!ended) {
    ++lineNumber;
    // With no text at all the loop never ran and the counter is now 1; a file with only its header
    // gets 2 and the other message.
    return fail(lineNumber == 1 ? "empty file" : "the end line is missing");
  }
  return values;
}

KeyValueStore::KeyValueStore(std::string path, Log* log) : path_(std::move(path)), log_(log) {
  if (!path_.empty()) Load();
}

// Load clears the values first, so changes not yet saved to the old path are lost; call Save
// before this to keep them. An empty path leaves an empty store in memory.
void KeyValueStore::SetPath(std::string path) {
  path_ = std::move(path);
  Load();
}

bool KeyValueStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

// Deleting a key that is not there leaves dirty_ alone, so it causes no write on the next Save.
void KeyValueStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void KeyValueStore::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

// The fallback also covers a key that holds another type. The getters do not convert: after
// SetInt, both GetFloat and GetString return their fallback.
std::string KeyValueStore::GetString(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  const auto* s = std::get_if<std::string>(&it->second);
  return s != nullptr ? *s : std::string(fallback);
}

int KeyValueStore::GetInt(std::string_view key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const auto* i = std::get_if<int>(&it->second);
  return i != nullptr ? *i : fallback;
}

float KeyValueStore::GetFloat(std::string_view key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const auto* f = std::get_if<float>(&it->second);
  return f != nullptr ? *f : fallback;
}

// Replaces the old value whatever its type was. The setters mark the store dirty even when the
// value is the same as before.
void KeyValueStore::SetString(std::string_view key, std::string_view value) {
  values_.insert_or_assign(std::string(key), Value(std::string(value)));
  dirty_ = true;
}

void KeyValueStore::SetInt(std::string_view key, int value) {
  values_.insert_or_assign(std::string(key), Value(value));
  dirty_ = true;
}

void KeyValueStore::SetFloat(std::string_view key, float value) {
  values_.insert_or_assign(std::string(key), Value(value));
  dirty_ = true;
}

bool KeyValueStore::Save() {
  // A store without a path reports success and stays dirty, since nothing was written.
  if (!dirty_ || path_.empty()) return true;
  auto complain = [this](const std::string& what) {
    if (log_ != nullptr) log_->Error("store: cannot save " + path_ + ": " + what);
    return false;
  };
  namespace fs = std::filesystem;
  const fs::path target(path_);
  // The temporary file has to be in the target's own directory, because rename cannot move a file
  // between file systems. A bare file name has no parent path, so "." stands in.
  const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code ec;
  fs::create_directories(directory, ec);
  if (ec) return complain(ec.message());

  // The new contents go to a temporary file beside the old one, reach the disk, and only then
  // take its name: a crash at any point leaves either the old file or the new one.
  std::string temp = (directory / (target.filename().string() + ".XXXXXX")).string();
  // mkstemp replaces the X characters in place, so `temp` holds the real name from here on, for
  // the unlink and rename calls.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return complain(ErrnoText());
  const std::string text = Encode(values_);
  std::size_t written = 0;
  // write may take only part of the data, so the loop goes on from where it stopped. A signal
  // before any byte was written just repeats the call, while a result of 0 counts as a failure and
  // so cannot loop forever.
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The reason is saved before close and unlink, which may change errno.
      const std::string why = n < 0 ? ErrnoText() : "short write";
      ::close(fd);
      ::unlink(temp.c_str());
      return complain(why);
    }
    written += static_cast<std::size_t>(n);
  }
  // This must come before the rename; otherwise the new name could reach the disk ahead of the
  // contents.
  if (::fsync(fd) != 0) {
    const std::string why = ErrnoText();
    ::close(fd);
    ::unlink(temp.c_str());
    return complain(why);
  }
  // Some file systems report a failed write only at close, so the old file is not replaced until
  // this succeeds.
  if (::close(fd) != 0) {
    const std::string why = ErrnoText();
    ::unlink(temp.c_str());
    return complain(why);
  }
  if (::rename(temp.c_str(), path_.c_str()) != 0) {
    const std::string why = ErrnoText();
    ::unlink(temp.c_str());
    return complain(why);
  }
  // The rename itself reaches the disk with the directory.
  if (const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  // Reached only after the rename. An earlier failure leaves the store dirty, so the next Save
  // tries again.
  dirty_ = false;
  return true;
}

// Clears first, so every early return leaves an empty store that is not dirty. A damaged file
// therefore stays on disk until a later change is saved over it.
void KeyValueStore::Load() {
  values_.clear();
  dirty_ = false;
  if (path_.empty()) return;
  auto warn = [this](const std::string& what) {
    if (log_ != nullptr) log_->Warning("store: " + what + "; starting with an empty store");
  };
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    warn("cannot read " + path_);
    return;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    warn("cannot read " + path_);
    return;
  }
  std::string error;
  // The temporary text lives until Decode returns, and the decoded map owns its strings, so no
  // view outlives it.
  auto decoded = Decode(buffer.str(), &error);
  if (!decoded) {
    warn(path_ + " is damaged (" + error + ")");
    return;
  }
  values_ = std::move(*decoded);
}

}  // namespace engine
