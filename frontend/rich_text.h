#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace frontend {

// A label's text with its markup taken out: <b>, <i>, <size=..> are dropped (one font),
// <color=#RRGGBB[AA]> / <color=name> colour their part. Anything that is not one of
// these tags stays as typed. Reused between frames so parsing allocates nothing once warm.
class RichText {
 public:
  struct Span {
    size_t begin = 0, end = 0;  // in Plain()
    engine::Color color;
  };

  // Parses `text` (markup only when richText is set); untagged parts get `baseColor`.
  void Parse(std::string_view text, bool richText, engine::Color baseColor);
  const std::string& Plain() const { return plain_; }
  const std::vector<Span>& Spans() const { return spans_; }

  // "#RGB", "#RRGGBB", "#RRGGBBAA" or a colour name; false when it is none of these.
  static bool ParseColor(std::string_view value, engine::Color& out);

 private:
  void Append(std::string_view part, engine::Color color);
  std::string plain_;
  std::vector<Span> spans_;
  std::vector<engine::Color> stack_;
};

}  // namespace frontend
