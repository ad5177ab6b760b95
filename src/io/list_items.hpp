#pragma once
// The forms of one item of a value list, checked and converted: the
// characters of the item (up to, not including, the separator or end of
// file that ended it) in, a value, a null repeat or the reason for refusal
// out. Integer items for the header, real items for the data matrix; both
// may be written as a repeat r*c or r*.

#include <cstdint>
#include <string>
#include <string_view>

namespace varscreen {

enum class ItemStatus {
  Value,            // value holds the item's value
  Null,             // r* form: r null values
  Bad,              // a character outside the item's form
  EndOfFile,        // the form was incomplete and the end of the file ended it
  ZeroRepeat,       // r = 0
  RepeatOverflow,   // r > kMaxRepeat
  IntegerOverflow,  // integer outside the 32-bit range
  NoDigits,         // real mantissa made of the decimal point alone
};

inline constexpr std::int64_t kMaxRepeat = 200000000;

template <class T>
struct ParsedItem {
  ItemStatus status = ItemStatus::Bad;
  std::int64_t repeat = 1;  // copies of the value (or of the null), this item included
  T value{};
};

// ended_by_eof: the item's characters ran into the end of the file rather
// than a separator. An item that is a proper beginning of a valid form is
// then "End of file" instead of bad.
ParsedItem<std::int32_t> parse_integer_item(std::string_view chars, bool ended_by_eof);

// scratch is reused between calls to hold the digits handed to the
// conversion, so that the common item allocates nothing.
ParsedItem<double> parse_real_item(std::string_view chars, bool ended_by_eof, std::string& scratch);

}  // namespace varscreen
