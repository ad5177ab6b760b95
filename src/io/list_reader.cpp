#include "io/list_reader.hpp"

#include <type_traits>
#include <utility>

#include "io/byte_source.hpp"
#include "io/diagnostics.hpp"
#include "io/list_items.hpp"
#include "io/plain_decimal.hpp"
#include "io/plain_run.hpp"
#include "io/statements.hpp"

namespace varscreen {

namespace {

constexpr int kEof = ByteSource::kEof;

// The characters that end an item: blanks, comma, semicolon, slash, CR, LF.
struct SeparatorTable {
  bool stop[256] = {};
  constexpr SeparatorTable() {
    for (const char c : {' ', '\t', ',', ';', '/', '\r', '\n'}) stop[static_cast<unsigned char>(c)] = true;
  }
};
constexpr SeparatorTable kSeparators;

// Stores item k of the matrix statement in input(i, j), k = (i - 1) * nvar
// + j; entries beyond the table are read but never stored. Items come one
// after the other but for nulls, so the place follows them a step at a
// time, and only an item after a gap is placed by division.
class MatrixStore {
 public:
  MatrixStore(InputMatrix& input, std::int64_t nvar)
      : input_(&input), nvar_(nvar), stored_columns_(nvar < kMaxVariables ? nvar : kMaxVariables) {}

  void operator()(std::int64_t k, double value) {
    seek(k);
    append(value);
  }

  // Places the store at item k.
  void seek(std::int64_t k) {
    if (k != row_ * nvar_ + column_ + 1) {
      row_ = (k - 1) / nvar_;
      column_ = (k - 1) % nvar_;
    }
  }

  // Stores the item at the place, and moves on to the next one.
  void append(double value) {
    if (column_ < stored_columns_ && row_ < kMaxInputObjects) {
      (*input_)(static_cast<int>(row_ + 1), static_cast<int>(column_ + 1)) = value;
    }
    if (++column_ == nvar_) {
      column_ = 0;
      ++row_;
    }
  }

 private:
  InputMatrix* input_;
  std::int64_t nvar_;
  std::int64_t stored_columns_;  // the columns of a row that the table has
  std::int64_t row_ = 0;         // the place, from 0
  std::int64_t column_ = 0;
};

}  // namespace

struct ListReader::Impl {
  Impl(ByteSource&& bytes, UnitAction unit_action, int unit_number, std::string file_name, RealItemPath path)
      : source(std::move(bytes)),
        action(unit_action),
        unit(unit_number),
        file(std::move(file_name)),
        real_path(path) {}

  ByteSource source;
  UnitAction action;
  int unit;
  std::string file;
  RealItemPath real_path;
  // The current item's scanner: an item is checked and converted as its
  // characters stream past, so a value of any length needs no memory.
  IntegerItemScanner integer_scanner;
  RealItemScanner real_scanner;

  // State of the statement being read; none of it outlives the statement.
  int statement = 0;
  std::int64_t item = 0;  // the item being read, from 1
  bool line_end = false;  // the character last taken or looked at was LF or the end
  bool comma = false;     // the last separator step took a comma or semicolon
  bool ended = false;     // a slash ended the statement
  bool put_back = false;  // a byte is put back in the source

  // --- characters -------------------------------------------------------

  void note(int c) {
    line_end = c == '\n' || c == kEof;
    put_back = false;
  }
  int take() {
    const int c = source.get();
    note(c);
    return c;
  }
  // The end of the file repeats by itself, so there is nothing to put back.
  void unget(int c) {
    if (c == kEof) return;
    source.unget();
    put_back = true;
  }
  int skip_blanks_and_take() {
    const int c = source.skip_blanks();
    note(c);
    return c;
  }
  int skip_blanks_and_look() {
    const int c = skip_blanks_and_take();
    unget(c);
    return c;
  }

  [[noreturn]] void fail(const std::string& message) const { throw IoError(statement, unit, file, message); }
  [[noreturn]] void fail_item(const char* before, std::int64_t item, const char* after) const {
    fail(before + std::to_string(item) + after);
  }

  // --- the steps of a statement -----------------------------------------

  void begin_statement(int number) {
    statement = number;
    item = 0;
    line_end = false;
    comma = false;
    ended = false;
    if (action == UnitAction::Write) fail("Cannot read from file opened for WRITE");
  }

  // After every value, and for every null value that a separator makes.
  void separator_step() {
    comma = false;
    const int c = skip_blanks_and_take();
    switch (c) {
      case ',':
      case ';':
        comma = true;
        skip_blanks_and_look();
        break;
      case '/':
        ended = true;
        break;
      case '\n':
      case kEof:
        break;
      case '\r': {
        // CR LF arrives folded into LF, so a CR here stands alone.
        const int next = take();
        if (next != '\n' && next != kEof) unget(next);
        break;
      }
      default:
        unget(c);
        break;
    }
  }

  // Before an item whenever the line-end flag is set: skips empty lines and
  // a comma that only ends the previous line. True when it stopped at the
  // end of the file.
  bool line_end_skip() {
    for (;;) {
      const int c = skip_blanks_and_take();
      if (c == '\n' || c == '\r') continue;
      if (c == ',') {
        if (comma) {
          unget(c);  // a second comma: the item is null
          return false;
        }
        const int next = skip_blanks_and_look();
        if (next == '\n' || next == '\r') continue;
        return false;
      }
      if (c == '/') {
        ended = true;
        return false;
      }
      if (c == kEof) return true;
      unget(c);
      return false;
    }
  }

  // Reads the next item into `item`. Returns false for a null value (the
  // separator step has run); otherwise the item is complete, its status
  // not yet checked.
  template <class T, class Scanner>
  bool scan_item(Scanner& scanner, ParsedItem<T>& item) {
    const int c = take();
    if (c == ',' || c == ';' || c == '/' || c == '\r' || c == '\n') {
      unget(c);
      separator_step();
      return false;
    }
    if (c == kEof) fail("End of file");
    unget(c);
    if constexpr (std::is_same_v<T, double>) {
      if (real_path != RealItemPath::Full) {
        double value = 0.0;
        const int terminator =
            source.take_token(kSeparators.stop, [&value](const char* begin, const char* limit) {
              return read_plain_decimal(begin, limit, value);
            });
        if (terminator != ByteSource::kNoToken) {
          note(terminator);
          unget(terminator);
          item = ParsedItem<double>{ItemStatus::Value, 1, value};
          return true;
        }
      }
    }
    scanner.begin();
    const int terminator = source.scan_until(
        kSeparators.stop, [&scanner](const char* begin, const char* end) { scanner.take(begin, end); });
    note(terminator);
    unget(terminator);
    item = scanner.finish(terminator == kEof);
    return true;
  }

  // Items k, k + 1, ... up to `count`, as long as they form a plain run in
  // the buffer (see read_plain_run), with the reader standing before item
  // k. Returns how many it read; the reader is then left as its own steps
  // would leave it after the last of them, separator step included.
  std::int64_t read_run(std::int64_t k, std::int64_t count, MatrixStore& store) {
    PlainRun run;
    // A copy that no pointer reaches, so that it can stay in registers
    // across the conversion's calls.
    MatrixStore run_store = store;
    run_store.seek(k);
    source.take_buffered([&](const char* begin, const char* end) {
      run =
          read_plain_run(begin, end, count - k + 1, [&run_store](double value) { run_store.append(value); });
      return run.items > 0 ? run.end : begin;
    });
    if (run.items == 0) return 0;
    store = run_store;
    item = k + run.items - 1;
    line_end = run.line_end;
    // A separator step that stopped at the next item's first byte put it back.
    put_back = !run.line_end;
    comma = false;
    return run.items;
  }

  // After the last item: finish the line the statement is on.
  void end_statement() {
    if (!line_end) {
      const int c = take();
      if (c == kEof) fail("End of file");
      if (c != '\n') source.discard_line();
    }
    // A character looked at and put back belongs to this statement alone.
    if (put_back) source.get();
    put_back = false;
  }

  // Runs one statement of `count` items, each scanned by scanner (whose
  // finish gives a ParsedItem<T>); store(k, value) sets item k.
  template <class T, class Scanner, class Store>
  void read_items(std::int64_t count, Scanner& scanner, Store store) {
    std::int64_t pending = 0;  // copies of a repeat still to hand out
    bool pending_null = false;
    T pending_value{};

    // Reads item k; returns the last item read, beyond k when a run of
    // plain numbers went on from it.
    auto read_item = [&](std::int64_t k) {
      if constexpr (std::is_same_v<T, double>) {
        // After a slash at the start of a line only one more item is read.
        if (real_path == RealItemPath::Fast && !ended) {
          if (const std::int64_t taken = read_run(k, count, store); taken > 0) return k + taken - 1;
        }
      }
      ParsedItem<T> item;
      if (!scan_item(scanner, item)) return k;
      check<Scanner>(item.status, k);
      separator_step();
      pending = item.repeat - 1;
      pending_null = item.status == ItemStatus::Null;
      pending_value = item.value;
      if (!pending_null) store(k, item.value);
      return k;
    };

    for (std::int64_t k = 1; k <= count; ++k) {
      item = k;
      if (k == 1) {
        const int c = skip_blanks_and_look();
        if (c == kEof) fail("End of file");
        if (c == ',' || c == ';' || c == '/') {
          separator_step();
          continue;
        }
        if (c == '\n' || c == '\r') {
          separator_step();
          if (line_end_skip()) fail("End of file");
        }
        k = read_item(k);
      } else if (pending > 0) {
        --pending;
        if (!pending_null) store(k, pending_value);
      } else if (ended) {
        continue;
      } else {
        if (!line_end) skip_blanks_and_look();
        if (line_end) line_end_skip();
        k = read_item(k);
      }
    }
    end_statement();
  }

  // Fails with the diagnostic of a refused item k; the scanner's kind
  // words the message for a bad character.
  template <class Scanner>
  void check(ItemStatus status, std::int64_t k) const {
    switch (status) {
      case ItemStatus::Value:
      case ItemStatus::Null:
        return;
      case ItemStatus::EndOfFile:
        fail("End of file");
      case ItemStatus::ZeroRepeat:
        fail_item("Zero repeat count in item ", k, " of list input");
      case ItemStatus::RepeatOverflow:
        fail_item("Repeat count overflow in item ", k, " of list input");
      case ItemStatus::IntegerOverflow:
        fail_item("Integer overflow while reading item ", k, "");
      case ItemStatus::NoDigits:
        fail("Error during floating point read");
      case ItemStatus::Bad:
        fail(Scanner::bad_item_message(k));
    }
  }
};

ListReader::ListReader(int fd, UnitAction action, int unit, std::string file)
    : impl_(new Impl(ByteSource(fd), action, unit, std::move(file), RealItemPath::Fast)) {}

ListReader::ListReader(int fd, std::span<char> read_buffer, UnitAction action, int unit, std::string file)
    : impl_(new Impl(ByteSource(fd, read_buffer), action, unit, std::move(file), RealItemPath::Fast)) {}

ListReader::ListReader(std::string_view bytes, int unit, std::string file, RealItemPath path,
                       std::size_t chunk_size)
    : impl_(new Impl(ByteSource(bytes, chunk_size), UnitAction::ReadWrite, unit, std::move(file), path)) {}

ListReader::~ListReader() {
  delete impl_;
}

std::int64_t ListReader::line() const {
  return impl_->source.line();
}

std::int64_t ListReader::failure_line() const {
  const std::int64_t reached = impl_->source.line();
  return impl_->source.ended_after_line_end() ? reached - 1 : reached;
}

std::int64_t ListReader::item() const {
  return impl_->item;
}

Header ListReader::read_header() {
  Header header;
  read_header(header);
  return header;
}

void ListReader::read_header(Header& header) {
  Impl& r = *impl_;
  r.begin_statement(kStmtReadHeader);
  std::int32_t* const fields[] = {&header.nobj, &header.nvar, &header.ncl};
  r.read_items<std::int32_t>(3, r.integer_scanner,
                             [&](std::int64_t k, std::int32_t value) { *fields[k - 1] = value; });
}

void ListReader::read_matrix(const Header& header, InputMatrix& input) {
  Impl& r = *impl_;
  r.begin_statement(kStmtReadMatrix);
  const std::int64_t nobj = header.nobj;
  const std::int64_t nvar = header.nvar;
  // A count below 1 leaves the statement without items.
  const std::int64_t count = (nobj > 0 && nvar > 0) ? nobj * nvar : 0;
  r.read_items<double>(count, r.real_scanner, MatrixStore(input, nvar));
}

}  // namespace varscreen
