#pragma once
// A line on a terminal that tells a long single input is still being
// screened, with the seconds gone: the progress bar counts inputs, and one
// input alone would otherwise run in silence.

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace varscreen::explain {

class ElapsedLine {
 public:
  // When `enabled`, draws "varscreen-explain: <what>: N s" on `out` once a
  // second, from the second second on, until stop().
  ElapsedLine(std::FILE* out, std::string what, bool enabled);
  ~ElapsedLine();
  ElapsedLine(const ElapsedLine&) = delete;
  ElapsedLine& operator=(const ElapsedLine&) = delete;

  // Ends the line and removes it; later calls do nothing.
  void stop();

 private:
  void run();

  std::FILE* out_;
  std::string what_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopped_ = false;
  bool shown_ = false;
  std::thread thread_;
};

// "varscreen-explain: screening data.csv: 12 s".
std::string elapsed_text(const std::string& what, long seconds);

}  // namespace varscreen::explain
