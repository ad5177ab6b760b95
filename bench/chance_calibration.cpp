// The calibration of the chance level by simulation (not a timed test):
// many data sets of pure noise and of planted structure are screened, and
// the table says how often the p-values of noise variables fall below
// 0.05, 0.01 and 0.001 (with 99 % binomial limits around the nominal
// count), how often a data set of noise selects anything, and, for planted
// structure, how often each structured variable is selected beyond chance
// and kept by the largest-gap cut, and how many noise variables are
// selected.
//
//   chance_calibration [DATASETS [THREADS [noise|planted|all [N:P:K]]]]
//
// DATASETS (default 1000) per setting, the settings cheapest first (or
// the one noise setting N:P:K); the tables are Markdown on standard
// output, a row written as soon as its setting has finished.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "varscreen/varscreen.hpp"

namespace {

struct Setting {
  std::size_t n;
  std::size_t p;
  std::int32_t k;
  std::size_t planted;  // structured variables (the first ones)
  double separation;    // between the planted groups' means, in noise sd
};

struct Tally {
  // Noise variables' p-values below 0.05, 0.01, 0.001, of `tests`.
  std::int64_t tests = 0;
  std::int64_t below[3] = {0, 0, 0};
  // The squares of each data set's counts below the three levels: the
  // p-values of one data set are dependent (they share its partitions),
  // which widens the spread of the counts beyond the binomial's.
  double squares[3] = {0.0, 0.0, 0.0};
  std::int64_t datasets = 0;
  std::int64_t selecting = 0;       // data sets that select a noise variable
  std::int64_t structured = 0;      // structured variables seen
  std::int64_t selected = 0;        // ... selected beyond chance
  std::int64_t kept = 0;            // ... above the largest gap
  std::int64_t noise_selected = 0;  // noise variables selected
  // Data sets whose largest-gap cut keeps exactly the structured
  // variables, and the structured variables selected in them.
  std::int64_t cut_right = 0;
  std::int64_t selected_where_cut_right = 0;
  std::int64_t refused = 0;
};

std::vector<double> simulate(const Setting& s, std::uint64_t seed) {
  std::mt19937_64 engine(seed * 0x9e3779b97f4a7c15ULL + s.n * 131 + s.p * 7 +
                         static_cast<std::uint64_t>(s.k));
  std::normal_distribution<double> noise(0.0, 1.0);
  std::uniform_int_distribution<int> group(0, 2);
  std::vector<double> values(s.n * s.p);
  for (std::size_t i = 0; i < s.n; ++i) {
    const double g = static_cast<double>(group(engine));
    for (std::size_t j = 0; j < s.p; ++j)
      values[i * s.p + j] = (j < s.planted ? s.separation * g : 0.0) + noise(engine);
  }
  return values;
}

Tally run(const Setting& s, int datasets, int threads) {
  std::vector<Tally> parts(static_cast<std::size_t>(threads));
  std::atomic<int> next{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      varscreen::Screener screener;
      Tally& tally = parts[static_cast<std::size_t>(t)];
      varscreen::ScreenOptions options;
      options.working_objects = varscreen::WorkingObjects::all;
      options.stability_resamples = 0;
      for (int d = next++; d < datasets; d = next++) {
        const std::vector<double> values = simulate(s, static_cast<std::uint64_t>(d));
        const auto outcome = screener.screen(varscreen::MatrixView::row_major(values, s.p), s.k, options);
        if (!outcome) {
          ++tally.refused;
          continue;
        }
        ++tally.datasets;
        bool any_noise = false;
        const std::int64_t before[3] = {tally.below[0], tally.below[1], tally.below[2]};
        for (std::size_t j = 0; j < s.p; ++j) {
          const bool chosen = std::find(outcome->selected.begin(), outcome->selected.end(),
                                        static_cast<std::int64_t>(j)) != outcome->selected.end();
          if (j < s.planted) {
            ++tally.structured;
            tally.selected += chosen ? 1 : 0;
            tally.kept += std::find(outcome->kept.begin(), outcome->kept.end(),
                                    static_cast<std::int64_t>(j)) != outcome->kept.end()
                              ? 1
                              : 0;
            continue;
          }
          const double pv = outcome->p_values[j];
          if (std::isnan(pv)) continue;
          ++tally.tests;
          tally.below[0] += pv <= 0.05 ? 1 : 0;
          tally.below[1] += pv <= 0.01 ? 1 : 0;
          tally.below[2] += pv <= 0.001 ? 1 : 0;
          tally.noise_selected += chosen ? 1 : 0;
          any_noise = any_noise || chosen;
        }
        tally.selecting += any_noise ? 1 : 0;
        for (int a = 0; a < 3; ++a) {
          const auto here = static_cast<double>(tally.below[a] - before[a]);
          tally.squares[a] += here * here;
        }
        if (s.planted > 0 && outcome->kept.size() == s.planted &&
            std::all_of(outcome->kept.begin(), outcome->kept.end(),
                        [&](std::int64_t k) { return k < static_cast<std::int64_t>(s.planted); })) {
          ++tally.cut_right;
          for (const std::int64_t k : outcome->selected)
            tally.selected_where_cut_right += k < static_cast<std::int64_t>(s.planted) ? 1 : 0;
        }
      }
    });
  }
  for (auto& worker : workers) worker.join();
  Tally total;
  for (const Tally& part : parts) {
    total.tests += part.tests;
    for (int a = 0; a < 3; ++a) {
      total.below[a] += part.below[a];
      total.squares[a] += part.squares[a];
    }
    total.datasets += part.datasets;
    total.selecting += part.selecting;
    total.structured += part.structured;
    total.selected += part.selected;
    total.kept += part.kept;
    total.noise_selected += part.noise_selected;
    total.refused += part.refused;
    total.cut_right += part.cut_right;
    total.selected_where_cut_right += part.selected_where_cut_right;
  }
  return total;
}

// "0.0512 (0.0470-0.0530) ok": the observed share, the 99 % binomial
// limits around the nominal share (normal approximation), and whether
// the share lies at or below the upper limit.
std::string against_nominal(std::int64_t count, std::int64_t tests, double nominal) {
  const double share = tests > 0 ? static_cast<double>(count) / static_cast<double>(tests) : NAN;
  const double sd = std::sqrt(nominal * (1.0 - nominal) / static_cast<double>(tests));
  char text[96];
  std::snprintf(text, sizeof text, "%.4f (%.4f-%.4f)%s", share, std::max(0.0, nominal - 2.576 * sd),
                nominal + 2.576 * sd, share <= nominal + 2.576 * sd ? "" : " **over**");
  return text;
}

// One row of the noise table or of the planted table.
void print_row(const Setting& s, const Tally& t) {
  // On standard error: the variance of the data sets' counts over the
  // binomial's, for each level (1: the p-values behave as independent).
  std::fprintf(stderr, "n %zu p %zu k %d planted %zu separation %.1f: spread over the binomial's", s.n, s.p,
               s.k, s.planted, s.separation);
  for (int a = 0; a < 3; ++a) {
    const auto d = static_cast<double>(t.datasets);
    const double per_set = static_cast<double>(t.tests) / d;
    const double share = static_cast<double>(t.below[a]) / static_cast<double>(t.tests);
    const double mean = static_cast<double>(t.below[a]) / d;
    const double variance = (t.squares[a] - d * mean * mean) / (d - 1.0);
    std::fprintf(stderr, " %.2f", variance / (per_set * share * (1.0 - share)));
  }
  std::fprintf(stderr, "\n");
  if (s.planted == 0) {
    std::printf("| %zu | %zu | %d | %lld | %lld | %s | %s | %s | %.4f |\n", s.n, s.p, s.k,
                static_cast<long long>(t.datasets), static_cast<long long>(t.tests),
                against_nominal(t.below[0], t.tests, 0.05).c_str(),
                against_nominal(t.below[1], t.tests, 0.01).c_str(),
                against_nominal(t.below[2], t.tests, 0.001).c_str(),
                static_cast<double>(t.selecting) / static_cast<double>(t.datasets));
    return;
  }
  std::printf("| %zu | %zu | %zu | %d | %.1f | %lld | %.3f | %.3f | %.3f | %.3f | %s | %.4f | %.4f |\n", s.n,
              s.p, s.planted, s.k, s.separation, static_cast<long long>(t.datasets),
              static_cast<double>(t.selected) / static_cast<double>(t.structured),
              static_cast<double>(t.kept) / static_cast<double>(t.structured),
              static_cast<double>(t.cut_right) / static_cast<double>(t.datasets),
              t.cut_right > 0 ? static_cast<double>(t.selected_where_cut_right) /
                                    static_cast<double>(static_cast<std::int64_t>(s.planted) * t.cut_right)
                              : NAN,
              against_nominal(t.below[0], t.tests, 0.05).c_str(),
              static_cast<double>(t.noise_selected) / static_cast<double>(t.datasets),
              static_cast<double>(t.selecting) / static_cast<double>(t.datasets));
}

// Every setting, cheapest first (the screening and the permutations grow
// as n p^2, the moments as p^3), so that a run cut short has the most rows.
std::vector<Setting> settings_cheapest_first(const std::string& which) {
  std::vector<Setting> settings;
  if (which == "noise" || which == "all") {
    for (const std::size_t p : {8, 20, 100}) {
      for (const std::size_t n : {50, 200, 2000}) {
        for (const std::int32_t k : {2, 5, 10}) settings.push_back({n, p, k, 0, 0.0});
      }
    }
  }
  if (which == "planted" || which == "all") {
    for (const double separation : {0.5, 1.0, 2.0, 3.0, 4.0}) {
      for (const std::size_t n : {100, 500}) settings.push_back({n, 20, 3, 4, separation});
    }
  }
  auto cost = [](const Setting& s) {
    const auto n = static_cast<double>(s.n);
    const auto p = static_cast<double>(s.p);
    return n * p * p + p * p * p + static_cast<double>(s.k);
  };
  std::stable_sort(settings.begin(), settings.end(),
                   [&](const Setting& a, const Setting& b) { return cost(a) < cost(b); });
  return settings;
}

}  // namespace

// A row is written as soon as its setting has finished; the two tables'
// rows (9 and 13 columns) may interleave.
int main(int argc, char** argv) {
  const int datasets = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int threads = argc > 2 ? std::atoi(argv[2]) : 2;
  const std::string which = argc > 3 ? argv[3] : "all";
  std::vector<Setting> settings = settings_cheapest_first(which);
  if (argc > 4) {
    // N:P:K: that noise setting alone.
    const std::string only = argv[4];
    std::size_t n = 0;
    std::size_t p = 0;
    int k = 0;
    if (std::sscanf(only.c_str(), "%zu:%zu:%d", &n, &p, &k) != 3) {
      std::fprintf(stderr, "the fourth argument is N:P:K\n");
      return 2;
    }
    settings = {Setting{n, p, k, 0, 0.0}};
  }
  std::printf(
      "| n | p | k | data sets | noise p-values | p <= 0.05 | p <= 0.01 | p <= 0.001 | data sets selecting "
      "|\n"
      "|---|---|---|---|---|---|---|---|---|\n");
  std::printf(
      "| n | p | structured | k | separation | data sets | selected beyond chance | kept by the gap cut | "
      "cut exactly right | selected where the cut is right | noise p <= 0.05 | noise selected per data set | "
      "data sets selecting noise |\n"
      "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  std::fflush(stdout);
  for (const Setting& s : settings) {
    print_row(s, run(s, datasets, threads));
    std::fflush(stdout);
  }
  return 0;
}
