// The one output path: a target that is not ours is refused in one line and left
// exactly as it was; ours is replaced whole or not at all. The checked read never
// blocks, never reads more than its cap, and names the file.
#include "engine/core/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/store/store.h"
#include "support/runtime_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::OutputFile;
using engine::OutputKind;

// The first string names the kind in refusals, as in "not a lap log"; the second is the opening
// bytes by which an existing file is recognised as ours.
constexpr OutputKind kNotes{"a lap log", "LAPLOG\n"};

// A missing file reads as an empty string, so callers that care about the difference must check
// existence themselves.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the bytes are in the file on return.
void Put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Counts dot files too, which matters because part files have names starting with a dot.
int EntriesIn(const fs::path& dir) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

class OutputFileTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
};

TEST_F(OutputFileTest, TargetsThatAreNotOursAreRefusedInOneLineAndLeftAlone) {
  const std::string store = dir.File("progress.db");
  engine::Store progress(store);
  progress.SetInt("Cash", 1304);  // a fresh WAL store: its database file may still be empty
  struct Case {
    const char* what;
    std::string path;
    // Null where there is nothing to set up: the path exists already, or its absence is the case.
    std::function<void(const std::string&)> make;
    const char* says;
  } cases[] = {
      {"the store in use", store, nullptr, "the progress store in use"},
      {"the store's write-ahead log", store + "-wal", nullptr, "the progress store in use"},
      {"a directory", dir.File("folder"), [](const std::string& p) { fs::create_directory(p); }, "a directory"},
      {"a FIFO", dir.File("fifo"), [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, "a FIFO"},
      {"a symbolic link to a file of ours", dir.File("link"),
       [this](const std::string& p) {
         // The target's contents would pass as ours, so the refusal can only come from the link
         // itself.
         Put(dir.File("target"), "LAPLOG\nold");
         fs::create_symlink(dir.File("target"), p);
       },
       "a symbolic link"},
      {"a dangling symbolic link", dir.File("dangling"),
       [this](const std::string& p) { fs::create_symlink(dir.File("nowhere"), p); }, "a symbolic link"},
      {"a user's text", dir.File("notes.txt"), [](const std::string& p) { Put(p, "my lap notes\n"); },
       "a text file, not a lap log"},
      {"another program's database", dir.File("other.db"),
       [](const std::string& p) { Put(p, std::string("SQLite format 3\0", 16) + std::string(100, 'x')); },
       "a SQLite database"},
      {"a picture", dir.File("photo.png"), [](const std::string& p) { Put(p, "\x89PNG\r\n\x1a\n...."); }, "a PNG image"},
      {"a device", "/dev/null", nullptr, "a device"},
      {"a folder that does not exist", dir.File("missing/out.log"), nullptr, "cannot make a file in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.make) c.make(c.path);
    struct stat before {};
    // lstat looks at the link and not at what it points to, so even the dangling link counts as
    // existing.
    const bool existed = lstat(c.path.c_str(), &before) == 0;
    // Only regular files are read; opening the FIFO for reading would block, as nobody writes to
    // it.
    const std::string bytes = existed && S_ISREG(before.st_mode) ? Slurp(c.path) : "";
    // Taken after make has run, so whatever the case itself created is part of the baseline.
    const int entries = EntriesIn(dir.Path());
    std::string error;
    OutputFile out;
    EXPECT_FALSE(out.Open(c.path, kNotes, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_NE(error.find(engine::OneLine(c.path)), std::string::npos) << "names the file: " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // The one-call form must refuse the same targets as Open, so the checks below cover both
    // attempts.
    EXPECT_FALSE(OutputFile::WriteWhole(c.path, kNotes, "LAPLOG\nnew", error));
    struct stat after {};
    ASSERT_EQ(lstat(c.path.c_str(), &after) == 0, existed);
    if (existed) {
      // The same inode shows that the entry was not swapped for a new file, which comparing bytes
      // alone could miss.
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mode, before.st_mode);
      if (S_ISREG(before.st_mode)) {
        EXPECT_EQ(Slurp(c.path), bytes);
      }
    }
    EXPECT_EQ(EntriesIn(dir.Path()), entries) << "no file is left beside it";
  }
  EXPECT_EQ(Slurp(dir.File("target")), "LAPLOG\nold") << "nothing was written through the link";
  EXPECT_EQ(progress.GetInt("Cash"), 1304);
  // A second store on the same path shows that the value can be read back from the files, not just
  // from the object that set it.
  engine::Store reopened(store);
  EXPECT_EQ(reopened.GetInt("Cash"), 1304);
}

TEST_F(OutputFileTest, AFileOfOurKindOrAnEmptyOneIsReplacedWhole) {
  // The empty file has no opening bytes to recognise, yet it holds nothing to lose and is
  // accepted.
  for (const char* old : {"LAPLOG\nlast race", ""}) {
    SCOPED_TRACE(old);
    const std::string path = dir.File("laps.log");
    Put(path, old);
    std::string error;
    ASSERT_TRUE(OutputFile::WriteWhole(path, kNotes, "LAPLOG\nthis race", error)) << error;
    EXPECT_EQ(Slurp(path), "LAPLOG\nthis race");
    EXPECT_EQ(EntriesIn(dir.Path()), 1);
  }
  // While it is written the target keeps what it had; a file given up on leaves nothing.
  const std::string path = dir.File("laps.log");
  {
    // Goes out of scope without a Commit, which is how a write is given up.
    OutputFile out;
    std::string error;
    ASSERT_TRUE(out.Open(path, kNotes, error)) << error;
    out.Write("LAPLOG\nhalf", 11);
    // Pushes the buffered bytes out to disk. Without it the target could look untouched merely
    // because nothing had been written yet.
    std::fflush(out.Stream());
    EXPECT_EQ(Slurp(path), "LAPLOG\nthis race");
    // The target and the part file beside it.
    EXPECT_EQ(EntriesIn(dir.Path()), 2);
  }
  EXPECT_EQ(Slurp(path), "LAPLOG\nthis race");
  EXPECT_EQ(EntriesIn(dir.Path()), 1);
}

// The file size limit fails writes as a full disk does: the failure is reported, the
// target keeps its old bytes and no part file stays.
TEST_F(OutputFileTest, AFullDiskIsAFailureAndTheOldFileStays) {
  const std::string path = dir.File("laps.log");
  Put(path, "LAPLOG\nlast race");
  // A limit of 0 fails on the first byte. With 5000 the writing gets under way and fails partway
  // through the 100,000 bytes of rows.
  for (rlim_t limit : {rlim_t{0}, rlim_t{5000}}) {
    SCOPED_TRACE(limit);
    // A file size limit holds for the whole process, so it is set in a child and the test's own
    // later writes stay unaffected.
    const int bits = testing_support::InChild([&] {
      testing_support::LimitFileSize(limit);
      OutputFile out;
      std::string error;
      // Opening must succeed even at limit 0, since creating an empty file writes no bytes.
      if (!out.Open(path, kNotes, error)) return 1;
      const std::string row(100, 'r');
      for (int i = 0; i < 1000; ++i) out.Write(row.data(), row.size());
      int b = 0;
      // The results of the Write calls are not looked at, so Commit has to report a failure from
      // any of them.
      if (out.Commit(error)) b |= 2;
      // "File too large" is the system's text for hitting the limit; the line must give the cause
      // as well as the failure.
      if (error.find("cannot write") == std::string::npos || error.find("File too large") == std::string::npos) b |= 4;
      return b;
    });
    EXPECT_EQ(bits, 0) << "1: open failed, 2: reported as written, 4: the line";
    EXPECT_EQ(Slurp(path), "LAPLOG\nlast race");
    EXPECT_EQ(EntriesIn(dir.Path()), 1);
  }
}

// A run killed mid-write leaves its part file; the next write to that target removes
// it, but never the part file of a copy still running.
TEST_F(OutputFileTest, PartFilesOfAKilledRunAreRemovedNextTime) {
  const std::string path = dir.File("laps.log");
  const pid_t gone = [] {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    // Reaping the child matters: until then its process id still exists and would look like a
    // running copy.
    waitpid(child, nullptr, 0);
    return child;
  }();
  const std::string dead = dir.File(".laps.log.part-" + std::to_string(gone) + "-Ab12Cd");
  // The parent of the test process stands for a copy still running: its id is live and is not the
  // writer's own.
  const std::string alive = dir.File(".laps.log.part-" + std::to_string(getppid()) + "-Ef34Gh");
  // Carries the dead id as well, so only the target's name in front can spare it.
  const std::string other = dir.File(".notes.part-" + std::to_string(gone) + "-Ij56Kl");
  // All three hold the same bytes, so the choice between them has to come from their names.
  for (const std::string& p : {dead, alive, other}) Put(p, "LAPLOG\npart");
  std::string error;
  ASSERT_TRUE(OutputFile::WriteWhole(path, kNotes, "LAPLOG\nwhole", error)) << error;
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(alive));
  EXPECT_TRUE(fs::exists(other)) << "another target's part file is not this writer's business";
}

TEST(CheckedRead, SpecialAndHugeFilesAreRefusedWithoutReadingThem) {
  testing_support::TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
  fs::create_directory(dir.File("folder"));
  {
    std::ofstream huge(dir.File("huge"));
  }
  // The shift is done in uintmax_t because 1 << 40 does not fit an int.
  fs::resize_file(dir.File("huge"), std::uintmax_t{1} << 40);  // sparse: a terabyte that takes no room
  Put(dir.File("small"), "DRIFT");
  struct Case {
    const char* what;
    std::string path;
    const char* says;
  } cases[] = {
      {"a FIFO nobody writes", dir.File("fifo"), "is a FIFO"},
      {"a directory", dir.File("folder"), "is a directory"},
      {"an endless device", "/dev/zero", "is a device"},
      {"a huge file", dir.File("huge"), "is larger than 1024 bytes"},
      {"no file", dir.File("missing"), "cannot read"},
      {"a name with a newline", dir.File("bad\nname"), "bad\\nname"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    // The 1024 is the cap in bytes that the huge file's message quotes. A read that blocked on the
    // FIFO would hang here rather than fail.
    EXPECT_FALSE(engine::ReadFileChecked(c.path, 1024, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
  std::string error;
  // An ordinary file of 5 bytes, well under the cap, shows that the check does not refuse
  // everything.
  auto bytes = engine::ReadFileChecked(dir.File("small"), 1024, error);
  ASSERT_TRUE(bytes) << error;
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "DRIFT");
}

}  // namespace
