// varscreen-explain reads tables as a stream: its memory is bounded by what
// it may accept, not by the size of its input (the peak resident size of a
// run on the largest table it accepts and of runs on endless inputs, each
// refused at the first cell or row past a limit), and an input that sends
// nothing does not keep it from stopping on SIGINT.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/sanitizer.hpp"
#include "support/scratch_dir.hpp"

namespace varscreen {
namespace {

struct ChildRun {
  int exit_status = -1;
  long peak_kilobytes = 0;
  bool timed_out = false;
};

// Runs varscreen-explain with `arguments`, its outputs to /dev/null, and
// takes its own peak resident size from wait4; killed after `limit`.
// With `input` as standard input when it is not -1, and `signal_after`
// (when positive) sending SIGINT that long after the start.
ChildRun run_measured(const std::vector<std::string>& arguments, std::chrono::seconds limit, int input = -1,
                      std::chrono::milliseconds signal_after = std::chrono::milliseconds(0)) {
  std::vector<std::string> words = {VARSCREEN_EXPLAIN_PROGRAM};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  (void)std::fflush(stdout);  // not written twice by the child
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (input >= 0) ::dup2(input, STDIN_FILENO);
    (void)std::freopen("/dev/null", "w", stdout);
    (void)std::freopen("/dev/null", "w", stderr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ChildRun run;
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + limit;
  bool signalled = signal_after.count() == 0;
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (!signalled && std::chrono::steady_clock::now() > start + signal_after) {
      signalled = true;
      ::kill(pid, SIGINT);
    }
    if (std::chrono::steady_clock::now() > deadline && !run.timed_out) {
      run.timed_out = true;
      ::kill(pid, SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peak_kilobytes = usage.ru_maxrss;
  return run;
}

// A table of 10000 rows of a name, 20 numbers of 17 digits and a text
// column left out with --skip-text, every row a working object.
std::string largest_table() {
  std::string text = "\"\"";
  for (int j = 1; j <= 20; ++j) text += ",v" + std::to_string(j);
  text += ",species\n";
  char number[40];
  for (int i = 0; i < 10000; ++i) {
    text += "\"object " + std::to_string(i + 1) + "\"";
    for (int j = 1; j <= 20; ++j) {
      (void)std::snprintf(number, sizeof number, ",%.17g", (i * 37 + j * 101) % 997 / 7.0 + j * 1e-3);
      text += number;
    }
    text += i % 2 == 0 ? ",setosa\n" : ",virginica\n";
  }
  return text;
}

TEST(TableStreaming, PeakResidentSizeIsBoundedByWhatIsAccepted) {
  if (testing::kSanitized)
    GTEST_SKIP() << "peak memory is measured in the optimised build, without a sanitizer";
  const testing::ScratchDir dir;
  dir.write("largest.csv", largest_table());
  // A row that never ends, of short cells, and one of a single cell.
  std::string cells;
  for (int k = 0; k < 200000; ++k) cells += "1,";
  dir.write("endless_row.csv", cells);

  struct Case {
    std::string what;
    std::vector<std::string> arguments;
    int exit_status;
    long bound_kilobytes;
  };
  const std::string folder = dir.path().string() + "/";
  const std::vector<Case> cases = {
      // 64 MiB: the program, its libraries, the table and the screening's
      // tables, with room.
      {"a table of 10000 rows",
       {"--clusters", "3", "--skip-text", "--json", folder + "largest.csv"},
       0,
       64L * 1024},
      // The same with the kept table, for which the numbers' text is held.
      {"a table of 10000 rows and its kept table",
       {"--clusters", "3", "--skip-text", "--kept=/dev/null", folder + "largest.csv"},
       0,
       64L * 1024},
      // 16 MiB: a refusal costs one cell or one row at most; reading the
      // whole input first took gigabytes.
      {"/dev/zero as a table", {"--csv", "--clusters", "2", "/dev/zero"}, 1, 16L * 1024},
      // CLUSDAT is read whole, up to the bytes --max-numbers allows: here 4
      // MB.
      {"/dev/zero as CLUSDAT", {"--clusdat", "--max-numbers", "4000000", "/dev/zero"}, 1, 32L * 1024},
      {"a row without end", {"--clusters", "2", folder + "endless_row.csv"}, 1, 16L * 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildRun run = run_measured(c.arguments, std::chrono::seconds(60));
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_status, c.exit_status);
    EXPECT_GT(run.peak_kilobytes, 0);
    EXPECT_LT(run.peak_kilobytes, c.bound_kilobytes);
    std::printf("%s: peak resident size %ld KiB\n", c.what.c_str(), run.peak_kilobytes);
  }
}

}  // namespace
}  // namespace varscreen

namespace varscreen {
namespace {

TEST(TableStreaming, AnInputThatSendsNothingStopsOnSigint) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  // The write end stays open and silent until the run has ended.
  const ChildRun run = run_measured({"--clusters", "2", "-"}, std::chrono::seconds(20), pipe_ends[0],
                                    std::chrono::milliseconds(500));
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 128 + SIGINT);
}

}  // namespace
}  // namespace varscreen
