// No file of the user's is replaced by surprise: an output the user named
// replaces only a file its mode lets them write (root held to the mode bits
// too), and an output whose name the program makes in a folder replaces
// nothing without --overwrite. Every refusal comes before anything is
// written and names the file and the option.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "explain/app/output_guard.hpp"
#include "explain/explain_program.hpp"
#include "support/scratch_dir.hpp"

namespace varscreen {
namespace {

namespace fs = std::filesystem;
using testing::explain;
using testing::ScratchDir;

constexpr const char* kTable = "x,y,z\n1,2,3\n4,5,6\n7,8,9\n10,12,11\n2,1,3\n";

std::map<std::string, std::string> tree_of(const ScratchDir& dir) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    const std::string name = fs::relative(entry.path(), dir.path()).string();
    tree[name] = entry.is_regular_file() ? dir.read(name) : "(not a file)";
  }
  return tree;
}

void write_protected(const ScratchDir& dir, const std::string& name, const std::string& text) {
  dir.write(name, text);
  fs::permissions(dir / name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

TEST(ExplainReplacement, OutputsThatWouldReplaceAUsersFileAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    std::string name;
    void (*prepare)(const ScratchDir&);
    std::vector<std::string> arguments;
    std::string message;  // the start of standard error
  };
  const std::vector<Case> cases = {
      {"a .gz input beside its .csv: the kept table's name is the user's data",
       [](const ScratchDir& dir) {
         write_protected(dir, "data.csv", kTable);
         gzFile gz = gzopen((dir / "data.csv.gz").c_str(), "wb");
         const std::string table = kTable;
         (void)gzwrite(gz, table.data(), static_cast<unsigned>(table.size()));
         (void)gzclose(gz);
       },
       {"--kept=.", "data.csv.gz"},
       "varscreen-explain: --kept=.: ./data.csv exists already and is not replaced; --overwrite replaces"},
      {"the same with --overwrite: the user's data is write-protected",
       [](const ScratchDir& dir) {
         write_protected(dir, "data.csv", kTable);
         gzFile gz = gzopen((dir / "data.csv.gz").c_str(), "wb");
         const std::string table = kTable;
         (void)gzwrite(gz, table.data(), static_cast<unsigned>(table.size()));
         (void)gzclose(gz);
       },
       {"--overwrite", "--kept=.", "data.csv.gz"},
       "varscreen-explain: --kept=.: ./data.csv is write-protected (mode 444) and is not replaced"},
      {"a .tsv input beside a .csv of the same name",
       [](const ScratchDir& dir) {
         dir.write("data.tsv", "x\ty\tz\n1\t2\t3\n4\t5\t6\n7\t8\t9\n10\t12\t11\n2\t1\t3\n");
         dir.write("data.csv", "the user's own table\n");
       },
       {"--kept=.", "data.tsv"},
       "varscreen-explain: --kept=.: ./data.csv exists already"},
      {"a write-protected .csv beside it, even with --overwrite",
       [](const ScratchDir& dir) {
         dir.write("data.txt", kTable);
         write_protected(dir, "data.csv", "the user's own table\n");
       },
       {"--overwrite", "--kept=.", "data.txt"},
       "varscreen-explain: --kept=.: ./data.csv is write-protected (mode 444) and is not replaced"},
      {"a page of the same name in the folder",
       [](const ScratchDir& dir) {
         dir.write("data.csv", kTable);
         fs::create_directory(dir / "pages");
         dir.write("pages/data.csv.html", "a page kept by the user");
       },
       {"--html=pages/", "data.csv"},
       "varscreen-explain: --html=pages/: pages/data.csv.html exists already"},
      {"a folder for several inputs holding a table of the name",
       [](const ScratchDir& dir) {
         dir.write("a.csv", kTable);
         dir.write("b.csv", kTable);
         fs::create_directory(dir / "kept");
         dir.write("kept/b.csv", "older work");
       },
       {"--kept=kept", "a.csv", "b.csv"},
       "varscreen-explain: --kept=kept: kept/b.csv exists already"},
      {"a write-protected JSON file named by the user",
       [](const ScratchDir& dir) {
         dir.write("data.csv", kTable);
         write_protected(dir, "prot.jsonl", "old results\n");
       },
       {"--json=prot.jsonl", "data.csv"},
       "varscreen-explain: --json=prot.jsonl: prot.jsonl is write-protected (mode 444)"},
      {"a symbolic link to a write-protected file",
       [](const ScratchDir& dir) {
         dir.write("data.csv", kTable);
         write_protected(dir, "prot.html", "old page\n");
         fs::create_symlink("prot.html", dir / "link.html");
       },
       {"--html=link.html", "data.csv"},
       "varscreen-explain: --html=link.html: link.html is write-protected (mode 444)"},
      {"a hard link to a write-protected file",
       [](const ScratchDir& dir) {
         dir.write("data.csv", kTable);
         write_protected(dir, "prot.csv", "old table\n");
         fs::create_hard_link(dir / "prot.csv", dir / "hard.csv");
       },
       {"--kept=hard.csv", "data.csv"},
       "varscreen-explain: --kept=hard.csv: hard.csv is write-protected (mode 444)"},
      {"a symbolic link in the folder where a derived name goes",
       [](const ScratchDir& dir) {
         dir.write("data.csv", kTable);
         fs::create_directory(dir / "out");
         dir.write("elsewhere.csv", "the user's table");
         fs::create_symlink("../elsewhere.csv", dir / "out/data.csv");
       },
       {"--kept=out", "data.csv"},
       "varscreen-explain: --kept=out: out/data.csv exists already"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchDir dir;
    c.prepare(dir);
    const auto before = tree_of(dir);
    std::vector<std::string> arguments = {"--clusters", "2"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const testing::RunResult run = explain(dir, arguments);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.stderr_text.substr(0, c.message.size()), c.message) << run.stderr_text;
    EXPECT_NE(run.stderr_text.find("; nothing was written\n"), std::string::npos) << run.stderr_text;
    EXPECT_EQ(tree_of(dir), before);
  }
}

// One folder rule for one input and several; running the same command
// again needs --overwrite; inputs of the same name are mapped to their
// outputs in the closing line and the JSON.
TEST(ExplainReplacement, FoldersTakeOneRuleAndRunningAgainAsksForOverwrite) {
  const ScratchDir dir;
  fs::create_directories(dir / "one");
  fs::create_directories(dir / "two");
  dir.write("one/a.csv", kTable);
  dir.write("two/a.csv", "x,y,z\n3,2,1\n6,5,4\n9,8,7\n11,12,10\n3,1,2\n");

  const testing::RunResult single = explain(dir, {"-k", "2", "--select-by-gap", "--kept=new/", "one/a.csv"});
  ASSERT_EQ(single.exit_status, 0) << single.stderr_text;
  EXPECT_TRUE(dir.exists("new/a.csv"));
  // Five rows can show nothing beyond chance: that warning comes first,
  // and the closing line names what was written.
  EXPECT_TRUE(single.stderr_text.ends_with("\nvarscreen-explain: wrote 1 table in new/\n"))
      << single.stderr_text;

  const testing::RunResult again = explain(dir, {"-k", "2", "--select-by-gap", "--kept=new/", "one/a.csv"});
  EXPECT_EQ(again.exit_status, 2);
  EXPECT_NE(again.stderr_text.find("new/a.csv exists already"), std::string::npos) << again.stderr_text;
  const testing::RunResult overwritten =
      explain(dir, {"-k", "2", "--select-by-gap", "--overwrite", "--kept=new/", "one/a.csv"});
  EXPECT_EQ(overwritten.exit_status, 0) << overwritten.stderr_text;

  const testing::RunResult both = explain(
      dir, {"-k", "2", "--select-by-gap", "--kept=both", "--json=both.jsonl", "one/a.csv", "two/a.csv"});
  ASSERT_EQ(both.exit_status, 0) << both.stderr_text;
  EXPECT_TRUE(both.stderr_text.ends_with(
      "\nvarscreen-explain: wrote both.jsonl, 2 tables in both; inputs of the same name:\n"
      "  one/a.csv -> both/a.csv\n"
      "  two/a.csv -> both/a-2.csv\n"))
      << both.stderr_text;
  const std::string lines = dir.read("both.jsonl");
  const auto second = nlohmann::json::parse(lines.substr(lines.find('\n') + 1));
  EXPECT_EQ(second.at("file"), "two/a.csv");
  EXPECT_EQ(second.at("outputs").at("kept"), "both/a-2.csv");
  // Each kept table holds its own input's rows: the first starts 1, the
  // second 3.
  for (const auto& [table, first] : {std::pair{"both/a.csv", "1,"}, std::pair{"both/a-2.csv", "3,"}}) {
    const std::string text = dir.read(table);
    EXPECT_EQ(text.substr(text.find('\n') + 1, 2), first) << table << ": " << text;
  }
}

TEST(ExplainReplacement, TheModeBitsDecideForEveryUserRootIncluded) {
  struct Case {
    unsigned mode;
    unsigned user;  // the file belongs to user 1000, group 100
    std::vector<unsigned> groups;
    bool writable;
  };
  const std::vector<Case> cases = {
      {0644, 1000, {1000}, true}, {0444, 1000, {1000}, false}, {0464, 1000, {100}, false},
      {0464, 1001, {100}, true},  {0646, 1001, {100}, false},  {0646, 1001, {1001}, true},
      {0444, 0, {0}, false},      {0400, 0, {0}, false},       {0004, 0, {0}, false},
      {0200, 0, {0}, true},       {0002, 0, {0}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(explain::mode_lets_write(c.mode, 1000, 100, c.user, c.groups), c.writable)
        << std::oct << c.mode << std::dec << " for user " << c.user;
  }
}

// For an unprivileged user, a file of root's that others may not write is
// refused as the system would refuse it; one that others may write passes.
TEST(ExplainReplacement, AnUnprivilegedUserIsRefusedWhatTheSystemWouldRefuse) {
  if (!testing::running_as_root()) GTEST_SKIP() << "needs root to make files of another user";
  const ScratchDir dir;
  dir.write("roots.json", "{}\n");
  dir.write("shared.json", "{}\n");
  fs::permissions(dir / "roots.json",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  fs::permissions(dir / "shared.json", fs::perms::all);
  const testing::ChildResult child = testing::in_child(true, [&] {
    const auto refused =
        explain::replacement_refusal({{(dir / "roots.json").string(), "--json=roots.json"}}, false);
    const auto passed =
        explain::replacement_refusal({{(dir / "shared.json").string(), "--json=shared.json"}}, false);
    // What the system says of the same file, for comparison.
    const bool denied = ::access((dir / "roots.json").c_str(), W_OK) != 0;
    return std::string(refused ? "refused" : "passed") + " " + (passed ? "refused" : "passed") + " " +
           (denied ? "denied" : "allowed");
  });
  if (child.text.rfind("no user", 0) == 0 || child.text.rfind("cannot drop", 0) == 0)
    GTEST_SKIP() << child.text;
  ASSERT_TRUE(child.exited_normally) << child.text;
  EXPECT_EQ(child.text, "refused passed denied");
}

}  // namespace
}  // namespace varscreen
