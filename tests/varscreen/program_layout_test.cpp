// The batch program's file as the kernel loads it: the run's tables must
// cost no byte of the file, and on x86-64 they must fill a zero-filled
// segment of their own, aligned to a huge page, so that the program's
// other zero-filled variables stay next to its initialised data. Each
// extra page table or page touched at start-up costs a short run
// measurably; a layout that puts 2 MB of zeros in the file costs more.

#include <elf.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "varscreen/driver.hpp"
#include "varscreen/huge_pages.hpp"

namespace varscreen {
namespace {

std::vector<Elf64_Phdr> loaded_segments(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Elf64_Ehdr header{};
  if (bytes.size() < sizeof header) return {};
  std::memcpy(&header, bytes.data(), sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return {};
  std::vector<Elf64_Phdr> segments;
  for (std::size_t k = 0; k < header.e_phnum; ++k) {
    const std::size_t offset = header.e_phoff + k * header.e_phentsize;
    Elf64_Phdr segment{};
    if (offset + sizeof segment > bytes.size()) return {};
    std::memcpy(&segment, bytes.data() + offset, sizeof segment);
    if (segment.p_type == PT_LOAD) segments.push_back(segment);
  }
  return segments;
}

TEST(ProgramLayout, TablesAreZeroFilledNotStoredInTheFile) {
  const std::vector<Elf64_Phdr> segments = loaded_segments(VARSCREEN_PROGRAM);
  ASSERT_FALSE(segments.empty()) << "no 64-bit ELF program at " << VARSCREEN_PROGRAM;
  bool found = false;
  for (const Elf64_Phdr& segment : segments) {
    if (segment.p_memsz - segment.p_filesz >= sizeof(RunTables)) found = true;
  }
  EXPECT_TRUE(found) << "no segment has " << sizeof(RunTables) << " zero-filled bytes";
}

#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(ProgramLayout, TablesHaveAHugePageSegmentOfTheirOwn) {
  const std::vector<Elf64_Phdr> segments = loaded_segments(VARSCREEN_PROGRAM);
  ASSERT_FALSE(segments.empty()) << "no 64-bit ELF program at " << VARSCREEN_PROGRAM;
  const std::size_t region = (sizeof(RunTables) + kHugePageSize - 1) / kHugePageSize * kHugePageSize;
  int tables_segments = 0;
  for (const Elf64_Phdr& segment : segments) {
    if (segment.p_filesz != 0) {
      // Initialised data with the small zero-filled variables after it.
      EXPECT_LT(segment.p_memsz - segment.p_filesz, kHugePageSize) << "at " << std::hex << segment.p_vaddr;
      continue;
    }
    ++tables_segments;
    EXPECT_EQ(segment.p_vaddr % kHugePageSize, 0u) << std::hex << segment.p_vaddr;
    EXPECT_EQ(segment.p_memsz, region) << "the tables' segment holds more than the tables";
  }
  EXPECT_EQ(tables_segments, 1);
}
#endif

}  // namespace
}  // namespace varscreen
