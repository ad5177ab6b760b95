#pragma once
// A failed open, read or write ends the run with a two-line diagnostic on
// standard error and exit status 2. The routines that find the failure
// throw IoError; the driver catches it, prints it and ends the run.

#include <stdexcept>
#include <string>

namespace varscreen {

// Source name shown on every location line.
inline constexpr const char* kSourceName = "varscreen.cpp";
// Prefix of every error line.
inline constexpr const char* kErrorPrefix = "Runtime error: ";

class IoError : public std::runtime_error {
 public:
  // file empty: the unit has no file attached yet (a failed open), and the
  // location line has no file part.
  IoError(int statement, int unit, std::string file, const std::string& message);

  int statement() const { return statement_; }
  int unit() const { return unit_; }
  const std::string& file() const { return file_; }
  // The message alone, without the prefix.
  std::string message() const { return what(); }

 private:
  int statement_;
  int unit_;
  std::string file_;
};

// The two lines, each ended by LF:
//   At line 16 of file varscreen.cpp (unit = 1, file = 'CLUSDAT')
//   Runtime error: End of file
std::string format_diagnostic(const IoError& error);

// Writes the diagnostic to the unbuffered standard error stream.
void report_diagnostic(const IoError& error);

}  // namespace varscreen
