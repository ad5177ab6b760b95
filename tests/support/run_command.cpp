/*
 * Runs a program in a forked child and returns its exit status with what it wrote. The child
 * points its standard streams at /dev/null and two temporary files, enters the directory and
 * execs; the parent waits, then reads both files back.
 */
#include "support/run_command.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace varscreen::testing {

namespace {

// The child shares this file's offset and leaves it after its last byte, so without the rewind the
// read would find nothing.
std::string read_all(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  return text;
}

}  // namespace

RunResult run_command(const std::filesystem::path& dir, const std::string& program,
                      const std::vector<std::string>& arguments) {
  // Temporary files rather than pipes: a chatty program never blocks.
  std::FILE* out_file = std::tmpfile();
  std::FILE* err_file = std::tmpfile();
  if (out_file == nullptr || err_file == nullptr) throw std::runtime_error("tmpfile failed");
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // These pointers lead into the strings of words, which must not change before execv; the null
  // ends the list.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int null_input = open("/dev/null", O_RDONLY);
    if (null_input < 0 || dup2(null_input, STDIN_FILENO) < 0) _exit(127);
    dup2(fileno(out_file), STDOUT_FILENO);
    dup2(fileno(err_file), STDERR_FILENO);
    // A relative program path is resolved after this step, against dir.
    if (chdir(dir.c_str()) != 0) _exit(127);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  RunResult result;
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.stdout_text = read_all(out_file);
  result.stderr_text = read_all(err_file);
  std::fclose(out_file);
  std::fclose(err_file);
  return result;
}

}  // namespace varscreen::testing
