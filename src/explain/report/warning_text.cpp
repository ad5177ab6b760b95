/*
 * Turns a screening warning into one line of text for the reader. A switch on the warning's code
 * picks the wording, and the helpers fill in the variables, as a plain list, with their cluster
 * counts or paired with their partners. Columns in a warning count from 0 and index `names`
 * directly, while the text shows them from 1. Codes with no wording here end in the message that
 * the warning itself carries.
 */
#include "explain/report/warning_text.hpp"

#include <cstddef>
#include <cstdint>

#include "explain/input/printable.hpp"
#include "explain/report/number_text.hpp"

namespace varscreen::explain {

namespace {

// As many variables as a warning line can name before "and N more".
constexpr std::size_t kNamedAtMost = 20;

// "3 (height)", or "3" for a column named only by its number.
std::string variable_text(std::int64_t column, const std::vector<std::string>& names) {
  // Columns count from 0, the text from 1: column 2 is shown as "3".
  std::string number = std::to_string(column + 1);
  const auto at = static_cast<std::size_t>(column);
  // The bounds test must come first, since names[at] is read only when it fails. A negative column
  // has become a huge std::size_t by now, so it also ends here. With 3 names, column 5 gives plain
  // "6".
  if (at >= names.size() || names[at] == number) return number;
  return number + " (" + printable(names[at], 24) + ")";
}

// Only a list of exactly one takes the singular; an empty one gives "variables " with nothing
// after it.
std::string variable_list(const std::vector<std::int64_t>& columns, const std::vector<std::string>& names) {
  std::string text = columns.size() == 1 ? "variable " : "variables ";
  const std::size_t named = columns.size() <= kNamedAtMost ? columns.size() : kNamedAtMost;
  for (std::size_t k = 0; k < named; ++k) {
    // " and " goes before the last name only when the list is complete: columns 0, 1, 2 without
    // names give "variables 1, 2 and 3". A cut list keeps to commas, because its "and" comes with
    // the count of the rest.
    if (k > 0) text += (k + 1 == named && named == columns.size()) ? " and " : ", ";
    text += variable_text(columns[k], names);
  }
  // With 23 columns, 20 are named and the text ends in " and 3 more".
  if (named < columns.size()) text += " and " + std::to_string(columns.size() - named) + " more";
  return text;
}

// variables[k] and formed[k] describe the same variable, so the two vectors must keep the same
// order. Variables 3 and 5 with 2 and 4 clusters end the text as "3: 2, 5: 4".
std::string fewer_clusters_text(const Warning& warning, const std::vector<std::string>& names) {
  const std::size_t count = warning.variables.size();
  std::string text = std::to_string(count) + (count == 1 ? " variable" : " variables") +
                     " formed fewer than the " + std::to_string(warning.asked) +
                     " clusters asked (variable: clusters): ";
  const std::size_t named = count <= kNamedAtMost ? count : kNamedAtMost;
  // The second bound keeps formed[k] in range if that vector is the shorter one.
  for (std::size_t k = 0; k < named && k < warning.formed.size(); ++k) {
    if (k > 0) text += ", ";
    text += variable_text(warning.variables[k], names) + ": " + std::to_string(warning.formed[k]);
  }
  if (named < count) text += " and " + std::to_string(count - named) + " more";
  return text;
}

// "3 (in) of 1 (cm), 4 of 1 (cm)": each variable with its partner.
std::string pairs_text(const Warning& warning, const std::vector<std::string>& names, const char* joint) {
  std::string text;
  const std::size_t count = warning.variables.size();
  const std::size_t named = count <= kNamedAtMost ? count : kNamedAtMost;
  // partners[k] belongs to variables[k], and the loop stops at the shorter of the two. `joint`
  // brings its own spaces, as nothing is added around it.
  for (std::size_t k = 0; k < named && k < warning.partners.size(); ++k) {
    if (k > 0) text += ", ";
    text += variable_text(warning.variables[k], names) + joint + variable_text(warning.partners[k], names);
  }
  if (named < count) text += " and " + std::to_string(count - named) + " more";
  return text;
}

}  // namespace

std::string warning_text(const Warning& warning, const std::vector<std::string>& names) {
  // There is no default label, so a compiler that checks switches over enums can point out a new
  // code that has no case here.
  switch (warning.code) {
    case WarningCode::subsample_drawn:
      return "the working objects are the method's fixed draw of " + std::to_string(warning.drawn) +
             " of the " + std::to_string(warning.objects) +
             " objects (more than 500); --working-objects=all clusters every row";
    case WarningCode::constant_variables:
      return "constant on the working objects: " + variable_list(warning.variables, names) +
             "; such a variable puts every object in one cluster and agrees with no other (0, and 0/0 = NaN "
             "with another constant one)";
    case WarningCode::constant_variables_dropped:
      return "constant on the working objects and left out: " + variable_list(warning.variables, names);
    case WarningCode::fewer_clusters_formed:
      return fewer_clusters_text(warning, names);
    // The variable left out comes first and the one it copies second: variable column 2 with
    // partner column 0 reads "3 copy of 1".
    case WarningCode::copies_grouped:
      return "copies left out (the same values up to units and rounding, |r| >= 1 - the copy tolerance; "
             "variable copy of variable): " +
             pairs_text(warning, names, " copy of ") + "; --keep-copies screens them all";
    case WarningCode::identical_partitions:
      return "these variables group the objects identically though their values are not copies, so each "
             "adds an agreement of 1 to the other's TOPRI: " +
             pairs_text(warning, names, " & ");
    case WarningCode::small_values:
      return variable_list(warning.variables, names) +
             ": the values span so little that the relocation's fixed margin (1.0e-8 on squared "
             "distances) is not small beside them, so the margin, not the data, decided the clusters; "
             "--scale standardises the variables";
    // The count in brackets is the number of entries in `rows`, not of variables, and its singular
    // or plural follows that number.
    case WarningCode::margin_decided_objects:
      return variable_list(warning.variables, names) +
             ": an object is nearer another cluster's mean than its own by at most the relocation's fixed "
             "margin (1.0e-8 on squared distances): the margin, not the data, placed it (" +
             std::to_string(warning.rows.size()) + (warning.rows.size() == 1 ? " object" : " objects") + ")";
    case WarningCode::large_values:
      return variable_list(warning.variables, names) +
             ": the values are so large that squared distances overflow, so the comparisons that place the "
             "objects no longer see the data; --scale standardises the variables";
    // The braces give `text` a scope of its own; without them the later case labels would jump
    // past its initialisation, which C++ does not allow.
    case WarningCode::nothing_beyond_chance: {
      std::string text = "no variable agrees with the others beyond chance (adjusted p-value below " +
                         short_text(warning.level, 3) + "): nothing is selected and --kept writes nothing";
      // For this code `variables` holds what the largest gap would have kept, not what was
      // selected. When it is empty the clause is left out.
      if (!warning.variables.empty())
        text += "; the largest gap alone would keep " + variable_list(warning.variables, names);
      return text;
    }
    // `drawn` is the number of shuffles made for a variable. The data as observed count as one
    // more arrangement, hence the + 1: 999 shuffles allow no p-value below 1/1000.
    case WarningCode::chance_level_approximate:
      return "the permutation budget (" + std::to_string(warning.drawn) +
             " shuffles a variable, fewer than asked) limits the resolution of the p-value of " +
             variable_list(warning.variables, names) + ": it is no smaller than 1/" +
             std::to_string(warning.drawn + 1) +
             " unless Cantelli's bound gives less; still valid, but more shuffles could make it smaller; "
             "--permutation-budget raises the resolution";
    // These codes are listed so that the switch names them openly; they leave it for the return of
    // the library's message below.
    case WarningCode::chance_level_not_computed:
    case WarningCode::clusters_not_below_objects:
    case WarningCode::incomplete_rows_dropped:
    case WarningCode::nan_agreements:
    case WarningCode::all_totals_nan:
    case WarningCode::small_largest_gap:
      break;
  }
  // The library's own text names no variable and no option.
  return warning.message;
}

}  // namespace varscreen::explain
