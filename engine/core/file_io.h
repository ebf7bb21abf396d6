#pragma once
// The one way the game reads and writes files of its own.
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"

namespace engine {

// The whole of a regular file, at most `maxBytes` long; none, with one line in
// `error` ("PATH is a directory", "PATH is larger than N bytes", ...), otherwise.
// Never blocks on a FIFO or a device, and never reads more than the size it checked.
std::optional<std::vector<unsigned char>> ReadFileChecked(const std::string& path, std::size_t maxBytes,
                                                          std::string& error);

// A kind of file the game writes, known by the bytes every such file begins with:
// an existing file that begins so is one of ours and may be replaced.
struct OutputKind {
  const char* what;       // "a race record"
  std::string_view head;  // "" = only a new or empty target is ours
};

// Pictures (plots, screenshots): any PNG counts as ours to replace.
inline constexpr OutputKind kPngKind{"a PNG picture", {"\x89PNG\r\n\x1a\n", 8}};

// A file written whole or not at all: a new file of a random name is made in the
// target's folder (O_EXCL, never through a link), written, synced and renamed over
// the target only when every write went through. The target is refused, with one
// line, when it is the progress store in use (or one of its companions), a
// directory, a FIFO, a device, a socket, a symbolic link, or a file of any other
// kind than the one being written. Not thread-safe: one writer per object.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // an unfinished file is removed; the target keeps what it had
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // False, with one line in `error`, when the target is refused or no file can be
  // made beside it. Removes what a killed run left beside this target.
  bool Open(const std::string& path, const OutputKind& kind, std::string& error);
  bool IsOpen() const { return file_ != nullptr; }
  const std::string& Path() const { return path_; }
  // The new file, for libraries that write by name; Commit checks what they left.
  const std::string& TempPath() const { return temp_; }
  std::FILE* Stream() const { return file_; }
  // False once any write has failed; the first failure's reason is kept.
  bool Write(const void* bytes, std::size_t size);
  bool Failed() const { return errno_ != 0; }
  // Flushes, syncs and moves the file over the target. False, with one line in
  // `error`, when a write failed, the file is empty, or it cannot be moved.
  bool Commit(std::string& error);
  void Discard();

  // Writes `bytes` as the whole file.
  static bool WriteWhole(const std::string& path, const OutputKind& kind, std::string_view bytes,
                         std::string& error);
  // The refusal alone, for a folder of outputs checked before a long run fills it.
  static bool CheckTarget(const std::string& path, const OutputKind& kind, std::string& error);
  // A folder outputs go into: made when missing; refused when it is a file or a link to one.
  static bool PrepareFolder(const std::string& dir, std::string& error);

  // Files no output may replace while they are open: the progress store.
  static void Protect(const std::string& path);
  static void Unprotect(const std::string& path);

 private:
  void Fail(int err);
  std::FILE* file_ = nullptr;
  std::string path_, temp_;
  OutputKind kind_{"", ""};
  int errno_ = 0;
};

}  // namespace engine
