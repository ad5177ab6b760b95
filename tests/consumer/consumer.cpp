// Screens a small data set through the installed headers and library: two
// variables that share a grouping, one that groups otherwise, and a
// refusal. Prints the ranking and exits 0 only when all is as expected.

#include <cstdio>
#include <varscreen/varscreen.hpp>
#include <vector>

int main() {
  // Objects 0-3 low, 4-7 high on variables 0 and 1; variable 2 alternates.
  const std::vector<double> values = {
      1.0, 10.0, 0.0, 1.2, 10.5, 5.0, 0.9, 9.8,  0.1, 1.1, 10.2, 5.1,
      7.0, 30.0, 0.2, 7.3, 30.4, 5.2, 6.9, 29.7, 0.3, 7.1, 30.1, 5.3,
  };
  const auto data = varscreen::MatrixView::row_major(values, 3);
  varscreen::ScreenOptions options;
  options.threads = 2;
  const auto outcome = varscreen::screen(data, 2, options);
  if (!outcome) {
    std::fprintf(stderr, "refused: %s\n", outcome.refusal().message.c_str());
    return 1;
  }
  for (const varscreen::RankedVariable& v : outcome->ranking)
    std::printf("variable %lld total %.6f\n", static_cast<long long>(v.variable), v.total);
  const bool shared_first =
      outcome->ranking.size() == 3 && outcome->ranking[2].variable == 2 && outcome->agreement_of(0, 1) == 1.0;

  const auto refused = varscreen::screen(data, 21);
  const bool refusal_seen =
      !refused && refused.refusal().code == varscreen::RefusalCode::clusters_out_of_range;
  return shared_first && refusal_seen ? 0 : 1;
}
