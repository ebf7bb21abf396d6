/*
 * Stores a texture as one flat array of colours, row after row, and offers single, bulk and
 * bilinear access to it. Pixel access first goes through CheckReadable, which logs the refusal and
 * can also hand the text to the caller. Single reads clamp their coordinates to the edge, while
 * single writes outside the texture are refused. Textures built with NoPixels have a size but an
 * empty array, so code that indexes the array tests for that separately.
 */
#include "engine/render/texture_2d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

Texture2D::Texture2D(std::string name, int width, int height, bool readable, Color fill)
    : name_(std::move(name)), width_(std::max(width, 0)), height_(std::max(height, 0)), readable_(readable) {
  if (width < 0 || height < 0) Log::Error("Texture '" + name_ + "' has a negative size; it is made empty.");
  // One empty side empties both, so a 0 by 10 texture reports 0 by 0 and its size agrees with the
  // empty pixel array.
  if (width_ == 0 || height_ == 0) width_ = height_ = 0;
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill);
}

// Width and height are kept although pixels_ stays empty, so a non-zero size does not prove that
// there are pixels to index.
Texture2D::Texture2D(std::string name, int width, int height, NoPixels)
    : name_(std::move(name)), width_(std::max(width, 0)), height_(std::max(height, 0)), readable_(false) {}

std::string Texture2D::NotReadableError() const {
  return "Texture '" + name_ +
         "' is not readable, the texture memory can not be accessed from scripts. You can make the texture "
         "readable in the Texture Import Settings.";
}

bool Texture2D::CheckReadable(std::string* error) const {
  if (readable_) return true;
  std::string text = NotReadableError();
  Log::Error(text);
  // The text is moved out only after it has been logged; callers without an error slot pass null.
  if (error) *error = std::move(text);
  return false;
}

Color Texture2D::GetPixel(int x, int y) const {
  if (!CheckReadable(nullptr) || pixels_.empty()) return Color::Clear();
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  // Row y starts at y * width: in a texture 4 wide, pixel (1, 2) is element 9.
  return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

bool Texture2D::SetPixel(int x, int y, Color color) {
  if (!CheckReadable(nullptr)) return false;
  // No pixels held (a render target made readable): nothing to write into.
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty()) {
    Log::Error("Texture '" + name_ + "': pixel (" + std::to_string(x) + ", " + std::to_string(y) +
               ") is outside the texture.");
    return false;
  }
  pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = color;
  return true;
}

bool Texture2D::GetPixels(std::vector<Color>& out, std::string* error) const {
  if (!CheckReadable(error)) return false;
  out = pixels_;
  return true;
}

bool Texture2D::SetPixels(const std::vector<Color>& pixels, std::string* error) {
  if (!CheckReadable(error)) return false;
  // The count must match exactly, since the other methods index pixels_ by width and height; on a
  // mismatch the old pixels stay.
  if (pixels.size() != pixels_.size()) {
    std::string text = "Texture '" + name_ + "': " + std::to_string(pixels.size()) + " pixels given, " +
                       std::to_string(pixels_.size()) + " expected.";
    Log::Error(text);
    if (error) *error = std::move(text);
    return false;
  }
  pixels_ = pixels;
  return true;
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
  if (!CheckReadable(nullptr) || pixels_.empty()) return Color::Clear();
  // Finds the two neighbouring pixels on one axis and the weight f of the second. The half pixel
  // shift puts whole numbers on pixel centres: with size 4, t = 0.5 gives p = 1.5, so pixels 1 and
  // 2 are mixed half and half. At t = 0, p is -0.5 and both indices clamp to 0, giving the plain
  // edge colour.
  auto axis = [](float t, int size, int& i0, int& i1, float& f) {
    // NaN would pass through the clamp, and converting it to int is undefined.
    if (!std::isfinite(t)) t = 0.0f;
    // Beyond the outer pixel centres clamp addressing repeats the edge; bounding
    // first keeps the index conversion in range.
    float p = std::clamp(t * static_cast<float>(size) - 0.5f, -1.0f, static_cast<float>(size));
    float fl = std::floor(p);
    f = p - fl;
    int i = static_cast<int>(fl);
    i0 = std::clamp(i, 0, size - 1);
    i1 = std::clamp(i + 1, 0, size - 1);
  };
  int x0, x1, y0, y1;
  float fx, fy;
  axis(u, width_, x0, x1, fx);
  axis(v, height_, y0, y1, fy);
  auto at = [this](int x, int y) {
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
  };
  auto mix = [](Color a, Color b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
  };
  // Blends along x in both rows first, then between the rows along y.
  return mix(mix(at(x0, y0), at(x1, y0), fx), mix(at(x0, y1), at(x1, y1), fx), fy);
}

}  // namespace engine
