#pragma once
// The command line of varscreen-explain.

#include <optional>
#include <string>
#include <vector>

#include "explain/input/table_layout.hpp"
#include "explain/report/json_report.hpp"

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
  std::string kept;          // the kept variables' table (a folder of them for several inputs)
  unsigned jobs = 1;         // inputs screened at once
  bool all_objects = false;  // every row a working object, not the method's rule
  bool scale = false;        // standardise every variable first
  bool strict = false;       // warnings make the exit status 1
  bool overwrite = false;    // the outputs in a folder may replace files of their names
  JsonFields json_fields;    // the JSON's keys written (--json-omit leaves some out)

  // Whether `file` is read as a table: unless --clusdat is given or it is
  // named CLUSDAT (in any folder), and always with --csv.
  bool is_table(const std::string& file) const;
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
