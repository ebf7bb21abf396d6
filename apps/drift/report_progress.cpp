/*
 * Counts finished races and prints the count with a rate and an estimate of the time left. Done
 * advances the count and decides whether a print is due, while Finish forces the closing one. Both
 * go through Show, which stamps the time that the next such decision is measured from.
 */
#include "report_progress.h"

#include <unistd.h>

#include <string>

namespace {
constexpr double kLineEvery = 5.0;  // seconds between lines off a terminal
constexpr int kBarWidth = 30;
}  // namespace

// shown_ begins at the start time, so off a terminal the first line waits a full kLineEvery.
ReportProgress::ReportProgress(int total, std::FILE* out)
    : total_(total), out_(out), terminal_(isatty(fileno(out)) == 1), start_(std::chrono::steady_clock::now()),
      shown_(start_) {}

void ReportProgress::Done() {
  ++done_;
  const auto now = std::chrono::steady_clock::now();
  if (terminal_ || std::chrono::duration<double>(now - shown_).count() >= kLineEvery) Show(false);
}

void ReportProgress::Finish() { Show(true); }

void ReportProgress::Show(bool last) {
  shown_ = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(shown_ - start_).count();
  const double rate = seconds > 0.0 ? done_ / seconds : 0.0;
  char tail[96];
  if (last) std::snprintf(tail, sizeof tail, "in %.1f s, %.1f races a second", seconds, rate);
  else if (rate > 0.0) std::snprintf(tail, sizeof tail, "%.1f a second, about %.0f s left", rate, (total_ - done_) / rate);
  else std::snprintf(tail, sizeof tail, "starting");
  if (terminal_) {
    // 45 of 90 races give 30 * 45 / 90 = 15 filled cells; a total of 0 gives a full bar instead of
    // a division by zero. done_ must not pass total_, or the count of dots turns negative.
    const int filled = total_ > 0 ? kBarWidth * done_ / total_ : kBarWidth;
    const std::string bar = std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(kBarWidth - filled), '.');
    // The text after the bar varies in length, so \033[K clears what a longer earlier one left
    // behind.
    std::fprintf(out_, "\rreport [%s] %d/%d races, %s\033[K%s", bar.c_str(), done_, total_, tail, last ? "\n" : "");
  } else {
    std::fprintf(out_, "report: %d of %d races, %s\n", done_, total_, tail);
  }
  std::fflush(out_);
}
