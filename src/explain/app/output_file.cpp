#include "explain/app/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

#include "core/system_error.hpp"
#include "explain/input/interruption.hpp"

namespace varscreen::explain {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& path, int errnum) {
  throw OutputError(path, system_error_text(errnum));
}

// The file a rename must replace: the final target of a symbolic link, so
// that writing through a link updates what it points at and keeps the link.
std::string rename_target(const std::string& path) {
  std::error_code error;
  const fs::path resolved = fs::weakly_canonical(path, error);
  return error ? path : resolved.string();
}

// A fresh name beside `target` for the temporary file. O_EXCL makes the
// creation fail rather than reuse a name, and the mode 0666 lets the
// process's umask decide a new file's permissions, as for any new file.
int create_temporary(const std::string& target, std::string& name) {
  const fs::path where(target);
  std::string stem(".");
  stem.append(where.filename().string()).append(".tmp-").append(std::to_string(::getpid())).append("-");
  const auto seed = static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (unsigned long attempt = 0; attempt < 100; ++attempt) {
    std::string file = stem;
    file.append(std::to_string((seed + attempt * 7919UL) % 1000000007UL));
    name = (where.parent_path() / file).string();
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : path_(path), target_(rename_target(path)) {
  struct stat existing {};
  const bool exists = ::stat(target_.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) fail(path_, EISDIR);
  if (exists && !S_ISREG(existing.st_mode)) {
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) fail(path_, errno);
    return;
  }
  fd_ = create_temporary(target_, temporary_);
  if (fd_ < 0) {
    temporary_.clear();
    fail(path_, errno);
  }
  remember_temporary(temporary_.c_str());
  if (exists) {
    // The replacement keeps the old file's permissions and, where the
    // system lets us, its owner.
    (void)::fchmod(fd_, existing.st_mode & 07777);
    (void)::fchown(fd_, existing.st_uid, existing.st_gid);
  }
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) (void)::close(fd_);
  if (!temporary_.empty()) {
    (void)::unlink(temporary_.c_str());
    forget_temporary(temporary_.c_str());
  }
}

void OutputFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd_, bytes.data(), bytes.size());
    if (done < 0) {
      if (errno == EINTR) continue;
      fail(path_, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
}

void OutputFile::commit() {
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) fail(path_, errno);
  if (temporary_.empty()) return;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail(path_, errno);
  // Forgotten once renamed: a second signal in between finds no file
  // of that name to remove.
  forget_temporary(temporary_.c_str());
  temporary_.clear();
}

void write_output_file(const std::string& path, std::string_view text) {
  OutputFile file(path);
  file.write(text);
  file.commit();
}

}  // namespace varscreen::explain
