#include "engine/store/store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <thread>

#include "engine/core/binary_io.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Marks a file as ours, so a foreign SQLite file is never written into.
constexpr int kApplicationId = 0x44524654;  // "DRFT"
constexpr int kSchemaVersion = 1;

// Runs inside the creating transaction.
const char* const kCreateSchema =
    "PRAGMA application_id=1146242644;"
    "PRAGMA user_version=1;"
    // value has no declared type so SQLite keeps each value's own storage class.
    "CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;";
static_assert(kApplicationId == 1146242644);
// Added beside the values without a new schema version: older games ignore it.
const char* const kCreateRecords =
    "CREATE TABLE IF NOT EXISTS records(name TEXT PRIMARY KEY NOT NULL, version INTEGER NOT NULL,"
    " rank REAL NOT NULL, checksum INTEGER NOT NULL, bytes BLOB NOT NULL);";

std::uint32_t Checksum(const std::vector<unsigned char>& bytes) {
  return binary::Hash(binary::kHashStart, bytes.data(), bytes.size());
}

// Files SQLite keeps next to the database; they belong to it and move with it.
const char* const kCompanions[] = {"-wal", "-shm", "-journal"};

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  // SQLITE_ROW, SQLITE_DONE or an error.
  int Step() { return rc_ == SQLITE_OK ? sqlite3_step(stmt_) : rc_; }
  sqlite3_stmt* Get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_;
};

// What a failed SQLite call means for the file.
enum class Fault { Busy, Damage, Other };

Fault Classify(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Fault::Busy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return Fault::Damage;
    default:  // I/O, full disk, permission, out of memory...: the file may be fine
      return Fault::Other;
  }
}

std::string ErrorText(sqlite3* db, int rc) {
  if (db && sqlite3_errcode(db) == rc) return sqlite3_errmsg(db);
  return sqlite3_errstr(rc);
}

// Runs a pragma or query whose first column of the first row is wanted.
int QueryText(sqlite3* db, const char* sql, std::string& out) {
  Statement s(db, sql);
  int rc = s.Step();
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(s.Get(), 0);
    out = text ? reinterpret_cast<const char*>(text) : "";
    return SQLITE_OK;
  }
  if (rc == SQLITE_DONE) {
    out.clear();
    return SQLITE_OK;
  }
  return rc;
}

bool SameValue(const std::variant<int, float, std::string>& a, const std::variant<int, float, std::string>& b) {
  if (a.index() != b.index()) return false;
  // Floats by their bits: -0 is not 0, and a NaN equals itself.
  if (const float* f = std::get_if<float>(&a)) return std::memcmp(f, &std::get<float>(b), sizeof *f) == 0;
  return a == b;
}

int Saturate(long long v) {
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

// Renames without ever replacing an existing file.
bool RenameNoReplace(const std::string& from, const std::string& to, int& err) {
#ifdef __EMSCRIPTEN__
  // The browser's file system has neither RENAME_NOREPLACE nor hard links; the page
  // is one thread and one tab holds the store, so nothing comes between look and move.
  if (access(to.c_str(), F_OK) == 0) {
    err = EEXIST;
    return false;
  }
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  err = errno;
  return false;
#else
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  err = errno;
  if (err != EINVAL && err != ENOSYS) return false;
  // File systems without RENAME_NOREPLACE: link() refuses an existing target too.
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return true;
  }
  err = errno;
  return false;
#endif
}

}  // namespace

Store::Store(std::string path) : path_(std::move(path)) {
  // Even a store that cannot be written holds the player's progress: no output may replace it.
  OutputFile::Protect(path_);
  if (!path_.empty()) Open();
}

Store::~Store() {
  Close();
  OutputFile::Unprotect(path_);
}

void Store::Close() const {
  for (sqlite3_stmt** s : {&upsert_, &erase_, &eraseAll_, &dataVersion_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  // close_v2: the connection really goes even if a statement is still being finalized.
  // An open transaction is rolled back.
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void Store::Open() {
  std::error_code ec;
  fs::file_status status = fs::status(path_, ec);
  bool existed = fs::exists(status);
  if (existed && !fs::is_regular_file(status)) {
    Log::Error("Store: " + path_ + " is not a regular file; progress is not saved in this session");
    return;
  }
  if (!existed) {
    fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
  } else {
    MatchCompanionModes();
  }

  // Some lock conflicts (two copies switching a new file to WAL at once) come
  // back at once instead of waiting: try again for as long as a lock is waited for.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyWaitMs);
  std::string error;
  OpenResult result = TryOpen(existed, error);
  while (result == OpenResult::Keep && busy_ && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    existed = fs::exists(path_, ec);
    result = TryOpen(existed, error);
  }
  if (result == OpenResult::Ok) return;
  if (result == OpenResult::ReadOnly) {
    Log::Error("Store: progress file " + path_ +
               " is read-only; progress is loaded but not saved in this session");
    return;
  }
  if (result == OpenResult::Keep || !existed) {
    Log::Error(OneLine("Store: cannot use progress file " + path_ + " (" + error +
                       "); the file is left as it is and progress is not saved in this session"));
    return;
  }

  std::string movedTo, moveError;
  if (!MoveAside(movedTo, moveError)) {
    Log::Error(OneLine("Store: progress file " + path_ + " is unusable (" + error +
                       ") and could not be moved aside (" + moveError +
                       "); progress is not saved in this session"));
    return;
  }
  std::string freshError;
  result = TryOpen(false, freshError);
  if (result != OpenResult::Ok) {
    Close();
    values_.clear();
    Log::Error(OneLine("Store: progress file " + path_ + " is unusable (" + error + "); moved it to " +
                       movedTo + ", but a new file cannot be created (" + freshError +
                       "); progress is not saved in this session"));
    return;
  }
  Log::Error(OneLine("Store: progress file " + path_ + " is unusable (" + error + "); moved it to " + movedTo +
                     " and started with empty progress"));
}

Store::OpenResult Store::TryOpen(bool existed, std::string& error) {
  Close();
  values_.clear();
  // Only damage (or a file that is not ours) may move a file aside, and only a
  // file that was there before; busy, I/O, full-disk and permission errors keep it.
  busy_ = false;
  auto fail = [&](int rc) {
    error = ErrorText(db_, rc);
    busy_ = Classify(rc) == Fault::Busy;
    Close();
    values_.clear();
    return existed && Classify(rc) == Fault::Damage ? OpenResult::Bad : OpenResult::Keep;
  };
  auto refuse = [&](std::string why, OpenResult kind) {
    error = std::move(why);
    Close();
    values_.clear();
    return kind;
  };

  // A name starting with "file:" could be read as a URI with options if SQLite has URIs on.
  std::string name = path_.rfind("file:", 0) == 0 ? "./" + path_ : path_;
  int rc = sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyWaitMs);
  // Until the file is known to be ours and sound, nothing may be written to it,
  // not even the checkpoint SQLite does on close.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if ((rc = sqlite3_exec(db_, "PRAGMA query_only=ON", nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);

  std::string check;
  if ((rc = QueryText(db_, "PRAGMA quick_check", check)) != SQLITE_OK) return fail(rc);
  if (check != "ok") return refuse("damaged: " + check, OpenResult::Bad);
  bool fresh = false;
  OpenResult schema = CreateOrCheckSchema(fresh, error);
  if (schema != OpenResult::Ok) return schema;

  if (sqlite3_db_readonly(db_, "main") == 1) {
    if (fresh) return fail(SQLITE_READONLY);
    if (!LoadValues(values_, true, error)) return fail(sqlite3_errcode(db_));
    Close();
    return OpenResult::ReadOnly;
  }

  if ((rc = sqlite3_exec(db_, "PRAGMA query_only=OFF", nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
  std::string mode;
  if ((rc = QueryText(db_, "PRAGMA journal_mode=WAL", mode)) != SQLITE_OK) return fail(rc);
  if (mode != "wal") return refuse("cannot switch to WAL mode (" + mode + ")", OpenResult::Keep);
  // NORMAL in WAL mode: a commit survives a killed process; Flush() adds power-loss safety.
  if ((rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
    return fail(rc);

  if (fresh) {
    // Another copy of the game may be creating the same file right now: the
    // write lock decides who creates it, the other one finds it made.
    if ((rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
    schema = CreateOrCheckSchema(fresh, error);
    if (schema != OpenResult::Ok) return schema;  // closing rolls back
    if (fresh && (rc = sqlite3_exec(db_, kCreateSchema, nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
    if ((rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
  }
  if (!fresh && !LoadValues(values_, true, error)) return fail(sqlite3_errcode(db_));
  if ((rc = sqlite3_exec(db_, kCreateRecords, nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);

  const char* upsert =
      "INSERT INTO progress(key, type, value) VALUES(?1, ?2, ?3) "
      "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
  if ((rc = sqlite3_prepare_v2(db_, upsert, -1, &upsert_, nullptr)) != SQLITE_OK ||
      (rc = sqlite3_prepare_v2(db_, "DELETE FROM progress WHERE key = ?1", -1, &erase_, nullptr)) != SQLITE_OK ||
      (rc = sqlite3_prepare_v2(db_, "DELETE FROM progress", -1, &eraseAll_, nullptr)) != SQLITE_OK ||
      (rc = sqlite3_prepare_v2(db_, "PRAGMA data_version", -1, &dataVersion_, nullptr)) != SQLITE_OK)
    return fail(rc);
  seenVersion_ = -1;
  Refresh();  // notes the version the copy was loaded at
  if (!db_) return OpenResult::Keep;
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return OpenResult::Ok;
}

// fresh: the file holds nothing yet. Ok when fresh or ours.
Store::OpenResult Store::CreateOrCheckSchema(bool& fresh, std::string& error) {
  long long appId = 0, version = 0, objects = 0;
  int rc;
  {
    // One statement, one snapshot: another copy of the game may be creating the file.
    Statement s(db_,
                "SELECT (SELECT application_id FROM pragma_application_id),"
                " (SELECT user_version FROM pragma_user_version), (SELECT count(*) FROM sqlite_schema)");
    rc = s.Step();
    if (rc == SQLITE_ROW) {
      appId = sqlite3_column_int64(s.Get(), 0);
      version = sqlite3_column_int64(s.Get(), 1);
      objects = sqlite3_column_int64(s.Get(), 2);
      rc = SQLITE_OK;
    }
  }
  if (rc != SQLITE_OK) {
    error = ErrorText(db_, rc);
    busy_ = Classify(rc) == Fault::Busy;
    Close();
    return Classify(rc) == Fault::Damage ? OpenResult::Bad : OpenResult::Keep;
  }
  fresh = appId == 0 && version == 0 && objects == 0;
  if (fresh) return OpenResult::Ok;
  auto refuse = [&](const char* why) {
    error = why;
    Close();
    return OpenResult::Bad;
  };
  if (appId != kApplicationId || version != kSchemaVersion) return refuse("not a progress file of this game");
  std::string columns;
  {
    Statement info(db_, "SELECT name FROM pragma_table_info('progress') ORDER BY cid");
    while ((rc = info.Step()) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(info.Get(), 0);
      columns += text ? reinterpret_cast<const char*>(text) : "";
      columns += ',';
    }
  }
  if (rc != SQLITE_DONE) {
    error = ErrorText(db_, rc);
    busy_ = Classify(rc) == Fault::Busy;
    Close();
    return Classify(rc) == Fault::Damage ? OpenResult::Bad : OpenResult::Keep;
  }
  if (columns != "key,type,value,") return refuse("unexpected table layout");
  return OpenResult::Ok;
}

bool Store::LoadValues(Map& into, bool reportSkipped, std::string& error) const {
  Statement rows(db_, "SELECT key, type, value FROM progress");
  int skipped = 0;
  int rc;
  while ((rc = rows.Step()) == SQLITE_ROW) {
    sqlite3_stmt* s = rows.Get();
    const unsigned char* keyText = sqlite3_column_text(s, 0);
    if (!keyText) {
      ++skipped;
      continue;
    }
    std::string key(reinterpret_cast<const char*>(keyText), static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    long long type = sqlite3_column_int64(s, 1);
    int storage = sqlite3_column_type(s, 2);
    if (type == static_cast<long long>(Type::Int) && storage == SQLITE_INTEGER) {
      long long v = sqlite3_column_int64(s, 2);
      if (v < INT_MIN || v > INT_MAX) {
        ++skipped;
        continue;
      }
      into.insert_or_assign(std::move(key), static_cast<int>(v));
    } else if (type == static_cast<long long>(Type::Float) &&
               (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER || storage == SQLITE_NULL)) {
      // SQLite stores a NaN as NULL.
      float v = storage == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                       : static_cast<float>(sqlite3_column_double(s, 2));
      into.insert_or_assign(std::move(key), v);
    } else if (type == static_cast<long long>(Type::String) && (storage == SQLITE_TEXT || storage == SQLITE_BLOB)) {
      const void* data = storage == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(s, 2))
                                                : sqlite3_column_blob(s, 2);
      std::size_t size = static_cast<std::size_t>(sqlite3_column_bytes(s, 2));
      into.insert_or_assign(std::move(key), std::string(data ? static_cast<const char*>(data) : "", size));
    } else {
      ++skipped;
    }
  }
  if (rc != SQLITE_DONE) {
    error = ErrorText(db_, rc);
    return false;
  }
  if (skipped > 0 && reportSkipped)
    Log::Error("Store: skipped " + std::to_string(skipped) + " unreadable entries in " + path_ +
               "; they read as defaults");
  return true;
}

void Store::Refresh() const {
  if (!db_) return;
  // data_version changes only when another connection has committed: one cheap
  // look at the shared WAL index per read.
  int rc = sqlite3_step(dataVersion_);
  long long version = rc == SQLITE_ROW ? sqlite3_column_int64(dataVersion_, 0) : -1;
  sqlite3_reset(dataVersion_);
  if (rc != SQLITE_ROW) {
    if (Classify(rc) != Fault::Busy)
      StopSaving("could not read " + path_ + " (" + ErrorText(db_, rc) + ")");
    return;
  }
  if (version == seenVersion_) return;
  Map fresh;
  std::string error;
  if (!LoadValues(fresh, false, error)) {
    if (Classify(sqlite3_errcode(db_)) != Fault::Busy) StopSaving("could not read " + path_ + " (" + error + ")");
    return;
  }
  values_.swap(fresh);
  seenVersion_ = version;
}

int Store::GetInt(std::string_view key, int defaultValue) const {
  Refresh();
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : defaultValue;
}

float Store::GetFloat(std::string_view key, float defaultValue) const {
  Refresh();
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : defaultValue;
}

std::string Store::GetString(std::string_view key, std::string_view defaultValue) const {
  Refresh();
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(defaultValue);
}

bool Store::HasKey(std::string_view key) const {
  Refresh();
  return values_.find(key) != values_.end();
}

void Store::SetInt(std::string_view key, int value) { Put(key, value); }
void Store::SetFloat(std::string_view key, float value) { Put(key, value); }
void Store::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }

void Store::Put(std::string_view key, Value value) {
  Refresh();
  auto it = values_.find(key);
  if (it != values_.end()) {
    // An unchanged value is not written again.
    if (SameValue(it->second, value)) return;
    it->second = std::move(value);
  } else {
    it = values_.emplace(std::string(key), std::move(value)).first;
  }
  WriteValue(key, it->second);
}

int Store::AddInt(std::string_view key, int delta) {
  Batch batch(*this);  // the read and the write see no other writer in between
  int next = Saturate(static_cast<long long>(GetInt(key)) + delta);
  SetInt(key, next);
  return next;
}

bool Store::TakeInt(std::string_view key, int amount) {
  Batch batch(*this);
  int current = GetInt(key);
  if (current < amount) return false;
  if (amount != 0) SetInt(key, Saturate(static_cast<long long>(current) - amount));
  return true;
}

Store::Purchase Store::Buy(std::string_view ownedKey, std::string_view balanceKey, int price) {
  // The write lock is taken first, so the ownership read is the file's as it is now.
  Batch batch(*this);
  if (GetInt(ownedKey) == 1) return Purchase::AlreadyOwned;
  if (price < 0 || !TakeInt(balanceKey, price)) return Purchase::CannotAfford;
  SetInt(ownedKey, 1);
  return Purchase::Bought;
}

Store::Batch::Batch(Store& store) : store_(store) { store_.BeginBatch(); }
Store::Batch::~Batch() { store_.EndBatch(); }

void Store::BeginBatch() {
  if (batchDepth_++ > 0 || !db_) return;
  // IMMEDIATE takes the write lock now (waiting for it if busy), so what the
  // batch reads stays true until it commits.
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  batchOpen_ = rc == SQLITE_OK;
  if (!batchOpen_)
    WriteFailed("start a transaction in", rc, "its changes are saved one by one");
}

void Store::EndBatch() {
  if (--batchDepth_ > 0 || !batchOpen_) return;
  batchOpen_ = false;
  if (!db_) return;  // saving stopped inside the batch; closing rolled it back
  int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    WriteFailed("commit to", rc, "the changes are kept for this session only");
    if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

void Store::WriteValue(std::string_view key, const Value& value) {
  if (!db_) return;
  // An empty view may have a null data pointer, which SQLite would bind as NULL.
  const char* keyData = key.data() ? key.data() : "";
  sqlite3_bind_text64(upsert_, 1, keyData, key.size(), SQLITE_STATIC, SQLITE_UTF8);
  sqlite3_bind_int(upsert_, 2, static_cast<int>(value.index()));
  if (const int* i = std::get_if<int>(&value)) {
    sqlite3_bind_int(upsert_, 3, *i);
  } else if (const float* f = std::get_if<float>(&value)) {
    if (std::isnan(*f))
      sqlite3_bind_null(upsert_, 3);
    else
      sqlite3_bind_double(upsert_, 3, static_cast<double>(*f));
  } else {
    const std::string& s = std::get<std::string>(value);
    sqlite3_bind_text64(upsert_, 3, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
  }
  int rc = sqlite3_step(upsert_);
  sqlite3_reset(upsert_);
  sqlite3_clear_bindings(upsert_);
  if (rc != SQLITE_DONE) WriteFailed("save \"" + std::string(key) + "\" to", rc, "the value is kept for this session only");
}

std::optional<Store::Record> Store::GetRecord(std::string_view name, std::string& error) const {
  if (!db_) return std::nullopt;
  Statement s(db_, "SELECT version, rank, checksum, bytes FROM records WHERE name = ?1");
  sqlite3_bind_text64(s.Get(), 1, name.data() ? name.data() : "", name.size(), SQLITE_STATIC, SQLITE_UTF8);
  const int rc = s.Step();
  if (rc != SQLITE_ROW) {
    if (rc != SQLITE_DONE) error = OneLine("cannot read \"" + std::string(name) + "\" from " + OneLine(path_) + " (" + ErrorText(db_, rc) + ")");
    return std::nullopt;
  }
  Record record;
  record.version = sqlite3_column_int(s.Get(), 0);
  record.rank = sqlite3_column_double(s.Get(), 1);
  const long long checksum = sqlite3_column_int64(s.Get(), 2);
  const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(s.Get(), 3));
  record.bytes.assign(bytes, bytes + sqlite3_column_bytes(s.Get(), 3));
  if (checksum != static_cast<long long>(Checksum(record.bytes))) {
    error = OneLine("\"" + std::string(name) + "\" in " + OneLine(path_) + " is damaged (its checksum does not match); dropped it");
    DeleteRecord(name);
    return std::nullopt;
  }
  return record;
}

bool Store::PutRecordUnlessBetter(std::string_view name, const Record& record) {
  if (!db_) return false;
  Statement s(db_,
              "INSERT INTO records(name, version, rank, checksum, bytes) VALUES(?1, ?2, ?3, ?4, ?5) "
              "ON CONFLICT(name) DO UPDATE SET version = excluded.version, rank = excluded.rank,"
              " checksum = excluded.checksum, bytes = excluded.bytes "
              "WHERE excluded.rank < records.rank OR excluded.version != records.version");
  sqlite3_bind_text64(s.Get(), 1, name.data() ? name.data() : "", name.size(), SQLITE_STATIC, SQLITE_UTF8);
  sqlite3_bind_int(s.Get(), 2, record.version);
  sqlite3_bind_double(s.Get(), 3, record.rank);
  sqlite3_bind_int64(s.Get(), 4, static_cast<long long>(Checksum(record.bytes)));
  sqlite3_bind_blob64(s.Get(), 5, record.bytes.data(), record.bytes.size(), SQLITE_STATIC);
  const int rc = s.Step();
  if (rc != SQLITE_DONE) {
    WriteFailed("save \"" + std::string(name) + "\" to", rc, "it is kept for this session only");
    return false;
  }
  return sqlite3_changes(db_) > 0;
}

void Store::DeleteRecord(std::string_view name) const {
  if (!db_) return;
  Statement s(db_, "DELETE FROM records WHERE name = ?1");
  sqlite3_bind_text64(s.Get(), 1, name.data() ? name.data() : "", name.size(), SQLITE_STATIC, SQLITE_UTF8);
  const int rc = s.Step();
  if (rc != SQLITE_DONE) WriteFailed("delete \"" + std::string(name) + "\" from", rc, "it stays");
}

void Store::DeleteKey(std::string_view key) {
  Refresh();
  auto it = values_.find(key);
  if (it == values_.end()) return;  // nothing to delete, in the copy or the file
  values_.erase(it);
  if (!db_) return;
  const char* keyData = key.data() ? key.data() : "";
  sqlite3_bind_text64(erase_, 1, keyData, key.size(), SQLITE_STATIC, SQLITE_UTF8);
  int rc = sqlite3_step(erase_);
  sqlite3_reset(erase_);
  sqlite3_clear_bindings(erase_);
  if (rc != SQLITE_DONE) WriteFailed("delete \"" + std::string(key) + "\" from", rc, "it is gone for this session only");
}

void Store::DeleteAll() {
  values_.clear();
  if (!db_) return;
  int rc = sqlite3_step(eraseAll_);
  sqlite3_reset(eraseAll_);
  if (rc != SQLITE_DONE) WriteFailed("delete all keys from", rc, "they are gone for this session only");
}

void Store::WriteFailed(const std::string& what, int rc, std::string_view outcome) const {
  std::string line = "could not " + what + " " + path_ + " (" + ErrorText(db_, rc) + ")";
  // A file held by another copy of the game for longer than we wait: this one
  // change stays in memory, later ones are tried again.
  if (Classify(rc) == Fault::Busy) {
    Log::Error(OneLine("Store: " + line + "; " + std::string(outcome)));
    return;
  }
  StopSaving(line);
}

// Full disk, I/O or permission trouble: the file is left exactly as it is (it
// still holds everything saved so far) and the game runs on from memory.
void Store::StopSaving(const std::string& why) const {
  Log::Error(OneLine("Store: " + why + "; the file is left as it is and progress is no longer saved in this session"));
  Close();
}

void Store::Flush() {
  if (!db_) return;
  // With synchronous=NORMAL a checkpoint syncs the WAL and then the database file.
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (Classify(rc) == Fault::Busy) {
    // Other copies are reading or writing: not a fault. Every commit is in the WAL;
    // syncing it makes them durable, and a later quiet flush truncates it.
    rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (Classify(rc) == Fault::Busy) rc = SQLITE_OK;
    const int wal = open((path_ + "-wal").c_str(), O_RDONLY | O_CLOEXEC);
    if (wal >= 0) {
      if (fsync(wal) != 0) rc = SQLITE_IOERR_FSYNC;
      close(wal);
    }
  }
  if (rc != SQLITE_OK) Log::Error(OneLine("Store: could not flush " + path_ + " (" + ErrorText(db_, rc) + ")"));
}

// SQLite makes its -wal and -shm files with the database's mode: a store once opened
// while read-only leaves them read-only, and its shared memory would keep the store
// from being written after the player made the file writable again. They are ours:
// they follow the database's mode again (a chmod, so copies running now are not disturbed).
void Store::MatchCompanionModes() const {
  struct stat db {};
  if (stat(path_.c_str(), &db) != 0 || access(path_.c_str(), W_OK) != 0) return;
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string companion = path_ + suffix;
    struct stat s {};
    if (lstat(companion.c_str(), &s) != 0 || !S_ISREG(s.st_mode) || s.st_uid != geteuid()) continue;
    const mode_t wanted = db.st_mode & 0666;
    if ((s.st_mode & 0666) == wanted) continue;
    if (chmod(companion.c_str(), wanted) == 0)
      Log::Info("Store: " + OneLine(companion) + " was left read-only; it follows " + OneLine(path_) + " again");
  }
}

bool Store::MoveAside(std::string& movedTo, std::string& error) const {
  std::string stamp = path_ + ".corrupt-" + Timestamp();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string target = attempt == 0 ? stamp : stamp + "-" + std::to_string(attempt);
    std::error_code ec;
    bool companionsFree = true;
    for (const char* suffix : kCompanions)
      if (fs::exists(fs::symlink_status(target + suffix, ec))) companionsFree = false;
    if (!companionsFree) continue;
    int err = 0;
    if (!RenameNoReplace(path_, target, err)) {
      if (err == EEXIST) continue;
      error = std::strerror(err);
      return false;
    }
    // The journal or WAL may hold part of the data, and a stale one must not be
    // replayed into the new file: they go along with the moved file.
    for (const char* suffix : kCompanions) {
      std::string from = path_ + suffix;
      if (!fs::exists(fs::symlink_status(from, ec))) continue;
      if (!RenameNoReplace(from, target + suffix, err)) {
        error = "moved " + target + " but not " + from + ": " + std::strerror(err);
        movedTo = target;
        return false;
      }
    }
    movedTo = target;
    return true;
  }
  error = "no free name next to it";
  return false;
}

std::string Store::DefaultPath() {
  const char* store = std::getenv("DRIFT_STORE");
  if (store && *store) return store;

  fs::path dir;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The XDG rules say a relative value is to be ignored.
  if (xdg && *xdg && fs::path(xdg).is_absolute()) {
    dir = fs::path(xdg) / "drift";
  } else {
    std::string home;
    if (const char* env = std::getenv("HOME"); env && *env) {
      home = env;
    } else {
      passwd entry{};
      passwd* found = nullptr;
      char buf[4096];
      if (getpwuid_r(getuid(), &entry, buf, sizeof buf, &found) == 0 && found && found->pw_dir)
        home = found->pw_dir;
    }
    if (home.empty()) {
      Log::Error("Store: no home folder found; progress is kept in memory only");
      return "";
    }
    dir = fs::path(home) / ".local" / "share" / "drift";
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) Log::Error("Store: cannot create folder " + dir.string() + " (" + ec.message() + ")");
  return (dir / "progress.db").string();
}

}  // namespace engine
