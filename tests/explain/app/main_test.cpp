// varscreen-explain as a user runs it: the same results as varscreen, bit
// for bit, and the conventions of its command line.

#include <gtest/gtest.h>
#include <zlib.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "explain/explain_program.hpp"
#include "explain/generated_data.hpp"
#include "io/list_reader.hpp"
#include "io/report_lines.hpp"
#include "io/statements.hpp"
#include "run/screening.hpp"
#include "support/run_command.hpp"
#include "support/sanitizer.hpp"
#include "support/scratch_dir.hpp"

namespace varscreen {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

using testing::explain;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::uint64_t bits(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

// A JSON real back as a double; null stands for NaN.
double real(const nlohmann::json& value) {
  return value.is_null() ? std::numeric_limits<double>::quiet_NaN() : value.get<double>();
}

// The JSON form of a real: null for a NaN (of any sign or payload), else
// the same bits.
::testing::AssertionResult same_real(const nlohmann::json& written, double value) {
  if (std::isnan(value)) {
    if (written.is_null()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "NaN written as " << written.dump();
  }
  if (written.is_number() && bits(written.get<double>()) == bits(value)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << written.dump() << " does not read back as bits " << bits(value);
}

struct Source {
  std::string label;
  std::string clusdat;
};

std::string read_example(const std::string& name) {
  std::ifstream in(fs::path(VARSCREEN_SOURCE_DIR) / "examples" / name / "CLUSDAT", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<Source> sources() {
  using testing::generate_data;
  using testing::ValueKind;
  return {
      {"demo", read_example("demo")},
      {"large (subsample)", read_example("large")},
      {"240 x 6, 3 clusters", clusdat_text(generate_data(1, 240, 6, 3, ValueKind::Continuous))},
      {"600 x 8 (subsample), 4 clusters", clusdat_text(generate_data(2, 600, 8, 4, ValueKind::Continuous))},
      {"150 x 10 Likert ties, 5 clusters", clusdat_text(generate_data(3, 150, 10, 5, ValueKind::Likert))},
      {"500 x 20 Likert ties, 20 clusters", clusdat_text(generate_data(4, 500, 20, 20, ValueKind::Likert))},
      {"50 x 1, 2 clusters", clusdat_text(generate_data(5, 50, 1, 2, ValueKind::Continuous))},
      {"500 x 20, 20 clusters", clusdat_text(generate_data(6, 500, 20, 20, ValueKind::Continuous))},
      {"12 x 3, 1 cluster (NaN indices)", clusdat_text(generate_data(7, 12, 3, 1, ValueKind::Continuous))},
  };
}

TEST(VarscreenExplain, GivesVarscreensRankingAndTheEntryPointsBits) {
  for (const Source& source : sources()) {
    SCOPED_TRACE(source.label);
    const ScratchDir dir;
    dir.write("CLUSDAT", source.clusdat);
    const testing::RunResult batch = testing::run_program(dir.path());
    ASSERT_EQ(batch.exit_status, 0) << batch.stderr_text;
    const std::vector<std::string> report = lines_of(dir.read("SOLCLUS"));

    const testing::RunResult run = explain(dir, {"--json", "CLUSDAT"});
    ASSERT_EQ(run.exit_status, 0) << run.stderr_text;
    ASSERT_EQ(lines_of(run.stdout_text).size(), 1U);
    const nlohmann::json json = nlohmann::json::parse(run.stdout_text);

    // The ranking lines as varscreen renders them.
    const auto& ranking = json.at("ranking");
    ASSERT_EQ(report.size(), ranking.size() + 1);  // and the time line
    for (std::size_t k = 0; k < ranking.size(); ++k) {
      const auto& entry = ranking[k];
      EXPECT_EQ(entry.at("rank").get<int>(), static_cast<int>(k + 1));
      EXPECT_EQ(ranking_line(entry.at("rank").get<std::int32_t>(), entry.at("variable").get<std::int32_t>(),
                             real(entry.at("topri"))),
                report[k]);
    }

    // Every real as the entry point gives it, to the last bit.
    ListReader reader(source.clusdat, kInputUnit, kInputFileName);
    const Header header = reader.read_header();
    const auto input = std::make_unique<InputMatrix>();
    reader.read_matrix(header, *input);
    const auto result = screen(header, *input);
    EXPECT_EQ(json.at("objects"), header.nobj);
    EXPECT_EQ(json.at("variables"), header.nvar);
    EXPECT_EQ(json.at("clusters"), header.ncl);
    ASSERT_EQ(json.at("working_objects").size(), static_cast<std::size_t>(result->working_objects));
    EXPECT_EQ(json.at("subsampled").get<bool>(), result->working_objects < header.nobj);
    for (int i = 1; i <= result->working_objects; ++i) {
      EXPECT_EQ(json["working_objects"][static_cast<std::size_t>(i - 1)].get<int>(), result->input_object(i));
    }
    for (int rank = 1; rank <= header.nvar; ++rank) {
      const auto& entry = ranking[static_cast<std::size_t>(rank - 1)];
      EXPECT_EQ(entry.at("variable").get<int>(), result->ranking.order(rank));
      EXPECT_TRUE(same_real(entry.at("topri"), result->ranking.topri(rank))) << "rank " << rank;
      EXPECT_EQ(entry.at("kept").get<bool>(), rank <= result->kept_count);
    }
    std::vector<int> selected;
    for (int rank = 1; rank <= result->kept_count; ++rank) selected.push_back(result->ranking.order(rank));
    // Today's cut is gap_cut; selected is the part of it beyond chance.
    EXPECT_EQ(json.at("gap_cut").get<std::vector<int>>(), selected);
    for (const auto& entry : ranking) {
      const bool beyond = entry.at("kept").get<bool>() && entry.at("p_adjusted").get<double>() < 0.05;
      EXPECT_EQ(entry.at("selected").get<bool>(), beyond) << "variable " << entry.at("variable");
    }
    for (int q = 1; q <= header.nvar; ++q) {
      const auto& row = json.at("agreement")[static_cast<std::size_t>(q - 1)];
      const auto& labels = json.at("labels")[static_cast<std::size_t>(q - 1)];
      for (int r = 1; r <= header.nvar; ++r) {
        if (q == r) {
          EXPECT_TRUE(row[static_cast<std::size_t>(r - 1)].is_null());
        } else {
          EXPECT_TRUE(same_real(row[static_cast<std::size_t>(r - 1)], result->agreement(q, r)))
              << q << ", " << r;
        }
      }
      for (int i = 1; i <= result->working_objects; ++i)
        ASSERT_EQ(labels[static_cast<std::size_t>(i - 1)].get<int>(), result->labels(i, q));
    }
  }
}

TEST(VarscreenExplain, ACsvFileGivesTheResultsOfTheSameDataAsClusdat) {
  const testing::GeneratedData data = testing::generate_data(11, 300, 5, 4, testing::ValueKind::Continuous);
  const ScratchDir dir;
  dir.write("CLUSDAT", clusdat_text(data));
  dir.write("named.csv", "\xEF\xBB\xBF" + csv_text(data, {"a", "b", "\"c, d\"", "e", "f"}));
  dir.write("plain.txt", csv_text(data, {}));
  const testing::RunResult run = explain(dir, {"--json", "--clusters", "4", "CLUSDAT", "named.csv"});
  ASSERT_EQ(run.exit_status, 0) << run.stderr_text;
  const std::vector<std::string> lines = lines_of(run.stdout_text);
  ASSERT_EQ(lines.size(), 2U);
  // --csv reads every file as CSV, whatever its name.
  const testing::RunResult forced = explain(dir, {"--json", "--clusters", "4", "--csv", "plain.txt"});
  ASSERT_EQ(forced.exit_status, 0) << forced.stderr_text;
  const auto clusdat = nlohmann::json::parse(lines[0]);
  const auto named = nlohmann::json::parse(lines[1]);
  const auto plain = nlohmann::json::parse(forced.stdout_text);
  EXPECT_EQ(named.at("names"), nlohmann::json({"a", "b", "c, d", "e", "f"}));
  EXPECT_EQ(plain.at("names"), nlohmann::json({"1", "2", "3", "4", "5"}));
  for (const auto* other : {&named, &plain}) {
    EXPECT_EQ(other->at("agreement").dump(), clusdat.at("agreement").dump());
    EXPECT_EQ(other->at("labels"), clusdat.at("labels"));
    EXPECT_EQ(other->at("selected"), clusdat.at("selected"));
    for (std::size_t k = 0; k < 5; ++k) {
      EXPECT_EQ(bits(real(other->at("ranking")[k].at("topri"))),
                bits(real(clusdat.at("ranking")[k].at("topri"))));
    }
  }
}

// `text` with every `from` replaced by `to`.
std::string replaced(std::string text, char from, char to) {
  for (char& c : text) {
    if (c == from) c = to;
  }
  return text;
}

// The rows of `csv` (no header) under `header`, each row after its name.
std::string with_row_names(const std::string& header, const std::string& csv, const std::string& quote) {
  std::string text = header;
  std::istringstream rows(csv);
  int row = 0;
  for (std::string line; std::getline(rows, line);) {
    text += quote + std::to_string(++row) + quote + "," + line + "\n";
  }
  return text;
}

TEST(VarscreenExplain, TablesAsRPandasNumpyAndSpreadsheetsWriteThemGiveTheResultsOfClusdat) {
  const testing::GeneratedData data = testing::generate_data(12, 200, 4, 3, testing::ValueKind::Continuous);
  const ScratchDir dir;
  dir.write("CLUSDAT", clusdat_text(data));
  std::string plain = csv_text(data, {});
  std::erase(plain, '\r');
  // R's write.csv: quoted names, an empty first name, quoted row numbers.
  dir.write("r.csv", with_row_names("\"\",\"a\",\"b\",\"c\",\"d\"\n", plain, "\""));
  // pandas' to_csv, compressed: the index under an empty name.
  const std::string pandas = with_row_names(",a,b,c,d\n", plain, "");
  gzFile gz = gzopen((dir / "pandas.csv.gz").c_str(), "wb");
  ASSERT_NE(gz, nullptr);
  ASSERT_EQ(gzwrite(gz, pandas.data(), static_cast<unsigned>(pandas.size())),
            static_cast<int>(pandas.size()));
  ASSERT_EQ(gzclose(gz), Z_OK);
  // numpy's savetxt with a header: blanks, and '#' before the names.
  dir.write("numpy.txt", "# a b c d\n" + replaced(plain, ',', ' '));
  // A spreadsheet in a locale whose decimal mark is a comma.
  dir.write("excel.csv", "a;b;c;d\r\n" + replaced(replaced(plain, ',', ';'), '.', ','));

  const testing::RunResult run =
      explain(dir, {"--json", "--clusters", "3", "CLUSDAT", "r.csv", "pandas.csv.gz", "numpy.txt"});
  ASSERT_EQ(run.exit_status, 0) << run.stderr_text;
  // a and b group the objects identically: said of each table (a CLUSDAT
  // input keeps the method, which does not look for copies).
  // The row names, guessed from the header's empty first cell, are told
  // too, each input's notices before its warnings.
  const std::string row_names_notice =
      ": the first column is read as the rows' names, not screened (the header leaves its first cell empty); "
      "--no-row-names screens it\n";
  std::string told;
  for (const char* file : {"r.csv", "pandas.csv.gz", "numpy.txt"}) {
    if (std::string(file) != "numpy.txt")
      told += std::string("varscreen-explain: ") + file + row_names_notice;
    told += std::string("varscreen-explain: ") + file +
            ": warning: these variables group the objects identically though their values are not "
            "copies, so each adds an agreement of 1 to the other's TOPRI: 1 (a) & 2 (b)\n";
  }
  EXPECT_EQ(run.stderr_text, told);
  std::vector<std::string> lines = lines_of(run.stdout_text);
  const testing::RunResult excel =
      explain(dir, {"--json", "--clusters", "3", "--decimal-comma", "excel.csv"});
  ASSERT_EQ(excel.exit_status, 0) << excel.stderr_text;
  lines.push_back(excel.stdout_text);
  ASSERT_EQ(lines.size(), 5U);
  const auto clusdat = nlohmann::json::parse(lines[0]);
  std::vector<std::string> row_names;
  for (int i = 1; i <= 200; ++i) row_names.push_back(std::to_string(i));
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const auto table = nlohmann::json::parse(lines[k]);
    SCOPED_TRACE(table.at("file").get<std::string>());
    EXPECT_EQ(table.at("names"), nlohmann::json({"a", "b", "c", "d"}));
    EXPECT_EQ(table.at("objects"), 200);
    EXPECT_EQ(table.at("agreement").dump(), clusdat.at("agreement").dump());
    EXPECT_EQ(table.at("labels"), clusdat.at("labels"));
    EXPECT_EQ(table.at("selected"), clusdat.at("selected"));
    for (std::size_t r = 0; r < 4; ++r) {
      EXPECT_EQ(bits(real(table.at("ranking")[r].at("topri"))),
                bits(real(clusdat.at("ranking")[r].at("topri"))));
    }
    // The row names are the objects' names, not a variable.
    if (k <= 2) {
      EXPECT_EQ(table.at("object_names"), nlohmann::json(row_names));
    } else {
      EXPECT_FALSE(table.contains("object_names"));
    }
  }
}

TEST(VarscreenExplain, CommandLineConventions) {
  const ScratchDir dir;
  dir.write("CLUSDAT", read_example("demo"));
  dir.write("bad", "2 3 2\n1 2 3\n1.5abc 5 6\n");
  dir.write("short", "2 3 2\n1 2 3\n4\n");
  dir.write("wide", "3 25 2\n");
  dir.write("data.csv", "x,y\n1,2\n3,4\n");
  dir.write("likert.txt", "2,3,2\n1,2,3\n4,5,6\n7,8,9\n1,1,1\n2,2,2\n3,3,3\n4,4,4\n");
  struct Case {
    std::vector<std::string> arguments;
    int exit_status;
    std::string stdout_part;  // found in standard output
    std::string stderr_text;  // the whole of standard error, or (with a trailing *) its start
  };
  const std::vector<Case> cases = {
      {{"--help"}, 0, "--clusters", ""},
      {{"--version"}, 0, "varscreen-explain 1.0.0", ""},
      {{}, 0, "CLUSDAT: 240 objects, 8 variables, 3 clusters", ""},
      {{"--bogus"}, 2, "", "varscreen-explain: *"},
      {{"-j", "0"}, 2, "", "varscreen-explain: *"},
      {{"--clusters", "21"}, 2, "", "varscreen-explain: *"},
      {{"--clusters", "x"}, 2, "", "varscreen-explain: *"},
      // Only a file named CLUSDAT, or every file with --clusdat, is read
      // as CLUSDAT; any other is a table, which needs --clusters.
      {{"data.csv"}, 2, "", "varscreen-explain: data.csv: --clusters K is required for a table\n*"},
      {{"bad"}, 2, "", "varscreen-explain: bad: --clusters K is required for a table\n*"},
      {{"--csv", "--clusdat", "bad"}, 2, "", "varscreen-explain: *"},
      {{"--sep", "ab", "--clusters", "2", "data.csv"},
       2,
       "",
       "varscreen-explain: --sep ab: the separator is comma, semicolon, tab, blanks or any one character "
       "other "
       "than a quote\n*"},
      {{"--clusters", "2", "missing"}, 1, "", "varscreen-explain: missing: No such file or directory\n"},
      {{"--clusters", "2", "."}, 1, "", "varscreen-explain: .: Is a directory\n"},
      {{"--clusdat", "missing"}, 1, "", "varscreen-explain: missing: No such file or directory\n"},
      {{"--clusdat", "."}, 1, "", "varscreen-explain: .: Is a directory\n"},
      {{"--clusdat", "bad"}, 1, "", "varscreen-explain: bad:3: Bad real number in item 4 of list input\n"},
      {{"--clusdat", "short"}, 1, "", "varscreen-explain: short:3: End of file\n"},
      {{"--clusdat", "wide"},
       1,
       "",
       "varscreen-explain: wide:1: Header gives 25 variables; at most 20 are allowed\n"},
      // A table taken for CLUSDAT: its first numbers are the header, and
      // most of it is left unread.
      {{"--clusdat", "likert.txt"},
       0,
       "likert.txt: 2 objects, 3 variables, 2 clusters",
       "varscreen-explain: likert.txt: the header (2 objects, 3 variables) is read up to line 3, and 5 lines "
       "after it are not read: if this is a table, give --csv\n"
       "varscreen-explain: likert.txt: warning: 2 clusters asked of 2 working objects*"},
      {{"--json=no/such/folder/out.json"}, 1, "", "varscreen-explain: no/such/folder/out.json: *"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += a + " ";
    SCOPED_TRACE(shown);
    const testing::RunResult run = explain(dir, c.arguments);
    EXPECT_EQ(run.exit_status, c.exit_status);
    EXPECT_NE(run.stdout_text.find(c.stdout_part), std::string::npos) << run.stdout_text;
    if (!c.stderr_text.empty() && c.stderr_text.back() == '*') {
      EXPECT_EQ(run.stderr_text.substr(0, c.stderr_text.size() - 1),
                c.stderr_text.substr(0, c.stderr_text.size() - 1));
    } else {
      EXPECT_EQ(run.stderr_text, c.stderr_text);
    }
  }
}

// The screening's warnings name a variable by its column number from 1 and
// its name from the header, and the program's own option.
TEST(VarscreenExplain, WarningsNameTheVariablesAsTheInputDoes) {
  const ScratchDir dir;
  // b is constant and d takes two values, on twelve rows.
  std::string spread = "a,b,c,d\n";
  std::string numbered = "12 4 3\n";
  for (int i = 0; i < 12; ++i) {
    const std::string row = std::to_string(i % 6 + (i < 6 ? 1 : 11)) + ",4," +
                            std::to_string(i % 6 + (i < 6 ? 1 : 21)) + "," + (i % 2 == 0 ? "1" : "9");
    spread += row + "\n";
    numbered += replaced(row, ',', ' ') + "\n";
  }
  dir.write("spread.csv", spread);
  dir.write("numbered", numbered);
  std::string tall = "x,y\n";
  for (int i = 0; i < 600; ++i) tall += std::to_string(i % 7) + "," + std::to_string(i % 11) + "\n";
  dir.write("tall.csv", tall);
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> warnings;  // each a line of standard error
  };
  const std::vector<Case> cases = {
      // A table leaves its constant variables out; --keep-constant and a
      // CLUSDAT input screen them.
      {{"--clusters", "3", "spread.csv"},
       {"varscreen-explain: spread.csv: warning: constant on the working objects and left out: variable 2 "
        "(b)",
        "varscreen-explain: spread.csv: warning: 1 variable formed fewer than the 3 clusters asked "
        "(variable: "
        "clusters): 4 (d): 2"}},
      {{"--clusters", "3", "--keep-constant", "spread.csv"},
       {"varscreen-explain: spread.csv: warning: constant on the working objects: variable 2 (b); such a "
        "variable "
        "puts every object in one cluster and agrees with no other (0, and 0/0 = NaN with another constant "
        "one)",
        "varscreen-explain: spread.csv: warning: 1 variable formed fewer than the 3 clusters asked "
        "(variable: "
        "clusters): 4 (d): 2"}},
      {{"--clusdat", "numbered"},
       {"varscreen-explain: numbered: warning: constant on the working objects: variable 2; such a variable",
        "varscreen-explain: numbered: warning: 1 variable formed fewer than the 3 clusters asked (variable: "
        "clusters): 4: 2"}},
      {{"--clusters", "2", "--working-objects=method", "tall.csv"},
       {"varscreen-explain: tall.csv: warning: the working objects are the method's fixed draw of 100 of the "
        "600 objects (more than 500); --working-objects=all clusters every row"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const testing::RunResult run = explain(dir, c.arguments);
    ASSERT_EQ(run.exit_status, 0) << run.stderr_text;
    for (const std::string& warning : c.warnings)
      EXPECT_NE(run.stderr_text.find(warning), std::string::npos) << run.stderr_text;
    EXPECT_EQ(run.stderr_text.find("from 0"), std::string::npos) << run.stderr_text;
    EXPECT_EQ(run.stderr_text.find("WorkingObjects"), std::string::npos) << run.stderr_text;
  }
}

// A table's every row is clustered unless the method's rule is asked for;
// CLUSDAT, the batch program's input, keeps the method's rule unless every
// row is asked for. The draw is told on standard error, in the JSON and on
// the page; the summary says how many rows were clustered.
TEST(VarscreenExplain, EveryRowOfATableByDefaultAndTheMethodsDrawOnAsking) {
  const testing::GeneratedData data = testing::generate_data(21, 600, 4, 3, testing::ValueKind::Continuous);
  const ScratchDir dir;
  dir.write("rows.csv", csv_text(data, {"a", "b", "c", "d"}));
  dir.write("CLUSDAT", clusdat_text(data));
  // (No apostrophe: the page writes it as a character reference.)
  const std::string draw_warning = "fixed draw of 100 of the 600 objects";
  struct Case {
    std::vector<std::string> arguments;
    std::size_t working;
  };
  const Case cases[] = {
      {{"--clusters", "3", "rows.csv"}, 600},
      {{"--clusters", "3", "--working-objects=all", "rows.csv"}, 600},
      {{"--clusters", "3", "--working-objects=method", "rows.csv"}, 100},
      {{"CLUSDAT"}, 100},
      {{"--working-objects=all", "CLUSDAT"}, 600},
      {{"--all-objects", "CLUSDAT"}, 600},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& argument : c.arguments) trace += argument + " ";
    SCOPED_TRACE(trace);
    const bool drawn = c.working < 600;

    std::vector<std::string> with_json = c.arguments;
    with_json.insert(with_json.begin(), "--json");
    const testing::RunResult json_run = explain(dir, with_json);
    ASSERT_EQ(json_run.exit_status, 0) << json_run.stderr_text;
    const auto json = nlohmann::json::parse(json_run.stdout_text);
    EXPECT_EQ(json.at("objects"), 600);
    EXPECT_EQ(json.at("working_objects").size(), c.working);
    EXPECT_EQ(json.at("subsampled"), drawn);
    EXPECT_EQ(json.at("warnings").dump().find(draw_warning) != std::string::npos, drawn)
        << json.at("warnings");
    EXPECT_EQ(json_run.stderr_text.find("warning: the working objects are the method's " + draw_warning) !=
                  std::string::npos,
              drawn)
        << json_run.stderr_text;

    const testing::RunResult summary = explain(dir, c.arguments);
    ASSERT_EQ(summary.exit_status, 0) << summary.stderr_text;
    const std::string said =
        drawn ? "the method's fixed draw of 100 objects clustered" : "all 600 objects clustered";
    EXPECT_NE(summary.stdout_text.find(said), std::string::npos) << summary.stdout_text;

    std::vector<std::string> with_page = c.arguments;
    with_page.insert(with_page.begin(), "--html");
    const testing::RunResult page = explain(dir, with_page);
    ASSERT_EQ(page.exit_status, 0) << page.stderr_text;
    EXPECT_EQ(page.stdout_text.find(draw_warning) != std::string::npos, drawn);
  }
  // CLUSDAT under the method's rule is the batch program's screening, whose
  // rows a table of the same data gives only on asking.
  const testing::RunResult clusdat = explain(dir, {"--json", "CLUSDAT"});
  const testing::RunResult method =
      explain(dir, {"--json", "--clusters", "3", "--working-objects=method", "rows.csv"});
  ASSERT_EQ(clusdat.exit_status, 0);
  ASSERT_EQ(method.exit_status, 0);
  const auto from_clusdat = nlohmann::json::parse(clusdat.stdout_text);
  const auto from_table = nlohmann::json::parse(method.stdout_text);
  EXPECT_EQ(from_table.at("working_objects"), from_clusdat.at("working_objects"));
  EXPECT_EQ(from_table.at("agreement").dump(), from_clusdat.at("agreement").dump());
}

// What bounds a run's memory: --max-numbers, named in the refusal; and an
// endless input, as a table or as CLUSDAT, refused under a limit on the
// address space far below what reading it whole would take.
TEST(VarscreenExplain, InputsPastTheBoundAreRefusedWithBoundedMemory) {
  const testing::GeneratedData data = testing::generate_data(22, 600, 4, 3, testing::ValueKind::Continuous);
  const ScratchDir dir;
  dir.write("rows.csv", csv_text(data, {"a", "b", "c", "d"}));
  dir.write("CLUSDAT", clusdat_text(data));
  struct Case {
    std::vector<std::string> arguments;
    int exit_status;
    std::string message;  // a part of standard error
  };
  const std::string program = VARSCREEN_EXPLAIN_PROGRAM;
  // 600 MB of address space: room to read CLUSDAT up to its default bound
  // of 100 MB, none to read an endless input whole.
  const Case cases[] = {
      {{"--clusters", "3", "--max-numbers", "2400", "rows.csv"}, 0, ""},
      {{"--clusters", "3", "--max-numbers", "2399", "rows.csv"},
       1,
       "rows.csv:601: more than 2399 numbers to screen (4 columns in each data row): choose fewer columns "
       "with --columns or --drop, or raise --max-numbers"},
      {{"--max-numbers", "1000", "CLUSDAT"},
       1,
       "CLUSDAT: more than 1000 bytes; --max-numbers N reads up to N bytes"},
      {{"--max-numbers", "0", "CLUSDAT"}, 2, "--max-numbers"},
      {{"--clusdat", "/dev/zero"}, 1, "/dev/zero: more than 100000000 bytes"},
  };
  for (const Case& c : cases) {
    // A sanitized program cannot run under an address-space limit: there
    // the refusals are checked without it.
    std::string command = (testing::kSanitized ? "exec '" : "ulimit -v 600000; exec '") + program + "'";
    for (const std::string& argument : c.arguments) command += " '" + argument + "'";
    SCOPED_TRACE(command);
    const testing::RunResult run = testing::run_command(dir.path(), "/bin/sh", {"-c", command});
    EXPECT_EQ(run.exit_status, c.exit_status) << run.stderr_text;
    EXPECT_NE(run.stderr_text.find(c.message), std::string::npos) << run.stderr_text;
  }
}

TEST(VarscreenExplain, AFailingInputIsReportedAndTheOthersGoOn) {
  const ScratchDir dir;
  dir.write("one", read_example("demo"));
  dir.write("two", "2 3 2\n1 2 3\n1.5abc 5 6\n");
  dir.write("three", clusdat_text(testing::generate_data(8, 40, 3, 2, testing::ValueKind::Continuous)));
  for (const char* jobs : {"1", "3"}) {
    const testing::RunResult run = explain(
        dir, {"-j", jobs, "--clusdat", "--json", "--no-chance-level", "one", "two", "missing", "three"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.stderr_text,
              "varscreen-explain: two:3: Bad real number in item 4 of list input\n"
              "varscreen-explain: missing: No such file or directory\n");
    const std::vector<std::string> lines = lines_of(run.stdout_text);
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(nlohmann::json::parse(lines[0]).at("file"), "one");
    EXPECT_EQ(nlohmann::json::parse(lines[1]).at("file"), "three");
  }
}

TEST(VarscreenExplain, ParallelRunsWriteWhatASequentialRunWrites) {
  const ScratchDir dir;
  std::vector<std::string> arguments = {"--clusdat", "--json=results.jsonl"};
  for (int k = 0; k < 16; ++k) {
    const std::string name = "data" + std::to_string(k);
    dir.write(name,
              clusdat_text(testing::generate_data(100 + static_cast<std::uint64_t>(k), 60 + 37 * k, 2 + k % 7,
                                                  2 + k % 5, testing::ValueKind::Continuous)));
    arguments.push_back(name);
  }
  std::vector<std::string> outputs;
  for (const char* jobs : {"1", "2", "5"}) {
    std::vector<std::string> with_jobs = arguments;
    with_jobs.insert(with_jobs.begin(), {"-j", jobs});
    const testing::RunResult run = explain(dir, with_jobs);
    ASSERT_EQ(run.exit_status, 0) << run.stderr_text;
    // No progress bar (standard error is not a terminal): only warnings,
    // and the closing line naming the output.
    EXPECT_EQ(run.stderr_text.find('\r'), std::string::npos);
    std::vector<std::string> told = lines_of(run.stderr_text);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), "varscreen-explain: wrote results.jsonl");
    told.pop_back();
    for (const std::string& line : told) EXPECT_NE(line.find(": warning: "), std::string::npos) << line;
    outputs.push_back(dir.read("results.jsonl"));
  }
  EXPECT_EQ(lines_of(outputs[0]).size(), 16U);
  EXPECT_EQ(outputs[1], outputs[0]);
  EXPECT_EQ(outputs[2], outputs[0]);
}

TEST(VarscreenExplain, PagesOnePerInputNamedAfterIt) {
  const ScratchDir dir;
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  dir.write("a/CLUSDAT", read_example("demo"));
  dir.write("b/CLUSDAT", read_example("demo"));
  dir.write("c.csv", "x,y\n1,2\n3,4\n5,7\n");
  const testing::RunResult several =
      explain(dir, {"--html=pages", "--clusters", "2", "a/CLUSDAT", "b/CLUSDAT", "c.csv"});
  ASSERT_EQ(several.exit_status, 0) << several.stderr_text;
  EXPECT_EQ(several.stdout_text, "");
  EXPECT_TRUE(dir.exists("pages/CLUSDAT.html"));
  EXPECT_TRUE(dir.exists("pages/CLUSDAT-2.html"));
  EXPECT_TRUE(dir.exists("pages/c.csv.html"));
  const testing::RunResult one = explain(dir, {"--html=demo.html", "a/CLUSDAT"});
  ASSERT_EQ(one.exit_status, 0) << one.stderr_text;
  EXPECT_EQ(dir.read("demo.html").rfind("<!DOCTYPE html>", 0), 0U);
}

}  // namespace
}  // namespace varscreen
