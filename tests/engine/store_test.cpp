#include "engine/store/store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/log.h"
#include "support/runtime_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using engine::Store;
using Value = std::variant<int, float, std::string>;

// Binary mode keeps the bytes exact. A file that cannot be opened reads as an empty string, so
// callers that need content check for it.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL through a connection of its own, past the Store. A failed ASSERT returns from this
// helper only and the calling test goes on.
void ExecSql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  // The message belongs to SQLite, so it is copied first; freeing and closing then happen before
  // the ASSERT, which may return early.
  std::string text = message ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << text;
}

// Files in dir whose name starts with prefix, sorted.
std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
  // Looking backwards from position 0 can only match at the start of the name, and an empty prefix
  // matches every entry.
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  return found;
}

// The moved-aside database files, without the SQLite side files that go with them.
std::vector<fs::path> MovedAside(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& p : FilesStartingWith(dir, "progress.db.corrupt-")) {
    std::string name = p.filename().string();
    bool side = false;
    // A side file keeps the suffix at the very end of the moved name, so the ending tells it from
    // the database itself.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) side = side || name.ends_with(suffix);
    if (!side) found.push_back(p);
  }
  return found;
}

// The type held by the variant picks the setter, so 1.0f goes to SetFloat and "1" to SetString
// without conversion.
void Set(Store& store, const std::string& key, const Value& v) {
  if (auto i = std::get_if<int>(&v))
    store.SetInt(key, *i);
  else if (auto f = std::get_if<float>(&v))
    store.SetFloat(key, *f);
  else
    store.SetString(key, std::get<std::string>(v));
}

// Reads the key with the type of expected; the same bits must come back.
void ExpectHolds(const Store& store, const std::string& key, const Value& expected) {
  ASSERT_TRUE(store.HasKey(key));
  if (auto i = std::get_if<int>(&expected)) {
    // The default differs from the expected value in its lowest bit, so falling back to it is a
    // failure: 42 is read with default 43. Flipping a bit also cannot overflow at INT_MAX.
    EXPECT_EQ(store.GetInt(key, *i ^ 1), *i);
  } else if (auto f = std::get_if<float>(&expected)) {
    float got = store.GetFloat(key, 12345.0f);
    // A NaN is unequal to itself, so only being a NaN is checked. The other floats are compared as
    // bytes, which tells -0.0f from 0.0f where == would not.
    if (std::isnan(*f))
      EXPECT_TRUE(std::isnan(got)) << got;
    else
      EXPECT_EQ(std::memcmp(&got, f, sizeof got), 0) << got << " vs " << *f;
  } else {
    const std::string& s = std::get<std::string>(expected);
    // The default is one character longer than the expected text and so can never be mistaken for
    // it.
    EXPECT_EQ(store.GetString(key, s + "x"), s);
  }
}

int ErrorCount(const Log::Capture& log) {
  int n = 0;
  for (const auto& line : log.Lines()) n += line.level == LogLevel::Error;
  return n;
}

std::string AllLines(const Log::Capture& log) {
  std::string all;
  for (const auto& line : log.Lines()) all += line.text + "\n";
  return all;
}

// The folder is declared before path because path is built from it, and it is destroyed after the
// log capture.
class StoreTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  std::string path = dir.File("progress.db");
  Log::Capture log;
};

struct ValueCase {
  const char* name;
  std::string key;
  Value value;
};

const std::vector<ValueCase>& ValueCases() {
  // Keys must differ from one another, because every case is written before any is read. Text with
  // a nul byte passes its length: "a\0b" with 3 keeps all three bytes, where the literal alone
  // would end after the first.
  static const std::vector<ValueCase> cases = {
      {"int zero", "i.zero", 0},
      {"int negative", "i.neg", -7},
      {"int max", "i.max", INT_MAX},
      {"int min", "i.min", INT_MIN},
      {"float", "f.plain", 93.25f},
      {"float negative zero", "f.negzero", -0.0f},
      {"float tiny", "f.denorm", std::numeric_limits<float>::denorm_min()},
      {"float max", "f.max", FLT_MAX},
      {"float rounding", "f.third", 1.0f / 3.0f},
      {"float infinity", "f.inf", std::numeric_limits<float>::infinity()},
      {"float minus infinity", "f.ninf", -std::numeric_limits<float>::infinity()},
      {"float nan", "f.nan", std::numeric_limits<float>::quiet_NaN()},
      {"string empty", "s.empty", std::string()},
      {"string plain", "s.plain", std::string("Night Harbour")},
      {"string that looks like a number", "s.num", std::string("0042")},
      {"string with a nul byte", "s.nul", std::string("a\0b", 3)},
      {"string utf-8", "s.utf8", std::string("Rüsselsheim \xe2\x86\x92 東京")},
      {"string sql text", "s.sql", std::string("x'); DROP TABLE progress; --")},
      {"string long", "s.long", std::string(100000, 'z')},
      {"empty key", "", 5},
      {"key with sql text", "a' OR '1'='1", 6},
      {"key with a nul byte", std::string("k\0z", 3), 7},
      {"key case differs 1", "Lap", 1},
      {"key case differs 2", "lap", 2},
  };
  return cases;
}

TEST_F(StoreTest, ValuesReadBackInMemoryAndAfterReopen) {
  Store memory;
  {
    Store file(path);
    ASSERT_TRUE(file.IsPersistent());
    // Writing everything before reading anything shows whether a later key, such as "lap" after
    // "Lap", overwrites an earlier one.
    for (const auto& c : ValueCases()) {
      Set(memory, c.key, c.value);
      Set(file, c.key, c.value);
    }
    for (const auto& c : ValueCases()) {
      SCOPED_TRACE(c.name);
      ExpectHolds(memory, c.key, c.value);
      ExpectHolds(file, c.key, c.value);
    }
  }
  // The first file store has closed by now, so these values can only come from disk.
  Store reopened(path);
  for (const auto& c : ValueCases()) {
    SCOPED_TRACE(c.name);
    ExpectHolds(reopened, c.key, c.value);
  }
  EXPECT_FALSE(memory.IsPersistent());
  EXPECT_EQ(ErrorCount(log), 0) << AllLines(log);
}

TEST_F(StoreTest, MissingKeysReadAsTheDefault) {
  Store store(path);
  store.SetInt("present", 1);
  EXPECT_EQ(store.GetInt("absent"), 0);
  EXPECT_EQ(store.GetFloat("absent"), 0.0f);
  EXPECT_EQ(store.GetString("absent"), "");
  EXPECT_EQ(store.GetInt("absent", -3), -3);
  EXPECT_EQ(store.GetFloat("absent", 2.5f), 2.5f);
  EXPECT_EQ(store.GetString("absent", "Rookie"), "Rookie");
  // Keys are case-sensitive: "Present" is not the "present" set above, so the default comes back.
  EXPECT_EQ(store.GetInt("Present", 9), 9);
  EXPECT_FALSE(store.HasKey("absent"));
}

TEST_F(StoreTest, OtherTypeReadsAsTheDefaultAndNewTypeReplaces) {
  struct Case {
    const char* name;
    Value written;
  };
  // 1.0f shares no bits with int 1; "1" would parse as 1: neither may leak through.
  const Case cases[] = {{"int", 1}, {"float", 1.0f}, {"string", std::string("1")}};
  {
    Store store(path);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      // The same key is overwritten in each round, so the previous type must give way completely
      // to the new one.
      Set(store, "k", c.written);
      if (!std::holds_alternative<int>(c.written)) {
        EXPECT_EQ(store.GetInt("k", -1), -1);
      }
      if (!std::holds_alternative<float>(c.written)) {
        EXPECT_EQ(store.GetFloat("k", -1.0f), -1.0f);
      }
      if (!std::holds_alternative<std::string>(c.written)) {
        EXPECT_EQ(store.GetString("k", "d"), "d");
      }
      ExpectHolds(store, "k", c.written);
    }
    // By the time the file closes both keys have held more than one type; after reopening only the
    // last type written may answer.
    store.SetString("k", "last");
    store.SetInt("other", 3);
    store.SetFloat("other", 4.5f);
  }
  Store reopened(path);
  EXPECT_EQ(reopened.GetString("k"), "last");
  EXPECT_EQ(reopened.GetInt("k", -1), -1);
  EXPECT_EQ(reopened.GetFloat("other"), 4.5f);
  EXPECT_EQ(reopened.GetInt("other", -1), -1);
}

TEST_F(StoreTest, DeletesApplyInMemoryAndInTheFile) {
  {
    Store store(path);
    store.SetInt("a", 1);
    store.SetFloat("b", 2.0f);
    store.SetString("c", "3");
    store.DeleteKey("b");
    // Deleting an unknown key is allowed and must not log an error, which the count at the end
    // checks.
    store.DeleteKey("never-set");
    EXPECT_TRUE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_EQ(store.GetFloat("b", 7.0f), 7.0f);
  }
  {
    // Reopening shows that the single delete reached the file, and the same store then clears
    // everything.
    Store store(path);
    EXPECT_TRUE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_TRUE(store.HasKey("c"));
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("c"));
    // Written after DeleteAll and expected to survive it, so clearing affects only what was there
    // before.
    store.SetInt("after", 1);
  }
  Store store(path);
  EXPECT_FALSE(store.HasKey("a"));
  EXPECT_FALSE(store.HasKey("c"));
  EXPECT_EQ(store.GetInt("after"), 1);
  EXPECT_EQ(ErrorCount(log), 0) << AllLines(log);
}

TEST_F(StoreTest, MemoryStoreWritesNoFile) {
  {
    Store store;
    store.SetInt("a", 1);
    store.DeleteKey("a");
    store.SetString("b", "x");
    store.Flush();
    EXPECT_EQ(store.GetString("b"), "x");
    EXPECT_EQ(store.Path(), "");
  }
  EXPECT_TRUE(fs::is_empty(dir.Path()));
  EXPECT_TRUE(log.Lines().empty()) << AllLines(log);
}

TEST_F(StoreTest, FlushLeavesEverythingInTheDatabaseFile) {
  // The store stays open while the file is copied. Closing the last SQLite connection checkpoints
  // as well, which would hide a Flush that did nothing.
  Store store(path);
  store.SetInt("laps", 3);
  store.SetString("car", "Comet");
  store.Flush();
  // Only the main file is copied: without the checkpoint the values would sit in the WAL.
  std::string copy = dir.File("copy.db");
  fs::copy_file(path, copy);
  Store fromCopy(copy);
  EXPECT_EQ(fromCopy.GetInt("laps"), 3);
  EXPECT_EQ(fromCopy.GetString("car"), "Comet");
  EXPECT_EQ(ErrorCount(log), 0) << AllLines(log);
}

// The child opens the store, writes and dies without running any destructor.
TEST_F(StoreTest, KilledProcessLosesNothingThatWasSet) {
  enum class Death { Kill, Exit };
  for (Death death : {Death::Kill, Death::Exit}) {
    SCOPED_TRACE(death == Death::Kill ? "SIGKILL" : "_exit");
    // Gives the second round a new file; on the first there is nothing to remove, which is not an
    // error.
    fs::remove(path);
    {
      // Closed before the fork, because an open SQLite connection must not be carried into a child
      // process.
      Store store(path);
      store.SetInt("old", 1);
      store.SetInt("doomed", 2);
    }
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Store* store = new Store(path);  // never deleted: no close, no checkpoint
      store->SetInt("best", 42);
      store->SetFloat("time", 61.5f);
      store->SetString("name", "Vera");
      store->SetInt("old", 10);
      store->DeleteKey("doomed");
      // SIGKILL cannot be handled, and _exit skips destructors and exit handlers, so neither way
      // gives the store a chance to tidy up.
      if (death == Death::Kill) raise(SIGKILL);
      _exit(0);
    }
    int status = 0;
    // Checking how the child ended makes sure it got through its writes; a crash inside the store
    // would otherwise pass for the planned death.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (death == Death::Kill)
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    else
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    Store store(path);
    EXPECT_EQ(store.GetInt("best"), 42);
    EXPECT_EQ(store.GetFloat("time"), 61.5f);
    EXPECT_EQ(store.GetString("name"), "Vera");
    EXPECT_EQ(store.GetInt("old"), 10);
    EXPECT_FALSE(store.HasKey("doomed"));
  }
  EXPECT_EQ(ErrorCount(log), 0) << AllLines(log);
}

// The maker is a plain function pointer, so the lambdas in the table can capture nothing and take
// all they need from the path.
struct BadFileCase {
  const char* name;
  void (*make)(const std::string& path);
};

// Bytes from a generator with a fixed start, the same on every run; a shorter result is the
// beginning of a longer one.
std::string Garbage(std::size_t size) {
  std::string bytes(size, '\0');
  unsigned x = 12345;
  for (auto& b : bytes) {
    // Unsigned arithmetic wraps around by definition. The first step gives 3554416254, and its
    // bits 16 to 23 make 220, the first byte. The low bits are passed over because in this kind of
    // generator they repeat after few steps.
    x = x * 1103515245u + 12345u;
    b = static_cast<char>(x >> 16);
  }
  return bytes;
}

const BadFileCase kBadFiles[] = {
    {"garbage bytes", [](const std::string& p) { WriteFile(p, Garbage(8192)); }},
    {"short text file", [](const std::string& p) { WriteFile(p, "best=42\n"); }},
    {"another program's database",
     [](const std::string& p) {
       ExecSql(p, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);");
     }},
    {"our marker but another table layout",
     [](const std::string& p) {
       // Carries the same application_id as the next case, so the mark alone must not be enough to
       // accept a file; the columns count too.
       ExecSql(
           p, "PRAGMA application_id=1146242644; PRAGMA user_version=1; CREATE TABLE progress(key TEXT, v);");
     }},
    {"a newer schema version",
     [](const std::string& p) {
       // Has the three columns key, type and value but user_version 2, where the case above has 1.
       ExecSql(p,
               "PRAGMA application_id=1146242644; PRAGMA user_version=2;"
               "CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT "
               "ROWID;");
     }},
    {"damaged pages",
     [](const std::string& p) {
       {
         // 300 values of 200 bytes are 60000 bytes of text, well over the 12288 asked for below.
         // The inner scope closes the store, so the content is in the main file before it is read.
         Store store(p);
         for (int i = 0; i < 300; ++i) store.SetString("key" + std::to_string(i), std::string(200, 'v'));
       }
       std::string bytes = ReadFile(p);
       ASSERT_GT(bytes.size(), 3 * 4096u);
       // The first 4096 bytes stay as they were, so the file still starts like a proper database
       // and the damage lies further in. The junk is as long as what it replaces, which keeps the
       // file size.
       std::string junk = Garbage(bytes.size() - 4096);
       bytes.replace(4096, junk.size(), junk);
       WriteFile(p, bytes);
     }},
};

TEST_F(StoreTest, BadFileIsMovedAsideAndAnEmptyStoreTakesItsPlace) {
  for (const auto& c : kBadFiles) {
    SCOPED_TRACE(c.name);
    // A folder for each case, so that exactly one moved file is expected in it.
    testing_support::TempDir caseDir;
    std::string file = caseDir.File("progress.db");
    c.make(file);
    std::string original = ReadFile(file);
    // An ASSERT that fails inside the maker only leaves the maker; this stops the test if no file
    // was produced.
    ASSERT_FALSE(original.empty());
    // The maker for damaged pages opens a Store of its own, so anything logged until now is
    // dropped before counting.
    log.Clear();
    {
      Store store(file);
      ASSERT_EQ(ErrorCount(log), 1) << AllLines(log);
      const std::string& line = log.Lines().back().text;
      EXPECT_NE(line.find(file), std::string::npos) << line;
      EXPECT_NE(line.find("moved"), std::string::npos) << line;
      EXPECT_EQ(line.find('\n'), std::string::npos) << "one line per error: " << line;
      EXPECT_TRUE(store.IsPersistent());
      // The damaged file did hold key1, so finding it here would mean old content had been carried
      // over.
      EXPECT_FALSE(store.HasKey("key1"));
      store.SetInt("best", 42);
    }
    auto moved = MovedAside(caseDir.Path());
    ASSERT_EQ(moved.size(), 1u);
    // The message must give the full new name, so that the old file can be found from the log
    // alone.
    EXPECT_NE(log.Lines().back().text.find(moved[0].string()), std::string::npos);
    // Compared inside EXPECT_TRUE, so a failure does not print thousands of raw bytes.
    EXPECT_TRUE(ReadFile(moved[0]) == original) << "the bad file was changed";

    log.Clear();
    // The replacement must be a good store in its own right: opening it again logs nothing and
    // moves nothing.
    Store reopened(file);
    EXPECT_EQ(reopened.GetInt("best"), 42);
    EXPECT_TRUE(log.Lines().empty()) << AllLines(log);
  }
}

TEST_F(StoreTest, SecondBadFileDoesNotReplaceTheFirstMovedAside) {
  const std::string first = Garbage(5000), second = "second bad file";
  for (const std::string& bytes : {first, second}) {
    // On the second round this overwrites the new database that the first store had put in place
    // and closed.
    WriteFile(path, bytes);
    Store store(path);
    EXPECT_TRUE(store.IsPersistent());
  }
  // Both happen within the same second, so the names must still differ.
  auto moved = MovedAside(dir.Path());
  ASSERT_EQ(moved.size(), 2u);
  // The names need not sort in the order the files were made, so both lists of contents are sorted
  // before comparing.
  std::vector<std::string> contents = {ReadFile(moved[0]), ReadFile(moved[1])};
  std::sort(contents.begin(), contents.end());
  std::vector<std::string> expected = {first, second};
  std::sort(expected.begin(), expected.end());
  EXPECT_TRUE(contents == expected);
  EXPECT_EQ(ErrorCount(log), 2) << AllLines(log);
}

TEST_F(StoreTest, WriteAheadLogOfABadFileMovesWithIt) {
  const std::string mainBytes = Garbage(4096), walBytes = Garbage(3000);
  WriteFile(path, mainBytes);
  // SQLite looks for the log of a database under this name. Left behind, it would lie beside the
  // new database that takes over the path.
  WriteFile(path + "-wal", walBytes);
  {
    Store store(path);
    store.SetInt("fresh", 1);
  }
  auto moved = MovedAside(dir.Path());
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_TRUE(ReadFile(moved[0]) == mainBytes);
  // The log keeps its suffix after the new name, so the two moved files still belong together.
  EXPECT_TRUE(ReadFile(moved[0].string() + "-wal") == walBytes);
  Store store(path);
  EXPECT_EQ(store.GetInt("fresh"), 1);
}

TEST_F(StoreTest, UnusableLocationRunsMemoryOnly) {
  struct Case {
    const char* name;
    std::string file;
    void (*prepare)(const testing_support::TempDir&);
  };
  // In the first case a regular file stands where the folder should be; in the second a folder
  // stands where the file should be.
  const Case cases[] = {
      {"folder is a regular file", dir.File("blocker/progress.db"),
       [](const testing_support::TempDir& d) { WriteFile(d.File("blocker"), "x"); }},
      {"path is a folder", dir.File("folder"),
       [](const testing_support::TempDir& d) { fs::create_directory(d.File("folder")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare(dir);
    // Taken after prepare, so the obstacle itself is in the list and only what the store does can
    // change it.
    auto before = FilesStartingWith(dir.Path(), "");
    log.Clear();
    Store store(c.file);
    ASSERT_EQ(ErrorCount(log), 1) << AllLines(log);
    EXPECT_NE(log.Lines().back().text.find(c.file), std::string::npos) << AllLines(log);
    EXPECT_FALSE(store.IsPersistent());
    // The path asked for is still reported although nothing is saved there.
    EXPECT_EQ(store.Path(), c.file);
    store.SetInt("best", 5);
    store.SetString("name", "x");
    store.DeleteKey("name");
    store.Flush();
    EXPECT_EQ(store.GetInt("best"), 5);
    EXPECT_FALSE(store.HasKey("name"));
    EXPECT_EQ(ErrorCount(log), 1) << "memory-only writes are not failures";
    EXPECT_TRUE(FilesStartingWith(dir.Path(), "") == before) << "nothing was moved or created";
  }
}

TEST_F(StoreTest, EntriesThatDoNotFitTheirTypeReadAsDefaults) {
  { Store store(path); }
  // The store opened and closed above has created the table, so rows can be added here behind its
  // back.
  ExecSql(path,
          "INSERT INTO progress VALUES('good', 0, 5);"
          "INSERT INTO progress VALUES('too big', 0, 5000000000);"
          "INSERT INTO progress VALUES('text as int', 0, 'abc');"
          "INSERT INTO progress VALUES('unknown type', 9, 1);");
  Store store(path);
  EXPECT_EQ(store.GetInt("good"), 5);
  // 5000000000 is beyond INT_MAX, which is 2147483647, and must not be cut down to some other
  // number. Together the three odd rows cause a single error line, and setting such a key
  // afterwards works as usual.
  EXPECT_EQ(store.GetInt("too big", -1), -1);
  EXPECT_EQ(store.GetInt("text as int", -1), -1);
  EXPECT_FALSE(store.HasKey("unknown type"));
  EXPECT_EQ(ErrorCount(log), 1) << AllLines(log);
  store.SetInt("too big", 7);
  EXPECT_EQ(store.GetInt("too big"), 7);
}

// Runs body in a forked child and returns its exit code (-1 when it died otherwise).
// The child leaves with _exit: no destructor of the parent's objects runs twice.
using testing_support::InChild;
using testing_support::LimitFileSize;

// A write that fails at run time (here: the file size limit, as on a full disk)
// is logged once; the game keeps the value in memory and stops saving, and the
// file keeps what it held.
TEST_F(StoreTest, FailedWriteIsLoggedOnceAndSavingStops) {
  {
    Store store(path);
    store.SetInt("before", 1);
  }
  // Done in a child because the size limit and the ignored signal apply to a whole process and
  // would affect later tests.
  int failures = InChild([&] {
    int bits = 0;
    Log::Capture childLog;
    Store store(path);
    // Set after the store has opened, so opening succeeds and the first write is the one that
    // fails.
    LimitFileSize(0);
    store.SetString("big", std::string(20000, 'b'));
    store.SetInt("before", 2);
    // Adds to a key that was never saved; the result of 5 has to come from memory.
    store.AddInt("Cash", 5);
    if (ErrorCount(childLog) != 1) bits |= 1;
    if (store.GetString("big") != std::string(20000, 'b')) bits |= 2;
    if (store.GetInt("before") != 2 || store.GetInt("Cash") != 5) bits |= 4;
    const std::string line = childLog.Lines().empty() ? "" : childLog.Lines()[0].text;
    // The line must name the first key that failed; the two later writes add no line of their own.
    if (line.find("\"big\"") == std::string::npos || line.find("no longer saved") == std::string::npos) bits |= 8;
    if (store.IsPersistent()) bits |= 16;
    // Lifted before the return, so the store closes without the limit in force.
    LimitFileSize(RLIM_INFINITY);
    return bits;
  });
  EXPECT_EQ(failures, 0) << "1: error count, 2/4: value lost, 8: line, 16: still saving";

  // The parent opens the file after the child is gone and finds the value from before the failure,
  // not the 2 the child held in memory.
  Store store(path);
  EXPECT_EQ(store.GetInt("before"), 1);
  EXPECT_FALSE(store.HasKey("big"));
  EXPECT_TRUE(MovedAside(dir.Path()).empty());
  EXPECT_EQ(ErrorCount(log), 0) << AllLines(log);
}

// A full disk when the game starts is no damage: the good file stays where it is.
TEST_F(StoreTest, FullDiskAtOpenKeepsTheFile) {
  {
    Store store(path);
    store.SetInt("Cash", 1304);
  }
  // A clean close leaves no shared-memory file, so the child's open has to create one, which a
  // limit of 0 does not allow.
  ASSERT_FALSE(fs::exists(path + "-shm"));
  const std::string before = ReadFile(path);
  int failures = InChild([&] {
    int bits = 0;
    Log::Capture childLog;
    // Set before the store opens, unlike in the test above, so the failure falls into opening and
    // not into a later write.
    LimitFileSize(0);
    {
      Store store(path);
      if (store.IsPersistent()) bits |= 1;
      if (ErrorCount(childLog) != 1) bits |= 2;
      if (childLog.Lines().empty() || childLog.Lines()[0].text.find("left as it is") == std::string::npos) bits |= 4;
      // The amount goes to memory only; the byte comparison below shows that the file did not
      // change.
      store.AddInt("Cash", 10);
    }
    LimitFileSize(RLIM_INFINITY);
    return bits;
  });
  EXPECT_EQ(failures, 0) << "1: persistent, 2: error count, 4: line";
  EXPECT_TRUE(MovedAside(dir.Path()).empty());
  EXPECT_TRUE(ReadFile(path) == before);
  Store store(path);
  EXPECT_EQ(store.GetInt("Cash"), 1304);
  EXPECT_EQ(ErrorCount(log), 0) << AllLines(log);
}

TEST_F(StoreTest, ReadsSeeWhatAnotherConnectionCommitted) {
  // Two stores on one path hold separate connections, standing in for two running copies of the
  // program.
  Store mine(path), other(path);
  EXPECT_EQ(mine.GetInt("Cash"), 0);
  other.SetInt("Cash", 250);
  other.SetString("r_Chatacter_Selected", "Nova");
  EXPECT_EQ(mine.GetInt("Cash"), 250);
  EXPECT_EQ(mine.GetString("r_Chatacter_Selected"), "Nova");
  other.DeleteKey("Cash");
  EXPECT_FALSE(mine.HasKey("Cash"));
  // An add starts from the file's value, not from a stale copy.
  other.SetInt("Cash", 100);
  // 100 from the file plus 5. Mine last saw the key as deleted, and an add from that would give 5.
  EXPECT_EQ(mine.AddInt("Cash", 5), 105);
  EXPECT_EQ(other.GetInt("Cash"), 105);
  EXPECT_EQ(ErrorCount(log), 0) << AllLines(log);
}

TEST_F(StoreTest, AddIntSaturatesAndTakeIntNeverGoesBelowTheAmount) {
  struct AddCase {
    const char* name;
    std::optional<Value> stored;
    int delta, expected;
  };
  // Sums that leave the int range stop at its end: INT_MAX - 1 plus 5 gives INT_MAX. The stored
  // string "12" is not parsed, so adding 3 gives 3 and leaves an int under the key.
  const AddCase adds[] = {
      {"absent", std::nullopt, 7, 7},
      {"plain", 100, -30, 70},
      {"past the largest int", INT_MAX - 1, 5, INT_MAX},
      {"a prize of the largest int", 500, INT_MAX, INT_MAX},
      {"past the smallest int", INT_MIN + 1, -5, INT_MIN},
      {"another type counts as 0", std::string("12"), 3, 3},
  };
  struct TakeCase {
    const char* name;
    std::optional<int> stored;
    int amount;
    bool taken;
    std::optional<int> after;
  };
  // Taking succeeds when the stored number covers the amount: 300 less 120 leaves 180, while 119
  // is refused and stays 119. Taking 0 from an absent key succeeds without creating it. A negative
  // amount adds, again stopping at INT_MAX.
  const TakeCase takes[] = {
      {"enough", 300, 120, true, 180},
      {"exactly enough", 120, 120, true, 0},
      {"too little", 119, 120, false, 119},
      {"absent reads 0", std::nullopt, 1, false, std::nullopt},
      {"free takes nothing", std::nullopt, 0, true, std::nullopt},
      {"negative amount saturates", INT_MAX - 2, -10, true, INT_MAX},
  };
  // Both kinds of store go through the same tables and so must follow the same arithmetic.
  for (bool file : {false, true}) {
    SCOPED_TRACE(file ? "file" : "memory");
    fs::remove(path);
    Store store(file ? path : "");
    for (const auto& c : adds) {
      SCOPED_TRACE(c.name);
      store.DeleteKey("Cash");
      if (c.stored) Set(store, "Cash", *c.stored);
      EXPECT_EQ(store.AddInt("Cash", c.delta), c.expected);
      EXPECT_EQ(store.GetInt("Cash"), c.expected);
    }
    for (const auto& c : takes) {
      SCOPED_TRACE(c.name);
      store.DeleteKey("Cash");
      if (c.stored) store.SetInt("Cash", *c.stored);
      EXPECT_EQ(store.TakeInt("Cash", c.amount), c.taken);
      // A refused take on an absent key must not leave a stored 0, which GetInt alone could not
      // tell from absence.
      EXPECT_EQ(store.HasKey("Cash"), c.after.has_value());
      if (c.after) {
        EXPECT_EQ(store.GetInt("Cash"), *c.after);
      }
    }
    if (file) {
      store.SetInt("Cash", 40);
      EXPECT_TRUE(store.TakeInt("Cash", 15));
      // Opened while the first store is still open, so the 25 was in the file without waiting for
      // a close.
      Store reopened(path);
      EXPECT_EQ(reopened.GetInt("Cash"), 25);
    }
  }
  EXPECT_EQ(ErrorCount(log), 0) << AllLines(log);
}

// Four racing copies of the game and this one award XP on one store at once,
// two of them creating the file: not one point may go missing.
TEST_F(StoreTest, ProcessesAddingAtOnceLoseNothing) {
  constexpr int kChildren = 4, kAwards = 150;
  // Serves as a starting gate: nothing is ever written to it, and closing its last write end is
  // the signal.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kChildren; ++i) {
    // The parent has no store open at this point, so the children also race to create the file.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Each child inherits a write end. Unless all of them close theirs, the read below never
      // sees the end of the pipe and they wait for ever.
      close(ready[1]);
      char go;
      if (read(ready[0], &go, 1) != 0) _exit(10);  // wait until every child is forked
      Store store(path);
      if (!store.IsPersistent()) {
        std::fputs(AllLines(log).c_str(), stderr);  // the child's copy of the capture
        _exit(1);
      }
      for (int n = 0; n < kAwards; ++n) {
        // Lives for one round of the loop, so both amounts of an award are committed together
        // before the next one begins.
        Store::Batch batch(store);
        store.AddInt("Cash", 3);
        store.AddInt("TotalScores", 30);
      }
      if (!store.IsPersistent()) std::fputs(AllLines(log).c_str(), stderr);
      _exit(store.IsPersistent() ? 0 : 2);
    }
    children.push_back(child);
  }
  close(ready[0]);
  close(ready[1]);  // starts them all
  // Every child is waited for before the totals are read, so no award can still be on its way.
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "1: memory only, 2: saving stopped; status " << status;
  }
  Store store(path);
  // 4 children times 150 awards times 3 is 1800, and at 30 each the other total is 18000. A lost
  // update makes either sum smaller.
  EXPECT_EQ(store.GetInt("Cash"), kChildren * kAwards * 3);
  EXPECT_EQ(store.GetInt("TotalScores"), kChildren * kAwards * 30);
  EXPECT_EQ(ErrorCount(log), 0) << AllLines(log);
}

// Two copies of the game buy one item: the second finds it owned and pays nothing,
// whether it read the item as unowned before the first bought it (two connections)
// or both buy at the same moment (two processes).
TEST_F(StoreTest, AnItemBoughtByAnotherCopyIsOwnedAndCostsNothing) {
  {
    Store first(path), second(path);
    first.SetInt("Cash", 2000);
    ASSERT_EQ(second.GetInt("Owned"), 0) << "the second copy's shop shows it for sale";
    EXPECT_EQ(first.Buy("Owned", "Cash", 1650), Store::Purchase::Bought);
    EXPECT_EQ(second.Buy("Owned", "Cash", 1650), Store::Purchase::AlreadyOwned);
    EXPECT_EQ(second.GetInt("Cash"), 350);
    EXPECT_EQ(first.Buy("Other", "Cash", 351), Store::Purchase::CannotAfford);
    EXPECT_FALSE(first.HasKey("Other"));
    EXPECT_EQ(first.GetInt("Cash"), 350);
  }
  constexpr int kBuyers = 4;
  Store(path).SetInt("Cash", 3300);
  int ready[2], looked[2];  // go for all at once; each has seen the shop
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(looked), 0);
  std::vector<pid_t> buyers;
  for (int i = 0; i < kBuyers; ++i) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[1]);
      close(looked[0]);
      Store store(path);
      const bool forSale = store.GetInt("Car") == 0;
      if (write(looked[1], "x", 1) != 1) _exit(13);
      char go;
      if (read(ready[0], &go, 1) != 0) _exit(10);
      if (!forSale) _exit(11);
      switch (store.Buy("Car", "Cash", 1650)) {
        case Store::Purchase::Bought: _exit(0);
        case Store::Purchase::AlreadyOwned: _exit(1);
        case Store::Purchase::CannotAfford: _exit(2);
      }
      _exit(12);
    }
    buyers.push_back(child);
  }
  close(looked[1]);
  for (int i = 0; i < kBuyers; ++i) {
    char seen;
    ASSERT_EQ(read(looked[0], &seen, 1), 1);
  }
  close(looked[0]);
  close(ready[0]);
  close(ready[1]);
  int outcomes[3] = {};
  for (pid_t child : buyers) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 2) << "11: sold before the shop was seen; status " << status;
    ++outcomes[WEXITSTATUS(status)];
  }
  EXPECT_EQ(outcomes[0], 1) << "one copy bought it";
  EXPECT_EQ(outcomes[1], kBuyers - 1) << "the others found it owned";
  EXPECT_EQ(Store(path).GetInt("Cash"), 3300 - 1650);
}

// A store opened while its file was read-only leaves SQLite's shared-memory file
// read-only; once the player makes the store writable again it is saved again.
// Run as an ordinary user: root writes through read-only modes.
TEST_F(StoreTest, AStoreOnceReadOnlyIsSavedAgainWhenWritable) {
  const int bits = InChild([&] {
    if (geteuid() == 0) {
      if (chown(dir.Path().c_str(), 65534, 65534) != 0 || setgid(65534) != 0 || setuid(65534) != 0) return 64;
    }
    int b = 0;
    Store(path).SetInt("Cash", 70);
    chmod(path.c_str(), 0444);
    {
      Log::Capture readOnlyLog;
      Store store(path);
      if (store.IsPersistent() || store.GetInt("Cash") != 70) b |= 1;
    }
    chmod(path.c_str(), 0644);
    Log::Capture writableLog;
    {
      Store store(path);
      if (!store.IsPersistent()) b |= 2;
      store.AddInt("Cash", 5);
    }
    if (Store(path).GetInt("Cash") != 75) b |= 4;
    if (ErrorCount(writableLog) != 0) b |= 8;
    return b;
  });
  EXPECT_EQ(bits, 0) << "1: read-only open saved, 2: not saved once writable, 4: lost, 8: errors, 64: no user";
}

TEST_F(StoreTest, BatchCommitsTogetherAndOnlyAtItsEnd) {
  // The second store is the outside view: it can see only what the first has committed.
  Store store(path), other(path);
  {
    Store::Batch batch(store);
    store.SetInt("BestScoreHarbour", 900);
    {
      Store::Batch inner(store);  // joins the outer one
      store.AddInt("Cash", 250);
    }
    EXPECT_FALSE(other.HasKey("Cash")) << "the inner batch committed on its own";
    EXPECT_FALSE(other.HasKey("BestScoreHarbour"));
    // Inside the batch the writing store already reads its own uncommitted value.
    EXPECT_EQ(store.GetInt("Cash"), 250);
  }
  EXPECT_EQ(other.GetInt("BestScoreHarbour"), 900);
  EXPECT_EQ(other.GetInt("Cash"), 250);

  // A kill between the two writes keeps neither.
  int code = InChild([&] {
    Store* child = new Store(path);  // never deleted: dies mid-batch
    // Made with new so that no destructor runs to end the batch, which is what would commit it.
    auto* batch = new Store::Batch(*child);
    child->SetInt("BestScoreHarbour", 1000);
    child->AddInt("Cash", 400);
    (void)batch;
    raise(SIGKILL);
    return 0;
  });
  // InChild reports -1 for death by signal, so the child did get as far as the kill.
  EXPECT_EQ(code, -1);
  // Still 900 and 250; had the batch been kept, they would read 1000 and 650.
  EXPECT_EQ(other.GetInt("BestScoreHarbour"), 900);
  EXPECT_EQ(other.GetInt("Cash"), 250);
  EXPECT_EQ(ErrorCount(log), 0) << AllLines(log);
}

TEST_F(StoreTest, UnchangedValuesAreNotWrittenAgain) {
  Store store(path);
  store.SetInt("Cash", 5);
  store.SetFloat("SensX", 2.0f);
  store.SetString("fogs", "FogTrue");
  // SQLite's data_version changes on a connection when another connection commits a change, so a
  // separate watcher is needed to notice writes made by the store.
  sqlite3* watcher = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &watcher), SQLITE_OK);
  auto version = [&] {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(watcher, "PRAGMA data_version", -1, &s, nullptr);
    sqlite3_step(s);
    long long v = sqlite3_column_int64(s, 0);
    // Each statement is finalised at once, so the watcher leaves no read open and the next call
    // sees the current state.
    sqlite3_finalize(s);
    return v;
  };
  const long long start = version();
  store.SetInt("Cash", 5);
  store.SetFloat("SensX", 2.0f);
  store.SetString("fogs", "FogTrue");
  store.AddInt("Cash", 0);
  store.DeleteKey("never there");
  EXPECT_EQ(version(), start) << "an unchanged value was written";
  store.SetFloat("SensX", -0.0f);
  // The two zeros are equal under ==, so a comparison by value would skip this write and leave -0
  // in the file; the sign check on the reopened store looks for that.
  store.SetFloat("SensX", 0.0f);  // -0 and 0 differ in their bits
  EXPECT_NE(version(), start);
  sqlite3_close(watcher);
  Store reopened(path);
  float got = reopened.GetFloat("SensX", 1.0f);
  EXPECT_FALSE(std::signbit(got));
}

// A second running copy of the game may hold the file locked for a while: that
// file is good and must never be moved aside.
TEST_F(StoreTest, FileLockedByAnotherProcessIsNotMovedAside) {
  {
    Store store(path);
    store.SetInt("Cash", 2262);
  }
  struct Case {
    const char* name;
    int holdMs;  // 0: until the test lets go, after the store gave up waiting
    bool persistent;
  };
  // 200 ms falls within the time the store waits for a lock, so it opens normally. In the other
  // case the lock outlasts the wait, and the store must run in memory and leave the file alone.
  const Case cases[] = {
      {"released while we wait", 200, true},
      {"held longer than we wait", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    // One pipe tells the parent that the lock is held, the other tells the child to let go.
    int locked[2], release[2];
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(locked[0]);
      close(release[1]);
      sqlite3* db = nullptr;
      if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) _exit(1);
      // Exclusive locking mode keeps every other connection out, readers too.
      if (sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr,
                       nullptr) != SQLITE_OK)
        _exit(2);
      // Sent only after the exclusive transaction has gone through, so the parent never opens the
      // store too early.
      if (write(locked[1], "x", 1) != 1) _exit(3);
      char go;
      if (c.holdMs > 0)
        usleep(static_cast<useconds_t>(c.holdMs) * 1000);
      else if (read(release[0], &go, 1) != 1)
        _exit(4);
      sqlite3_close(db);
      _exit(0);
    }
    // With the parent's own write end closed, a child that exits early ends the pipe; the read
    // below then returns 0 and the test fails instead of hanging.
    close(locked[1]);
    close(release[0]);
    char x;
    ASSERT_EQ(read(locked[0], &x, 1), 1);
    close(locked[0]);
    {
      // Opening blocks here while the child holds the lock, until the lock is released or the
      // store gives up.
      Store store(path);
      EXPECT_EQ(store.IsPersistent(), c.persistent);
      if (c.persistent) {
        EXPECT_EQ(store.GetInt("Cash"), 2262);
        EXPECT_EQ(ErrorCount(log), 0) << AllLines(log);
      } else {
        ASSERT_EQ(ErrorCount(log), 1) << AllLines(log);
        EXPECT_NE(log.Lines()[0].text.find("left as it is"), std::string::npos) << AllLines(log);
      }
    }
    // Reached after the store has given up and closed, which guarantees that the lock was held
    // throughout.
    if (c.holdMs == 0) {
      EXPECT_EQ(write(release[1], "x", 1), 1);
    }
    close(release[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(MovedAside(dir.Path()).empty());
    // With the lock gone the same file opens again and still holds the value, whichever way the
    // case went.
    Store after(path);
    EXPECT_EQ(after.GetInt("Cash"), 2262);
  }
}

class DefaultPathTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  // The order is shared with saved and with the values array in the test, which are indexed
  // together.
  const char* names[3] = {"DRIFT_STORE", "XDG_DATA_HOME", "HOME"};
  // Optional, so that a variable that was unset is told apart from one set to an empty string and
  // can be restored as such.
  std::optional<std::string> saved[3];

  // Initialised before the constructor body runs, so it holds the folder from before the change.
  fs::path savedCwd = fs::current_path();

  // Runs in the temporary folder, so a relative folder made by a failing case
  // goes with it instead of staying in the build tree for every later run.
  DefaultPathTest() {
    for (int i = 0; i < 3; ++i)
      if (const char* v = std::getenv(names[i])) saved[i] = v;
    fs::current_path(dir.Path());
  }
  ~DefaultPathTest() override {
    // The destructor body runs before the members are destroyed, so the process has left the
    // temporary folder by the time dir goes away.
    fs::current_path(savedCwd);
    for (int i = 0; i < 3; ++i) {
      if (saved[i])
        setenv(names[i], saved[i]->c_str(), 1);
      else
        unsetenv(names[i]);
    }
  }
};

TEST_F(DefaultPathTest, EnvironmentPicksTheFile) {
  struct Case {
    const char* name;
    std::optional<std::string> driftStore, xdg, home;
    std::string expected;
  };
  const std::string d = dir.Path().string();
  // Listed by precedence: DRIFT_STORE gives the whole file name, then XDG_DATA_HOME and HOME give
  // a folder to which a fixed path is added. An empty DRIFT_STORE or a relative XDG_DATA_HOME is
  // passed over for the next one.
  const Case cases[] = {
      {"override wins", d + "/custom/my.db", d + "/xdg", d + "/home", d + "/custom/my.db"},
      {"xdg data home", std::nullopt, d + "/xdg", d + "/home", d + "/xdg/drift/progress.db"},
      {"empty override is unset", "", d + "/xdg2", d + "/home", d + "/xdg2/drift/progress.db"},
      {"relative xdg is ignored", std::nullopt, "relative/data", d + "/home",
       d + "/home/.local/share/drift/progress.db"},
      {"home", std::nullopt, std::nullopt, d + "/home2", d + "/home2/.local/share/drift/progress.db"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string>* values[3] = {&c.driftStore, &c.xdg, &c.home};
    // Each case sets or clears all three variables, so nothing carries over from the case before.
    for (int i = 0; i < 3; ++i) {
      if (*values[i])
        setenv(names[i], (*values[i])->c_str(), 1);
      else
        unsetenv(names[i]);
    }
    std::string got = Store::DefaultPath();
    EXPECT_EQ(got, c.expected);
    // Without an override, asking for the path must also have created its folder; for the override
    // case the folder is not checked.
    if (!c.driftStore || c.driftStore->empty()) {
      EXPECT_TRUE(fs::is_directory(fs::path(got).parent_path()));
    }
  }
  // A relative name is looked up in the current folder, which the fixture has set to the temporary
  // one.
  EXPECT_FALSE(fs::exists("relative")) << "a relative XDG folder was created";
}

}  // namespace
