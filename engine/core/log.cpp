/*
 * Writes log lines to stderr or records them in a capture. Info and Error go through Write, which
 * tries the innermost Capture first, then the quiet flag, then prints. Captures nest: each
 * remembers the one before and puts it back on destruction, so they must be destroyed in reverse
 * order of construction.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <string>

namespace engine {

namespace {
bool quietOutput = false;
}

Log::Capture*& Log::ActiveCapture() {
  static Capture* active = nullptr;
  return active;
}

// Bytes from 0x80 up pass unchanged, so UTF-8 names stay readable; the cast to unsigned char
// ensures this where char is signed.
std::string OneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
  if (Capture* capture = ActiveCapture()) {
    capture->lines_.push_back({level, std::string(text)});
    return;
  }
  if (quietOutput) return;
  // The precision bounds the print, as a string_view need not end in a NUL.
  std::fprintf(stderr, "[%s] %.*s\n", level == LogLevel::Info ? "info" : "error",
               static_cast<int>(text.size()), text.data());
}

void Log::SetQuiet(bool quiet) { quietOutput = quiet; }

Log::Capture::Capture() : previous_(ActiveCapture()) { ActiveCapture() = this; }
Log::Capture::~Capture() { ActiveCapture() = previous_; }

bool Log::Capture::Contains(LogLevel level, std::string_view text) const {
  for (const auto& line : lines_)
    if (line.level == level && line.text == text) return true;
  return false;
}

// Counts whole-line matches at either level.
int Log::Capture::Count(std::string_view text) const {
  int n = 0;
  for (const auto& line : lines_)
    if (line.text == text) ++n;
  return n;
}

}  // namespace engine
