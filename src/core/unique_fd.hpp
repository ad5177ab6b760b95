#pragma once
// Ownership of an open file descriptor: the descriptor is closed when its
// owner goes away, however the scope ends, and ownership moves, never
// copies.

namespace varscreen {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  // The descriptor, or -1 when none is held.
  int get() const noexcept { return fd_; }
  bool valid() const noexcept { return fd_ >= 0; }

  // Gives up ownership without closing.
  int release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

  // Closes the descriptor held, if any, and takes `fd` in its place. A
  // failure of that close is not reported: use close() where it matters.
  void reset(int fd = -1) noexcept;

  // Closes the descriptor now and returns 0, or the errno of a failed close
  // (for a file just written, a late write error can surface only here).
  // The descriptor is gone either way. Nothing held: returns 0.
  int close() noexcept;

 private:
  int fd_ = -1;
};

}  // namespace varscreen
