#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A 1200 x 800 PNG chart of the designer's tools, drawn with cairo: a frame with
// ticked axes, a title, axis labels and, right of the frame, a legend or a colour
// bar, so neither ever covers a curve. Set the ranges, call Frame(), then draw in
// data coordinates; Save() writes the picture.

#ifdef DRIFT_HAS_CAIRO
inline constexpr bool kPlotsBuilt = true;
#else
inline constexpr bool kPlotsBuilt = false;
#endif

struct Rgb {
  double r, g, b;
};

// Series colours, cycling.
Rgb SeriesColour(size_t i);
// Blue (0) through green to red (1).
Rgb Heat(double t);

class Chart {
 public:
  Chart(std::string title, std::string xLabel, std::string yLabel);
  ~Chart();
  Chart(const Chart&) = delete;
  Chart& operator=(const Chart&) = delete;

  // Ranges grow to hold the values given; never empty.
  void HoldX(const std::vector<double>& values);
  void HoldY(const std::vector<double>& values);
  void HoldX(double lo, double hi);
  void HoldY(double lo, double hi);
  // Pads each range by a share of its width (the y range's floor at 0 stays).
  void Pad(double xShare, double yShare);
  // One metre on x is one metre on y (a track's own shape).
  void EqualScales() { equal_ = true; }
  // Named places 1..n along x instead of numbers (boxes, bars).
  void Categories(std::vector<std::string> names);
  // A colour bar right of the frame for values lo..hi, instead of a legend.
  void ColourBar(std::string label, double lo, double hi);
  // Draws the frame and axes; every call below draws in data coordinates.
  void Frame();

  void Line(const std::vector<double>& x, const std::vector<double>& y, Rgb colour, double width = 2.0);
  void Segment(double x0, double y0, double x1, double y1, Rgb colour, double width = 2.0);
  void Box(double x0, double x1, double y0, double y1, Rgb colour, bool filled);
  void Dot(double x, double y, Rgb colour, double radius = 3.5);
  void Ring(double x, double y, Rgb colour, double radius = 5.0);
  // Text at a data point, left of it when `leftOf`.
  void Label(double x, double y, const std::string& text, Rgb colour, bool leftOf);
  void Legend(const std::string& text, Rgb colour);
  // A line in the frame's top-left corner (no curve to show, say).
  void Note(const std::string& text);

  // Writes the PNG; false (and one line in `error`) when it could not.
  bool Save(const std::filesystem::path& file, std::string& error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool equal_ = false;
};
