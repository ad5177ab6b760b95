// The report's number fields against the plain reference of
// fixed_reference.hpp. Input: 8 bytes of a double (little-endian bit
// pattern; also read as a 64-bit integer), a width byte (1..40) and a
// decimals byte (0..width); missing bytes count as zero.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "io/number_format.hpp"
#include "support/fixed_reference.hpp"

namespace {

[[noreturn]] void mismatch(const char* field, std::uint64_t bits, int width, int decimals,
                           const std::string& got, const std::string& want) {
  std::fprintf(stderr, "format_fuzz: %s of bits 0x%016llx, width %d, decimals %d\n  got  '%s'\n  want '%s'\n",
               field, static_cast<unsigned long long>(bits), width, decimals, got.c_str(), want.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t bytes[10] = {};
  for (std::size_t i = 0; i < size && i < sizeof bytes; ++i) bytes[i] = data[i];
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | bytes[i];
  const int width = 1 + bytes[8] % 40;
  const int decimals = bytes[9] % (width + 1);

  const double value = std::bit_cast<double>(bits);
  const std::string fixed = varscreen::format_fixed(value, width, decimals);
  const std::string fixed_expected = varscreen::fixed_reference::fixed_field(value, width, decimals);
  if (fixed != fixed_expected) mismatch("format_fixed", bits, width, decimals, fixed, fixed_expected);

  const auto integer = static_cast<std::int64_t>(bits);
  const std::string integer_text = varscreen::format_integer(integer, width);
  const std::string integer_expected = varscreen::fixed_reference::integer_field(integer, width);
  if (integer_text != integer_expected)
    mismatch("format_integer", bits, width, 0, integer_text, integer_expected);
  return 0;
}
