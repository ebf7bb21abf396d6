/*
 * Draws a chart into an in-memory cairo image and writes it out as a PNG. The Hold calls, Pad and
 * Categories build up the data ranges; Frame settles them together with the frame's pixel bounds,
 * draws the axes and clips to the frame. The drawing calls then turn data coordinates into pixels
 * with Px and Py, and Save adds the legend and notes before encoding. Ranges, bounds and cairo
 * handles are shared through Impl, so a range changed after Frame no longer matches the axes
 * already drawn. Without DRIFT_HAS_CAIRO none of the Chart methods are compiled.
 */
#include "chart.h"
#include "engine/core/file_io.h"

#ifdef DRIFT_HAS_CAIRO
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 800;
constexpr double kSideWidth = 250.0;  // legend or colour bar
constexpr const char* kFont = "DejaVu Sans";

// A tick step of 1, 2 or 5 times a power of ten giving about `count` ticks.
double TickStep(double span, int count) {
  // Needs a span above zero, since log10(0) is not finite; Frame and ColourBar see to that. The
  // raw step is rounded up, which keeps the intervals at or below `count`: span 37 with count 8
  // gives 4.625 and so 5, while span 70 gives 8.75, past 5, and falls through to 10.
  const double raw = span / count;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (raw <= m * power) return m * power;
  return 10.0 * power;
}

std::string TickText(double v, double step) {
  char text[32];
  // Just enough decimals to tell neighbouring ticks apart: step 0.5 gives 0.30, rounded up to 1;
  // step 0.05 gives 1.30, rounded up to 2.
  const int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step)));
  // Adding steps up can leave something like -1e-17 at the zero tick, which would print as "-0.0";
  // below a millionth of a step it is printed as 0.
  std::snprintf(text, sizeof text, "%.*f", decimals, std::fabs(v) < step * 1e-6 ? 0.0 : v);
  return text;
}

// cairo delivers the PNG in pieces, so each call appends to what is there; `closure` is the vector
// Save passes in.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<std::vector<unsigned char>*>(closure);
  bytes->insert(bytes->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

Rgb SeriesColour(size_t i) {
  static const Rgb kPalette[] = {{0.84, 0.15, 0.16}, {0.12, 0.47, 0.71}, {0.17, 0.63, 0.17}, {0.58, 0.40, 0.74},
                                 {1.00, 0.50, 0.05}, {0.55, 0.34, 0.29}, {0.89, 0.47, 0.76}, {0.09, 0.75, 0.81}};
  return kPalette[i % (sizeof kPalette / sizeof kPalette[0])];
}

Rgb Heat(double t) {
  t = std::clamp(t, 0.0, 1.0);
  const Rgb slow{0.10, 0.30, 0.95}, mid{0.10, 0.75, 0.20}, fast{0.90, 0.10, 0.10};
  // Each half runs its own u from 0 to 1: t = 0.25 gives u = 0.5, halfway from slow to mid. At t =
  // 0.5 the upper half starts with u = 0, which is mid itself, so the halves meet without a jump.
  const Rgb& a = t < 0.5 ? slow : mid;
  const Rgb& b = t < 0.5 ? mid : fast;
  const double u = t < 0.5 ? t * 2.0 : (t - 0.5) * 2.0;
  return {a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u};
}

struct Chart::Impl {
  std::string title, xLabel, yLabel;
  // The ranges start inverted, so the first value held sets both ends, and Frame can tell a range
  // that holds nothing by x1 not being above x0.
  double x0 = std::numeric_limits<double>::max(), x1 = -std::numeric_limits<double>::max();
  double y0 = std::numeric_limits<double>::max(), y1 = -std::numeric_limits<double>::max();
  std::vector<std::string> categories;
  bool colourBar = false;
  std::string barLabel;
  double barLo = 0.0, barHi = 1.0;
  std::vector<std::pair<std::string, Rgb>> legend;
  std::vector<std::string> notes;
  // The frame in pixels.
  double left = 90.0, right = kWidth - 30.0, top = 60.0, bottom = kHeight - 70.0;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;

  // Divides by the range's width, so it is valid only once Frame has made sure that width is not
  // zero.
  double Px(double x) const { return left + (x - x0) / (x1 - x0) * (right - left); }
  // Pixel y grows downward, so the value is taken off the bottom: y0 lands on the frame's lower
  // edge and y1 on its upper one.
  double Py(double y) const { return bottom - (y - y0) / (y1 - y0) * (bottom - top); }
  void Colour(Rgb c) const { cairo_set_source_rgb(cr, c.r, c.g, c.b); }
  void Font(double size, bool bold = false) const {
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
  }
  // Measures in the font last set on the context, so Font has to be called before this, Text or
  // Fit.
  double TextWidth(const std::string& text) const {
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    return e.x_advance;
  }
  // Text with its anchor at (x, y): align 0 left, 0.5 centre, 1 right; baseline at y.
  void Text(double x, double y, const std::string& text, double align) const {
    cairo_move_to(cr, x - align * TextWidth(text), y);
    cairo_show_text(cr, text.c_str());
  }
  // Shortens text to fit `width` pixels.
  std::string Fit(std::string text, double width) const {
    // The dots are measured along with the text, so the shortened result fits as a whole; when
    // there is no room even for them, the bare "..." comes back.
    if (TextWidth(text) <= width) return text;
    while (!text.empty() && TextWidth(text + "...") > width) text.pop_back();
    return text + "...";
  }
};

Chart::Chart(std::string title, std::string xLabel, std::string yLabel) : impl_(std::make_unique<Impl>()) {
  impl_->title = std::move(title);
  impl_->xLabel = std::move(xLabel);
  impl_->yLabel = std::move(yLabel);
  impl_->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  impl_->cr = cairo_create(impl_->surface);
}

// The context holds its own reference to the surface, so both have to be released before the
// pixels are freed.
Chart::~Chart() {
  cairo_destroy(impl_->cr);
  cairo_surface_destroy(impl_->surface);
}

void Chart::HoldX(double lo, double hi) {
  impl_->x0 = std::min(impl_->x0, lo);
  impl_->x1 = std::max(impl_->x1, hi);
}

void Chart::HoldY(double lo, double hi) {
  impl_->y0 = std::min(impl_->y0, lo);
  impl_->y1 = std::max(impl_->y1, hi);
}

void Chart::HoldX(const std::vector<double>& values) {
  for (double v : values) HoldX(v, v);
}

void Chart::HoldY(const std::vector<double>& values) {
  for (double v : values) HoldY(v, v);
}

void Chart::Pad(double xShare, double yShare) {
  Impl& m = *impl_;
  // Both widths are taken before a bound moves, so each side gets the same margin: x 10..30 with a
  // share of 0.1 becomes 8..32. Call it after the values are held and before Frame.
  const double dx = (m.x1 - m.x0) * xShare, dy = (m.y1 - m.y0) * yShare;
  m.x0 -= dx, m.x1 += dx;
  if (m.y0 != 0.0) m.y0 -= dy;
  m.y1 += dy;
}

void Chart::Categories(std::vector<std::string> names) {
  impl_->categories = std::move(names);
  // Replaces whatever x range was held before. Name i sits at i with half a unit on either side,
  // so three names span 0.5..3.5 and the first is centred a sixth of the way across.
  impl_->x0 = 0.5;
  impl_->x1 = static_cast<double>(impl_->categories.size()) + 0.5;
}

void Chart::ColourBar(std::string label, double lo, double hi) {
  impl_->colourBar = true;
  impl_->barLabel = std::move(label);
  impl_->barLo = lo;
  // A bar without height would make the tick step and the tick positions divide by zero, so equal
  // ends are opened to lo..lo+1.
  impl_->barHi = hi > lo ? hi : lo + 1.0;
}

void Chart::Frame() {
  Impl& m = *impl_;
  cairo_t* cr = m.cr;
  // Covers a range without width. A single held value 7 becomes 7..8. With nothing held x0 is
  // still the largest double, or no longer finite after Pad, and the range becomes 0..1.
  if (!(m.x1 > m.x0)) m.x0 = std::isfinite(m.x0) && m.x0 < 1e300 ? m.x0 : 0.0, m.x1 = m.x0 + 1.0;
  if (!(m.y1 > m.y0)) m.y0 = std::isfinite(m.y0) && m.y0 < 1e300 ? m.y0 : 0.0, m.y1 = m.y0 + 1.0;
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);

  // Room right of the frame for the legend or colour bar; under it for long category names.
  m.Font(15);
  double widest = 0.0;
  for (const std::string& c : m.categories) widest = std::max(widest, m.TextWidth(c));
  const double slot = m.categories.empty() ? 0.0 : (m.right - m.left) / static_cast<double>(m.categories.size());
  // Names turn slanted when the widest would nearly fill its slot: 12 names over 1080 pixels have
  // 90 each, so a name wider than 85.5 slants them all.
  const bool slanted = widest > slot * 0.95;
  // Only legend entries added before Frame count here. Without this narrowing the frame ends at
  // 1170 and Save would put the legend at 1190 and beyond, off a picture 1200 wide.
  if (m.colourBar || !m.legend.empty()) m.right = kWidth - kSideWidth;
  // Slanted names need height under the frame: a widest name of 200 pixels takes 120 and puts the
  // bottom at 640. The cap of 220 keeps the bottom at 540 or lower on the page.
  if (slanted) m.bottom = kHeight - 40.0 - std::min(220.0, widest * 0.6);

  // Has to follow the changes to right and bottom above, as it works in data units per pixel. The
  // axis with fewer units per pixel is widened about its middle: in a frame of 860 x 670, x 0..860
  // and y 0..335 give 1 and 0.5, so y grows by 167.5 each way to -167.5..502.5.
  if (equal_) {
    // Widen one range so a metre is as long on both axes.
    const double sx = (m.x1 - m.x0) / (m.right - m.left), sy = (m.y1 - m.y0) / (m.bottom - m.top);
    if (sx > sy) {
      const double grow = (sx * (m.bottom - m.top) - (m.y1 - m.y0)) / 2.0;
      m.y0 -= grow, m.y1 += grow;
    } else {
      const double grow = (sy * (m.right - m.left) - (m.x1 - m.x0)) / 2.0;
      m.x0 -= grow, m.x1 += grow;
    }
  }

  m.Font(22, true);
  m.Colour({0, 0, 0});
  m.Text((m.left + m.right) / 2.0, 36.0, m.Fit(m.title, kWidth - 40.0), 0.5);

  // Grid and ticks.
  m.Font(14);
  cairo_set_line_width(cr, 1.0);
  const double yStep = TickStep(m.y1 - m.y0, 8);
  // Starts at the first multiple of the step inside the range, so y 3..43 is ticked at 5, 10 and
  // on to 40. The tiny slack keeps a last tick that rounding has pushed just past y1.
  for (double y = std::ceil(m.y0 / yStep) * yStep; y <= m.y1 + yStep * 1e-9; y += yStep) {
    cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
    cairo_move_to(cr, m.left, m.Py(y));
    cairo_line_to(cr, m.right, m.Py(y));
    cairo_stroke(cr);
    m.Colour({0.15, 0.15, 0.15});
    m.Text(m.left - 8.0, m.Py(y) + 5.0, TickText(y, yStep), 1.0);
  }
  if (m.categories.empty()) {
    // Ticks no closer than their labels allow.
    const double xStep = TickStep(m.x1 - m.x0, std::max(2, static_cast<int>((m.right - m.left) / 110.0)));
    for (double x = std::ceil(m.x0 / xStep) * xStep; x <= m.x1 + xStep * 1e-9; x += xStep) {
      cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
      cairo_move_to(cr, m.Px(x), m.top);
      cairo_line_to(cr, m.Px(x), m.bottom);
      cairo_stroke(cr);
      m.Colour({0.15, 0.15, 0.15});
      m.Text(m.Px(x), m.bottom + 20.0, TickText(x, xStep), 0.5);
    }
  } else {
    m.Colour({0.15, 0.15, 0.15});
    for (size_t i = 0; i < m.categories.size(); ++i) {
      const double x = m.Px(static_cast<double>(i) + 1.0);
      if (!slanted) {
        m.Text(x, m.bottom + 20.0, m.categories[i], 0.5);
        continue;
      }
      cairo_save(cr);
      // Rotating after the move turns the text about its own start. With y downward a positive
      // angle runs it down to the right, and the restore puts the axes back for the next name.
      cairo_move_to(cr, x + 4.0, m.bottom + 12.0);
      cairo_rotate(cr, M_PI / 4.0);
      cairo_show_text(cr, m.Fit(m.categories[i], 300.0).c_str());
      cairo_restore(cr);
    }
  }

  m.Colour({0, 0, 0});
  cairo_set_line_width(cr, 1.5);
  cairo_rectangle(cr, m.left, m.top, m.right - m.left, m.bottom - m.top);
  cairo_stroke(cr);
  m.Font(16);
  m.Text((m.left + m.right) / 2.0, kHeight - 14.0, m.xLabel, 0.5);
  cairo_save(cr);
  // The text runs upward once rotated, so it starts half its width below the frame's middle.
  cairo_move_to(cr, 26.0, (m.top + m.bottom) / 2.0 + m.TextWidth(m.yLabel) / 2.0);
  cairo_rotate(cr, -M_PI / 2.0);
  cairo_show_text(cr, m.yLabel.c_str());
  cairo_restore(cr);

  if (m.colourBar) {
    const double bx = m.right + 40.0, bw = 28.0;
    for (int i = 0; i < 200; ++i) {
      // Dividing by 199 makes the first and last of the 200 strips exactly 0 and 1. Each strip is
      // a pixel taller than its share and overlaps the one below, which hides seams.
      const double t = i / 199.0;
      m.Colour(Heat(t));
      cairo_rectangle(cr, bx, m.bottom - (m.bottom - m.top) * (i + 1) / 200.0, bw, (m.bottom - m.top) / 200.0 + 1.0);
      cairo_fill(cr);
    }
    m.Colour({0, 0, 0});
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, bx, m.top, bw, m.bottom - m.top);
    cairo_stroke(cr);
    m.Font(14);
    const double step = TickStep(m.barHi - m.barLo, 6);
    for (double v = std::ceil(m.barLo / step) * step; v <= m.barHi + step * 1e-9; v += step) {
      const double y = m.bottom - (v - m.barLo) / (m.barHi - m.barLo) * (m.bottom - m.top);
      cairo_move_to(cr, bx + bw, y);
      cairo_line_to(cr, bx + bw + 6.0, y);
      cairo_stroke(cr);
      m.Text(bx + bw + 10.0, y + 5.0, TickText(v, step), 0.0);
    }
    m.Font(15);
    m.Text(bx, m.top - 12.0, m.Fit(m.barLabel, kSideWidth - 50.0), 0.0);
  }

  // Drawing stays inside the frame.
  cairo_rectangle(cr, m.left, m.top, m.right - m.left, m.bottom - m.top);
  // Set last, because titles, ticks and the colour bar lie outside the frame. It holds until Save,
  // so points beyond the ranges are cut off at the edge.
  cairo_clip(cr);
}

void Chart::Line(const std::vector<double>& x, const std::vector<double>& y, Rgb colour, double width) {
  Impl& m = *impl_;
  // Lists of unequal length are drawn up to the shorter one; fewer than two points draw nothing.
  const size_t n = std::min(x.size(), y.size());
  if (n < 2) return;
  m.Colour(colour);
  cairo_set_line_width(m.cr, width);
  cairo_move_to(m.cr, m.Px(x[0]), m.Py(y[0]));
  for (size_t i = 1; i < n; ++i) cairo_line_to(m.cr, m.Px(x[i]), m.Py(y[i]));
  cairo_stroke(m.cr);
}

void Chart::Segment(double x0, double y0, double x1, double y1, Rgb colour, double width) {
  Line({x0, x1}, {y0, y1}, colour, width);
}

void Chart::Box(double x0, double x1, double y0, double y1, Rgb colour, bool filled) {
  Impl& m = *impl_;
  m.Colour(colour);
  cairo_set_line_width(m.cr, 2.0);
  // The upper value y1 gives the smaller pixel y, so the rectangle starts there and its height
  // comes out positive.
  cairo_rectangle(m.cr, m.Px(x0), m.Py(y1), m.Px(x1) - m.Px(x0), m.Py(y0) - m.Py(y1));
  if (filled) cairo_fill(m.cr);
  else cairo_stroke(m.cr);
}

void Chart::Dot(double x, double y, Rgb colour, double radius) {
  Impl& m = *impl_;
  m.Colour(colour);
  cairo_new_sub_path(m.cr);
  cairo_arc(m.cr, m.Px(x), m.Py(y), radius, 0.0, 2.0 * M_PI);
  cairo_fill(m.cr);
}

void Chart::Ring(double x, double y, Rgb colour, double radius) {
  Impl& m = *impl_;
  m.Colour(colour);
  cairo_set_line_width(m.cr, 2.0);
  // Text leaves a current point behind, and an arc is joined to it by a line; a new sub-path keeps
  // a Label drawn earlier from being tied to the ring. The radius is in pixels, whatever the
  // data's scale.
  cairo_new_sub_path(m.cr);
  cairo_arc(m.cr, m.Px(x), m.Py(y), radius, 0.0, 2.0 * M_PI);
  cairo_stroke(m.cr);
}

void Chart::Label(double x, double y, const std::string& text, Rgb colour, bool leftOf) {
  Impl& m = *impl_;
  m.Font(13);
  m.Colour(colour);
  m.Text(m.Px(x) + (leftOf ? -8.0 : 8.0), m.Py(y) + 4.0, text, leftOf ? 1.0 : 0.0);
}

void Chart::Legend(const std::string& text, Rgb colour) { impl_->legend.emplace_back(text, colour); }

void Chart::Note(const std::string& text) { impl_->notes.push_back(text); }

bool Chart::Save(const std::filesystem::path& file, std::string& error) {
  Impl& m = *impl_;
  cairo_t* cr = m.cr;
  // The legend lies right of the frame, where the clip set by Frame would hide it.
  cairo_reset_clip(cr);
  m.Font(15);
  double y = m.top + 16.0;
  for (const auto& [text, colour] : m.legend) {
    m.Colour(colour);
    cairo_rectangle(cr, m.right + 20.0, y - 11.0, 22.0, 12.0);
    cairo_fill(cr);
    m.Colour({0, 0, 0});
    m.Text(m.right + 50.0, y, m.Fit(text, kSideWidth - 60.0), 0.0);
    y += 24.0;
  }
  m.Colour({0.2, 0.2, 0.2});
  double noteY = m.top + 24.0;
  for (const std::string& note : m.notes) {
    m.Text(m.left + 14.0, noteY, note, 0.0);
    noteY += 22.0;
  }

  std::vector<unsigned char> png;
  cairo_surface_flush(m.surface);
  // Encoded in memory first, so a failure here returns before the output file is touched.
  if (cairo_surface_write_to_png_stream(m.surface, AppendBytes, &png) != CAIRO_STATUS_SUCCESS) {
    error = "cannot encode " + file.string();
    return false;
  }
  return engine::OutputFile::WriteWhole(file.string(), engine::kPngKind, {reinterpret_cast<const char*>(png.data()), png.size()},
                                        error);
}
#endif
