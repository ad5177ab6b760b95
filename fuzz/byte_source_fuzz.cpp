// The reader's byte source with tiny chunks, from memory and from a file
// descriptor, against a plain model: the input with every CR LF folded to LF
// and a position in it. The whole-file targets never cross a chunk boundary
// (chunks are 64 KiB, inputs a few KiB), so the CR LF pairs split across
// chunks, the put-back byte of a fresh chunk and the bulk scans that span
// chunks are checked here. The input is split by FuzzedDataProvider into the
// file's bytes, a chunk size and a sequence of operations.

#include <fuzzer/FuzzedDataProvider.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "io/byte_source.hpp"
#include "support/collect_until.hpp"

namespace {

using varscreen::ByteSource;

struct StopTables {
  bool table[6][256] = {};
  StopTables() {
    for (const char c : std::string_view(" \t,;/\r\n")) table[0][static_cast<unsigned char>(c)] = true;
    table[1][static_cast<unsigned char>('\n')] = true;
    for (int c = 0; c < 256; ++c) table[2][c] = c < '0' || c > '9';
    table[3][static_cast<unsigned char>('\r')] = true;
    for (int c = 0; c < 256; ++c) table[4][c] = true;
    // table[5]: no byte stops a scan, which runs to the end.
  }
};
const StopTables kStops;

// The bytes as the reader must see them, and a position.
struct Model {
  std::string folded;
  std::size_t pos = 0;

  explicit Model(std::string_view raw) {
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
      folded += raw[i];
    }
  }
  int get() { return pos < folded.size() ? static_cast<unsigned char>(folded[pos++]) : ByteSource::kEof; }
  void unget() { --pos; }
  int skip_blanks() {
    while (pos < folded.size() && (folded[pos] == ' ' || folded[pos] == '\t')) ++pos;
    return get();
  }
  int scan_until(const bool (&stop)[256], std::string& taken) {
    const std::size_t start = pos;
    while (pos < folded.size() && !stop[static_cast<unsigned char>(folded[pos])]) ++pos;
    taken.append(folded, start, pos - start);
    return get();
  }
  void discard_line() {
    while (pos < folded.size()) {
      if (folded[pos++] == '\n') return;
    }
  }
};

[[noreturn]] void mismatch(const char* source, std::size_t step, int op, const std::string& detail) {
  std::fprintf(stderr, "byte_source_fuzz: %s source differs from the model at operation %zu (kind %d): %s\n",
               source, step, op, detail.c_str());
  std::abort();
}

// Applies one operation to a source; returns the byte result and the bytes
// a scan handed over.
int apply(ByteSource& source, int op, int table, std::string& taken) {
  switch (op) {
    case 0:
      return source.get();
    case 1:
      source.unget();
      return 0;
    case 2:
      return source.skip_blanks();
    case 3:
      return source.scan_until(kStops.table[table],
                               [&taken](const char* begin, const char* end) { taken.append(begin, end); });
    case 4:
      return varscreen::testing::collect_until(source, kStops.table[table], taken);
    default:
      source.discard_line();
      return 0;
  }
}

int apply(Model& model, int op, int table, std::string& taken) {
  switch (op) {
    case 0:
      return model.get();
    case 1:
      model.unget();
      return 0;
    case 2:
      return model.skip_blanks();
    case 3:
    case 4:
      return model.scan_until(kStops.table[table], taken);
    default:
      model.discard_line();
      return 0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const auto chunk = provider.ConsumeIntegralInRange<std::size_t>(1, 9);
  const std::string raw = provider.ConsumeRandomLengthString(4096);

  const int fd = ::memfd_create("byte_source_fuzz", 0);
  if (fd < 0 || ::write(fd, raw.data(), raw.size()) != static_cast<ssize_t>(raw.size()) ||
      ::lseek(fd, 0, SEEK_SET) != 0) {
    std::perror("byte_source_fuzz: memfd");
    std::abort();
  }

  Model model(raw);
  ByteSource from_memory(std::string_view(raw), chunk);
  ByteSource from_fd(fd, chunk);
  // A byte may be put back only right after it was taken, and only once.
  bool can_unget = false;
  for (std::size_t step = 0; step < 20000 && provider.remaining_bytes() > 0; ++step) {
    int op = provider.ConsumeIntegralInRange(0, 5);
    const int table = provider.ConsumeIntegralInRange(0, 5);
    if (op == 1 && !can_unget) op = 0;

    std::string want_taken;
    std::string memory_taken;
    std::string fd_taken;
    const int want = apply(model, op, table, want_taken);
    const int memory_got = apply(from_memory, op, table, memory_taken);
    const int fd_got = apply(from_fd, op, table, fd_taken);
    if (memory_got != want || memory_taken != want_taken) {
      mismatch("memory", step, op,
               "returned " + std::to_string(memory_got) + " after '" + memory_taken + "', model " +
                   std::to_string(want) + " after '" + want_taken + "'");
    }
    if (fd_got != want || fd_taken != want_taken) {
      mismatch("fd", step, op,
               "returned " + std::to_string(fd_got) + " after '" + fd_taken + "', model " +
                   std::to_string(want) + " after '" + want_taken + "'");
    }
    can_unget = (op == 0 || op == 2 || op == 3 || op == 4) && want != ByteSource::kEof;
  }
  ::close(fd);
  return 0;
}
