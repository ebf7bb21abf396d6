#include "engine/core/binary_io.h"

#include <fstream>
#include <cstring>
#include <iterator>

namespace engine::binary {

std::optional<std::vector<unsigned char>> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<unsigned char>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<std::vector<unsigned char>> ReadFileOfKind(const std::string& path, const char (&magic)[8],
                                                         const std::string& what, std::string& error) {
  auto bytes = ReadFile(path);
  if (!bytes) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  if (bytes->size() < sizeof magic || std::memcmp(bytes->data(), magic, sizeof magic) != 0) {
    error = path + " is not " + what;
    return std::nullopt;
  }
  return bytes;
}

}  // namespace engine::binary
