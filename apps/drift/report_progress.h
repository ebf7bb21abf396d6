#pragma once
#include <chrono>
#include <cstdio>

// How far a report's races are, on stderr: a bar redrawn in place on a terminal,
// else a line every few seconds (a log file or a batch job's output stays short).
class ReportProgress {
 public:
  explicit ReportProgress(int total, std::FILE* out = stderr);
  // One more race done (with a result or not).
  void Done();
  // The last line, once every race is done.
  void Finish();

 private:
  void Show(bool last);
  int total_, done_ = 0;
  std::FILE* out_;
  bool terminal_;
  std::chrono::steady_clock::time_point start_, shown_;
};
