/*
 * Assembles the whole picture report as one HTML string from an Explanation, which it only reads.
 * html_page writes the head with its policy and stylesheet, then the header, the tiles of counts,
 * the finding, the notices and three chart sections whose markup comes from the chart functions.
 * The helpers return finished markup, or an empty string when there is nothing to tell, so the
 * page appends their results without testing them. Text that comes from the input goes through
 * html_escape before it is joined to markup. The class names written here and by the chart
 * functions must match the stylesheet's selectors.
 */
#include "explain/html/html_report.hpp"

#include "explain/html/html_escape.hpp"
#include "explain/html/html_sections.hpp"
#include "explain/html/svg_text.hpp"
#include "explain/report/left_out.hpp"
#include "explain/report/number_text.hpp"

namespace varscreen::explain {

namespace {

// The raw string ends only at its own css delimiter, so quotes and brackets inside the rules need
// no escaping. Order matters: the media blocks follow the base rules because, at equal
// specificity, the later rule wins. The bars (.ranking-wide) and the list (.ranking-list) are a
// pair: the list is hidden by default, the two swap at 700px and below, and the print block swaps
// them back. Print stays last because a printed page can be narrow enough to match the 700px block
// as well.
constexpr const char* kStyle = R"css(
:root { --ink: #1d2733; --muted: #5f6b7a; --line: #d8dee6; --kept: #1f5fa8; --dropped: #aab4c0;
        --cut: #c8102e; --paper: #ffffff; --ground: #f4f6f9; }
* { box-sizing: border-box; }
body { margin: 0; background: var(--ground); color: var(--ink);
       font: 15px/1.45 "DejaVu Sans", "Helvetica Neue", Arial, sans-serif; }
main { max-width: 1200px; margin: 0 auto; padding: 28px 32px 48px; }
header h1 { margin: 0 0 2px; font-size: 26px; font-weight: 600; overflow-wrap: break-word; }
header p { margin: 0 0 18px; color: var(--muted); }
dl.facts { display: grid; grid-template-columns: repeat(auto-fit, minmax(150px, 1fr)); gap: 12px;
           margin: 0 0 24px; }
dl.facts div { background: var(--paper); border: 1px solid var(--line); border-radius: 8px; padding: 10px 14px; }
dl.facts dt { font-size: 12px; text-transform: uppercase; letter-spacing: .06em; color: var(--muted); }
dl.facts dd { margin: 2px 0 0; font-size: 20px; font-weight: 600; }
dl.facts dd small { display: block; font-size: 12px; font-weight: 400; color: var(--muted); }
section { background: var(--paper); border: 1px solid var(--line); border-radius: 10px;
          padding: 18px 22px 20px; margin: 0 0 24px; }
section h2 { margin: 0 0 4px; font-size: 19px; }
section > p { margin: 0 0 12px; color: var(--muted); max-width: 900px; }
.chart { overflow-x: auto; }
.ranking-list, .scroll-hint { display: none; }
.ranking-list { list-style: none; margin: 8px 0 0; padding: 0; font-variant-numeric: tabular-nums; }
.ranking-list li { display: grid; grid-template-columns: 2.2em minmax(0, 1fr) auto; gap: 2px 8px;
                   padding: 5px 0; border-bottom: 1px solid #eef1f4; align-items: baseline; }
.ranking-list .rank { color: var(--muted); }
.ranking-list .name { overflow-wrap: anywhere; }
.ranking-list .name .variable { color: var(--muted); font-size: 13px; }
.ranking-list .value { color: var(--muted); white-space: nowrap; }
.ranking-list .bar-track { grid-column: 2 / 4; height: 8px; background: #f0f2f5; border-radius: 4px; }
.ranking-list .bar-fill { display: block; height: 8px; background: var(--dropped); border-radius: 4px; }
.ranking-list li.kept .name { font-weight: 600; }
.ranking-list li.kept .value { color: var(--kept); font-weight: 600; }
.ranking-list li.kept .bar-fill { background: var(--kept); }
.ranking-list li.cut { display: block; border-bottom: 2px dashed var(--cut); color: var(--cut); font-size: 12px;
                       font-weight: 600; text-align: right; padding: 2px 0; }
svg { display: block; width: 100%; height: auto; font-family: inherit; }
svg text { font-size: 13px; fill: var(--ink); }
svg .tick { font-size: 11px; fill: var(--muted); }
svg .axis-title { font-size: 12px; fill: var(--muted); }
svg .rank { fill: var(--muted); font-variant-numeric: tabular-nums; }
svg .name.kept { font-weight: 600; }
svg .value { font-variant-numeric: tabular-nums; fill: var(--muted); }
svg .value.kept { fill: var(--kept); font-weight: 600; }
svg .value.no-total { fill: var(--cut); }
svg .grid { stroke: #e7ebf0; stroke-width: 1; }
svg .chance { fill: #e3e7ec; }
section.finding { border-left: 5px solid var(--muted); }
section.finding h2 { color: var(--ink); }
svg .axis { stroke: #7b8794; stroke-width: 1; }
svg .bar { fill: var(--dropped); }
svg .profile-line { fill: none; stroke: var(--kept); stroke-width: 2; }
svg .bar.kept { fill: var(--kept); }
svg .cut { stroke: var(--cut); stroke-width: 2; stroke-dasharray: 6 4; }
svg .cut-label { fill: var(--cut); font-size: 12px; font-weight: 600; }
svg .cell { stroke: #ffffff; stroke-width: 1; }
svg .cell.diag, svg .diag-swatch { fill: #eceff3; }
svg .cell-value { font-size: 12px; font-variant-numeric: tabular-nums; pointer-events: none; }
svg .cell-value.small { font-size: 11px; }
svg .cell-value.light { fill: #ffffff; }
svg .strip-ground { fill: #f7f8fa; stroke: var(--line); }
.strips { display: grid; grid-template-columns: 1fr 1fr; gap: 14px 22px; }
.strip-card { border: 1px solid var(--line); border-radius: 8px; padding: 10px 12px 8px; break-inside: avoid; }
.strip-card.kept { border-left: 4px solid var(--kept); }
.strip-card h3 { margin: 0 0 6px; font-size: 15px; font-weight: 600; overflow-wrap: break-word; }
svg.strip { height: 46px; }
.strip-ends { display: flex; justify-content: space-between; margin: -2px 0 0; font-size: 11px;
              color: var(--muted); font-variant-numeric: tabular-nums; }
.strip-card h3 .rank { display: inline-block; min-width: 24px; color: var(--muted); }
.strip-card h3 .variable { font-weight: 400; color: var(--muted); font-size: 13px; }
.badge { background: var(--kept); color: #fff; font-size: 11px; padding: 1px 7px; border-radius: 9px;
         vertical-align: 2px; font-weight: 600; }
ul.clusters { list-style: none; margin: 6px 0 0; padding: 0; display: flex; flex-wrap: wrap; gap: 2px 14px;
              font-size: 12px; color: var(--muted); font-variant-numeric: tabular-nums; }
.swatch { display: inline-block; width: 10px; height: 10px; border-radius: 2px; margin-right: 4px; }
.note { margin: 4px 0 0; font-size: 12px; color: var(--cut); }
section.notice { border-left: 4px solid var(--cut); }
section.notice.reading { border-left-color: var(--muted); }
section.notice ul { margin: 6px 0 0; padding-left: 20px; }
section.notice li { overflow-wrap: break-word; }
.more { margin: 8px 0 0; color: var(--muted); font-size: 13px; }
svg image { image-rendering: pixelated; }
footer { color: var(--muted); font-size: 12px; overflow-wrap: break-word; }
@media (max-width: 700px) {
  main { padding: 16px 10px 32px; }
  header h1 { font-size: 21px; }
  section { padding: 14px 12px 16px; }
  .strips { grid-template-columns: 1fr; }
  .ranking-wide { display: none; }
  .ranking-list, .scroll-hint { display: block; }
  .scroll-hint { margin: 6px 0 0; font-size: 12px; color: var(--muted); }
  /* The edge of a chart that scrolls shows a shadow where more of it lies. */
  .chart { background: linear-gradient(to right, var(--paper) 30%, rgba(255, 255, 255, 0)) left / 24px 100%
             no-repeat local,
           linear-gradient(to left, var(--paper) 30%, rgba(255, 255, 255, 0)) right / 24px 100% no-repeat local,
           radial-gradient(farthest-side at 0 50%, rgba(0, 0, 0, .22), transparent) left / 12px 100% no-repeat scroll,
           radial-gradient(farthest-side at 100% 50%, rgba(0, 0, 0, .22), transparent) right / 12px 100% no-repeat
             scroll; }
}
@media print {
  @page { size: A4; margin: 14mm; }
  body { background: #fff; font-size: 10pt; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  main { max-width: none; padding: 0; }
  dl.facts { grid-template-columns: repeat(5, 1fr); }
  section { border: none; padding: 0; margin: 0 0 14pt; break-inside: avoid; }
  section.strips-section { break-inside: auto; }
  .strips { grid-template-columns: 1fr 1fr; }
  .ranking-list, .scroll-hint { display: none; }
  .ranking-wide { display: block; }
}
)css";

// Builds one tile of the facts grid, a dt and dd pair in a div. The three strings go into the
// markup as they are, so a caller that passes text from the input must escape it first; the
// callers below pass fixed words and formatted numbers. An empty note leaves out the small element
// rather than writing an empty line.
std::string fact(const std::string& term, const std::string& value, const std::string& note = "") {
  std::string html = "<div><dt>" + term + "</dt><dd>" + value;
  if (!note.empty()) html += "<small>" + note + "</small>";
  return html + "</dd></div>";
}

// The tiles follow a fixed order. Five appear for every data set, and up to three more depend on
// what was measured or left out, so the grid holds between five and eight.
std::string facts(const Explanation& e) {
  std::string html = "<dl class=\"facts\">";
  html += fact("Objects", std::to_string(e.objects));
  // The working objects are the ones the strips draw. The note tells a reader why this count may
  // be lower than the tile before it.
  html += fact("Working objects", std::to_string(e.working()),
               e.subsampled() ? "the method's fixed draw (--working-objects=all takes every one)"
                              : "all objects, no subsample");
  html += fact("Variables", std::to_string(e.variables()));
  html += fact("Clusters", std::to_string(e.clusters), "per variable");
  // Selected and kept are different counts. With 12 variables, 5 above the gap and 3 of those with
  // an adjusted p-value below the level, this tile reads "3 of 12" and the next one "5 of 12".
  // Without a chance measurement there is no p-value to judge by, so the tile is dropped instead
  // of showing a zero.
  if (e.chance_measured()) {
    html += fact("Selected beyond chance",
                 std::to_string(e.selected_count()) + " of " + std::to_string(e.variables()),
                 "above the largest gap, adjusted p-value below " + short_text(e.result.level, 3));
  }
  // The cut needs no chance measurement, so this tile stands outside the condition above.
  html +=
      fact("Above the largest gap", std::to_string(e.kept_count()) + " of " + std::to_string(e.variables()),
           "the method's cut in TOPRI (drop " + shown_fixed(e.result.largest_drop, 4) + ")");
  // The resample count is the tile's value and the size of each half goes into the note, both
  // taken from the stability result.
  if (e.stability_measured()) {
    html += fact("Stability", std::to_string(e.result.stability.resamples) + " halves",
                 "of " + std::to_string(e.result.stability.objects) + " working objects each");
  }
  const std::size_t copies = e.result.copies.size();
  const ConstantColumns constant = constant_columns(e);
  // Constant columns count here only when they were really left out; otherwise the list may have
  // entries and the tile must still add none.
  const std::size_t constants = constant.left_out ? constant.columns.size() : 0;
  // The value is the sum and the note splits it: 2 copies and 1 constant give "3" with "2 copies,
  // 1 constant: see the warnings". One copy alone gives "1 copy: see the warnings", since the
  // comma is written only after a first part.
  if (copies + constants > 0) {
    std::string what;
    if (copies > 0) what += std::to_string(copies) + (copies == 1 ? " copy" : " copies");
    if (constants > 0) what += (what.empty() ? "" : ", ") + std::to_string(constants) + " constant";
    html += fact("Left out", std::to_string(copies + constants), what + ": see the warnings");
  }
  return html + "</dl>";
}

// The result when no variable is selected beyond chance: stated as what
// the data show, not as a failure of the screening.
std::string nothing_beyond_chance(const Explanation& e) {
  // All three conditions guard the claim in the text: chance must have been measured, no variable
  // may be selected, and there must be at least two variables, since a single one has no other to
  // agree with. Variables above the gap do not prevent the finding: 4 kept and 0 selected still
  // gives it.
  if (!e.chance_measured() || e.selected_count() > 0 || e.variables() < 2) return "";
  return "<section class=\"finding\" id=\"finding\"><h2>Nothing beyond chance</h2><p>No variable agrees "
         "with the others more than its own values, shuffled over the objects, would (adjusted p-value "
         "below " +
         short_text(e.result.level, 3) +
         " for none above the largest gap). These variables share no cluster structure that this screening "
         "can "
         "tell from chance: that is the result, and no variable is passed on as selected. The largest-gap "
         "cut "
         "below still ranks them, as the method does, but its order is what noise alone gives.</p></section>";
}

// The warnings, then what the reading guessed or left out, where a reader
// sees them before the charts: a shared page hides nothing stderr told.
std::string notices(const Explanation& e) {
  // The two lists are independent, and each section is written only if its list has an entry, so
  // no heading stands over an empty list. With both empty the result is an empty string.
  std::string html;
  if (!e.warnings.empty()) {
    html += "<section class=\"notice\" id=\"warnings\"><h2>Read with care</h2><ul>";
    for (const std::string& warning : e.warnings) html += "<li>" + html_escape(warning) + "</li>";
    html += "</ul></section>";
  }
  if (!e.notices.empty()) {
    // The second class keeps the box of section.notice but turns its red left border grey, which
    // sets remarks on the reading apart from warnings.
    html += "<section class=\"notice reading\" id=\"notices\"><h2>How the input was read</h2><ul>";
    for (const std::string& notice : e.notices) html += "<li>" + html_escape(notice) + "</li>";
    html += "</ul></section>";
  }
  return html;
}

}  // namespace

std::string html_page(const Explanation& e) {
  // Escaped once and used for the title, the heading and the footer; use this copy, not e.file,
  // wherever the name is shown.
  const std::string file = html_escape(e.file);
  // The charset comes before any text so that the check mark and non-ASCII names are decoded as
  // UTF-8.
  std::string html = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">";
  // Nothing is fetched and nothing runs, whatever the page holds.
  html +=
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
      "img-src data:\">";
  // Without this, a phone lays the page out at a wide virtual width and the 700px rules do not
  // apply.
  html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">";
  // The policy above must allow inline styles, both for this style element and for the style
  // attributes that set bar widths and swatch colours.
  html += "<title>varscreen-explain: " + file + "</title><style>" + std::string(kStyle) +
          "</style></head><body><main>";
  html += "<header><h1>" + file + "</h1><p>Variable screening by varscreen-explain " +
          "(the same results as varscreen, shown)</p></header>";
  html += facts(e);
  // The finding and the notices come before the charts, so the verdict on chance is read before a
  // ranking that noise could have ordered.
  html += nothing_beyond_chance(e);
  html += notices(e);

  // A worked case of the terms explained here: with 5 variables a TOPRI sums 4 indices, so it is
  // at most 4. If the chance mean is 0.1 and the standard deviation 0.05, the grey band runs from
  // 0.0 to 0.2, and a total of 0.4 has z = 6.
  html +=
      "<section id=\"ranking\"><h2>Ranking</h2><p>Each variable's TOPRI: the sum of the adjusted Rand "
      "indices between its partition and every other variable's. Variables that share a cluster "
      "structure come first. The dashed line is the largest-gap cut. The grey band on each row spans the "
      "totals that the variable reaches by chance about 95 % of the time (its labels shuffled over the "
      "objects: mean plus or minus two standard deviations); z says how many standard deviations the total "
      "lies above that chance level, p is the adjusted p-value and freq the share of random halves of the "
      "objects that select the variable. The variables in blue, marked \u2713, are selected: above the "
      "cut and beyond chance.</p>";
  html += ranking_chart(e) + "</section>";

  html +=
      "<section id=\"agreement\"><h2>Agreement between variables</h2><p>The adjusted Rand index of every "
      "pair of partitions, variables in rank order (1: the same grouping; 0: no more agreement than "
      "chance; below 0: less). Blocks of red show groups of variables that share one structure.</p>";
  html += agreement_heat_map(e) + scroll_hint() + "</section>";

  // The class strips-section lets print break this section across pages, where other sections are
  // kept whole; each card still avoids a break inside itself.
  html +=
      "<section id=\"clusters\" class=\"strips-section\"><h2>Clusters of each variable</h2><p>Each "
      "working object's value on the variable, coloured by the cluster the variable alone puts it in "
      "(Ward agglomeration, then K-means); the triangles mark the cluster means. Below: each cluster's "
      "size and mean.</p>";
  // Up to 24 variables all get a card. Beyond that the number is the kept count plus 4, held
  // between 24 and 60 and to the number of variables: 100 variables with 30 kept give 34 cards and
  // a line saying so.
  html += cluster_strips(e) + "</section>";

  // Counts all objects, not the working ones, so on a subsample it exceeds the number the strips
  // draw.
  html += "<footer>" + file + ": " + std::to_string(e.objects) + " objects, " +
          std::to_string(e.variables()) + " variables, " + std::to_string(e.clusters) + " clusters.</footer>";
  html += "</main></body></html>\n";
  return html;
}

}  // namespace varscreen::explain
