#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The saved progress: a typed key/value store. Reads come from an in-memory
// copy; every set or delete is written through to SQLite (WAL) at once, so a
// killed process loses nothing a set had returned. A bad file is moved aside
// and the game goes on with empty progress; a failed write is logged and the
// in-memory value kept. Not thread-safe: one owner, the game thread.
class Store {
 public:
  // path "" = memory only (no file). Otherwise opens/creates the SQLite file.
  explicit Store(std::string path = "");
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // A key stored with another type reads as the default.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;

  // Setting a key with a new type replaces it.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Everything durable now (also against power loss, not only a killed process).
  void Flush();

  const std::string& Path() const { return path_; }
  // False when running memory-only (no path, or the file could not be used).
  bool IsPersistent() const { return db_ != nullptr; }

  // $DRIFT_STORE if set, else $XDG_DATA_HOME/drift/progress.db, else
  // ~/.local/share/drift/progress.db; creates the folder.
  static std::string DefaultPath();

 private:
  enum class Type { Int = 0, Float = 1, String = 2 };
  using Value = std::variant<int, float, std::string>;

  // Lets the map be searched with a string_view without building a string.
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Map = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

  // Ok: ready. Bad: the file is unusable and may be moved aside. Keep: the
  // file must be left alone (busy, not a regular file, cannot be created).
  // ReadOnly: values loaded, but nothing can be saved.
  enum class OpenResult { Ok, Bad, Keep, ReadOnly };

  void Open();
  OpenResult TryOpen(bool existed, std::string& error);
  bool MoveAside(std::string& movedTo, std::string& error) const;
  bool LoadValues(std::string& error);
  void Close();
  Value& Slot(std::string_view key);
  void WriteValue(std::string_view key, const Value& value);
  void WriteFailed(const std::string& what, std::string_view outcome);

  std::string path_;
  Map values_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* eraseAll_ = nullptr;
};

}  // namespace engine
