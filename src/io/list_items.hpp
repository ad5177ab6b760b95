#pragma once
// The forms of one item of a value list, checked and converted as the
// item's characters stream past: a scanner takes the characters (up to,
// not including, the separator or end of file that ends the item) in any
// number of runs, keeps only what decides the result, and gives a value, a
// null repeat or the reason for refusal at the end. Integer items for the
// header, real items for the data matrix; both may be written as a repeat
// r*c or r*. A value of any length is read in constant memory.

#include <cstddef>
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

// The repeat count r* that may open an item of either kind: while only
// digits have come, an asterisk makes them the count and the value starts
// after it.
class RepeatPrefix {
 public:
  void begin() {
    open_ = true;
    repeated_ = false;
    count_ = 1;
  }
  // A character that a count cannot hold (a sign, a point, a letter): the
  // digits, if any, belong to the value.
  void close() { open_ = false; }
  // True while an asterisk would end a count.
  bool open() const { return open_; }
  // At the asterisk after the digits worth `digits` (any value above
  // kMaxRepeat may stand for a larger one): Value when the count is taken
  // and the value begins, otherwise the refusal (ZeroRepeat or
  // RepeatOverflow), judged before anything of the value.
  ItemStatus take_count(std::int64_t digits);
  // An item that ends where its value would begin: r* gives r nulls and
  // an empty item is bad, unless the end of the file cut the form short.
  ItemStatus empty_value(bool ended_by_eof) const;
  // Copies the item stands for: the count, 1 without one, 0 once refused.
  std::int64_t count() const { return count_; }

 private:
  bool open_ = true;
  bool repeated_ = false;
  std::int64_t count_ = 1;
};

// Usage: begin(), take() for each run of the item's characters, finish().
// Once a character has refused the item (a character outside the form, or
// a repeat count of 0 or above kMaxRepeat, judged at its asterisk) the rest
// is ignored. ended_by_eof: the item's characters ran into the end of the
// file rather than a separator; an item that is a proper beginning of a
// valid form is then "End of file" instead of bad.
class IntegerItemScanner {
 public:
  // The diagnostic for item `item` when its characters are no integer.
  static std::string bad_item_message(std::int64_t item);

  void begin();
  void take(const char* begin, const char* end);
  ParsedItem<std::int32_t> finish(bool ended_by_eof) const;

 private:
  enum class Phase { Start, Sign, Digits, Refused };
  void start_value();
  void refuse(ItemStatus why);

  Phase phase_ = Phase::Start;
  ItemStatus refusal_ = ItemStatus::Bad;
  RepeatPrefix repeat_;
  bool negative_ = false;
  std::int64_t magnitude_ = 0;  // saturates just above the 32-bit range
};

class RealItemScanner {
 public:
  // The significant digits kept for the conversion. Every exact midpoint
  // between two doubles has at most 767 significant digits, so a value cut
  // after 800 digits, with a nonzero digit standing in for the rest, lies
  // on the same side of every midpoint as the full value and rounds the same.
  static constexpr std::size_t kKeptDigits = 800;

  // The diagnostic for item `item` when its characters are no real number.
  static std::string bad_item_message(std::int64_t item);

  void begin();
  void take(const char* begin, const char* end);
  // Not const: the conversion text is built in place after the kept digits.
  ParsedItem<double> finish(bool ended_by_eof);

 private:
  enum class Phase {
    Start,      // nothing yet
    Sign,       // a sign, nothing after it
    Mantissa,   // digits and at most one decimal point
    ExpLetter,  // E, D or Q after the mantissa
    ExpSign,    // the exponent's sign
    ExpDigits,  // at least one exponent digit
    Infinity,   // a prefix of "infinity"
    Nan,        // a prefix of "nan"
    NanText,    // "nan(" and text without ')'
    NanClosed,  // "nan(...)"
    Refused,
  };
  void start_value();
  void refuse(ItemStatus why);
  // Takes the run of mantissa digits that starts at p; returns its end.
  const char* take_digits(const char* p, const char* end);
  // At an asterisk after digits alone: judges the count and starts the value.
  void repeat_from_digits();
  double magnitude();

  Phase phase_ = Phase::Start;
  ItemStatus refusal_ = ItemStatus::Bad;
  RepeatPrefix repeat_;
  bool negative_ = false;

  bool point_ = false;        // the mantissa's decimal point has been seen
  bool any_digit_ = false;    // the mantissa has a digit
  bool significant_ = false;  // a nonzero mantissa digit has been seen
  bool sticky_ = false;       // a nonzero digit beyond the kept ones
  // The value is 0.DDD x 10^(scale_ + exponent) with D the significant
  // digits: the integer digits from the first significant one on, less the
  // zeros between the point and a first significant digit after it.
  std::int64_t scale_ = 0;
  bool exponent_negative_ = false;
  std::int64_t exponent_ = 0;     // saturates far beyond either end of the range
  std::size_t word_matched_ = 0;  // letters of "infinity" or "nan" matched
  std::size_t kept_ = 0;
  // "0." then the kept digits; finish appends the sticky digit and "e<q>".
  char text_[2 + kKeptDigits + 1 + 1 + 24] = {'0', '.'};
};

// The whole item at once (the same scanners, one run).
ParsedItem<std::int32_t> parse_integer_item(std::string_view chars, bool ended_by_eof);
ParsedItem<double> parse_real_item(std::string_view chars, bool ended_by_eof);

}  // namespace varscreen
