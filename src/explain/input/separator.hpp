#pragma once
// The separator of a table's cells, forced or found from its first lines.

#include <optional>
#include <string>
#include <string_view>

namespace varscreen::explain {

enum class Separator {
  Comma,      // R's write.csv, pandas' to_csv
  Semicolon,  // spreadsheets in a locale whose decimal mark is a comma
  Tab,        // TSV writers, R's write.table(sep = "\t")
  Blanks,     // runs of blanks: numpy's savetxt, R's write.table
  Other,      // any other one character, given with --sep (TableLayout::other_separator)
};

// The separator among the four that splits the non-empty lines of `text`
// (the first lines of a table, the last one possibly cut) into the same
// number of cells, more than one, allowing the first line one cell short
// (a header above a column of row names). When several do, the first of
// tab, semicolon, comma, blanks (a comma inside a semicolon table is the
// decimal mark; a blank may sit inside a name). When none does, the one
// that splits the first line into the most cells; a table of one column is
// read with commas.
Separator detect_separator(std::string_view text);

// "comma", "semicolon", "tab", "blanks" or "the given character".
std::string separator_name(Separator separator);

// The separator a --sep value names: a name above, or the character itself
// ("," ";" "\t" " "), "pipe" or any other one character (Other); nothing
// for any other value.
std::optional<Separator> separator_from_text(std::string_view text);

}  // namespace varscreen::explain
