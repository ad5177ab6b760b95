/*
 * Reads a whole file into memory under a byte bound. A regular file's size is held against the
 * bound before reading, and each piece again as it arrives, since a pipe states no size and a file
 * may grow meanwhile.
 */
#include "explain/input/file_bytes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/system_error.hpp"
#include "core/unique_fd.hpp"
#include "explain/input/data_set.hpp"
#include "explain/input/interruption.hpp"

namespace varscreen::explain {

namespace {

[[noreturn]] void fail(const std::string& path, int errnum) {
  throw InputError(path, 0, varscreen::system_error_text(errnum));
}

}  // namespace

std::size_t clusdat_byte_bound(std::size_t max_numbers) {
  return max_numbers;
}

void refuse_past_byte_bound(const std::string& path, std::size_t most) {
  throw InputError(path, 0,
                   "more than " + std::to_string(most) + " bytes; --max-numbers N reads up to N bytes");
}

std::string read_file_bytes(const std::string& path, std::size_t most) {
  // Closed however the read ends.
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) fail(path, errno);
  const int fd = file.get();
  struct stat info {};
  if (::fstat(fd, &info) != 0) fail(path, errno);
  // Opening a folder read-only succeeds, so it has to be refused here.
  if (S_ISDIR(info.st_mode)) fail(path, EISDIR);

  std::string bytes;
  if (S_ISREG(info.st_mode) && info.st_size > 0) {
    if (static_cast<std::size_t>(info.st_size) > most) refuse_past_byte_bound(path, most);
    bytes.reserve(static_cast<std::size_t>(info.st_size));
  }
  char chunk[65536];
  for (;;) {
    // An endless input (a device, a pipe) must not outlast a Ctrl-C.
    stop_if_interrupted();
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got == 0) break;
    if (got < 0) {
      // A signal cut the read short: going round again passes the interruption check first.
      if (errno == EINTR) continue;
      fail(path, errno);
    }
    // The bytes held never exceed `most`, so the subtraction cannot wrap. With a bound of 100 and
    // 90 held, a piece of 11 is refused.
    if (static_cast<std::size_t>(got) > most - bytes.size()) refuse_past_byte_bound(path, most);
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return bytes;
}

}  // namespace varscreen::explain
