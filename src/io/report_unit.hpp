#pragma once
// The report file's unit: lines are formatted by the caller, collected in
// an 8192-byte buffer, and written over the old content from the start of
// the file; the old content past the first line is cut off at the first
// write. Held lines reach the file when the unit is closed.

#include <string>
#include <string_view>

namespace varscreen {

class ReportUnit {
 public:
  // Opens `name` as unit 3 (statement 10) with the three-mode open. Never
  // truncates. Throws IoError on failure.
  explicit ReportUnit(const std::string& name);
  ~ReportUnit();  // closes (see close())
  ReportUnit(const ReportUnit&) = delete;
  ReportUnit& operator=(const ReportUnit&) = delete;

  // One write statement: the line's characters, then CR LF. Throws IoError
  // with `statement` on failure. The unit must be open and the line at
  // most 8190 characters (checked by assert: a caller's error).
  void write_line(std::string_view line, int statement);

  // The end of a normal run: writes out the held lines and closes the file.
  // A report that does not reach the file is a failed run, not a finished
  // one: throws IoError with `statement` (the run's last write statement)
  // and the platform's text.
  void finish(int statement);

  // The end of a failed run: writes out the held lines and closes the file.
  // Idempotent; reports no failure, since the run already ends with one.
  void close();

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace varscreen
