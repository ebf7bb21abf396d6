/*
 * Loads a size-limited file and accepts it only if it starts with the expected eight bytes, which
 * stay in the returned data.
 */
#include "engine/core/binary_io.h"

#include <cstring>

#include "engine/core/file_io.h"

namespace engine::binary {

std::optional<std::vector<unsigned char>> ReadFileOfKind(const std::string& path, const char (&magic)[8],
                                                         const std::string& what, std::size_t maxBytes,
                                                         std::string& error) {
  auto bytes = ReadFileChecked(path, maxBytes, error);
  if (!bytes) return std::nullopt;
  // Size is tested first, since memcmp would read past the end of a shorter file.
  if (bytes->size() < sizeof magic || std::memcmp(bytes->data(), magic, sizeof magic) != 0) {
    error = OneLine(path) + " is not " + what;
    return std::nullopt;
  }
  return bytes;
}

}  // namespace engine::binary
