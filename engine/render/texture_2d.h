#pragma once
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

// An RGBA texture held in memory. Pixel (0, 0) is the lower-left corner. Reading or
// writing the pixels of a texture that is not readable is refused with an error line.
class Texture2D {
 public:
  Texture2D(std::string name, int width, int height, bool readable = true, Color fill = Color::Clear());
  virtual ~Texture2D() = default;
  Texture2D(const Texture2D&) = default;
  Texture2D& operator=(const Texture2D&) = default;

  const std::string& Name() const { return name_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool IsReadable() const { return readable_; }
  void SetReadable(bool readable) { readable_ = readable; }

  // Clamp addressing: coordinates outside the texture read the edge.
  Color GetPixel(int x, int y) const;
  // False (with an error line) when not readable or outside the texture.
  bool SetPixel(int x, int y, Color color);
  // Row by row from the bottom. False (error text in *error, and an error line) when
  // the texture is not readable.
  bool GetPixels(std::vector<Color>& out, std::string* error = nullptr) const;
  bool SetPixels(const std::vector<Color>& pixels, std::string* error = nullptr);

  // u, v in 0..1 over the texture; pixel centres sit at (i + 0.5) / size, clamp
  // addressing. Not readable: Color::Clear() and an error line.
  Color GetPixelBilinear(float u, float v) const;

  // The refusal text for this texture.
  std::string NotReadableError() const;

 protected:
  // A texture whose pixels live elsewhere (on the GPU): never readable, holds none here.
  struct NoPixels {};
  Texture2D(std::string name, int width, int height, NoPixels);

 private:
  bool CheckReadable(std::string* error) const;
  std::string name_;
  int width_;
  int height_;
  bool readable_;
  std::vector<Color> pixels_;
};

}  // namespace engine
