// The method's rule over the rows that take part: up to 500 of them are
// all clustered, from more the fixed draw picks 100. With no row left out
// the candidates are the input rows themselves, and the draw is the batch
// program's to the row.

#include "run/working_objects.hpp"

#include <span>
#include <string>

#include "core/capacities.hpp"
#include "run/refusals.hpp"
#include "run/screening_warnings.hpp"
#include "run/view_check.hpp"
#include "sampling/subsample.hpp"

namespace varscreen {

namespace {

std::vector<std::int64_t> method_draw(const std::vector<std::int64_t>& candidates, DrawTables& draw) {
  // The stream comes from a fixed seed, so it is generated at the first draw that needs it and
  // reused after that without changing any pick.
  if (!draw.stream_ready) {
    generate_stream(draw.stream);
    draw.stream_ready = true;
  }
  const auto count = static_cast<std::int32_t>(candidates.size());
  // One flag per candidate, as draw_objects requires; it clears them itself, so flags left from an
  // earlier draw do no harm.
  draw.drawn.resize(candidates.size());
  std::vector<std::int32_t> picks(kSubsampleSize);
  draw_objects(count, draw.stream, draw.drawn, picks);
  std::vector<std::int64_t> rows;
  rows.reserve(picks.size());
  // Picks count from 1 and number the candidates, not the input rows. If row 1 was left out and
  // the candidates begin 0, 2, 3, pick 2 becomes input row 2.
  for (const std::int32_t pick : picks) rows.push_back(candidates[static_cast<std::size_t>(pick) - 1]);
  return rows;
}

}  // namespace

Outcome<WorkingObjectChoice> choose_working_objects(const MatrixView& data, const ScreenOptions& options,
                                                    DrawTables& draw) {
  WorkingObjectChoice choice;
  if (data.rows() < 2) {
    return refusal(RefusalCode::too_few_objects,
                   std::to_string(data.rows()) + " object; at least 2 are needed");
  }

  const std::vector<std::uint8_t> complete = complete_rows(data);
  std::vector<std::int64_t> candidates;
  std::vector<std::int64_t> dropped;
  candidates.reserve(data.rows());
  for (std::size_t i = 0; i < data.rows(); ++i) {
    if (complete[i] != 0) {
      candidates.push_back(static_cast<std::int64_t>(i));
    } else if (!options.drop_incomplete_rows) {
      // Without drop_incomplete_rows the first incomplete row ends the choice, so the refusal
      // names the lowest such row.
      return non_finite_refusal(data, i);
    } else {
      dropped.push_back(static_cast<std::int64_t>(i));
    }
  }
  if (!dropped.empty()) choice.warnings.push_back(incomplete_rows_warning(dropped, data.rows()));
  // Counted again because dropping rows can leave too few: 10 rows of which 9 are incomplete
  // passed the first test but stop here.
  if (candidates.size() < 2) {
    return refusal(RefusalCode::too_few_objects, std::to_string(candidates.size()) + " of the " +
                                                     std::to_string(data.rows()) +
                                                     " rows are complete; at least 2 are needed");
  }

  // Asking for all objects bypasses the draw, so the count meets a limit of its own and is refused
  // beyond it, not reduced.
  if (options.working_objects == WorkingObjects::all) {
    const std::size_t capacity = limits().max_working_objects;
    if (candidates.size() > capacity) {
      return refusal(RefusalCode::too_large, std::to_string(candidates.size()) +
                                                 " working objects when every object is one; at most " +
                                                 std::to_string(capacity) + " are allowed");
    }
    choice.rows = std::move(candidates);
  } else if (candidates.size() <= static_cast<std::size_t>(kMaxWorkingObjects)) {
    // Exactly 500 candidates are all kept, in input order; 501 go to the draw, which returns 100
    // in the order drawn.
    choice.rows = std::move(candidates);
  } else {
    choice.rows = method_draw(candidates, draw);
    choice.warnings.push_back(subsample_warning(candidates.size(), choice.rows.size()));
  }
  return choice;
}

}  // namespace varscreen
