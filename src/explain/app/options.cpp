/*
 * Turns the command line into an Options value, or into an exit status when there is nothing to
 * run. Options are registered with CLI11, which stores many values straight into Options during
 * the parse; the rest is worked out once the parse is over. Some mistakes are looked for before
 * the parse (an output name given as a separate word), others after it (two outputs on standard
 * output, a table without a number of clusters). A refusal is a message on standard error and
 * status 2.
 */
#include "explain/app/options.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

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
    "A FILE named CLUSDAT (in any folder) is read as varscreen's input, as is every FILE with --clusdat;\n"
    "any other FILE is a table (CSV, TSV, blank-separated; '-' is standard input, a .gz file is\n"
    "decompressed) whose separator, header and row names are found from its first lines.\n"
    "Outputs are named with '=': --json=FILE, --html=FILE, --kept=FILE (or a folder); alone, --json,\n"
    "--html and --kept write to standard output. An output file is replaced only once it is complete.";

// Writes to standard error, so a refusal never mixes with results on standard output. The 2
// becomes the exit status and stays apart from the 1 of a failed run_batch.
int usage_error(const std::string& message) {
  (void)std::fprintf(stderr, "varscreen-explain: %s\nTry 'varscreen-explain --help' for more information.\n",
                     message.c_str());
  return 2;
}

// The size test has to come first: with a text shorter than the tail the subtraction would wrap
// around and compare() would throw std::out_of_range.
bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Whether `next`, the word after a bare output option, looks like the
// output the option names rather than an input. The kept table is CSV like
// most inputs: a folder, or a name that is no file yet, is its output.
bool looks_like_output(const std::string& option, const std::string& next) {
  // For --json the ending alone decides, whether or not such a file exists, and its case counts:
  // out.JSON is not caught.
  if (option == "--json")
    return ends_with(next, ".json") || ends_with(next, ".jsonl") || ends_with(next, ".ndjson");
  std::error_code ignored;
  if (std::filesystem::is_directory(next, ignored)) return true;
  if (option == "--html") return ends_with(next, ".html") || ends_with(next, ".htm");
  // After --kept, a kept.csv that does not exist yet is taken as a misplaced output, an existing
  // data.csv as an input. A leading dash means another option or standard input. A mistyped input
  // name right after --kept is therefore reported as an output too.
  return !next.empty() && next.front() != '-' && !std::filesystem::exists(next, ignored);
}

// The slip of a user who writes "--json out.json" (or "--html page.html",
// "--kept kept.csv") as outputs were once named: the name would be read as
// an input. Caught when the word after a bare --json, --html or --kept
// looks like an output of that kind, and for an empty name after "=".
std::optional<std::string> output_slip(int argc, const char* const* argv) {
  // Scans the raw words, since after the parse a misplaced name can no longer be told from the
  // other FILE arguments. The first slip found ends the scan.
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--") break;
    if (word == "--json=" || word == "--html=" || word == "--kept=")
      return word.substr(0, 6) + ": the name after '=' is empty";
    if (word != "--json" && word != "--html" && word != "--kept") continue;
    if (i + 1 >= argc) break;
    const std::string next = argv[i + 1];
    // "--json out.json data.csv" stops here and is told to write --json=out.json; "--json
    // data.csv" passes, as data.csv lacks a JSON ending.
    if (looks_like_output(word, next)) {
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

// Two outputs that would both go to standard output.
std::optional<std::string> standard_output_clash(const Options& options) {
  // A value of "-" stands for standard output, as a bare option leaves it. If all three have it,
  // the loop returns at the second, naming --json and --html.
  const std::pair<const char*, const std::string*> outputs[] = {
      {"--json", &options.json}, {"--html", &options.html}, {"--kept", &options.kept}};
  const char* first = nullptr;
  for (const auto& [option, value] : outputs) {
    if (*value != "-") continue;
    if (first == nullptr) {
      first = option;
      continue;
    }
    return std::string(first) + " and " + option + " cannot both write to standard output; name a file " +
           "for one of them with " + first + "=FILE or " + option + "=FILE";
  }
  return std::nullopt;
}

// Which of two opposite flags was given, if any.
Choice choice(const CLI::Option* yes, const CLI::Option* no) {
  // The flags of a pair exclude each other in the parse, so both counts cannot be positive here.
  // With neither given, Guess leaves the question to what the table's first lines show.
  if (yes->count() > 0) return Choice::Yes;
  if (no->count() > 0) return Choice::No;
  return Choice::Guess;
}

// The Option pointers belong to the CLI::App they were added to, and their counts are filled by
// the parse, so choice() may read them only after it and while that app is alive.
struct TableFlags {
  CLI::Option* header = nullptr;
  CLI::Option* no_header = nullptr;
  CLI::Option* row_names = nullptr;
  CLI::Option* no_row_names = nullptr;
  std::string separator;
  std::string encoding;
  std::string thousands;
};

TableFlags add_table_options(CLI::App& app, Options& options) {
  TableLayout& table = options.table;
  TableFlags flags;
  auto* input_form = app.add_flag("--csv", options.csv, "Read every FILE as a table, even one named CLUSDAT");
  app.add_flag("--clusdat", options.clusdat,
               "Read every FILE as CLUSDAT, varscreen's input, whatever its name")
      ->excludes(input_form);
  app.add_option("--sep", flags.separator,
                 "Tables: the cells are separated by comma, semicolon, tab, blanks (runs of spaces) or any "
                 "other one character ('|'); default: found from the first lines");
  app.add_option("--encoding", flags.encoding,
                 "Tables: the file's encoding: utf-8, utf-16 (le or be) or latin1; default: UTF-16 when the "
                 "file starts with its byte-order mark, else UTF-8");
  app.add_option(
      "--thousands", flags.thousands,
      "Tables: numbers hold this thousands separator (--thousands , reads \"55,635.6\" as 55635.6)");
  app.add_option("--na-values", table.na_values,
                 "Tables: more cells that mark a missing value, such as -99 (as text, or as the same "
                 "number), separated by commas or given again")
      ->delimiter(',')
      ->allow_extra_args(false);
  app.add_flag("--decimal-comma", table.decimal_comma, "Tables: a comma is the decimal mark (1,5 is 1.5)");
  // The header and row-name flags are kept as pointers instead of being bound to a bool, which
  // could not tell a flag that was not given from its opposite.
  flags.header = app.add_flag("--header")->description("Tables: the first row names the columns");
  flags.no_header =
      app.add_flag("--no-header")->description("Tables: the first row is data")->excludes(flags.header);
  flags.row_names =
      app.add_flag("--row-names")->description("Tables: the first column names the rows and is not screened");
  flags.no_row_names = app.add_flag("--no-row-names")
                           ->description("Tables: the first column is data, even under an empty header cell")
                           ->excludes(flags.row_names);
  app.add_option("--columns", table.columns,
                 "Tables: screen only these columns, by name or number from 1 (the row names not counted), "
                 "separated by commas or given again")
      ->delimiter(',')
      ->allow_extra_args(false);
  // One word per use, so that "--drop site data.csv" does not take the
  // input's name as a second column.
  app.add_option("--drop", table.drop, "Tables: leave out these columns, by name or number")
      ->delimiter(',')
      ->allow_extra_args(false);
  app.add_flag("--skip-text", table.skip_text,
               "Tables: leave out the columns that hold text instead of refusing");
  app.add_flag("--drop-incomplete", table.drop_incomplete,
               "Tables: leave out the rows with a missing value (empty, NA, NaN, inf) instead of refusing");
  app.add_option("--skip", table.skip_lines, "Tables: skip N lines before the header")
      ->check(CLI::NonNegativeNumber);
  return flags;
}

// The edit distance between two words (insertions, deletions, changes).
std::size_t edit_distance(const std::string& a, const std::string& b) {
  // row[j] is the distance from the first i letters of a to the first j letters of b. A single row
  // is enough, as it is overwritten from left to right. At the start a counts as empty, so j
  // insertions are needed.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Holds the previous row's value at j - 1, which is lost from the row once that cell is
    // overwritten; this is why `above` is saved before each write.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      // In order: delete a letter of a, insert a letter of b, or match or change the last letter.
      // Two swapped letters cost 2: "--jbos" is two changes away from "--jobs".
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The words other programs use for an option of this one.
constexpr std::pair<const char*, const char*> kSynonyms[] = {
    {"--delimiter", "--sep"},    {"--separator", "--sep"},        {"--delim", "--sep"},
    {"--na", "--na-values"},     {"--na-strings", "--na-values"}, {"--missing", "--na-values"},
    {"--k", "--clusters"},       {"--n-clusters", "--clusters"},  {"--nclusters", "--clusters"},
    {"--output", "--json=FILE"}, {"--out", "--json=FILE"},        {"--no-index", "--no-row-names"},
    {"--index", "--row-names"},  {"--thousand", "--thousands"},   {"--force", "--overwrite"},
};

// For an option the program does not know, the nearest one it does:
// "--na-value: unknown option; did you mean --na-values?". Nothing when no
// word of the command line is an unknown option.
std::optional<std::string> option_guess(const CLI::App& app, int argc, const char* const* argv) {
  std::vector<std::string> known;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) known.push_back("--" + name);
    for (const std::string& name : option->get_snames()) known.push_back("-" + name);
  }
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (word == "--") break;
    // Skips words that are no options: a lone "-" is standard input, and "-99" or "-.5" is a
    // negative number given as a value.
    if (word.size() < 2 || word[0] != '-' || (word[1] >= '0' && word[1] <= '9') || word[1] == '.') continue;
    // "--jsn=out.json" is compared as "--jsn"; without an "=" the word stays whole, since find()
    // then gives npos.
    word = word.substr(0, word.find('='));
    if (word.size() > 2 && word[1] != '-') {
      // "-j4", "-k3": a short option with its value.
      if (std::find(known.begin(), known.end(), word.substr(0, 2)) != known.end()) continue;
    }
    if (std::find(known.begin(), known.end(), word) != known.end()) continue;
    std::string best;
    // Synonyms go first because their spelling can be far from the right option: "--delimiter" is
    // more than 3 edits away from "--sep".
    for (const auto& [other, ours] : kSynonyms) {
      if (word == other) best = ours;
    }
    if (best.empty()) {
      std::size_t closest = 4;  // farther than 3 edits is no guess
      for (const std::string& name : known) {
        // One-letter names such as "-k" would lie within 3 edits of many short words and make poor
        // guesses.
        if (name.size() < 3) continue;
        const std::size_t distance = edit_distance(word, name);
        // Being strict, the comparison keeps the first of equally near names. "--cluster" is 1
        // edit from "--clusters" and 3 from "--clusdat", so the former wins.
        if (distance < closest) {
          closest = distance;
          best = name;
        }
      }
    }
    std::string text = word + ": unknown option";
    if (!best.empty()) text += "; did you mean " + best + "?";
    return text;
  }
  return std::nullopt;
}

}  // namespace

// --csv and --clusdat overrule the name. Without them the last part of the path is compared
// exactly: data/CLUSDAT is varscreen's input, while CLUSDAT.gz, clusdat and "-" are tables.
bool Options::is_table(const std::string& file) const {
  if (csv) return true;
  if (clusdat) return false;
  return std::filesystem::path(file).filename() != "CLUSDAT";
}

// An explicit choice wins. The default goes through is_table(), so --csv on a file named CLUSDAT
// also changes it from the method's rule to all rows.
WorkingObjects Options::working_objects_of(const std::string& file) const {
  // CLUSDAT is the batch program's input, screened as that program does.
  if (working_objects) return *working_objects;
  return is_table(file) ? WorkingObjects::all : WorkingObjects::method;
}

// Runs in stages whose order matters: defaults, registration, the slip check, the parse, then the
// settings that depend on several options. An empty options member tells main to exit with the
// status beside it. `app` holds references to locals of this function, so `options` is moved out
// only at the very end.
ParsedCommandLine parse_command_line(int argc, const char* const* argv) {
  Options options;
  // hardware_concurrency() may return 0 when the number is unknown, and at least one job is
  // needed. Set before the parse so that a given --jobs overwrites it.
  options.jobs = std::max(1U, std::thread::hardware_concurrency());

  CLI::App app{kDescription, "varscreen-explain"};
  app.set_version_flag("--version", std::string("varscreen-explain ") + VARSCREEN_EXPLAIN_VERSION);
  app.add_option("FILE", options.files, "Data sets to screen (default: CLUSDAT)");
  // As the range starts at 1, a clusters value of 0 after the parse cannot come from this option;
  // the check for tables further down relies on that.
  app.add_option("-k,--clusters", options.clusters,
                 "Number of clusters (required for tables; for CLUSDAT it replaces the header's)")
      ->check(CLI::Range(1, kMaxClusters));
  const TableFlags table_flags = add_table_options(app, options);
  // Flags, not options: --json=FILE names a file, and a bare --json never
  // takes the next argument, which is an input.
  app.add_flag("--html{-}", options.html,
               "--html=PATH writes the picture report: a page for one FILE, a folder of pages for several; "
               "--html alone writes the page of one FILE to standard output");
  // In the three output names "{-}" is the value CLI11 stores for a bare flag; the checks after
  // the parse read "-" as standard output and an empty text as not asked for.
  app.add_flag("--json{-}", options.json,
               "--json=FILE writes the results as JSON lines, one per FILE; --json alone writes them to "
               "standard output");
  app.add_flag("--kept{-}", options.kept,
               "--kept=PATH writes the rows screened with only the kept variables (and the row names), "
               "values as read, as CSV: a file for one FILE, a folder of files for several; --kept alone "
               "writes the table of one FILE to standard output");
  // Left empty when --working-objects is not given; without --all-objects too,
  // options.working_objects then stays as it was and working_objects_of() picks the default for
  // each file.
  std::string working_objects;
  auto* working_option =
      app.add_option(
             "--working-objects", working_objects,
             "all: cluster every object (row), the default for a table; method: the method's rule, all "
             "of up to 500 objects, else its fixed draw of 100, the default for CLUSDAT")
          ->check(CLI::IsMember({"all", "method"}));
  app.add_flag("--all-objects")->description("The same as --working-objects=all")->excludes(working_option);
  app.add_option("--max-numbers", options.max_numbers,
                 "Refuse a table of more than N numbers (rows x screened columns), or a CLUSDAT file of more "
                 "than N bytes; what bounds the memory of a run (default: 100000000, 800 MB of doubles)")
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 40U));
  app.add_flag(
      "--scale", options.scale,
      "Standardise every variable (mean 0, sample standard deviation 1) before screening; the results "
      "then differ from varscreen's on the raw data");
  app.add_flag("--keep-copies", options.keep_copies,
               "Tables: screen every variable, copies too (by default a variable whose values are those of "
               "an earlier one up to units and rounding is left out and named as its copy)");
  app.add_option("--copy-tolerance", options.copy_tolerance,
                 "Tables: two variables are copies when |Pearson r| >= 1 - X on the working objects "
                 "(default 1e-4; 0: only pairs whose computed |r| is exactly 1)")
      ->check(CLI::Range(0.0, 0.5));
  app.add_flag("--keep-constant", options.keep_constant,
               "Tables: screen the constant variables too (by default they are left out and named)");
  app.add_flag("--strict", options.strict,
               "Exit with status 1 when a screening gives a warning (nothing selected beyond chance is one)");
  app.add_option("--level", options.level,
                 "The false-discovery rate of the selection beyond chance: a variable above the largest gap "
                 "is selected when its adjusted p-value is below it (default 0.05)")
      ->check(CLI::Range(1.0e-6, 0.5));
  app.add_option("--permutations", options.permutations,
                 "Permutations drawn per variable at most (default: max(999, 2 p H(p) / level)), within the "
                 "library's budget")
      ->check(CLI::Range(std::int64_t{99}, std::int64_t{100000000}));
  app.add_option("--permutation-budget", options.permutation_budget,
                 "Label visits (objects x other variables x shuffles) all permutations of one input may take "
                 "(default 4e9, a few seconds); past it a variable draws its share, which limits how small "
                 "its p-value can be")
      ->check(CLI::Range(1.0e6, 1.0e15));
  app.add_option("--seed", options.seed, "Seed of the permutations and of the stability halves (default 0)");
  app.add_flag(
      "--select-by-gap", options.select_by_gap,
      "Select (for --kept, the JSON's selected and --strict) by the largest-gap cut alone, as varscreen "
      "does, whatever the chance level says");
  auto* no_chance =
      app.add_flag("--no-chance-level")
          ->description("Skip the chance level: no p-values, and nothing is selected beyond chance");
  auto* stability = app.add_flag("--stability")
                        ->description(
                            "Measure stability over 100 random halves of the working objects, even with "
                            "several inputs or past the automatic budget");
  std::int32_t resamples = 0;
  auto* resamples_option = app.add_option("--resamples", resamples, "Measure stability over N random halves")
                               ->check(CLI::Range(1, 100000));
  // Excludes both ways of asking for halves. --stability and --resamples may be given together;
  // the number given then wins below.
  auto* no_stability = app.add_flag("--no-stability")
                           ->description("Skip the stability over random halves")
                           ->excludes(stability)
                           ->excludes(resamples_option);
  app.add_flag("--overwrite", options.overwrite,
               "Let the pages and kept tables written into a folder replace files of their names (as when "
               "the same command runs again); a write-protected file is never replaced");
  std::vector<std::string> json_omit;
  app.add_option("--json-omit", json_omit,
                 "Leave these keys out of the JSON: working_objects, names, labels, agreement, object_names "
                 "(separated by commas or given again)")
      ->delimiter(',')
      ->allow_extra_args(false);
  app.add_option("-j,--jobs", options.jobs, "Screen N files at once (default: all cores)")
      ->check(CLI::Range(1U, 1024U));

  // Has to run before the parse, which would accept the misplaced name as one more FILE.
  if (auto slip = output_slip(argc, argv)) return {std::nullopt, usage_error(*slip)};
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 throws for --help and --version as well, with exit code 0; app.exit prints their text,
    // and this is not a usage error.
    if (error.get_exit_code() == 0) return {std::nullopt, app.exit(error)};  // --help, --version
    // Goes before CLI11's own message whatever the parse stumbled on: if the line holds an unknown
    // option, that one is named.
    if (auto guess = option_guess(app, argc, argv)) return {std::nullopt, usage_error(*guess)};
    return {std::nullopt, usage_error(error.what())};
  }
  if (working_objects == "all" || app.count("--all-objects") > 0)
    options.working_objects = WorkingObjects::all;
  if (working_objects == "method") options.working_objects = WorkingObjects::method;
  for (const std::string& field : json_omit) {
    if (!omit_json_field(options.json_fields, field)) {
      std::string message = "--json-omit " + field + ": the keys that can be left out are ";
      // While the message still has this length no key has been added and no comma is due; each
      // later key gets ", " in front.
      const std::size_t names_start = message.size();
      for (const std::string& name : omittable_json_fields())
        message.append(message.size() == names_start ? "" : ", ").append(name);
      return {std::nullopt, usage_error(message)};
    }
  }
  if (!table_flags.encoding.empty()) {
    const auto encoding = encoding_from_text(table_flags.encoding);
    if (!encoding)
      return {std::nullopt,
              usage_error("--encoding " + table_flags.encoding +
                          ": the encoding is one of utf-8, utf-16, utf-16le, utf-16be or latin1")};
    options.table.encoding = *encoding;
  }
  if (!table_flags.thousands.empty()) {
    const std::string& mark = table_flags.thousands;
    if (mark.size() != 1 || (mark[0] >= '0' && mark[0] <= '9') || mark[0] == '-' || mark[0] == '+' ||
        mark[0] == 'e' || mark[0] == 'E')
      return {std::nullopt, usage_error("--thousands " + mark +
                                        ": the thousands separator is one character "
                                        "such as , or . or ' or a space")};
    options.table.thousands = mark[0];
    if (options.table.decimal_comma == (mark[0] == ','))
      return {std::nullopt,
              usage_error(options.table.decimal_comma
                              ? "--thousands ,: the comma is the decimal mark here (--decimal-comma)"
                              : "--thousands .: the point is the decimal mark; with a "
                                "decimal comma give --decimal-comma too")};
  }
  options.table.header = choice(table_flags.header, table_flags.no_header);
  options.table.row_names = choice(table_flags.row_names, table_flags.no_row_names);
  if (!table_flags.separator.empty()) {
    options.table.separator = separator_from_text(table_flags.separator);
    if (!options.table.separator) {
      return {std::nullopt,
              usage_error("--sep " + table_flags.separator +
                          ": the separator is comma, semicolon, tab, blanks or any one character "
                          "other than a quote")};
    }
    // The kind Other does not say which character is meant, so that is stored apart: the word
    // "pipe" gives '|', other texts their first character.
    if (*options.table.separator == Separator::Other)
      options.table.other_separator = table_flags.separator == "pipe" ? '|' : table_flags.separator[0];
  }
  // Comes before the checks below so that they see the default file too: with --csv and no FILE,
  // CLUSDAT counts as a table and needs --clusters.
  if (options.files.empty()) options.files.emplace_back("CLUSDAT");
  options.chance_level = no_chance->count() == 0;
  // The order sets the precedence: --stability with --resamples 30 gives 30, and either one also
  // holds for several files. With one file and none of these flags, options.stability keeps its
  // initial value.
  if (*resamples_option) {
    options.stability = resamples;
  } else if (*stability) {
    options.stability = 100;
  } else if (*no_stability || options.files.size() > 1) {
    options.stability = 0;
  }
  // CLUSDAT has a number of clusters in its header, so only tables need the option. In a mixed run
  // without it, the first table found refuses the whole run.
  if (options.clusters == 0) {
    for (const std::string& file : options.files) {
      if (options.is_table(file))
        return {std::nullopt, usage_error(file + ": --clusters K is required for a table")};
    }
  }
  // --json has no such limit, as the lines of several inputs can follow each other in one stream.
  if (options.html == "-" && options.files.size() > 1)
    return {std::nullopt,
            usage_error("--html alone writes one page to standard output; name a folder for the "
                        "pages of several inputs with --html=FOLDER")};
  if (options.kept == "-" && options.files.size() > 1)
    return {std::nullopt,
            usage_error("--kept alone writes one table to standard output; name a folder for the "
                        "tables of several inputs with --kept=FOLDER")};
  if (const auto both = standard_output_clash(options)) return {std::nullopt, usage_error(*both)};
  // The kept table repeats the values as read, so the cells' text is asked for only when --kept
  // was given.
  options.table.keep_text = !options.kept.empty();
  return {std::move(options), 0};
}

}  // namespace varscreen::explain
