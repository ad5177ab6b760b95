// first_executed PROGRAM: runs PROGRAM (no arguments, in the current
// directory) one instruction at a time and prints, in hexadecimal, the
// address of every 16-byte piece of PROGRAM's own code in the order in which
// it is first executed. write_run_order.py turns the addresses into the
// batch program's list of functions in the order a run needs them. Linux on
// x86-64 only; a run of a few thousand objects takes minutes.

#include <sys/ptrace.h>
#include <sys/types.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_set>

#if !defined(__x86_64__)
#error "first_executed reads x86-64 registers"
#endif

namespace {

struct Range {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
};

// The executable mappings of the traced program's own file.
Range own_code(pid_t pid, const std::string& program) {
  char target[4096];
  const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
  const ssize_t length = ::readlink(exe.c_str(), target, sizeof target - 1);
  if (length <= 0) return {};
  const std::string path(target, static_cast<std::size_t>(length));
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  Range code{~std::uint64_t{0}, 0};
  for (std::string line; std::getline(maps, line);) {
    std::istringstream fields(line);
    std::string span, permissions, offset, device, inode, file;
    fields >> span >> permissions >> offset >> device >> inode >> std::ws;
    std::getline(fields, file);
    if (file != path || permissions.find('x') == std::string::npos) continue;
    const std::size_t dash = span.find('-');
    code.begin = std::min<std::uint64_t>(code.begin, std::stoull(span.substr(0, dash), nullptr, 16));
    code.end = std::max<std::uint64_t>(code.end, std::stoull(span.substr(dash + 1), nullptr, 16));
  }
  if (code.end == 0) std::fprintf(stderr, "first_executed: no code of %s mapped\n", program.c_str());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: first_executed PROGRAM\n");
    return 2;
  }
  const pid_t pid = ::fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    char* const child_argv[] = {argv[1], nullptr};
    ::execv(argv[1], child_argv);
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);  // stopped at the exec
  if (!WIFSTOPPED(status)) return 1;
  const Range code = own_code(pid, argv[1]);
  std::unordered_set<std::uint64_t> seen;
  long steps = 0;
  for (;;) {
    user_regs_struct registers{};
    if (::ptrace(PTRACE_GETREGS, pid, nullptr, &registers) != 0) break;
    const std::uint64_t piece = registers.rip & ~std::uint64_t{15};
    if (piece >= code.begin && piece < code.end && seen.insert(piece).second) {
      std::printf("%llx\n", static_cast<unsigned long long>(piece));
    }
    ++steps;
    if (::ptrace(PTRACE_SINGLESTEP, pid, nullptr, nullptr) != 0) break;
    if (::waitpid(pid, &status, 0) != pid || WIFEXITED(status) || WIFSIGNALED(status)) break;
  }
  std::fprintf(stderr, "first_executed: %ld instructions, %zu pieces of code\n", steps, seen.size());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
