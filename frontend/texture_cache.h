#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "frontend/gl_api.h"

namespace engine {
class Texture2D;
}

namespace frontend {

// GL copies of engine textures for drawing sprites, made on first use and dropped
// when the texture dies or after Collect() finds it unused. Pixels changed after the
// upload are not seen (the engine keeps no change counter); a size change is.
class TextureCache {
 public:
  TextureCache() = default;
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The GL texture for `texture`, 0 when it has no pixels.
  GLuint Get(const std::shared_ptr<engine::Texture2D>& texture);
  // Frees textures not asked for since the last call. Once per frame.
  void Collect();
  // Frees everything; the GL context must be current.
  void Clear();
  int Size() const { return static_cast<int>(entries_.size()); }

 private:
  struct Entry {
    std::weak_ptr<engine::Texture2D> source;
    const engine::Texture2D* key = nullptr;
    GLuint texture = 0;
    int width = 0, height = 0;
    bool used = false;
  };
  void Upload(Entry& e, engine::Texture2D& texture);
  std::vector<Entry> entries_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace frontend
