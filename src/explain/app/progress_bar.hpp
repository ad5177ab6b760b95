#pragma once
// A progress bar on a terminal: one line, redrawn in place.

#include <cstddef>
#include <cstdio>
#include <string>

namespace varscreen::explain {

class ProgressBar {
 public:
  // Draws on `out` when `enabled`; otherwise every call does nothing.
  ProgressBar(std::FILE* out, std::size_t total, bool enabled);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // One more item done.
  void advance();
  // Removes the bar, so that a message can take the line; the next advance
  // draws it again.
  void clear();

 private:
  void draw();

  std::FILE* out_;
  std::size_t total_;
  std::size_t done_ = 0;
  bool enabled_;
  bool shown_ = false;
};

// "[#####-----]  5/10" for a bar of `width` cells.
std::string progress_line(std::size_t done, std::size_t total, std::size_t width);

}  // namespace varscreen::explain
