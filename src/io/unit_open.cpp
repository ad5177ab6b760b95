#include "io/unit_open.hpp"

#include <fcntl.h>

#include <cerrno>

#include "core/system_error.hpp"
#include "io/diagnostics.hpp"

namespace varscreen {

namespace {

int open_retrying(const char* name, int flags) {
  int fd;
  do {
    fd = ::open(name, flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

std::string refusal_message(int errnum, const std::string& name) {
  switch (errnum) {
    case EACCES:
      return "Permission denied trying to open file '" + name + "'";
    case ENOENT:
      return "File '" + name + "' does not exist";
    case EISDIR:
      return "'" + name + "' is a directory";
    default:
      return system_error_text(errnum);
  }
}

}  // namespace

OpenedUnit open_unit(const std::string& name, int unit, int statement) {
  // Read-write with creation first; an existing file is never truncated.
  int fd = open_retrying(name.c_str(), O_RDWR | O_CREAT);
  if (fd >= 0) return {UniqueFd(fd), UnitAction::ReadWrite};
  int refusal = errno;

  // A file we may not write (or a read-only file system) can still be read.
  if (refusal == EACCES || refusal == EROFS) {
    fd = open_retrying(name.c_str(), O_RDONLY);
    if (fd >= 0) return {UniqueFd(fd), UnitAction::Read};
    refusal = errno;

    // Last resort: a file we may only write. Reading it fails later, at the
    // first read statement, with its own message.
    if (refusal == EACCES || refusal == ENOENT) {
      fd = open_retrying(name.c_str(), O_WRONLY | O_CREAT);
      if (fd >= 0) return {UniqueFd(fd), UnitAction::Write};
      refusal = errno;
    }
  }
  throw IoError(statement, unit, "", refusal_message(refusal, name));
}

}  // namespace varscreen
