#include "core/unique_fd.hpp"

#include <unistd.h>

#include <cerrno>

namespace varscreen {

// A close interrupted by a signal is not tried again: on Linux the
// descriptor is released before the interruption can be seen, so a second
// close could hit a descriptor another thread has just been given.

void UniqueFd::reset(int fd) noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

int UniqueFd::close() noexcept {
  if (fd_ < 0) return 0;
  const int result = ::close(fd_);
  fd_ = -1;
  return result == 0 ? 0 : errno;
}

}  // namespace varscreen
