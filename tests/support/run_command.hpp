#pragma once
// Test support: running a built program with arguments.

#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_dir.hpp"

namespace varscreen::testing {

// Runs `program` with `arguments` in the working directory `dir`, with
// standard input from /dev/null, and collects its exit status and output.
RunResult run_command(const std::filesystem::path& dir, const std::string& program,
                      const std::vector<std::string>& arguments);

}  // namespace varscreen::testing
