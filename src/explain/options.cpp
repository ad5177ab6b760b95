#include "explain/options.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <thread>

#include "core/capacities.hpp"

#ifndef VARSCREEN_EXPLAIN_VERSION
#define VARSCREEN_EXPLAIN_VERSION "unknown"
#endif

namespace varscreen::explain {

namespace {

constexpr const char* kDescription =
    "Screens the variables of data sets for a cluster analysis, exactly as varscreen does, and shows\n"
    "why: the ranking with its largest-gap cut, the agreement of every pair of variables and each\n"
    "variable's clusters, as a summary, JSON or a picture report (HTML).\n"
    "A FILE is read as CLUSDAT (varscreen's input) unless its name ends in .csv or --csv is given.";

int usage_error(const std::string& message) {
  (void)std::fprintf(stderr, "varscreen-explain: %s\nTry 'varscreen-explain --help' for more information.\n",
                     message.c_str());
  return 2;
}

}  // namespace

bool Options::is_csv(const std::string& file) const {
  if (csv) return true;
  if (file.size() < 4) return false;
  std::string tail = file.substr(file.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == ".csv";
}

ParsedCommandLine parse_command_line(int argc, const char* const* argv) {
  Options options;
  options.jobs = std::max(1U, std::thread::hardware_concurrency());

  CLI::App app{kDescription, "varscreen-explain"};
  app.set_version_flag("--version", std::string("varscreen-explain ") + VARSCREEN_EXPLAIN_VERSION);
  app.add_option("FILE", options.files, "Data sets to screen (default: CLUSDAT)");
  app.add_flag("--csv", options.csv, "Read every FILE as CSV, whatever its name");
  app.add_flag("--no-header", options.no_header, "CSV: the first row is data, not variable names");
  app.add_option("--clusters", options.clusters,
                 "Number of clusters (required for CSV; for CLUSDAT it replaces the header's)")
      ->check(CLI::Range(1, kMaxClusters));
  app.add_option("--html", options.html,
                 "Write the picture report: a page for one FILE, a folder of pages for several");
  app.add_option("--json", options.json,
                 "Write the results as JSON lines, one per FILE ('-': standard output)");
  app.add_option("-j,--jobs", options.jobs, "Screen N files at once (default: all cores)")
      ->check(CLI::Range(1U, 1024U));

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return {std::nullopt, app.exit(error)};  // --help, --version
    return {std::nullopt, usage_error(error.what())};
  }
  if (options.files.empty()) options.files.emplace_back("CLUSDAT");
  if (options.clusters == 0) {
    for (const std::string& file : options.files) {
      if (options.is_csv(file))
        return {std::nullopt, usage_error(file + ": --clusters K is required for CSV input")};
    }
  }
  if (options.html.empty() && app.count("--html") > 0)
    return {std::nullopt, usage_error("--html: empty path")};
  if (options.json.empty() && app.count("--json") > 0)
    return {std::nullopt, usage_error("--json: empty path")};
  return {std::move(options), 0};
}

}  // namespace varscreen::explain
