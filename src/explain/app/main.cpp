// varscreen-explain: screens data sets exactly as varscreen does and shows
// the results as a summary, JSON or a picture report.

#include "explain/app/batch.hpp"
#include "explain/app/heap_reuse.hpp"
#include "explain/app/options.hpp"
#include "explain/input/interruption.hpp"

int main(int argc, char** argv) {
  const varscreen::explain::ParsedCommandLine command_line =
      varscreen::explain::parse_command_line(argc, argv);
  if (!command_line.options) return command_line.exit_status;
  varscreen::explain::catch_interruptions();
  varscreen::explain::keep_freed_memory_for_reuse();
  return varscreen::explain::run_batch(*command_line.options);
}
