#pragma once
// Test support: a fresh temporary directory per test, file helpers, and
// running the real program in a directory.

#include <filesystem>
#include <functional>
#include <string>

namespace varscreen::testing {

// A new empty directory under the system's temporary directory, removed
// with everything in it when the object goes away.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;  // whole file, as bytes
  bool exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

struct RunResult {
  int exit_status = -1;     // the program's exit status, -1 if it did not exit normally
  std::string stdout_text;  // what it wrote to standard output
  std::string stderr_text;  // what it wrote to standard error
};

// Runs the built program with `dir` as its working directory. When
// `as_user` is given (for example "nobody"), the program runs under that
// user's ids, for cases that need file permissions to hold. A positive
// `file_size_limit` caps the size of the files it writes (in bytes), so that
// its writes fail as on a full disk.
RunResult run_program(const std::filesystem::path& dir, const std::string& as_user = "",
                      long file_size_limit = 0);

// True when the tests run as root (file permissions do not hold for root).
bool running_as_root();

struct ChildResult {
  std::string text;  // what the body returned, or why it could not run
  bool exited_normally = false;
};

// Runs `body` in a forked child and hands back the text it returns, through a
// pipe; the child never returns into the test framework. With `as_nobody` the
// child first takes the ids of the user nobody (the text is then "no user
// nobody" or "cannot drop privileges" when that fails), so that file
// permissions hold even when the tests run as root.
ChildResult in_child(bool as_nobody, const std::function<std::string()>& body);

}  // namespace varscreen::testing
