#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The saved progress: a typed key/value store. Reads come from an in-memory
// copy that is reloaded whenever another process has committed to the file;
// every set or delete is written through to SQLite (WAL) at once, so a killed
// process loses nothing a set had returned. Several processes may share one
// file: a busy file is waited for, and AddInt/TakeInt change a value in the
// file itself, so no process overwrites another's award. Only a damaged or
// foreign file is moved aside (the game goes on with empty progress); when the
// disk is full or the file cannot be written, the file is left as it is, one
// line is logged and the session goes on without saving. Not thread-safe: one
// owner, the game thread.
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

  // One atomic add in the file, saturating at INT_MAX / INT_MIN (a value of
  // another type counts as 0). Returns the new value.
  int AddInt(std::string_view key, int delta);
  // Atomic check-and-subtract: when the value (default 0) is at least amount,
  // subtracts it and returns true; otherwise returns false and changes nothing.
  bool TakeInt(std::string_view key, int amount);

  // Buying an item in one transaction: when `ownedKey` already holds 1 (another copy
  // of the game bought it meanwhile) nothing is paid; else `price` is taken from
  // `balanceKey` when it holds that much, and `ownedKey` is set to 1 with it.
  enum class Purchase { Bought, AlreadyOwned, CannotAfford };
  Purchase Buy(std::string_view ownedKey, std::string_view balanceKey, int price);

  // Every change made while a batch lives commits in one transaction when the
  // outermost batch ends: a kill keeps all of them or none. Nested batches join
  // the outer one. The file stays locked for writers meanwhile, so keep it short.
  class Batch {
   public:
    explicit Batch(Store& store);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    Store& store_;
  };

  // Large records kept by name in a table of their own (a best lap's poses): read
  // when asked for, never held in the copy. A store without a file keeps none.
  struct Record {
    int version = 0;
    double rank = 0.0;  // lower is better: a lap time
    std::vector<unsigned char> bytes;
  };
  // None when there is none; a row whose bytes do not match their checksum is
  // deleted, and `error` says so in one line.
  std::optional<Record> GetRecord(std::string_view name, std::string& error) const;
  // In one statement: writes `record` unless one of the same version and a lower
  // rank is stored under `name` (another copy's faster lap). True when written.
  bool PutRecordUnlessBetter(std::string_view name, const Record& record);
  void DeleteRecord(std::string_view name) const;

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Everything durable now (also against power loss, not only a killed process).
  void Flush();

  const std::string& Path() const { return path_; }
  // False when running memory-only: no path, the file could not be used, or
  // saving stopped after a write failed.
  bool IsPersistent() const { return db_ != nullptr; }

  // How long an operation waits for a file another process holds locked.
  static constexpr int kBusyWaitMs = 2000;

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

  // Ok: ready. Bad: the file is damaged or not ours and may be moved aside.
  // Keep: the file must be left alone (busy, I/O error, full disk, no
  // permission, cannot be created). ReadOnly: values loaded, nothing can be saved.
  enum class OpenResult { Ok, Bad, Keep, ReadOnly };

  void Open();
  OpenResult TryOpen(bool existed, std::string& error);
  OpenResult CreateOrCheckSchema(bool& fresh, std::string& error);
  bool MoveAside(std::string& movedTo, std::string& error) const;
  void MatchCompanionModes() const;
  bool LoadValues(Map& into, bool reportSkipped, std::string& error) const;
  void Close() const;
  // Reloads the copy when another connection has committed since the last look.
  void Refresh() const;
  void Put(std::string_view key, Value value);
  void WriteValue(std::string_view key, const Value& value);
  // A statement failed: busy is logged and the session keeps the value; any
  // other failure stops saving for the rest of the session.
  void WriteFailed(const std::string& what, int rc, std::string_view outcome) const;
  void StopSaving(const std::string& why) const;
  void BeginBatch();
  void EndBatch();

  std::string path_;
  // The copy and the connection change inside reads too (refresh, or saving
  // stops after a failed reload).
  mutable Map values_;
  mutable sqlite3* db_ = nullptr;
  mutable sqlite3_stmt* upsert_ = nullptr;
  mutable sqlite3_stmt* erase_ = nullptr;
  mutable sqlite3_stmt* eraseAll_ = nullptr;
  mutable sqlite3_stmt* dataVersion_ = nullptr;
  mutable long long seenVersion_ = -1;
  bool busy_ = false;  // the last open attempt met a lock
  int batchDepth_ = 0;
  bool batchOpen_ = false;  // the outermost batch holds an open transaction
};

}  // namespace engine
