// varscreen --help and --version print a short text and touch no file; any
// other command line is ignored as it always was.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_command.hpp"
#include "support/scratch_dir.hpp"

namespace varscreen {
namespace {

using testing::ScratchDir;

TEST(VarscreenCommandLine, HelpAndVersionTouchNoFileAndOtherArgumentsAreIgnored) {
  struct Case {
    std::vector<std::string> arguments;
    int exit_status;
    std::string stdout_start;
    bool runs;  // reads CLUSDAT and writes SOLCLUS, as without arguments
  };
  const std::vector<Case> cases = {
      {{"--help"}, 0, "Usage: varscreen\n", false},
      {{"-h"}, 0, "Usage: varscreen\n", false},
      {{"--version"}, 0, "varscreen ", false},
      {{"--help", "extra"}, 0, "Usage: varscreen\n", false},
      {{"extra", "--help"}, 2, "", true},
      {{"--helpful"}, 2, "", true},
      {{"CLUSDAT"}, 2, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const ScratchDir dir;
    const testing::RunResult run = testing::run_command(dir.path(), VARSCREEN_PROGRAM, c.arguments);
    EXPECT_EQ(run.exit_status, c.exit_status);
    EXPECT_EQ(run.stdout_text.substr(0, c.stdout_start.size()), c.stdout_start);
    EXPECT_EQ(dir.exists("CLUSDAT"), c.runs);
    EXPECT_EQ(dir.exists("SOLCLUS"), c.runs);
    if (c.runs) {
      EXPECT_NE(run.stderr_text.find("End of file"), std::string::npos) << run.stderr_text;
    } else {
      EXPECT_EQ(run.stderr_text, "");
      EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
  }
}

}  // namespace
}  // namespace varscreen
