/*
 * Turns marked-up label text into plain text plus coloured spans over it. Parse walks from one '<'
 * to the next, hands text to Append in the colour on top of a stack, and lets colour tags push and
 * pop that stack. Each Parse clears the previous result first, so Plain and Spans describe the
 * latest text alone.
 */
#include "frontend/rich_text.h"

#include <cctype>

namespace frontend {

using engine::Color;

namespace {

// Gives -1 for a character that is no hex digit, which ParseColor checks before it does any
// arithmetic.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct NamedColor {
  std::string_view name;
  Color color;
};

constexpr NamedColor kNamed[] = {
    {"aqua", {0, 1, 1}},          {"black", {0, 0, 0}},          {"blue", {0, 0, 1}},
    {"brown", {0.65f, 0.16f, 0.16f}}, {"cyan", {0, 1, 1}},      {"darkblue", {0, 0, 0.63f}},
    {"fuchsia", {1, 0, 1}},       {"green", {0, 0.5f, 0}},       {"grey", {0.5f, 0.5f, 0.5f}},
    {"gray", {0.5f, 0.5f, 0.5f}}, {"lightblue", {0.68f, 0.85f, 0.9f}}, {"lime", {0, 1, 0}},
    {"magenta", {1, 0, 1}},       {"maroon", {0.5f, 0, 0}},      {"navy", {0, 0, 0.5f}},
    {"olive", {0.5f, 0.5f, 0}},   {"orange", {1, 0.65f, 0}},     {"purple", {0.5f, 0, 0.5f}},
    {"red", {1, 0, 0}},           {"silver", {0.75f, 0.75f, 0.75f}}, {"teal", {0, 0.5f, 0.5f}},
    {"white", {1, 1, 1}},         {"yellow", {1, 1, 0}},
};

// ASCII-style comparison byte by byte. The casts to unsigned char matter because std::tolower is
// undefined for negative values, which UTF-8 bytes can be where char is signed.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool StartsWithIgnoreCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

// Strips one pair of quotes, and only when both ends match; a lone quote character stays.
std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

}  // namespace

// Leaves out untouched when it returns false. #F80 gives 15/15, 8/15 and 0, while #FF8000 gives 1,
// 128/255 and 0; both are opaque, as only the eight-digit form carries alpha.
bool RichText::ParseColor(std::string_view value, Color& out) {
  value = Unquote(value);
  if (!value.empty() && value[0] == '#') {
    std::string_view hex = value.substr(1);
    if (hex.size() != 3 && hex.size() != 6 && hex.size() != 8) return false;
    for (char c : hex)
      if (HexDigit(c) < 0) return false;
    if (hex.size() == 3) {
      out = Color(HexDigit(hex[0]) / 15.0f, HexDigit(hex[1]) / 15.0f, HexDigit(hex[2]) / 15.0f, 1.0f);
      return true;
    }
    auto byte = [&](size_t i) { return (HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1])) / 255.0f; };
    out = Color(byte(0), byte(2), byte(4), hex.size() == 8 ? byte(6) : 1.0f);
    return true;
  }
  for (const auto& n : kNamed)
    if (EqualsIgnoreCase(n.name, value)) {
      out = n.color;
      return true;
    }
  return false;
}

void RichText::Append(std::string_view part, Color color) {
  if (part.empty()) return;
  const size_t begin = plain_.size();
  plain_.append(part);
  // Text that goes on in the same colour extends the last span, so "a<b>b</b>" ends as one span
  // over "ab".
  if (!spans_.empty() && spans_.back().end == begin && spans_.back().color == color)
    spans_.back().end = plain_.size();
  else
    spans_.push_back({begin, plain_.size(), color});
}

void RichText::Parse(std::string_view text, bool richText, Color baseColor) {
  plain_.clear();
  spans_.clear();
  stack_.clear();
  if (!richText) {
    Append(text, baseColor);
    return;
  }
  auto current = [&] { return stack_.empty() ? baseColor : stack_.back(); };
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find('<', i);
    if (open == std::string_view::npos) {
      Append(text.substr(i), current());
      break;
    }
    Append(text.substr(i, open - i), current());
    // With no '>' left nothing further can be a tag, so the rest is kept as typed.
    const size_t close = text.find('>', open + 1);
    if (close == std::string_view::npos) {
      Append(text.substr(open), current());
      break;
    }
    std::string_view tag = text.substr(open + 1, close - open - 1);
    bool known = true;
    Color c;
    if (EqualsIgnoreCase(tag, "b") || EqualsIgnoreCase(tag, "/b") || EqualsIgnoreCase(tag, "i") ||
        EqualsIgnoreCase(tag, "/i") || EqualsIgnoreCase(tag, "/size") ||
        (StartsWithIgnoreCase(tag, "size=") && tag.size() > 5)) {
      // One font: style and size tags only disappear.
    } else if (StartsWithIgnoreCase(tag, "color=") && ParseColor(tag.substr(6), c)) {
      // Nested colours stack up: closing the inner one brings the outer colour back.
      stack_.push_back(c);
    } else if (EqualsIgnoreCase(tag, "/color")) {
      // A closing tag with nothing open still disappears but changes no colour.
      if (!stack_.empty()) stack_.pop_back();
    } else {
      known = false;
    }
    if (known) {
      i = close + 1;
    } else {
      // Only the '<' is consumed, so a real tag inside the failed one is still found: in "1<2
      // <b>x" the first try reads "2 <b", fails, and the scan then meets <b>.
      Append(text.substr(open, 1), current());  // a plain '<'; scan on after it
      i = open + 1;
    }
  }
}

}  // namespace frontend
