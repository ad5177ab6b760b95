#include "io/diagnostics.hpp"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace varscreen {

IoError::IoError(int statement, int unit, std::string file, const std::string& message)
    : std::runtime_error(message), statement_(statement), unit_(unit), file_(std::move(file)) {}

std::string format_diagnostic(const IoError& error) {
  std::string text = "At line " + std::to_string(error.statement()) + " of file " + kSourceName +
                     " (unit = " + std::to_string(error.unit());
  // A failed open has no file attached to the unit yet.
  if (!error.file().empty()) text += ", file = '" + error.file() + "'";
  text += ")\n";
  text += kErrorPrefix;
  text += error.message();
  text += '\n';
  return text;
}

void report_diagnostic(const IoError& error) {
  // Straight to the descriptor: standard error is unbuffered, and the
  // diagnostic must be out before the process ends, whatever stdio holds.
  const std::string text = format_diagnostic(error);
  const char* next = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(STDERR_FILENO, next, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere left to report to
    }
    next += written;
    left -= static_cast<std::size_t>(written);
  }
}

}  // namespace varscreen
