#pragma once
// Little-endian binary files of our own (race records, ghost laps): fixed-size writes
// that never allocate, checked reads, and an FNV-1a checksum.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace engine::binary {

constexpr std::uint32_t kHashStart = 2166136261u;

inline std::uint32_t Hash(std::uint32_t h, const unsigned char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 16777619u;
  return h;
}

// The whole file when it is a regular file of at most `maxBytes` that begins with the
// 8-byte `magic`; else none, with one line in `error` ("cannot read PATH (...)",
// "PATH is a directory, not a file", "PATH is larger than N bytes", "PATH is not WHAT").
std::optional<std::vector<unsigned char>> ReadFileOfKind(const std::string& path, const char (&magic)[8],
                                                         const std::string& what, std::size_t maxBytes,
                                                         std::string& error);

// Little-endian bytes into a small fixed buffer, so writing never allocates.
struct Bytes {
  unsigned char data[32];
  std::size_t size = 0;
  Bytes& U8(std::uint8_t v) {
    data[size++] = v;
    return *this;
  }
  Bytes& U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) data[size++] = static_cast<unsigned char>(v >> (8 * i));
    return *this;
  }
  Bytes& U64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) data[size++] = static_cast<unsigned char>(v >> (8 * i));
    return *this;
  }
  Bytes& I32(int v) { return U32(static_cast<std::uint32_t>(v)); }
  Bytes& F32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return U32(bits);
  }
};

// Reads what Bytes wrote; any read past the end marks the whole read short.
struct Reader {
  const std::vector<unsigned char>& file;
  std::size_t at = 0;
  bool shortRead = false;
  bool Has(std::size_t n) {
    if (at + n <= file.size()) return true;
    shortRead = true;
    return false;
  }
  std::uint8_t U8() { return Has(1) ? file[at++] : 0; }
  std::uint32_t U32() {
    if (!Has(4)) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(file[at++]) << (8 * i);
    return v;
  }
  std::uint64_t U64() {
    const std::uint64_t lo = U32();
    return lo | static_cast<std::uint64_t>(U32()) << 32;
  }
  int I32() { return static_cast<int>(U32()); }
  float F32() {
    const std::uint32_t bits = U32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  // A length (two bytes) and that many bytes.
  std::string Text() {
    const std::size_t n = U8() | static_cast<std::size_t>(U8()) << 8;
    if (!Has(n)) return {};
    std::string s(reinterpret_cast<const char*>(file.data() + at), n);
    at += n;
    return s;
  }
};

}  // namespace engine::binary
