/*
 * Keeps a count of finished items and redraws one terminal line from it at each advance. Clearing
 * erases the line but keeps the count, so the next advance draws the right state.
 */
#include "explain/app/progress_bar.hpp"

namespace varscreen::explain {

namespace {

constexpr std::size_t kBarWidth = 40;

}  // namespace

std::string progress_line(std::size_t done, std::size_t total, std::size_t width) {
  // Rounds down: 5 of 10 at width 40 fills 20 cells. An empty total gives a full bar instead of
  // dividing by zero.
  const std::size_t filled = total == 0 ? width : done * width / total;
  std::string line = "[";
  line.append(filled, '#');
  line.append(width - filled, '-');
  line += "] " + std::to_string(done) + "/" + std::to_string(total);
  return line;
}

ProgressBar::ProgressBar(std::FILE* out, std::size_t total, bool enabled)
    : out_(out), total_(total), enabled_(enabled) {}

ProgressBar::~ProgressBar() {
  clear();
}

void ProgressBar::advance() {
  ++done_;
  draw();
}

void ProgressBar::draw() {
  if (!enabled_) return;
  // Carriage return, the bar, then erase to the end of the line.
  (void)std::fprintf(out_, "\r%s\x1b[K", progress_line(done_, total_, kBarWidth).c_str());
  (void)std::fflush(out_);
  shown_ = true;
}

void ProgressBar::clear() {
  // Nothing is written unless a bar is showing, so repeated clears are harmless.
  if (!enabled_ || !shown_) return;
  (void)std::fputs("\r\x1b[K", out_);
  (void)std::fflush(out_);
  shown_ = false;
}

}  // namespace varscreen::explain
