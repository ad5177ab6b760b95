/*
 * Gives tests a temporary directory with file helpers, and two ways to run code in a forked child.
 * One execs the built program and collects its output through temporary files; the other calls a
 * function in the child and gets its text back through a pipe. A user to run as is looked up
 * before the fork, so that the parent can report a missing one.
 */
#include "support/scratch_dir.hpp"

#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace varscreen::testing {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "varscreen-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buffer.data();
  // Readable and writable by an unprivileged user running the program.
  fs::permissions(path_, fs::perms::all);
}

ScratchDir::~ScratchDir() {
  // Given an error code, remove_all reports a file system failure there; an exception leaving a
  // destructor would end the test process.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void ScratchDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

std::string ScratchDir::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + name);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ScratchDir::exists(const std::string& name) const {
  std::error_code ignored;
  // symlink_status does not follow links, so a dangling link counts as existing.
  return fs::exists(fs::symlink_status(path_ / name, ignored));
}

namespace {

// Reads until end of file or an error; on a pipe the end comes only once every write end is
// closed.
std::string slurp_fd(int fd) {
  std::string text;
  char chunk[4096];
  ssize_t got;
  while ((got = ::read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<std::size_t>(got));
  return text;
}

}  // namespace

RunResult run_program(const fs::path& dir, const std::string& as_user, long file_size_limit) {
  // Files are collected through temporary files rather than pipes, so that
  // a chatty program can never block on a full pipe.
  FILE* out_file = std::tmpfile();
  FILE* err_file = std::tmpfile();
  if (out_file == nullptr || err_file == nullptr) throw std::runtime_error("tmpfile failed");

  uid_t uid = 0;
  gid_t gid = 0;
  if (!as_user.empty()) {
    const passwd* entry = getpwnam(as_user.c_str());
    if (entry == nullptr) throw std::runtime_error("no user " + as_user);
    uid = entry->pw_uid;
    gid = entry->pw_gid;
  }

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // Failures before the program starts reach the caller as exit statuses: 125 for the size limit,
  // 126 for the user's ids, 127 for the directory or the exec.
  if (pid == 0) {
    dup2(fileno(out_file), STDOUT_FILENO);
    dup2(fileno(err_file), STDERR_FILENO);
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (file_size_limit > 0) {
      std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
      const rlimit limit{static_cast<rlim_t>(file_size_limit), static_cast<rlim_t>(file_size_limit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    }
    if (!as_user.empty()) {
      // The user id goes last: once root's id is given up, the process may no longer change its
      // groups.
      if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(126);
    }
    execl(VARSCREEN_PROGRAM, VARSCREEN_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);

  RunResult result;
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::rewind(out_file);
  std::rewind(err_file);
  result.stdout_text = slurp_fd(fileno(out_file));
  result.stderr_text = slurp_fd(fileno(err_file));
  std::fclose(out_file);
  std::fclose(err_file);
  return result;
}

bool running_as_root() {
  return geteuid() == 0;
}

ChildResult in_child(bool as_nobody, const std::function<std::string()>& body) {
  uid_t uid = 0;
  gid_t gid = 0;
  if (as_nobody) {
    const passwd* entry = getpwnam("nobody");
    // Set-up failures return true with a text, so the caller meets them on comparing the text.
    if (entry == nullptr) return {"no user nobody", true};
    uid = entry->pw_uid;
    gid = entry->pw_gid;
  }
  int channel[2];
  if (pipe(channel) != 0) return {"pipe failed", true};
  const pid_t pid = fork();
  if (pid < 0) return {"fork failed", true};
  if (pid == 0) {
    ::close(channel[0]);
    std::string result;
    if (as_nobody && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) {
      result = "cannot drop privileges";
    } else {
      result = body();
    }
    [[maybe_unused]] const ssize_t written = ::write(channel[1], result.data(), result.size());
    // _exit skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise take effect twice.
    _exit(0);
  }
  ::close(channel[1]);
  ChildResult child;
  // Reading comes before waitpid: a text larger than the pipe holds would block the child's write
  // while the parent waited for its exit.
  child.text = slurp_fd(channel[0]);
  ::close(channel[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  child.exited_normally = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return child;
}

}  // namespace varscreen::testing
