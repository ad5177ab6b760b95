// The library's warnings in varscreen-explain's terms: variables by their
// column number from 1 and their name, the program's own option.

#include "explain/report/warning_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace varscreen::explain {
namespace {

// Builds a warning with the lists the caller passes, both empty by default. The counts and the
// other lists a code may need (objects, drawn, asked, partners, rows) are set on the result
// afterwards.
Warning make_warning(WarningCode code, std::vector<std::int64_t> variables = {},
                     std::vector<std::int32_t> formed = {}) {
  Warning w;
  w.code = code;
  // A marker text: only the last case, which names no variables, expects it back. A code that
  // wrongly fell through to the library's message would fail on this string.
  w.message = "the library's own text";
  w.variables = std::move(variables);
  w.formed = std::move(formed);
  return w;
}

// Variables are stored as indices from 0 and printed from 1, so index 2 must come out as "3
// (weight)". The tab in the fourth name must come out as a backslash and a t.
TEST(WarningText, NamesTheVariablesByNumberFromOneAndName) {
  // Column 1 is named only by its number (as in a CLUSDAT file); a name
  // with a control character is shown printable.
  const std::vector<std::string> names = {"1", "height", "weight", "a\tb"};
  Warning drawn = make_warning(WarningCode::subsample_drawn);
  drawn.objects = 600;
  drawn.drawn = 100;
  // The formed counts run parallel to the variables: index 0 formed 2 clusters and index 2 formed
  // 1, hence "1: 2, 3 (weight): 1".
  Warning fewer = make_warning(WarningCode::fewer_clusters_formed, {0, 2}, {2, 1});
  fewer.asked = 3;
  // Two more than the twenty variables a text lists by name, so the case must end in "and 2 more".
  std::vector<std::int64_t> many;
  for (std::int64_t k = 0; k < 22; ++k) many.push_back(k);
  const std::vector<std::string> many_names(22, "x");
  // Partners also run parallel to the variables: index 2 pairs with 1 and index 3 with 0, giving
  // "3 (weight) copy of 2 (height)" and "4 (a\tb) copy of 1".
  Warning copies = make_warning(WarningCode::copies_grouped, {2, 3});
  copies.partners = {1, 0};
  Warning identical = make_warning(WarningCode::identical_partitions, {0});
  identical.partners = {2};
  // The text gives just how many rows there are, "(2 objects)", not which ones.
  Warning decided = make_warning(WarningCode::margin_decided_objects, {1});
  decided.rows = {4, 9};
  // Here drawn counts shuffles rather than objects. The smallest p-value quoted is one over the
  // shuffles plus one: 1/(2020 + 1) = 1/2021.
  Warning budget = make_warning(WarningCode::chance_level_approximate, {0, 1});
  budget.drawn = 2020;

  // Each case carries its own column names, since the long list needs 22 of them while the others
  // share four.
  struct Case {
    const char* name;
    Warning warning;
    std::vector<std::string> names;
    std::string text;
  };
  // Texts are compared whole, so a change of wording, punctuation or the joining of a list ("1, 3
  // (weight) and 4") has to be made here too.
  const Case cases[] = {
      {"draw", drawn, names,
       "the working objects are the method's fixed draw of 100 of the 600 objects (more than 500); "
       "--working-objects=all clusters every row"},
      {"one constant, named", make_warning(WarningCode::constant_variables, {1}), names,
       "constant on the working objects: variable 2 (height); such a variable puts every object in one "
       "cluster and agrees with no other (0, and 0/0 = NaN with another constant one)"},
      {"constants, numbered and named", make_warning(WarningCode::constant_variables_dropped, {0, 2, 3}),
       names, "constant on the working objects and left out: variables 1, 3 (weight) and 4 (a\\tb)"},
      {"fewer clusters", fewer, names,
       "2 variables formed fewer than the 3 clusters asked (variable: clusters): 1: 2, 3 (weight): 1"},
      {"past twenty", make_warning(WarningCode::constant_variables_dropped, many), many_names,
       "constant on the working objects and left out: variables 1 (x), 2 (x), 3 (x), 4 (x), 5 (x), 6 (x), "
       "7 (x), 8 (x), 9 (x), 10 (x), 11 (x), 12 (x), 13 (x), 14 (x), 15 (x), 16 (x), 17 (x), 18 (x), 19 (x), "
       "20 (x) and 2 more"},
      {"copies", copies, names,
       "copies left out (the same values up to units and rounding, |r| >= 1 - the copy tolerance; variable "
       "copy of variable): 3 (weight) copy of 2 (height), 4 (a\\tb) copy of 1; --keep-copies screens them "
       "all"},
      {"identical partitions", identical, names,
       "these variables group the objects identically though their values are not copies, so each adds an "
       "agreement of 1 to the other's TOPRI: 1 & 3 (weight)"},
      {"small values", make_warning(WarningCode::small_values, {1, 2}), names,
       "variables 2 (height) and 3 (weight): the values span so little that the relocation's fixed margin "
       "(1.0e-8 on squared distances) is not small beside them, so the margin, not the data, decided the "
       "clusters; --scale standardises the variables"},
      {"objects the margin placed", decided, names,
       "variable 2 (height): an object is nearer another cluster's mean than its own by at most the "
       "relocation's fixed margin (1.0e-8 on squared distances): the margin, not the data, placed it (2 "
       "objects)"},
      {"large values", make_warning(WarningCode::large_values, {0}), names,
       "variable 1: the values are so large that squared distances overflow, so the comparisons that place "
       "the objects no longer see the data; --scale standardises the variables"},
      {"permutation budget", budget, names,
       "the permutation budget (2020 shuffles a variable, fewer than asked) limits the resolution of the "
       "p-value of variables 1 and 2 (height): it is no smaller than 1/2021 unless Cantelli's bound gives "
       "less; still valid, but more shuffles could make it smaller; --permutation-budget raises the "
       "resolution"},
      {"no variables named", make_warning(WarningCode::nan_agreements), names, "the library's own text"},
  };
  // A mismatch doesn't end the loop; the case name in the output tells which text differed.
  for (const Case& c : cases) EXPECT_EQ(warning_text(c.warning, c.names), c.text) << c.name;
}

}  // namespace
}  // namespace varscreen::explain
