#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Text as one line of a message: control characters (a newline in a file name, in
// SQLite's report, in a command's word) show escaped, as "\n" or "\x1b".
std::string OneLine(std::string_view text);

enum class LogLevel { Info, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

// The engine's log. Lines go to stderr unless a capture is installed (tests).
class Log {
 public:
  static void Info(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // While a capture lives, lines are recorded instead of printed.
  class Capture {
   public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<LogLine>& Lines() const { return lines_; }
    bool Contains(LogLevel level, std::string_view text) const;
    int Count(std::string_view text) const;
    void Clear() { lines_.clear(); }

   private:
    friend class Log;
    std::vector<LogLine> lines_;
    Capture* previous_;
  };

  // Silences stderr output (headless runs that print their own progress).
  static void SetQuiet(bool quiet);

 private:
  static Capture*& ActiveCapture();
};

}  // namespace engine
