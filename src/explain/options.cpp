/*
 * Turns the command line into options or an exit status. The words are first searched for an
 * output named without '=', then CLI11 parses them, and rules that span several options are
 * checked last, on the parsed values. The result holds either the options with status 0, or no
 * options and the status to exit with: 0 after --help or --version, 2 after a refusal printed to
 * standard error.
 */
#include "explain/options.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "core/capacities.hpp"

#ifndef VARSCREEN_EXPLAIN_VERSION
// Used when the build defines no version, so that --version still has something to print.
#define VARSCREEN_EXPLAIN_VERSION "unknown"
#endif

namespace varscreen::explain {

namespace {

constexpr const char* kDescription =
    "Screens the variables of data sets for a cluster analysis, exactly as varscreen does, and shows\n"
    "why: the ranking with its largest-gap cut, the agreement of every pair of variables and each\n"
    "variable's clusters, as a summary, JSON or a picture report (HTML).\n"
    "A FILE is read as CLUSDAT (varscreen's input) unless its name ends in .csv or --csv is given.\n"
    "Outputs are named with '=': --json=FILE, --html=FILE (or a folder); alone, --json and --html\n"
    "write to standard output. An output file is replaced only once it is complete.";

// Returns the exit status, so a caller can print the message and fill its result in one
// expression.
int usage_error(const std::string& message) {
  (void)std::fprintf(stderr, "varscreen-explain: %s\nTry 'varscreen-explain --help' for more information.\n",
                     message.c_str());
  return 2;
}

bool ends_with(const std::string& text, const std::string& tail) {
  // The size test comes first because the subtraction would wrap around for a text shorter than
  // the tail.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The slip of a user who writes "--json out.json" (or "--html page.html")
// as outputs were once named: the name would be read as an input. Caught
// when the word after a bare --json or --html looks like an output of that
// kind, and for an empty name after "=".
std::optional<std::string> output_slip(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    // Words after "--" are inputs whatever they look like.
    if (word == "--") break;
    if (word == "--json=" || word == "--html=") return word.substr(0, 6) + ": the name after '=' is empty";
    if (word != "--json" && word != "--html") continue;
    if (i + 1 >= argc) break;
    const std::string next = argv[i + 1];
    // The endings are compared with their case as typed. For --html an existing folder counts too,
    // since --html=FOLDER is a valid output.
    const bool looks_like_output =
        word == "--json"
            ? ends_with(next, ".json") || ends_with(next, ".jsonl") || ends_with(next, ".ndjson")
            : ends_with(next, ".html") || ends_with(next, ".htm") || std::filesystem::is_directory(next);
    if (looks_like_output) {
      std::string slip = word;
      slip.append(" ").append(next).append(": '").append(next);
      slip.append("' would be read as an input; to write to it, write ")
          .append(word)
          .append("=")
          .append(next);
      return slip;
    }
  }
  return std::nullopt;
}

}  // namespace

bool Options::is_csv(const std::string& file) const {
  if (csv) return true;
  if (file.size() < 4) return false;
  std::string tail = file.substr(file.size() - 4);
  // The ending is compared in lower case, so DATA.CSV is CSV as well. The unsigned char parameter
  // matters: tolower is undefined for negative values other than EOF.
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == ".csv";
}

ParsedCommandLine parse_command_line(int argc, const char* const* argv) {
  Options options;
  // hardware_concurrency may return 0 when the count is unknown; at least 1 keeps the default
  // inside the range that --jobs accepts.
  options.jobs = std::max(1U, std::thread::hardware_concurrency());

  CLI::App app{kDescription, "varscreen-explain"};
  app.set_version_flag("--version", std::string("varscreen-explain ") + VARSCREEN_EXPLAIN_VERSION);
  app.add_option("FILE", options.files, "Data sets to screen (default: CLUSDAT)");
  app.add_flag("--csv", options.csv, "Read every FILE as CSV, whatever its name");
  app.add_flag("--no-header", options.no_header, "CSV: the first row is data, not variable names");
  // A value of 0 is read below as not given; the range check refuses a typed 0, so the two cannot
  // be confused.
  app.add_option("--clusters", options.clusters,
                 "Number of clusters (required for CSV; for CLUSDAT it replaces the header's)")
      ->check(CLI::Range(1, kMaxClusters));
  // Flags, not options: --json=FILE names a file, and a bare --json never
  // takes the next argument, which is an input.
  app.add_flag("--html{-}", options.html,
               "--html=PATH writes the picture report: a page for one FILE, a folder of pages for several; "
               "--html alone writes the page of one FILE to standard output");
  // The {-} gives a bare flag the value "-", which the checks below treat as standard output.
  app.add_flag("--json{-}", options.json,
               "--json=FILE writes the results as JSON lines, one per FILE; --json alone writes them to "
               "standard output");
  app.add_flag("--all-objects", options.all_objects,
               "Cluster every object (row), not the method's working objects (all of up to 500, else a fixed "
               "draw of 100)");
  app.add_flag(
      "--scale", options.scale,
      "Standardise every variable (mean 0, sample standard deviation 1) before screening; the results "
      "then differ from varscreen's on the raw data");
  app.add_flag("--strict", options.strict, "Exit with status 1 when a screening gives a warning");
  app.add_option("-j,--jobs", options.jobs, "Screen N files at once (default: all cores)")
      ->check(CLI::Range(1U, 1024U));

  // Must run before the parse, which would accept the misplaced name as one more FILE without
  // complaint.
  if (auto slip = output_slip(argc, argv)) return {std::nullopt, usage_error(*slip)};
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 reports help and version as exceptions with exit code 0; app.exit prints their text
    // and returns that code.
    if (error.get_exit_code() == 0) return {std::nullopt, app.exit(error)};  // --help, --version
    return {std::nullopt, usage_error(error.what())};
  }
  // Filled in before the checks below, so they see at least one file.
  if (options.files.empty()) options.files.emplace_back("CLUSDAT");
  // A CLUSDAT header carries its own number of clusters, so only CSV inputs need the option. One
  // CSV among several files is enough to refuse the command.
  if (options.clusters == 0) {
    for (const std::string& file : options.files) {
      if (options.is_csv(file))
        return {std::nullopt, usage_error(file + ": --clusters K is required for CSV input")};
    }
  }
  if (options.html == "-" && options.files.size() > 1)
    return {std::nullopt,
            usage_error("--html alone writes one page to standard output; name a folder for the "
                        "pages of several inputs with --html=FOLDER")};
  // One stream cannot hold both a page and JSON lines in a form that either reader could use.
  if (options.html == "-" && options.json == "-")
    return {std::nullopt, usage_error("--json and --html cannot both write to standard output; name a file "
                                      "for one of them with --json=FILE or --html=FILE")};
  return {std::move(options), 0};
}

}  // namespace varscreen::explain
