// The batch program's file as the kernel loads it: the run's tables must
// cost no byte of the file, and on x86-64 they must fill a zero-filled
// section of their own that covers whole huge pages and shares them with
// nothing, while the program's other zero-filled variables stay next to
// its initialised data. Each extra page table or page touched at start-up
// costs a short run measurably; a layout that puts 2 MB of zeros in the
// file costs more. (The two linkers the build may use lay these sections
// out in one segment or in two; either is fine.)

#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "varscreen/driver.hpp"
#include "varscreen/huge_pages.hpp"

namespace varscreen {
namespace {

// A 64-bit ELF file's bytes and header; empty bytes when the file is not
// one.
struct ElfFile {
  std::string bytes;
  Elf64_Ehdr header{};
};

ElfFile read_elf64(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  ElfFile file{std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
  if (file.bytes.size() < sizeof file.header) return {};
  std::memcpy(&file.header, file.bytes.data(), sizeof file.header);
  if (std::memcmp(file.header.e_ident, ELFMAG, SELFMAG) != 0 || file.header.e_ident[EI_CLASS] != ELFCLASS64) {
    return {};
  }
  return file;
}

std::vector<Elf64_Phdr> loaded_segments(const std::string& path) {
  const ElfFile file = read_elf64(path);
  if (file.bytes.empty()) return {};
  std::vector<Elf64_Phdr> segments;
  for (std::size_t k = 0; k < file.header.e_phnum; ++k) {
    const std::size_t offset = file.header.e_phoff + k * file.header.e_phentsize;
    Elf64_Phdr segment{};
    if (offset + sizeof segment > file.bytes.size()) return {};
    std::memcpy(&segment, file.bytes.data() + offset, sizeof segment);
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
struct Section {
  std::string name;
  std::uint32_t type = 0;
  std::uint64_t flags = 0;
  std::uint64_t address = 0;
  std::uint64_t size = 0;
  std::uint64_t end() const { return address + size; }
};

// The sections that take memory when the program runs.
std::vector<Section> loaded_sections(const std::string& path) {
  const ElfFile file = read_elf64(path);
  if (file.bytes.empty()) return {};
  const Elf64_Ehdr& header = file.header;
  const std::string& bytes = file.bytes;
  std::vector<Elf64_Shdr> headers(header.e_shnum);
  for (std::size_t k = 0; k < headers.size(); ++k) {
    const std::size_t offset = header.e_shoff + k * header.e_shentsize;
    if (offset + sizeof(Elf64_Shdr) > bytes.size()) return {};
    std::memcpy(&headers[k], bytes.data() + offset, sizeof(Elf64_Shdr));
  }
  if (header.e_shstrndx >= headers.size()) return {};
  const Elf64_Shdr& names = headers[header.e_shstrndx];
  std::vector<Section> sections;
  for (const Elf64_Shdr& h : headers) {
    if ((h.sh_flags & SHF_ALLOC) == 0 || h.sh_size == 0) continue;
    if (h.sh_name >= names.sh_size || names.sh_offset + h.sh_name >= bytes.size()) return {};
    sections.push_back(
        {bytes.c_str() + names.sh_offset + h.sh_name, h.sh_type, h.sh_flags, h.sh_addr, h.sh_size});
  }
  return sections;
}

TEST(ProgramLayout, TablesFillHugePagesOfTheirOwnBesideTheOtherVariables) {
  const std::vector<Section> sections = loaded_sections(VARSCREEN_PROGRAM);
  ASSERT_FALSE(sections.empty()) << "no 64-bit ELF program with sections at " << VARSCREEN_PROGRAM;
  const std::uint64_t region = (sizeof(RunTables) + kHugePageSize - 1) / kHugePageSize * kHugePageSize;
  const Section* tables = nullptr;
  const Section* bss = nullptr;
  for (const Section& section : sections) {
    if (section.name == ".lbss") tables = &section;
    if (section.name == ".bss") bss = &section;
  }
  ASSERT_NE(tables, nullptr) << "no .lbss section";
  ASSERT_NE(bss, nullptr) << "no .bss section";
  EXPECT_EQ(tables->type, static_cast<std::uint32_t>(SHT_NOBITS));
  EXPECT_EQ(tables->address % kHugePageSize, 0u) << std::hex << tables->address;
  EXPECT_EQ(tables->size, region) << "the tables' section holds more than the tables";
  std::uint64_t data_end = 0;  // the end of the initialised writable data
  for (const Section& section : sections) {
    if (&section != tables) {
      EXPECT_TRUE(section.end() <= tables->address || section.address >= tables->address + region)
          << section.name << " shares the tables' huge pages";
    }
    if (section.type != SHT_NOBITS && (section.flags & SHF_WRITE) != 0 && section.end() <= bss->address) {
      data_end = std::max(data_end, section.end());
    }
  }
  // No alignment gap between the initialised data and .bss: they share
  // their pages and page table.
  ASSERT_NE(data_end, 0u) << "no initialised data before .bss";
  EXPECT_LT(bss->address - data_end, std::uint64_t{4096}) << std::hex << data_end << " .. " << bss->address;
}
#endif

}  // namespace
}  // namespace varscreen
