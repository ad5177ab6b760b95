#pragma once
// Test support: varscreen-explain run as a user runs it, in a scratch folder.

#include <string>
#include <vector>

#include "support/run_command.hpp"
#include "support/scratch_dir.hpp"

namespace varscreen::testing {

inline RunResult explain(const ScratchDir& dir, const std::vector<std::string>& arguments) {
  return run_command(dir.path(), VARSCREEN_EXPLAIN_PROGRAM, arguments);
}

}  // namespace varscreen::testing
