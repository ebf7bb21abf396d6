/*
 * Reads a whole file as raw bytes; one that cannot be opened gives nullopt, an empty one an empty
 * vector.
 */
#include "content/binary_io.h"

#include <fstream>
#include <iterator>

namespace content::binary {

std::optional<std::vector<unsigned char>> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<unsigned char>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace content::binary
