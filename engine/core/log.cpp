/*
 * Sends each line to one place: the innermost living Capture if there is one, otherwise stderr
 * unless quiet is set. Captures form a stack through previous_, so they must be destroyed in the
 * reverse order of their creation.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace engine {

namespace {
bool quietOutput = false;
}

// Returns a reference so that Capture can install and restore itself through it.
Log::Capture*& Log::ActiveCapture() {
  static Capture* active = nullptr;
  return active;
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
  // Checked before quiet, so captures record even when output is silenced.
  if (Capture* capture = ActiveCapture()) {
    capture->lines_.push_back({level, std::string(text)});
    return;
  }
  if (quietOutput) return;
  // The explicit length is needed because a string_view need not end in a zero.
  std::fprintf(stderr, "[%s] %.*s\n", level == LogLevel::Info ? "info" : "error",
               static_cast<int>(text.size()), text.data());
}

void Log::SetQuiet(bool quiet) { quietOutput = quiet; }

Log::Capture::Capture() : previous_(ActiveCapture()) { ActiveCapture() = this; }
Log::Capture::~Capture() { ActiveCapture() = previous_; }

// Matches the whole line, not a part of it.
bool Log::Capture::Contains(LogLevel level, std::string_view text) const {
  for (const auto& line : lines_)
    if (line.level == level && line.text == text) return true;
  return false;
}

int Log::Capture::Count(std::string_view text) const {
  int n = 0;
  for (const auto& line : lines_)
    if (line.text == text) ++n;
  return n;
}

}  // namespace engine
