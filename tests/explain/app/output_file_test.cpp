// Output files appear whole or not at all, keep what they replace, and
// write devices and FIFOs directly.

#include "explain/app/output_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>

#include "explain/app/output_clash.hpp"
#include "support/scratch_dir.hpp"

namespace varscreen::explain {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

// The names in `dir`, for checking that no temporary file is left.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

TEST(OutputFile, ReplacesAFileOnlyWhenCommittedAndKeepsItsPermissions) {
  const ScratchDir dir;
  dir.write("out.json", "old\n");
  ASSERT_EQ(::chmod((dir / "out.json").c_str(), 0640), 0);
  {
    OutputFile file((dir / "out.json").string());
    EXPECT_TRUE(file.replaces_a_file());
    file.write("new, ");
    EXPECT_EQ(dir.read("out.json"), "old\n");  // nothing visible before the commit
    file.write("whole\n");
    file.commit();
  }
  EXPECT_EQ(dir.read("out.json"), "new, whole\n");
  EXPECT_EQ(mode_of(dir / "out.json"), 0640U);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.json"});

  {
    OutputFile abandoned((dir / "out.json").string());
    abandoned.write("half a li");
  }  // a failed or interrupted run never commits
  EXPECT_EQ(dir.read("out.json"), "new, whole\n");
  {
    OutputFile abandoned((dir / "fresh.json").string());
    abandoned.write("x");
  }
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.json"});
}

TEST(OutputFile, ANewFileTakesTheUmaskAndALinkKeepsPointingAtItsTarget) {
  const ScratchDir dir;
  const mode_t old_mask = ::umask(027);
  write_output_file((dir / "new.html").string(), "page");
  ::umask(old_mask);
  EXPECT_EQ(dir.read("new.html"), "page");
  EXPECT_EQ(mode_of(dir / "new.html"), 0640U);

  fs::create_directory(dir / "real");
  dir.write("real/target.json", "old");
  fs::create_symlink("real/target.json", dir / "link.json");
  write_output_file((dir / "link.json").string(), "through the link");
  EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
  EXPECT_EQ(dir.read("real/target.json"), "through the link");
  EXPECT_EQ(names_in(dir / "real"), std::vector<std::string>{"target.json"});
}

TEST(OutputFile, DevicesAndFifosAreWrittenDirectly) {
  {
    OutputFile null_device("/dev/null");
    EXPECT_FALSE(null_device.replaces_a_file());
    null_device.write("discarded");
    null_device.commit();
  }
  const ScratchDir dir;
  const fs::path fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::future<std::string> reader = std::async(std::launch::async, [&fifo] {
    std::ifstream in(fifo, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  });
  write_output_file(fifo.string(), "through the pipe\n");
  EXPECT_EQ(reader.get(), "through the pipe\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"fifo"});
}

TEST(OutputFile, FailuresNameThePathAndTheReason) {
  const ScratchDir dir;
  fs::create_directory(dir / "folder");
  struct Case {
    std::string path;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {(dir / "no/such/folder/out.json").string(), "No such file or directory"},
      {(dir / "folder").string(), "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      OutputFile file(c.path);
      ADD_FAILURE() << "opened";
    } catch (const OutputError& error) {
      EXPECT_EQ(error.path(), c.path);
      EXPECT_EQ(std::string(error.what()), c.reason);
    }
  }
  try {
    OutputFile full("/dev/full");
    full.write("x");
    ADD_FAILURE() << "wrote to a full device";
  } catch (const OutputError& error) {
    EXPECT_EQ(std::string(error.what()), "No space left on device");
  }
}

TEST(OutputFile, AFolderThatCannotTakeATemporaryFileRefusesAndKeepsTheFile) {
  if (!testing::running_as_root()) GTEST_SKIP() << "needs root to make a file that only nobody may write";
  const ScratchDir dir;
  fs::create_directory(dir / "locked");
  dir.write("locked/out.json", "old");
  ASSERT_EQ(::chmod((dir / "locked/out.json").c_str(), 0666), 0);
  ASSERT_EQ(::chmod((dir / "locked").c_str(), 0755), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::string path = (dir / "locked/out.json").string();
  const testing::ChildResult child = testing::in_child(true, [&path] {
    try {
      write_output_file(path, "new");
      return std::string("written");
    } catch (const OutputError& error) {
      return std::string(error.what());
    }
  });
  ASSERT_TRUE(child.exited_normally);
  EXPECT_EQ(child.text, "Permission denied");
  EXPECT_EQ(dir.read("locked/out.json"), "old");
}

TEST(OutputClash, AnOutputThatIsAnInputOrAnotherOutputIsRefused) {
  const ScratchDir dir;
  dir.write("data.csv", "x\n1\n");
  fs::create_directory(dir / "sub");
  fs::create_symlink("data.csv", dir / "link.csv");
  fs::create_hard_link(dir / "data.csv", dir / "hard.csv");
  const std::string data = (dir / "data.csv").string();
  struct Case {
    std::vector<std::string> outputs;
    bool refused;
  };
  const std::vector<Case> cases = {
      {{data}, true},
      {{(dir / "sub/../data.csv").string()}, true},
      {{(dir / "link.csv").string()}, true},
      {{(dir / "hard.csv").string()}, true},
      {{(dir / "out.json").string(), (dir / "sub/../out.json").string()}, true},
      {{(dir / "out.json").string(), (dir / "out.html").string()}, false},
      {{"-", "/dev/null", "/dev/null"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outputs.front());
    const auto clash = output_clash({data, "-"}, c.outputs);
    EXPECT_EQ(clash.has_value(), c.refused) << clash.value_or("");
  }
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  const auto relative = output_clash({"data.csv"}, {"./data.csv"});
  fs::current_path(before);
  EXPECT_EQ(relative.value_or(""), "./data.csv: is an input too (data.csv); it would be overwritten");
}

}  // namespace
}  // namespace varscreen::explain
