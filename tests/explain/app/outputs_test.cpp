// varscreen-explain never loses a byte of the user's data: an output that
// names an input is refused before anything is written, a bare --json,
// --html or --kept never takes the next input's name, and an interrupted
// run leaves every output absent, as it was, or complete.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "explain/explain_program.hpp"
#include "explain/generated_data.hpp"
#include "support/run_command.hpp"
#include "support/scratch_dir.hpp"

extern char** environ;

namespace varscreen {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

using testing::explain;

// Every name under `dir` with its bytes, to show that a refused run wrote
// nothing anywhere.
std::map<std::string, std::string> tree_of(const ScratchDir& dir) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    const std::string name = fs::relative(entry.path(), dir.path()).string();
    tree[name] = entry.is_regular_file() && !entry.is_symlink() ? dir.read(name) : "(not a file)";
  }
  return tree;
}

TEST(ExplainOutputs, AnOutputNamingAnInputIsRefusedBeforeAnythingIsWritten) {
  const ScratchDir dir;
  const std::string data = "x,y,z\n1,2,3\n4,5,6\n7,8,9\n10,12,11\n";
  dir.write("data.csv", data);
  fs::create_directory(dir / "pages");
  dir.write("pages/data.csv.html", data);  // a data file where a page would go
  dir.write("pages/data.csv", data);       // and where a kept table would go
  fs::create_symlink("data.csv", dir / "link.csv");
  fs::create_hard_link(dir / "data.csv", dir / "hard.csv");
  const auto before = tree_of(dir);
  struct Case {
    std::vector<std::string> arguments;
    std::string message;  // the start of standard error
  };
  const std::vector<Case> cases = {
      {{"--json=data.csv", "data.csv"}, "varscreen-explain: data.csv: is an input too (data.csv)"},
      {{"--html=data.csv", "data.csv"}, "varscreen-explain: data.csv: is an input too (data.csv)"},
      {{"--json=./pages/../data.csv", "data.csv"}, "varscreen-explain: ./pages/../data.csv: is an input too"},
      {{"--json=link.csv", "data.csv"}, "varscreen-explain: link.csv: is an input too (data.csv)"},
      {{"--html=hard.csv", "data.csv"}, "varscreen-explain: hard.csv: is an input too (data.csv)"},
      {{"--html=pages", "--csv", "data.csv", "pages/data.csv.html"},
       "varscreen-explain: pages/data.csv.html: is an input too (pages/data.csv.html)"},
      // The inputs are still compared when a device comes first among the outputs.
      {{"--html=/dev/null", "--json=data.csv", "data.csv"},
       "varscreen-explain: data.csv: is an input too (data.csv)"},
      {{"--json=out.html", "--html=out.html", "data.csv"},
       "varscreen-explain: out.html: is the same file as the output out.html"},
      {{"--json", "out.json", "data.csv"},
       "varscreen-explain: --json out.json: 'out.json' would be read as an input; to write to it, write "
       "--json=out.json\n"},
      {{"--html", "pages", "data.csv"}, "varscreen-explain: --html pages: 'pages' would be read as an input"},
      {{"--json=", "data.csv"}, "varscreen-explain: --json: the name after '=' is empty\n"},
      {{"--kept=data.csv", "data.csv"}, "varscreen-explain: data.csv: is an input too (data.csv)"},
      {{"--kept=link.csv", "data.csv"}, "varscreen-explain: link.csv: is an input too (data.csv)"},
      {{"--kept=pages", "data.csv", "pages/data.csv"},
       "varscreen-explain: pages/data.csv: is an input too (pages/data.csv)"},
      {{"--json=kept.csv", "--kept=kept.csv", "data.csv"},
       "varscreen-explain: kept.csv: is the same file as the output kept.csv"},
      {{"--kept", "kept.csv", "data.csv"},
       "varscreen-explain: --kept kept.csv: 'kept.csv' would be read as an input; to write to it, write "
       "--kept=kept.csv\n"},
      {{"--kept", "pages", "data.csv"}, "varscreen-explain: --kept pages: 'pages' would be read as an input"},
      {{"--kept=", "data.csv"}, "varscreen-explain: --kept: the name after '=' is empty\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"--clusters", "2"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(c.arguments.front());
    const testing::RunResult run = explain(dir, arguments);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.stderr_text.substr(0, c.message.size()), c.message);
    EXPECT_EQ(tree_of(dir), before);
  }

  // The slip that once emptied the data: a bare --json before an input
  // writes to standard output and reads the input.
  const testing::RunResult bare = explain(dir, {"--clusters", "2", "--json", "data.csv"});
  EXPECT_EQ(bare.exit_status, 0) << bare.stderr_text;
  EXPECT_EQ(nlohmann::json::parse(bare.stdout_text).at("file"), "data.csv");
  EXPECT_EQ(tree_of(dir), before);
  // So does a bare --kept before an input that exists (four rows select
  // nothing beyond chance: the table follows the largest gap).
  const testing::RunResult bare_kept =
      explain(dir, {"--clusters", "2", "--select-by-gap", "--kept", "data.csv"});
  EXPECT_EQ(bare_kept.exit_status, 0) << bare_kept.stderr_text;
  EXPECT_EQ(bare_kept.stdout_text, "x\n1\n4\n7\n10\n");
  EXPECT_EQ(tree_of(dir), before);
}

TEST(ExplainOutputs, AJsonFileIsReplacedOnlyByACompleteRun) {
  const ScratchDir dir;
  dir.write("data.csv", "x,y\n1,2\n3,4\n5,7\n");
  dir.write("out.json", "old results\n");
  const testing::RunResult failed = explain(dir, {"--clusters", "2", "--json=out.json", "missing.csv"});
  EXPECT_EQ(failed.exit_status, 1);
  EXPECT_EQ(dir.read("out.json"), "old results\n");
  EXPECT_NE(failed.stderr_text.find("out.json: not written, as no input was screened"), std::string::npos);

  const testing::RunResult done = explain(dir, {"--clusters", "2", "--json=out.json", "data.csv"});
  EXPECT_EQ(done.exit_status, 0) << done.stderr_text;
  EXPECT_EQ(nlohmann::json::parse(dir.read("out.json")).at("file"), "data.csv");

  const testing::RunResult to_stdout = explain(dir, {"--clusters", "2", "--html", "data.csv"});
  EXPECT_EQ(to_stdout.exit_status, 0) << to_stdout.stderr_text;
  EXPECT_EQ(to_stdout.stdout_text.rfind("<!DOCTYPE html>", 0), 0U);
}

// Starts varscreen-explain in `dir` with standard output to `out`, and
// returns its process id.
pid_t start_explain(const ScratchDir& dir, const std::vector<std::string>& arguments, const fs::path& out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
  std::vector<std::string> words = {VARSCREEN_EXPLAIN_PROGRAM};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int started = posix_spawn(&pid, VARSCREEN_EXPLAIN_PROGRAM, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(started, 0);
  return pid;
}

bool complete_page(const std::string& text) {
  const std::string end = "</html>\n";
  return text.rfind("<!DOCTYPE html>", 0) == 0 && text.size() >= end.size() &&
         text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(ExplainOutputs, AnInterruptedRunLeavesEveryOutputAbsentAsItWasOrComplete) {
  const ScratchDir dir;
  std::vector<std::string> inputs;
  for (int k = 0; k < 150; ++k) {
    const std::string name = "data" + std::to_string(k) + ".csv";
    dir.write(name, testing::csv_text(testing::generate_data(300 + static_cast<std::uint64_t>(k), 500, 20, 20,
                                                             testing::ValueKind::Continuous),
                                      {}));
    inputs.push_back(name);
  }
  // The last input is a pipe held open and never written: neither run can
  // end before the signal, however fast it screens the others.
  const fs::path stall = dir / "stall.csv";
  ASSERT_EQ(::mkfifo(stall.c_str(), 0600), 0);
  const int stall_writer = ::open(stall.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(stall_writer, 0);
  inputs.push_back("stall.csv");
  struct Case {
    int signal_number;
    int delay_ms;
  };
  for (const Case& c : {Case{SIGINT, 400}, Case{SIGTERM, 900}}) {
    SCOPED_TRACE("signal " + std::to_string(c.signal_number) + " after " + std::to_string(c.delay_ms) +
                 " ms");
    fs::remove_all(dir / "pages");
    fs::create_directory(dir / "pages");
    dir.write("pages/data0.csv.html", "old page");
    dir.write("pages/data149.csv.html", "old page");
    dir.write("all.jsonl", "old results\n");
    fs::remove_all(dir / "kept");
    fs::create_directory(dir / "kept");
    dir.write("kept/data0.csv", "old table");
    // --overwrite: the old page and table are to be replaced, whole or not at all.
    std::vector<std::string> arguments = {"-j",           "2",           "--no-header",
                                          "--clusters",   "20",          "--json=all.jsonl",
                                          "--html=pages", "--kept=kept", "--overwrite"};
    arguments.insert(arguments.end(), inputs.begin(), inputs.end());
    const pid_t files_run = start_explain(dir, arguments, dir / "files.out");
    arguments[5] = "--json";  // the same to standard output
    arguments.erase(arguments.begin() + 6, arguments.begin() + 8);
    const pid_t stdout_run = start_explain(dir, arguments, dir / "stdout.jsonl");
    std::this_thread::sleep_for(std::chrono::milliseconds(c.delay_ms));
    ASSERT_EQ(::kill(files_run, c.signal_number), 0);
    ASSERT_EQ(::kill(stdout_run, c.signal_number), 0);
    for (const pid_t pid : {files_run, stdout_run}) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
      EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal_number);
    }
    EXPECT_EQ(dir.read("all.jsonl"), "old results\n");
    for (const auto& entry : fs::directory_iterator(dir / "pages")) {
      const std::string name = entry.path().filename().string();
      const std::string page = dir.read("pages/" + name);
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << "temporary file left: " << name;
      EXPECT_TRUE(page == "old page" || complete_page(page)) << name << " holds " << page.size() << " bytes";
    }
    for (const auto& entry : fs::directory_iterator(dir / "kept")) {
      const std::string name = entry.path().filename().string();
      const std::string table = dir.read("kept/" + name);
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << "temporary file left: " << name;
      // A complete table: the header and the 500 rows, each line whole.
      const bool complete = table.rfind("V", 0) == 0 && !table.empty() && table.back() == '\n' &&
                            std::count(table.begin(), table.end(), '\n') == 501;
      EXPECT_TRUE(table == "old table" || complete) << name << " holds " << table.size() << " bytes";
    }
    for (const auto& entry : fs::directory_iterator(dir.path()))
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
    // Standard output holds whole lines, each a whole JSON object.
    const std::string lines = dir.read("stdout.jsonl");
    EXPECT_TRUE(lines.empty() || lines.back() == '\n');
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);)
      EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded()) << line;
  }
  ::close(stall_writer);
}

// The temporary files in `dir`'s top folder.
std::vector<std::string> temporaries_in(const ScratchDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.find(".tmp-") != std::string::npos) names.push_back(name);
  }
  return names;
}

TEST(ExplainOutputs, ASecondSignalEndsTheRunAtOnceAndRemovesItsTemporaries) {
  const ScratchDir dir;
  dir.write("all.jsonl", "old results\n");
  dir.write("data.csv", "x,y\n1,2\n3,4\n5,7\n");
  // An input that never ends: the run waits on it after the first signal.
  const fs::path stall = dir / "stall.csv";
  ASSERT_EQ(::mkfifo(stall.c_str(), 0600), 0);
  const int stall_writer = ::open(stall.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(stall_writer, 0);
  // Both signals reach the run at once: it is stopped while they are sent
  // and let go, so that the second comes however fast the first would end
  // the run.
  const pid_t pid = start_explain(
      dir, {"-j", "1", "--clusters", "2", "--json=all.jsonl", "data.csv", "stall.csv"}, dir / "stdout.txt");
  // The JSON file's temporary is there while the run waits.
  for (int wait = 0; wait < 500 && temporaries_in(dir).empty(); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(temporaries_in(dir).size(), 1U);
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
  ASSERT_TRUE(WIFSTOPPED(status));
  ASSERT_EQ(::kill(pid, SIGINT), 0);
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  ASSERT_EQ(::kill(pid, SIGCONT), 0);
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_TRUE(WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGTERM) << WTERMSIG(status);
  EXPECT_EQ(temporaries_in(dir), std::vector<std::string>());
  EXPECT_EQ(dir.read("all.jsonl"), "old results\n");
  ::close(stall_writer);
}

}  // namespace
}  // namespace varscreen
