/*
 * Turns a finished screening into one JSON object. The per-object, per-pair and per-rank results
 * are gathered into arrays first and then moved into an object that keeps its keys in order of
 * insertion. The screening's accessors count from 1, and so do the numbers written out.
 */
#include "explain/json_report.hpp"

#include <nlohmann/json.hpp>

namespace varscreen::explain {

std::string json_line(const Explanation& e) {
  using Json = nlohmann::ordered_json;
  const Screening& result = *e.result;
  const int nvar = e.header.nvar;

  Json working = Json::array();
  for (int i = 1; i <= result.working_objects; ++i) working.push_back(result.input_object(i));

  Json labels = Json::array();
  for (int v = 1; v <= nvar; ++v) {
    Json column = Json::array();
    for (int i = 1; i <= result.working_objects; ++i) column.push_back(result.labels(i, v));
    labels.push_back(std::move(column));
  }

  Json agreement = Json::array();
  for (int q = 1; q <= nvar; ++q) {
    Json row = Json::array();
    // NaN is written as null by the library, like the diagonal.
    for (int r = 1; r <= nvar; ++r) row.push_back(q == r ? Json(nullptr) : Json(result.agreement(q, r)));
    agreement.push_back(std::move(row));
  }

  Json ranking = Json::array();
  Json selected = Json::array();
  for (int rank = 1; rank <= nvar; ++rank) {
    // A variable number from 1, while names is indexed from 0: variable 3 has its name at index 2.
    const int variable = result.ranking.order(rank);
    // The kept variables are the first kept_count ranks, so selected fills up best first.
    const bool kept = rank <= result.kept_count;
    ranking.push_back(Json{{"rank", rank},
                           {"variable", variable},
                           {"name", e.names[static_cast<std::size_t>(variable - 1)]},
                           {"topri", result.ranking.topri(rank)},
                           {"kept", kept}});
    if (kept) selected.push_back(variable);
  }

  Json object{{"file", e.file},
              {"objects", e.header.nobj},
              {"variables", nvar},
              {"clusters", e.header.ncl},
              {"working_objects", std::move(working)},
              {"subsampled", e.subsampled()},
              {"names", e.names},
              {"labels", std::move(labels)},
              {"agreement", std::move(agreement)},
              {"ranking", std::move(ranking)},
              {"selected", std::move(selected)}};
  // The objects' names, when the table gave them, one per object.
  if (!e.row_names.empty()) object["object_names"] = e.row_names;
  // Indent -1 puts everything on one line; the library's default error handler would throw on
  // invalid UTF-8 instead of replacing it.
  return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace varscreen::explain
