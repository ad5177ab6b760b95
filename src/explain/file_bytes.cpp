#include "explain/file_bytes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "explain/data_set.hpp"
#include "explain/interruption.hpp"
#include "explain/output_file.hpp"

namespace varscreen::explain {

namespace {

// Closes a descriptor however the read ends.
class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() { ::close(fd_); }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;

 private:
  int fd_;
};

[[noreturn]] void fail(const std::string& path, int errnum) {
  throw InputError(path, 0, system_error_text(errnum));
}

}  // namespace

std::string read_file_bytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(path, errno);
  // Created only once fd is known to be valid, so that each throw below still closes it.
  const FdCloser closer(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) fail(path, errno);
  if (S_ISDIR(info.st_mode)) fail(path, EISDIR);

  std::string bytes;
  // The size is only a hint: the loop reads until end of file, so a file that has grown is still
  // read whole.
  if (S_ISREG(info.st_mode) && info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
  char chunk[65536];
  for (;;) {
    // An endless input (a device, a pipe) must not outlast a Ctrl-C.
    stop_if_interrupted();
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got == 0) break;
    if (got < 0) {
      // Going round again also passes the interruption check.
      if (errno == EINTR) continue;
      fail(path, errno);
    }
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return bytes;
}

}  // namespace varscreen::explain
