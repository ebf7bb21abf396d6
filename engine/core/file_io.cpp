/*
 * Reads whole files under a size limit, and replaces files by way of a temporary one so that a
 * failed write leaves the target alone. Open checks the target with TargetIsOurs, clears leftovers
 * and makes the temporary file; Write adds bytes and remembers the first failure; Commit flushes,
 * checks the target again and renames. Discard, also run by the destructor and by Open, drops what
 * was not committed. The list of protected paths is shared by all writers under one mutex.
 */
#include "engine/core/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace engine {

namespace {

// Names of the new files beside a target: ".NAME.part-PID-XXXXXX".
constexpr const char* kPartMark = ".part-";

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Reason(int err) { return std::strerror(err); }

std::mutex& ProtectedLock() {
  static std::mutex lock;
  return lock;
}
std::vector<std::string>& ProtectedPaths() {
  static std::vector<std::string> paths;
  return paths;
}

// Compares device and inode rather than names, so another spelling of the path or a hard link to
// the store is caught. The paths are looked up afresh on each call, since a companion such as -wal
// can appear later; one that does not exist fails stat and is skipped.
bool IsProtected(const struct stat& target) {
  std::lock_guard<std::mutex> hold(ProtectedLock());
  for (const std::string& path : ProtectedPaths())
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      struct stat s {};
      if (stat((path + suffix).c_str(), &s) == 0 && s.st_dev == target.st_dev && s.st_ino == target.st_ino) return true;
    }
  return false;
}

// What a file that is not of the kind being written is, from its first bytes.
const char* KindOf(const unsigned char* head, std::size_t size) {
  struct Known {
    std::string_view head;
    const char* what;
  };
  // The length 16 is spelled out because that signature ends in a NUL byte, which a plain literal
  // would drop.
  static constexpr Known kKnown[] = {
      {{"SQLite format 3\0", 16}, "a SQLite database"},
      {"\x89PNG", "a PNG image"},
      {"DRIFTREC", "a race record"},
      {"DRIFTGHO", "a ghost lap"},
      {"%PDF", "a PDF document"},
      {"\x7f" "ELF", "a program"},
      {"PK\x03\x04", "a ZIP archive"},
      {"\x1f\x8b", "a gzip archive"},
  };
  const std::string_view bytes(reinterpret_cast<const char*>(head), size);
  for (const Known& k : kKnown)
    if (bytes.substr(0, k.head.size()) == k.head) return k.what;
  // Bytes from 0x80 up count as text, so UTF-8 passes; so does an empty head, since all_of is true
  // for no bytes.
  const bool text = std::all_of(bytes.begin(), bytes.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 || u == '\n' || u == '\r' || u == '\t';
  });
  return text ? "a text file" : "a file of unknown kind";
}

// Whether `path` may be replaced by a file of `kind`; one line in `error` if not.
bool TargetIsOurs(const std::string& path, const OutputKind& kind, std::string& error) {
  struct stat s {};
  if (lstat(path.c_str(), &s) != 0) {
    if (errno == ENOENT) return true;
    error = "cannot write " + OneLine(path) + " (" + Reason(errno) + ")";
    return false;
  }
  auto refuse = [&](const std::string& what) {
    error = "not writing " + OneLine(path) + ": it is " + what;
    return false;
  };
  if (S_ISLNK(s.st_mode)) return refuse("a symbolic link");
  if (S_ISDIR(s.st_mode)) return refuse("a directory");
  if (S_ISFIFO(s.st_mode)) return refuse("a FIFO");
  if (S_ISCHR(s.st_mode) || S_ISBLK(s.st_mode)) return refuse("a device");
  if (S_ISSOCK(s.st_mode)) return refuse("a socket");
  if (!S_ISREG(s.st_mode)) return refuse("not a regular file");
  // Comes before the empty-file test: a store with no bytes in it yet would otherwise count as
  // replaceable.
  if (IsProtected(s)) return refuse("the progress store in use");
  if (s.st_size == 0) return true;
  unsigned char head[512];
  // The path may have changed since lstat: O_NOFOLLOW refuses a link put there meanwhile, and
  // O_NONBLOCK keeps a FIFO from hanging the open.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot write " + OneLine(path) + " (" + Reason(errno) + ")";
    return false;
  }
  const ssize_t got = read(fd, head, sizeof head);
  close(fd);
  const std::size_t n = got > 0 ? static_cast<std::size_t>(got) : 0;
  if (n >= kind.head.size() && !kind.head.empty() && std::memcmp(head, kind.head.data(), kind.head.size()) == 0)
    return true;
  return refuse(std::string(KindOf(head, n)) + ", not " + kind.what + " of this game");
}

// Files a killed run left beside this target: theirs when their process is gone.
void RemoveLeftovers(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const std::string prefix = "." + name + kPartMark;
  while (dirent* entry = readdir(dir)) {
    const std::string_view file(entry->d_name);
    if (file.substr(0, prefix.size()) != prefix) continue;
    char* end = nullptr;
    // For the target a.png, ".a.png.part-4321-Ab12Cd" gives pid 4321 with `end` on the dash. Our
    // own pid is skipped, as another OutputFile in this process may still be writing that file.
    const long pid = std::strtol(entry->d_name + prefix.size(), &end, 10);
    if (pid <= 0 || !end || *end != '-' || pid == static_cast<long>(getpid())) continue;
    // Signal 0 sends nothing and only tests for the process. Only ESRCH proves it gone; EPERM
    // means it runs under another user, so its file stays.
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    struct stat s {};
    if (fstatat(dirfd(dir), entry->d_name, &s, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(s.st_mode) &&
        s.st_uid == geteuid())
      unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
}

mode_t NewFileMode() {
  static const mode_t mask = [] {
    // umask can only be read by setting it, so it is set and put back at once, a single time per
    // process. A mask of 022 gives new files mode 0644.
    const mode_t m = umask(022);
    umask(m);
    return m;
  }();
  return 0666 & ~mask;
}

}  // namespace


std::optional<std::vector<unsigned char>> ReadFileChecked(const std::string& path, std::size_t maxBytes,
                                                          std::string& error) {
  // O_NONBLOCK lets the open of a FIFO without a writer return, so the type check below can refuse
  // it. That check uses fstat on the descriptor, so it judges the very file that is read.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot read " + OneLine(path) + " (" + Reason(errno) + ")";
    return std::nullopt;
  }
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat s {};
  if (fstat(fd, &s) != 0) {
    error = "cannot read " + OneLine(path) + " (" + Reason(errno) + ")";
    return std::nullopt;
  }
  if (!S_ISREG(s.st_mode)) {
    error = OneLine(path) + " is " +
            (S_ISDIR(s.st_mode) ? "a directory" : S_ISFIFO(s.st_mode) ? "a FIFO" : "a device or other special file") +
            ", not a file";
    return std::nullopt;
  }
  if (static_cast<unsigned long long>(s.st_size) > maxBytes) {
    error = OneLine(path) + " is larger than " + std::to_string(maxBytes) + " bytes";
    return std::nullopt;
  }
  std::vector<unsigned char> bytes(static_cast<std::size_t>(s.st_size));
  std::size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t got = read(fd, bytes.data() + at, bytes.size() - at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = "cannot read " + OneLine(path) + " (" + Reason(errno) + ")";
      return std::nullopt;
    }
    if (got == 0) break;  // shrank meanwhile: what is there is all there is
    at += static_cast<std::size_t>(got);
  }
  bytes.resize(at);
  return bytes;
}

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Open(const std::string& path, const OutputKind& kind, std::string& error) {
  Discard();
  if (path.empty()) {
    error = "no file name given";
    return false;
  }
  if (!TargetIsOurs(path, kind, error)) return false;
  const std::string folder = FolderOf(path), name = NameOf(path);
  RemoveLeftovers(folder, name);
  // Made in the target's own folder because rename cannot cross file systems. For "/" the folder
  // part is emptied to avoid a double slash.
  std::string temp = (folder == "/" ? "" : folder) + "/." + name + kPartMark + std::to_string(getpid()) + "-XXXXXX";
  // mkstemp opens with O_CREAT | O_EXCL: a name planted in its way, a link too, is never opened.
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    error = "cannot write " + OneLine(path) + ": cannot make a file in " + OneLine(folder) + " (" +
            Reason(errno) + ")";
    return false;
  }
  fchmod(fd, NewFileMode());
  file_ = fdopen(fd, "wb");
  if (!file_) {
    error = "cannot write " + OneLine(path) + " (" + Reason(errno) + ")";
    close(fd);
    unlink(temp.c_str());
    return false;
  }
  path_ = path;
  kind_ = kind;
  temp_ = std::move(temp);
  errno_ = 0;
  return true;
}

void OutputFile::Fail(int err) {
  // The first failure is kept because later ones often follow from it. One without an errno
  // becomes EIO, since 0 here means no failure.
  if (errno_ == 0) errno_ = err ? err : EIO;
}

bool OutputFile::Write(const void* bytes, std::size_t size) {
  if (!file_) return false;
  if (errno_ != 0) return false;
  if (size > 0 && std::fwrite(bytes, 1, size, file_) != size) Fail(errno);
  return errno_ == 0;
}

bool OutputFile::Commit(std::string& error) {
  if (!file_) {
    error = "nothing open to write";
    return false;
  }
  // stdio's buffer must reach the kernel before fstat can see the true size and fsync can store
  // the data. The sync also has to precede the rename, or a power cut could leave the target's
  // name on incomplete data.
  if (std::fflush(file_) != 0 || std::ferror(file_)) Fail(errno);
  const int fd = fileno(file_);
  struct stat s {};
  if (errno_ == 0 && fstat(fd, &s) != 0) Fail(errno);
  if (errno_ == 0 && fsync(fd) != 0) Fail(errno);
  const bool empty = errno_ == 0 && s.st_size == 0;
  if (std::fclose(file_) != 0) Fail(errno);
  // fclose ends the stream even when it fails, so the pointer is dropped to keep Discard from
  // closing it again.
  file_ = nullptr;
  if (errno_ != 0 || empty) {
    error = "cannot write " + OneLine(path_) + " (" + (empty ? std::string("nothing was written") : Reason(errno_)) +
            "); it is left as it was";
    unlink(temp_.c_str());
    temp_.clear();
    return false;
  }
  // Checked again at the last moment: the store may have been opened at this name meanwhile.
  if (!TargetIsOurs(path_, kind_, error)) {
    unlink(temp_.c_str());
    temp_.clear();
    return false;
  }
  if (rename(temp_.c_str(), path_.c_str()) != 0) {
    error = "cannot write " + OneLine(path_) + " (" + Reason(errno) + "); it is left as it was";
    unlink(temp_.c_str());
    temp_.clear();
    return false;
  }
  temp_.clear();
  // Failures from here on are not reported: the target already has its new content.
  const int dir = open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);  // the rename itself survives a power cut
    close(dir);
  }
  return true;
}

void OutputFile::Discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
  errno_ = 0;
}

bool OutputFile::WriteWhole(const std::string& path, const OutputKind& kind, std::string_view bytes,
                            std::string& error) {
  OutputFile out;
  if (!out.Open(path, kind, error)) return false;
  // The result can be ignored, as a failed write stays in errno_ and Commit reports it. Empty
  // `bytes` end in Commit's "nothing was written".
  out.Write(bytes.data(), bytes.size());
  return out.Commit(error);
}

bool OutputFile::CheckTarget(const std::string& path, const OutputKind& kind, std::string& error) {
  return TargetIsOurs(path, kind, error);
}

bool OutputFile::PrepareFolder(const std::string& dir, std::string& error) {
  struct stat s {};
  if (stat(dir.c_str(), &s) == 0) {
    if (S_ISDIR(s.st_mode)) return true;
    error = "not writing into " + OneLine(dir) + ": it is not a folder";
    return false;
  }
  // Made one level at a time, as mkdir -p would.
  std::string at;
  std::size_t from = 0;
  while (from <= dir.size()) {
    const auto slash = dir.find('/', from);
    // Takes the whole prefix, not one component: "/a/b" gives "" (skipped), "/a", then "/a/b".
    // After the last one `from` becomes size + 1, which ends the loop.
    at = dir.substr(0, slash == std::string::npos ? dir.size() : slash);
    from = slash == std::string::npos ? dir.size() + 1 : slash + 1;
    if (at.empty()) continue;
    // EEXIST is accepted for parents already there and for a folder another process makes
    // meanwhile. A plain file in the way makes a later mkdir or the final stat fail.
    if (mkdir(at.c_str(), 0777) != 0 && errno != EEXIST) {
      error = "cannot make the folder " + OneLine(at) + " (" + Reason(errno) + ")";
      return false;
    }
  }
  if (stat(dir.c_str(), &s) != 0 || !S_ISDIR(s.st_mode)) {
    error = "not writing into " + OneLine(dir) + ": it is not a folder";
    return false;
  }
  return true;
}

void OutputFile::Protect(const std::string& path) {
  if (path.empty()) return;
  std::lock_guard<std::mutex> hold(ProtectedLock());
  // Duplicates are kept, so a path protected twice needs two Unprotect calls, each with the same
  // spelling, since Unprotect compares strings.
  ProtectedPaths().push_back(path);
}

void OutputFile::Unprotect(const std::string& path) {
  std::lock_guard<std::mutex> hold(ProtectedLock());
  auto& paths = ProtectedPaths();
  const auto it = std::find(paths.begin(), paths.end(), path);
  if (it != paths.end()) paths.erase(it);
}

}  // namespace engine
