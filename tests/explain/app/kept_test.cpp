// varscreen-explain --kept: the rows screened with only the kept variables,
// each cell as the input wrote it, as CSV that R, pandas and varscreen-explain
// itself read back; written whole or not at all, and never over an input.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "explain/explain_program.hpp"
#include "support/run_command.hpp"
#include "support/scratch_dir.hpp"

namespace varscreen {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

using testing::explain;

// Eight objects in two groups: q and r split them alike (rows 1-4 and 5-8),
// p nearly so (it puts row 4 with the high ones), and n alternates. The cut
// keeps q, r and p, in that rank order; the kept table has them in the
// input's order, p, q, r. The cells are written in several ways ("0.10",
// "1e0", "043") to show that each is copied, not reformatted.
struct Layout {
  std::string writer;  // who writes files this way
  std::string file;    // the input's name
  std::string text;    // the input
  std::vector<std::string> options;
  std::string kept;  // the kept table
};

const std::string kBody =  // p, q, r of the eight rows, as most layouts write them
    "1.0,0.10,1e0\n1.1,0.2,2e0\n1.2,0.3,1.5\n5.0,0.4,2.5\n5.1,9.1,40\n5.2,9.2,41\n5.3,9.3,42\n5.4,9.4,043\n";

// `body` (kBody unless given) with a row name before each row.
std::string named_rows(const std::vector<std::string>& names, const std::string& body = kBody) {
  std::string text;
  std::size_t row = 0;
  std::size_t start = 0;
  for (std::size_t end = body.find('\n'); end != std::string::npos; end = body.find('\n', start)) {
    text += names[row++] + "," + body.substr(start, end + 1 - start);
    start = end + 1;
  }
  return text;
}

const std::vector<std::string> kOneToEight = {"1", "2", "3", "4", "5", "6", "7", "8"};

// The four columns p, n, q, r, as R's write.csv writes them.
const std::string kWriteCsv =
    "\"\",\"p\",\"n\",\"q\",\"r\"\n\"1\",1.0,1,0.10,1e0\n\"2\",1.1,9,0.2,2e0\n\"3\",1.2,1,0.3,1.5\n"
    "\"4\",5.0,9,0.4,2.5\n\"5\",5.1,1,9.1,40\n\"6\",5.2,9,9.2,41\n\"7\",5.3,1,9.3,42\n"
    "\"8\",5.4,9,9.4,043\n";

// q and r of the eight rows: what the cut keeps of p, q and r alone.
const std::string kQR = "0.10,1e0\n0.2,2e0\n0.3,1.5\n0.4,2.5\n9.1,40\n9.2,41\n9.3,42\n9.4,043\n";

TEST(ExplainKept, WritesTheKeptColumnsOfEveryLayoutAsTheInputWroteThem) {
  const std::vector<Layout> cases = {
      {"R write.csv", "iris.csv", kWriteCsv, {}, ",p,q,r\n" + named_rows(kOneToEight)},
      {"R write.csv, row.names = FALSE",
       "plain.csv",
       "\"p\",\"n\",\"q\",\"r\"\n1.0,1,0.10,1e0\n1.1,9,0.2,2e0\n1.2,1,0.3,1.5\n5.0,9,0.4,2.5\n5.1,1,9.1,40\n"
       "5.2,9,9.2,41\n5.3,1,9.3,42\n5.4,9,9.4,043\n",
       {},
       "p,q,r\n" + kBody},
      {"R write.table: blanks, the header one cell short",
       "table.txt",
       "\"p\" \"n\" \"q\" \"r\"\n\"obj 1\" 1.0 1 0.10 1e0\n\"obj 2\" 1.1 9 0.2 2e0\n\"obj 3\" 1.2 1 0.3 1.5\n"
       "\"obj 4\" 5.0 9 0.4 2.5\n\"obj 5\" 5.1 1 9.1 40\n\"obj 6\" 5.2 9 9.2 41\n\"obj 7\" 5.3 1 9.3 42\n"
       "\"obj 8\" 5.4 9 9.4 043\n",
       {},
       ",p,q,r\n" + named_rows({"obj 1", "obj 2", "obj 3", "obj 4", "obj 5", "obj 6", "obj 7", "obj 8"})},
      {"pandas to_csv with its index",
       "frame.csv",
       ",p,n,q,r\n0,1.0,1,0.10,1e0\n1,1.1,9,0.2,2e0\n2,1.2,1,0.3,1.5\n3,5.0,9,0.4,2.5\n4,5.1,1,9.1,40\n"
       "5,5.2,9,9.2,41\n6,5.3,1,9.3,42\n7,5.4,9,9.4,043\n",
       {},
       ",p,q,r\n" + named_rows({"0", "1", "2", "3", "4", "5", "6", "7"})},
      {"pandas to_csv with a named index, --row-names",
       "named.csv",
       "id,p,n,q,r\na,1.0,1,0.10,1e0\nb,1.1,9,0.2,2e0\nc,1.2,1,0.3,1.5\nd,5.0,9,0.4,2.5\ne,5.1,1,9.1,40\n"
       "f,5.2,9,9.2,41\ng,5.3,1,9.3,42\nh,5.4,9,9.4,043\n",
       {"--row-names"},
       "id,p,q,r\n" + named_rows({"a", "b", "c", "d", "e", "f", "g", "h"})},
      {"a spreadsheet in a decimal-comma locale: semicolons, CR LF",
       "excel.csv",
       "p;n;q;r\r\n1,0;1;0,10;1e0\r\n1,1;9;0,2;2e0\r\n1,2;1;0,3;1,5\r\n5,0;9;0,4;2,5\r\n5,1;1;9,1;40\r\n"
       "5,2;9;9,2;41\r\n5,3;1;9,3;42\r\n5,4;9;9,4;043\r\n",
       {"--decimal-comma"},
       "p,q,r\n" + kBody},
      {"a TSV writer",
       "data.tsv",
       "p\tn\tq\tr\n1.0\t1\t0.10\t1e0\n1.1\t9\t0.2\t2e0\n1.2\t1\t0.3\t1.5\n5.0\t9\t0.4\t2.5\n5.1\t1\t9."
       "1\t40\n"
       "5.2\t9\t9.2\t41\n5.3\t1\t9.3\t42\n5.4\t9\t9.4\t043\n",
       {},
       "p,q,r\n" + kBody},
      {"numpy savetxt without a header: V and the column's number",
       "array.txt",
       "1.00 1.00 0.10 1.00\n1.10 9.00 0.20 2.00\n1.20 1.00 0.30 1.50\n5.00 9.00 0.40 2.50\n"
       "5.10 1.00 9.10 40.00\n5.20 9.00 9.20 41.00\n5.30 1.00 9.30 42.00\n5.40 9.00 9.40 43.00\n",
       {},
       "V1,V3,V4\n1.00,0.10,1.00\n1.10,0.20,2.00\n1.20,0.30,1.50\n5.00,0.40,2.50\n5.10,9.10,40.00\n"
       "5.20,9.20,41.00\n5.30,9.30,42.00\n5.40,9.40,43.00\n"},
      {"--drop, given before the input: without n the cut keeps q and r",
       "iris.csv",
       kWriteCsv,
       {"--drop", "n"},
       ",q,r\n" + named_rows(kOneToEight, kQR)},
      {"--columns by number, in another order than the file's",
       "iris.csv",
       kWriteCsv,
       {"--columns", "4,1,3"},
       ",q,r\n" + named_rows(kOneToEight, kQR)},
      {"--drop-incomplete and --skip-text: the rows and columns not screened are not written",
       "iris.csv",
       ",p,n,s,q,r\n1,1.0,1,a,0.10,1e0\n2,1.1,9,b,0.2,2e0\nx,NA,1,c,7,7\n3,1.2,1,a,0.3,1.5\n4,5.0,9,b,0.4,2."
       "5\n"
       "5,5.1,1,a,9.1,40\n6,5.2,9,b,9.2,41\ny,7,9,c,,7\n7,5.3,1,a,9.3,42\n8,5.4,9,b,9.4,043\n",
       {"--drop-incomplete", "--skip-text"},
       ",p,q,r\n" + named_rows(kOneToEight)},
      {"CLUSDAT: no names, and the shortest text of each value",
       "CLUSDAT",
       "8 4 2\n1.0 1 0.10 1d0\n1.1,9,.2,2\n1.2 1 0.3 1.5\n5 9 0.4 2.5+0\n5.1 1 9.1 40\n5.2 9 9.2 41\n"
       "5.3 1 9.3 42\n5.4 9 9.4 043\n",
       {},
       "V1,V3,V4\n1,0.1,1\n1.1,0.2,2\n1.2,0.3,1.5\n5,0.4,2.5\n5.1,9.1,40\n5.2,9.2,41\n5.3,9.3,42\n5.4,9.4,"
       "43\n"},
  };
  for (const Layout& c : cases) {
    SCOPED_TRACE(c.writer);
    const ScratchDir dir;
    dir.write(c.file, c.text);
    // Eight rows select nothing beyond chance: the layouts are tested on
    // the largest gap's cut.
    std::vector<std::string> arguments = {"--clusters", "2", "--kept=kept.csv", "--select-by-gap"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(c.file);
    const testing::RunResult to_file = explain(dir, arguments);
    EXPECT_EQ(to_file.exit_status, 0) << to_file.stderr_text;
    EXPECT_EQ(to_file.stdout_text, "");
    EXPECT_EQ(dir.read("kept.csv"), c.kept);
    EXPECT_EQ(dir.read(c.file), c.text);

    // Alone, --kept writes the same table to standard output.
    arguments[2] = "--kept";
    const testing::RunResult to_stdout = explain(dir, arguments);
    EXPECT_EQ(to_stdout.exit_status, 0) << to_stdout.stderr_text;
    EXPECT_EQ(to_stdout.stdout_text, c.kept);
  }
}

TEST(ExplainKept, SeveralInputsGetATableEachInAFolder) {
  const ScratchDir dir;
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  dir.write("a/data.csv", kWriteCsv);
  dir.write("b/data.csv", "p,q,r\n" + kBody);
  dir.write("data.tsv", "p\tq\n1\t1\n2\t2\n8\t8\n9\t9\n");  // two variables alike: the cut keeps p
  dir.write("CLUSDAT", "8 3 2\n" + kBody);                  // p, q, r: q and r are kept
  // p and q of data.tsv are copies; screened both, as the method does.
  const testing::RunResult run =
      explain(dir, {"--clusters", "2", "--keep-copies", "--kept=kept", "--select-by-gap", "a/data.csv",
                    "b/data.csv", "data.tsv", "CLUSDAT"});
  ASSERT_EQ(run.exit_status, 0) << run.stderr_text;
  EXPECT_EQ(dir.read("kept/data.csv"), ",p,q,r\n" + named_rows(kOneToEight));
  EXPECT_EQ(dir.read("kept/data-2.csv"), "q,r\n" + kQR);
  EXPECT_EQ(dir.read("kept/data-3.csv"), "p\n1\n2\n8\n9\n");
  EXPECT_EQ(dir.read("kept/CLUSDAT.csv"),
            "V2,V3\n0.1,1\n0.2,2\n0.3,1.5\n0.4,2.5\n9.1,40\n9.2,41\n9.3,42\n9.4,43\n");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir / "kept")) ++files;
  EXPECT_EQ(files, 4U);

  // Alone, --kept writes one table only.
  const testing::RunResult bare = explain(dir, {"--clusters", "2", "--kept", "a/data.csv", "b/data.csv"});
  EXPECT_EQ(bare.exit_status, 2);
  EXPECT_NE(bare.stderr_text.find("--kept=FOLDER"), std::string::npos) << bare.stderr_text;
}

TEST(ExplainKept, AnOldTableStaysWhenNoNewOneIsWritten) {
  const ScratchDir dir;
  dir.write("kept.csv", "old table\n");
  dir.write("one.csv", "x\n1\n2\n8\n9\n");  // one variable: a cut needs two
  // Three variables of 60 rows with nothing in common: a cut, but nothing
  // beyond chance.
  std::string noise = "a,b,c\n";
  std::uint64_t state = 1;
  for (int row = 0; row < 60; ++row) {
    for (int column = 0; column < 3; ++column) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      noise += std::to_string(static_cast<int>(state >> 54)) + (column < 2 ? "," : "\n");
    }
  }
  dir.write("noise.csv", noise);
  dir.write("data.csv", kWriteCsv);
  struct Case {
    std::string why;
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no variable is kept", {"one.csv"}, "one.csv: no variable is kept"},
      {"nothing beyond chance",
       {"noise.csv"},
       "noise.csv: no variable agrees with the others beyond chance (adjusted p-value below 0.05), so no "
       "table"},
      {"the input cannot be read", {"missing.csv"}, "missing.csv: "},
      {"the input is refused", {"--columns", "z", "data.csv"}, "--columns z: no column has this name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> arguments = {"--clusters", "2", "--kept=kept.csv"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const testing::RunResult run = explain(dir, arguments);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.stderr_text.find(c.message), std::string::npos) << run.stderr_text;
    EXPECT_EQ(dir.read("kept.csv"), "old table\n");
    for (const auto& entry : fs::directory_iterator(dir.path()))
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }

  // The screening itself is still reported when only its table is missing.
  const testing::RunResult json = explain(dir, {"--clusters", "2", "--kept=kept.csv", "--json", "one.csv"});
  EXPECT_EQ(json.exit_status, 1);
  EXPECT_NE(json.stdout_text.find("\"file\":\"one.csv\""), std::string::npos) << json.stdout_text;
}

}  // namespace
}  // namespace varscreen
