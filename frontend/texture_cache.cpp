/*
 * Turns engine textures into GL textures and hands out their ids. Get looks an entry up or creates
 * it through Upload, and marks it used; Collect clears those marks and frees entries left unmarked
 * or whose source has died.
 */
#include "frontend/texture_cache.h"

#include <cmath>

#include "engine/core/math.h"
#include "engine/render/texture_2d.h"

namespace frontend {

// Clear calls GL when entries remain, so the context must outlive the cache.
TextureCache::~TextureCache() { Clear(); }

void TextureCache::Clear() {
  for (auto& e : entries_)
    if (e.texture) glDeleteTextures(1, &e.texture);
  entries_.clear();
}

void TextureCache::Upload(Entry& e, engine::Texture2D& texture) {
  // The GPU copy is not script access: read a non-readable texture's pixels without
  // the refusal a script would get, and leave the flag as it was.
  const bool readable = texture.IsReadable();
  if (!readable) texture.SetReadable(true);
  std::vector<engine::Color> pixels;
  texture.GetPixels(pixels);
  if (!readable) texture.SetReadable(false);

  e.width = texture.Width();
  e.height = texture.Height();
  bytes_.resize(pixels.size() * 4);
  // Clamping first keeps out-of-range channels from wrapping in the cast: 1.5 gives 255, and 0.5
  // gives 127.5, rounded to 128.
  auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(engine::Clamp01(v) * 255.0f)); };
  for (size_t i = 0; i < pixels.size(); ++i) {
    bytes_[i * 4 + 0] = byte(pixels[i].r);
    bytes_[i * 4 + 1] = byte(pixels[i].g);
    bytes_[i * 4 + 2] = byte(pixels[i].b);
    bytes_[i * 4 + 3] = byte(pixels[i].a);
  }
  // A resize keeps the same id and only redefines its storage.
  if (!e.texture) glGenTextures(1, &e.texture);
  glBindTexture(GL_TEXTURE_2D, e.texture);
  // Only level 0 is uploaded, and GL's default mipmapped filter would leave the texture
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Rows from the bottom, as GL expects: v = 0 is the texture's lower edge.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, e.width, e.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes_.data());
  glBindTexture(GL_TEXTURE_2D, 0);
}

GLuint TextureCache::Get(const std::shared_ptr<engine::Texture2D>& texture) {
  if (!texture || texture->Width() <= 0 || texture->Height() <= 0) return 0;
  for (auto& e : entries_) {
    // The address can be reused after a texture dies, so the weak pointer must match too.
    if (e.key != texture.get() || e.source.lock() != texture) continue;
    if (e.width != texture->Width() || e.height != texture->Height()) Upload(e, *texture);
    e.used = true;
    return e.texture;
  }
  entries_.push_back({texture, texture.get(), 0, 0, 0, true});
  Upload(entries_.back(), *texture);
  return entries_.back().texture;
}

void TextureCache::Collect() {
  for (size_t i = 0; i < entries_.size();) {
    Entry& e = entries_[i];
    if (e.used && !e.source.expired()) {
      e.used = false;
      ++i;
      continue;
    }
    if (e.texture) glDeleteTextures(1, &e.texture);
    // The next entry slides into slot i, so i stays put.
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

}  // namespace frontend
