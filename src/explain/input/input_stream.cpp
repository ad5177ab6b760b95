#include "explain/input/input_stream.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "core/system_error.hpp"
#include "explain/input/data_set.hpp"
#include "explain/input/interruption.hpp"

namespace varscreen::explain {

namespace {

constexpr int kPollMilliseconds = 200;

[[noreturn]] void fail(const std::string& path, int errnum) {
  throw InputError(path, 0, system_error_text(errnum));
}

// Opens the file (or takes standard input) and refuses a folder; the
// descriptor is closed by the stream that takes it, unless it is standard
// input.
int open_descriptor(const std::string& path) {
  const int fd = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(path, errno);
  struct stat info {};
  const bool folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
  if (folder) {
    if (fd != STDIN_FILENO) ::close(fd);
    fail(path, EISDIR);
  }
  return fd;
}

class DescriptorInput final : public InputStream {
 public:
  explicit DescriptorInput(const std::string& path) : path_(path), fd_(open_descriptor(path)) {}
  ~DescriptorInput() override {
    if (fd_ != STDIN_FILENO) ::close(fd_);
  }
  DescriptorInput(const DescriptorInput&) = delete;
  DescriptorInput& operator=(const DescriptorInput&) = delete;

  std::size_t read(char* buffer, std::size_t size) override {
    for (;;) {
      // An endless input (a device, a pipe) must not outlast a Ctrl-C, nor
      // a terminal or a pipe that sends nothing: system calls restart after
      // a signal, so the read waits only once the input is ready.
      stop_if_interrupted();
      pollfd ready{fd_, POLLIN, 0};
      const int polled = ::poll(&ready, 1, kPollMilliseconds);
      if (polled == 0 || (polled < 0 && errno == EINTR)) continue;
      const ssize_t got = ::read(fd_, buffer, size);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) fail(path_, errno);
    }
  }

 private:
  std::string path_;
  int fd_;
};

class GzipInput final : public InputStream {
 public:
  explicit GzipInput(const std::string& path) : path_(path) {
    const int fd = open_descriptor(path);
    // gzclose closes the descriptor it was given: standard input is
    // handed over as a copy.
    const int owned = fd == STDIN_FILENO ? ::dup(fd) : fd;
    if (owned < 0) fail(path, errno);
    file_ = gzdopen(owned, "rb");
    if (file_ == nullptr) {
      ::close(owned);
      throw InputError(path, 0, "cannot start the decompressor");
    }
  }
  ~GzipInput() override { (void)gzclose(file_); }
  GzipInput(const GzipInput&) = delete;
  GzipInput& operator=(const GzipInput&) = delete;

  std::size_t read(char* buffer, std::size_t size) override {
    stop_if_interrupted();
    const int got = gzread(file_, buffer, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
    if (got >= 0) return static_cast<std::size_t>(got);
    int code = Z_OK;
    const char* message = gzerror(file_, &code);
    if (code == Z_ERRNO) fail(path_, errno);
    throw InputError(path_, 0, std::string("not a readable gzip file: ") + message);
  }

 private:
  std::string path_;
  gzFile file_ = nullptr;
};

class MemoryInput final : public InputStream {
 public:
  explicit MemoryInput(std::string_view text) : text_(text) {}

  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t taken = std::min(size, text_.size());
    std::memcpy(buffer, text_.data(), taken);
    text_.remove_prefix(taken);
    return taken;
  }

 private:
  std::string_view text_;
};

}  // namespace

bool is_gzip_name(const std::string& path) {
  return path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0;
}

std::unique_ptr<InputStream> open_input(const std::string& path) {
  if (is_gzip_name(path)) return std::make_unique<GzipInput>(path);
  return std::make_unique<DescriptorInput>(path);
}

std::unique_ptr<InputStream> memory_input(std::string_view text) {
  return std::make_unique<MemoryInput>(text);
}

}  // namespace varscreen::explain
