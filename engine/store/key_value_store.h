#pragma once
// The persistent key-value store: strings, integers and floats in one file, replaced atomically
// on save (temporary file, flush, rename), so a crash mid-save keeps the previous contents.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Log;

class KeyValueStore {
 public:
  using Value = std::variant<std::string, int, float>;

  // An empty path keeps the store in memory only.
  explicit KeyValueStore(std::string path = {}, Log* log = nullptr);

  const std::string& Path() const { return path_; }
  // Points the store at another file and loads it.
  void SetPath(std::string path);

  [[nodiscard]] bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  [[nodiscard]] std::string GetString(std::string_view key, std::string_view fallback = {}) const;
  [[nodiscard]] int GetInt(std::string_view key, int fallback = 0) const;
  [[nodiscard]] float GetFloat(std::string_view key, float fallback = 0) const;
  void SetString(std::string_view key, std::string_view value);
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);

  // Writes the file if anything changed since the last save. Returns false (and logs) when the
  // file cannot be written; the previous file stays as it was.
  bool Save();
  // Re-reads the file; a missing or unreadable file gives an empty store and one warning line.
  void Load();

  // The file format, exposed for tests.
  [[nodiscard]] static std::string Encode(const std::map<std::string, Value, std::less<>>& values);
  [[nodiscard]] static std::optional<std::map<std::string, Value, std::less<>>> Decode(std::string_view text,
                                                                                       std::string* error);

 private:
  std::string path_;
  Log* log_;
  std::map<std::string, Value, std::less<>> values_;
  bool dirty_ = false;
};

}  // namespace engine
