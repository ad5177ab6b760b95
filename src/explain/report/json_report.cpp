/*
 * Writes an explanation as one JSON object, directly as text rather than through a JSON tree, so
 * the whole text need not be in memory at once. write_json walks the results in a fixed key order
 * and sends everything through a small writer, which hands the text to the caller's function in
 * blocks; a final flush delivers the rest. Optional sections depend on the flags in JsonFields,
 * which omit_json_field clears by name. json_line makes the same walk and gathers the blocks into
 * one string.
 */
#include "explain/report/json_report.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "explain/report/left_out.hpp"

namespace varscreen::explain {

namespace {

// Collects the text and hands it on a block at a time.
class JsonOut {
 public:
  // The function is held by reference and must outlive this object. The extra 64 bytes leave room
  // for a short piece that takes the buffer past the block size.
  explicit JsonOut(const std::function<void(std::string_view)>& write) : write_(write) {
    buffer_.reserve(kBlock + 64);
  }
  // Destruction does not flush: whoever writes must call flush() at the end, or the text still in
  // the buffer is lost.
  ~JsonOut() = default;
  JsonOut(const JsonOut&) = delete;
  JsonOut& operator=(const JsonOut&) = delete;

  JsonOut& raw(std::string_view text) {
    buffer_ += text;
    // The size is checked after appending, so a block may be longer than kBlock and a long piece
    // is never split.
    if (buffer_.size() >= kBlock) flush();
    return *this;
  }
  // A key and its colon, after a comma unless it is the first.
  JsonOut& key(std::string_view name, bool first = false) {
    if (!first) raw(",");
    return text(name).raw(":");
  }
  // The library adds the quotes and escapes, and replaces invalid UTF-8 where its default would
  // throw. Keys pass through here as well.
  JsonOut& text(std::string_view value) {
    return raw(
        nlohmann::json(std::string(value)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
  // The shortest text that reads back as the same double; null for NaN and
  // the infinities, which JSON has no word for.
  JsonOut& real(double value) {
    if (!std::isfinite(value)) return raw("null");
    // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308,
    // so to_chars cannot run out of room.
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    std::string_view number(digits, static_cast<std::size_t>(result.ptr - digits));
    raw(number);
    // "1e+20" and "3" read back as the same doubles; keep the JSON a real.
    if (number.find_first_of(".en") == std::string_view::npos) raw(".0");
    return *this;
  }
  JsonOut& integer(std::int64_t value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return raw(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
  }
  JsonOut& boolean(bool value) { return raw(value ? "true" : "false"); }
  // "[a,b,...]" of value(0..count-1). The labels are most of a line's
  // text: they are written into a block on the stack, which is appended
  // whole, rather than checked into the buffer one by one.
  template <class Value>
  JsonOut& integers(std::size_t count, const Value& value) {
    std::array<char, 4096> block;
    constexpr std::size_t kRoom = 24;  // a comma and the longest integer, or the closing bracket
    char* at = block.data();
    *at++ = '[';
    for (std::size_t i = 0; i < count; ++i) {
      // Checked before each item: with 24 bytes free, a comma and the longest 64-bit integer (20
      // characters) leave at least 3, so the closing bracket after the loop needs no check of its
      // own. A count of 0 gives "[]".
      if (static_cast<std::size_t>(block.data() + block.size() - at) < kRoom) {
        raw(std::string_view(block.data(), static_cast<std::size_t>(at - block.data())));
        at = block.data();
      }
      if (i > 0) *at++ = ',';
      // The braces refuse a narrowing conversion at compile time, so a value type that might not
      // fit in 64 signed bits will not build.
      at = std::to_chars(at, block.data() + block.size(), std::int64_t{value(i)}).ptr;
    }
    *at++ = ']';
    return raw(std::string_view(block.data(), static_cast<std::size_t>(at - block.data())));
  }
  void flush() {
    if (buffer_.empty()) return;
    // The function gets a view of the buffer, which is cleared right afterwards, so it must use or
    // copy the text before it returns.
    write_(buffer_);
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kBlock = 1 << 16;
  const std::function<void(std::string_view)>& write_;
  std::string buffer_;
};

// The input column numbers of positions, in their order.
void write_numbers(JsonOut& out, const Explanation& e, const std::vector<std::int64_t>& positions) {
  // Positions count the screened variables from 0. If input columns 0, 2 and 5 were screened,
  // position 1 is written as 3.
  out.raw("[");
  for (std::size_t at = 0; at < positions.size(); ++at)
    out.raw(at > 0 ? "," : "").integer(e.number(static_cast<std::size_t>(positions[at])));
  out.raw("]");
}

// A ranking entry's chance level and stability; null where not measured.
void write_chance_of_entry(JsonOut& out, const Explanation& e, std::size_t k) {
  const bool chance = e.chance_measured();
  const auto value = [&](const std::vector<double>& values) -> JsonOut& {
    // The vectors are indexed only when the chance level was measured; otherwise they need not
    // have an entry for k.
    return chance ? out.real(values[k]) : out.raw("null");
  };
  out.key("selected").boolean(e.is_selected(k));
  out.key("z");
  value(e.result.z);
  out.key("p_value");
  value(e.result.p_values);
  out.key("p_adjusted");
  value(e.result.p_adjusted);
  const Stability& stability = e.result.stability;
  // The keys are written even without a measurement, so ranking entries have the same keys in
  // either case.
  if (!e.stability_measured()) {
    out.key("selection_frequency")
        .raw("null")
        .key("median_rank")
        .raw("null")
        .key("rank_interval")
        .raw("null");
    return;
  }
  out.key("selection_frequency").real(stability.selected_fraction[k]);
  out.key("median_rank").real(stability.median_rank[k]);
  out.key("rank_interval").raw("[").integer(stability.rank_low[k]).raw(",").integer(stability.rank_high[k]);
  out.raw("]");
}

void write_chance_facts(JsonOut& out, const Explanation& e) {
  out.key("chance_level").boolean(e.chance_measured());
  out.key("selected_by").text(e.selected_by_gap ? "gap" : "chance");
  out.key("level").real(e.result.level);
  out.key("permutations").integer(e.result.permutations);
  out.key("stability_resamples").integer(e.result.stability.resamples);
  out.key("stability_objects").integer(e.result.stability.objects);
}

}  // namespace

const std::vector<std::string>& omittable_json_fields() {
  // The order is tied to the member list in omit_json_field, which finds a flag by the index of
  // its name.
  static const std::vector<std::string> names = {"working_objects", "names", "labels", "agreement",
                                                 "object_names"};
  return names;
}

bool omit_json_field(JsonFields& fields, std::string_view name) {
  // Parallel to omittable_json_fields(): "labels" is index 2 in both. A new field goes into both
  // lists at the same place, or a name would clear another field's flag.
  bool JsonFields::*const members[] = {&JsonFields::working_objects, &JsonFields::names, &JsonFields::labels,
                                       &JsonFields::agreement, &JsonFields::object_names};
  const auto& names = omittable_json_fields();
  for (std::size_t f = 0; f < names.size(); ++f) {
    if (names[f] != name) continue;
    fields.*members[f] = false;
    return true;
  }
  // An unknown name leaves the fields unchanged, and the caller learns of it from the result.
  return false;
}

void write_json(const Explanation& e, const std::function<void(std::string_view)>& write,
                const JsonFields& fields) {
  JsonOut out(write);
  const std::size_t n = e.working();
  const std::size_t p = e.variables();
  // The only top-level key without a comma before it. Later sections get theirs from key(), so any
  // of them can be left out without breaking the punctuation.
  out.raw("{").key("file", true).text(e.file);
  out.key("objects").integer(e.objects);
  out.key("variables").integer(static_cast<std::int64_t>(p));
  out.key("clusters").integer(e.clusters);
  if (fields.working_objects)
    out.key("working_objects").integers(n, [&](std::size_t i) { return e.result.working_rows[i] + 1; });
  out.key("subsampled").boolean(e.subsampled());
  if (fields.names) {
    out.key("names").raw("[");
    for (std::size_t k = 0; k < p; ++k) out.raw(k > 0 ? "," : "").text(e.name(k));
    out.raw("]");
  }
  if (fields.labels) {
    out.key("labels").raw("[");
    // One inner array per variable, holding its labels in the order of the working objects.
    for (std::size_t k = 0; k < p; ++k) {
      if (k > 0) out.raw(",");
      out.integers(n, [&](std::size_t i) { return e.label(i, k); });
    }
    out.raw("]");
  }
  if (fields.agreement) {
    out.key("agreement").raw("[");
    for (std::size_t q = 0; q < p; ++q) {
      out.raw(q > 0 ? ",[" : "[");
      for (std::size_t r = 0; r < p; ++r) {
        out.raw(r > 0 ? "," : "");
        if (q == r) {
          out.raw("null");
        } else {
          out.real(e.agreement(q, r));
        }
      }
      out.raw("]");
    }
    out.raw("]");
  }
  out.key("ranking").raw("[");
  for (std::size_t rank = 0; rank < p; ++rank) {
    // at_rank gives a position; number() and name() turn it into what the reader sees.
    const std::size_t k = e.at_rank(rank);
    out.raw(rank > 0 ? ",{" : "{").key("rank", true).integer(static_cast<std::int64_t>(rank) + 1);
    out.key("variable").integer(e.number(k)).key("name").text(e.name(k));
    // Ranks count from 0 here and from 1 in the output: with three kept variables, ranks 0 to 2
    // are marked and written as 1 to 3.
    out.key("topri").real(e.total_at_rank(rank)).key("kept").boolean(rank < e.kept_count());
    write_chance_of_entry(out, e, k);
    out.raw("}");
  }
  // The headline selection and the largest-gap cut can differ, so both lists are written; the kept
  // flags above follow the gap cut.
  out.raw("]").key("selected");
  write_numbers(out, e, e.result.selected);
  out.key("gap_cut");
  write_numbers(out, e, e.result.kept);
  out.key("largest_gap").real(e.result.largest_drop);
  write_chance_facts(out, e);
  // Left out before the screening, and left aside by it, each with why.
  out.key("copies").raw("[");
  for (std::size_t c = 0; c < e.result.copies.size(); ++c) {
    // Both members are input columns from 0, not positions among the screened variables, hence
    // column_name() and + 1 instead of name() and number().
    const Copy& copy = e.result.copies[c];
    out.raw(c > 0 ? ",{" : "{").key("variable", true).integer(copy.variable + 1);
    out.key("name").text(e.column_name(copy.variable)).key("copy_of").integer(copy.copy_of + 1);
    out.key("copy_of_name").text(e.column_name(copy.copy_of)).raw("}");
  }
  const ConstantColumns constant = constant_columns(e);
  out.raw("]").key("constant_variables").raw("[");
  for (std::size_t c = 0; c < constant.columns.size(); ++c) {
    out.raw(c > 0 ? ",{" : "{").key("variable", true).integer(constant.columns[c] + 1);
    out.key("name")
        .text(e.column_name(constant.columns[c]))
        .key("left_out")
        .boolean(constant.left_out)
        .raw("}");
  }
  out.raw("]").key("nan_totals").raw("[");
  // Variables without a reason are skipped, so the comma cannot depend on k: if only position 2
  // has one, its entry is still the first.
  bool first_nan = true;
  for (std::size_t k = 0; k < p; ++k) {
    const std::string why = nan_total_reason(e, k);
    if (why.empty()) continue;
    out.raw(first_nan ? "{" : ",{").key("variable", true).integer(e.number(k));
    out.key("name").text(e.name(k)).key("why").text(why).raw("}");
    first_nan = false;
  }
  out.raw("]");
  // The objects' names, when the table gave them, one per object.
  if (!e.row_names.empty() && fields.object_names) {
    out.key("object_names").raw("[");
    for (std::size_t i = 0; i < e.row_names.size(); ++i) out.raw(i > 0 ? "," : "").text(e.row_names[i]);
    out.raw("]");
  }
  out.key("warnings").raw("[");
  for (std::size_t w = 0; w < e.warnings.size(); ++w) out.raw(w > 0 ? "," : "").text(e.warnings[w]);
  out.raw("]").key("notices").raw("[");
  for (std::size_t m = 0; m < e.notices.size(); ++m) out.raw(m > 0 ? "," : "").text(e.notices[m]);
  out.raw("]");
  // With no files written the key is absent, not an empty object.
  if (!e.outputs.empty()) {
    out.key("outputs").raw("{");
    for (std::size_t o = 0; o < e.outputs.size(); ++o)
      out.key(e.outputs[o].first, o == 0).text(e.outputs[o].second);
    out.raw("}");
  }
  out.raw("}");
  // Delivers what is left below the block size; for a short result this is the only call of the
  // function.
  out.flush();
}

std::string json_line(const Explanation& e, const JsonFields& fields) {
  std::string line;
  // Appending copies each piece, as it must, since the writer reuses its buffer.
  write_json(
      e, [&line](std::string_view piece) { line += piece; }, fields);
  return line;
}

}  // namespace varscreen::explain
