// The ranking as a list for a narrow screen: every shown variable's rank,
// name, TOPRI, adjusted p-value and selection mark on the screen's own
// width, where the chart of bars would have to scroll to show its values.
// The mark and the colour are the headline selection's, as on the chart:
// the largest-gap cut alone is the line between the rows.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "explain/html/html_escape.hpp"
#include "explain/html/html_sections.hpp"
#include "explain/report/number_text.hpp"

namespace varscreen::explain {

std::string ranking_list(const Explanation& e, std::size_t shown) {
  double longest = 0.0;
  for (std::size_t rank = 0; rank < shown; ++rank) {
    const double total = e.total_at_rank(rank);
    if (std::isfinite(total)) longest = std::max(longest, std::abs(total));
  }
  const std::size_t kept = e.kept_count();
  std::string html = "<ol class=\"ranking-list\" aria-label=\"TOPRI of every variable in rank order\">";
  for (std::size_t rank = 0; rank < shown; ++rank) {
    const std::size_t k = e.at_rank(rank);
    const double total = e.total_at_rank(rank);
    const bool is_selected = e.is_selected(k);
    if (rank == kept && kept > 0) html += "<li class=\"cut\">largest gap: the cut</li>";
    const std::string name = e.named(k) ? html_escape(e.name(k)) + " <span class=\"variable\">(" +
                                              std::to_string(e.number(k)) + ")</span>"
                                        : "variable " + std::to_string(e.number(k));
    const double share = std::isfinite(total) && longest > 0 ? std::max(total, 0.0) / longest * 100.0 : 0.0;
    char width[16];
    (void)std::snprintf(width, sizeof width, "%.1f", share);
    std::string value = shown_fixed(total, 4);
    if (e.chance_measured() && std::isfinite(e.result.p_adjusted[k]))
      value += "  p " + short_text(e.result.p_adjusted[k], 2);
    if (is_selected) value += " \u2713";
    html += is_selected ? "<li class=\"kept\">" : "<li>";
    html += "<span class=\"rank\">" + std::to_string(rank + 1) + "</span>";
    html += "<span class=\"name\">" + name + "</span>";
    html += "<span class=\"value\">" + value + "</span>";
    html += "<span class=\"bar-track\"><span class=\"bar-fill\" style=\"width:";
    html += width;
    html += "%\"></span></span></li>";
  }
  return html + "</ol>";
}

}  // namespace varscreen::explain
