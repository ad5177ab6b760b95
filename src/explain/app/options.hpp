#pragma once
// The command line of varscreen-explain.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "explain/input/table_layout.hpp"
#include "explain/report/json_report.hpp"
#include "varscreen/options.hpp"

namespace varscreen::explain {

struct Options {
  std::vector<std::string> files;  // CLUSDAT when none is named
  bool csv = false;                // read every file as a table
  bool clusdat = false;            // read every file as CLUSDAT
  TableLayout table;               // how tables are read
  int clusters = 0;                // 1..20, or 0 when not given
  // Outputs: empty for none, "-" for standard output, else a path (for
  // --html with several inputs, a folder of pages). A file is named only
  // with "=", as in --json=FILE, so that a bare option never takes the
  // next input's name.
  std::string html;
  std::string json;
  std::string kept;   // the kept variables' table (a folder of them for several inputs)
  unsigned jobs = 1;  // inputs screened at once
  // The working objects when given (--working-objects, or --all-objects);
  // otherwise every row of a table and the method's rule for CLUSDAT.
  std::optional<WorkingObjects> working_objects;
  // The most numbers a table may hold, and the most bytes of a CLUSDAT
  // file: what bounds a run's memory, whatever its input.
  std::size_t max_numbers = kDefaultMaxNumbers;
  bool scale = false;  // standardise every variable first
  // Tables only (a CLUSDAT input is screened as the method screens it).
  bool keep_copies = false;        // screen copies too, instead of the first of each group
  double copy_tolerance = 1.0e-4;  // copies: |r| >= 1 - this
  bool keep_constant = false;      // screen constant variables too
  bool strict = false;             // warnings make the exit status 1
  // The chance level and the selection beyond chance.
  bool chance_level = true;
  double level = 0.05;
  std::int64_t permutations = 0;      // 0: the automatic count
  double permutation_budget = 4.0e9;  // label visits of all permutations of one input
  std::uint64_t seed = 0;
  // Halves screened for stability: -1 the automatic count within the
  // library's budget (one input), 0 none (several inputs, or
  // --no-stability), else as many as --stability or --resamples ask.
  std::int32_t stability = -1;
  // The headline selection is the largest-gap cut alone, as varscreen's.
  bool select_by_gap = false;
  bool overwrite = false;  // the outputs in a folder may replace files of their names
  JsonFields json_fields;  // the JSON's keys written (--json-omit leaves some out)

  // Whether `file` is read as a table: unless --clusdat is given or it is
  // named CLUSDAT (in any folder), and always with --csv.
  bool is_table(const std::string& file) const;
  // The working objects of `file`.
  WorkingObjects working_objects_of(const std::string& file) const;
};

// What the command line asks for: options to run with, or the exit status
// when parsing already ended the program (0 after --help or --version, 2
// after a usage error, its message written to standard error).
struct ParsedCommandLine {
  std::optional<Options> options;
  int exit_status = 0;
};

ParsedCommandLine parse_command_line(int argc, const char* const* argv);

}  // namespace varscreen::explain
