// The long-column rule of cluster/ward_long.hpp, straight: a stable sort,
// then at every merge a scan of every pair of neighbouring runs.

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

#include "reference/routines.hpp"

namespace varscreen::reference {

// Works on runs, stretches of neighbours in value order, and joins the cheapest two until few
// enough are left. The values must not be empty, as the middle one is read without a check.
std::vector<double> long_ward_centroids(const std::vector<double>& values, int target) {
  const std::size_t n = values.size();
  std::vector<std::size_t> by_rank(n);
  std::iota(by_rank.begin(), by_rank.end(), std::size_t{0});
  std::stable_sort(by_rank.begin(), by_rank.end(),
                   [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
  // Zeros of either sign are one value, +0.
  const double centre = values[by_rank[n / 2]] + 0.0;
  // The sum is of members less the centre, so a mean needs the centre added back.
  struct Run {
    double sum;
    double count;
    std::size_t smallest;
  };
  std::vector<Run> runs;
  runs.reserve(n);
  for (const std::size_t p : by_rank) runs.push_back({(values[p] + 0.0) - centre, 1.0, p});
  // A target below 1 counts as 1, so each scan has at least two runs.
  while (runs.size() > static_cast<std::size_t>(std::max(target, 1))) {
    std::size_t best = 0;
    double best_cost = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
      const double na = runs[i].count;
      const double nb = runs[i + 1].count;
      const double d = runs[i + 1].sum / nb - runs[i].sum / na;
      double cost = ((na * nb) / (na + nb)) * (d * d);
      // The negated test catches NaN as well as infinity; the capped cost still beats the infinite
      // start, so a pair is always found.
      if (!(cost <= std::numeric_limits<double>::max())) cost = std::numeric_limits<double>::max();
      // Strictly less, so the leftmost of equally cheap pairs is merged.
      if (cost < best_cost) {
        best_cost = cost;
        best = i;
      }
    }
    runs[best] = {runs[best].sum + runs[best + 1].sum, runs[best].count + runs[best + 1].count,
                  std::min(runs[best].smallest, runs[best + 1].smallest)};
    // Erasing in place keeps the runs in value order.
    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(best) + 1);
  }
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.smallest < b.smallest; });
  std::vector<double> centroids;
  centroids.reserve(runs.size());
  for (const Run& r : runs) centroids.push_back(centre + r.sum / r.count);
  return centroids;
}

}  // namespace varscreen::reference
