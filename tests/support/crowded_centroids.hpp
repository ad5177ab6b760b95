#pragma once
// Centroids of one column placed so that their distances from x crowd
// around one value: equal, a fraction of the relocation's margin apart, a
// few margins apart, or a last bit apart, with NaN, infinite and huge ones
// mixed in. The nearest-centroid tests draw their hardest cases from it.

#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <vector>

namespace varscreen::test_support {

inline std::vector<double> crowded_centroids(std::mt19937_64& random, int ncl, double x) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  std::vector<double> c(static_cast<std::size_t>(ncl));
  const double base = std::ldexp(1.0, static_cast<int>(random() % 40) - 30);
  for (double& cj : c) {
    double offset = base;
    switch (random() % 8) {
      case 0:
        break;
      case 1:
        offset = base + static_cast<double>(random() % 7) * 0.3e-8;
        break;
      case 2:
        offset = base * (1.0 + static_cast<double>(random() % 5) * 0x1p-52);
        break;
      case 3:
        offset = base + static_cast<double>(random() % 100) * 1e-9;
        break;
      case 4:
        offset = std::sqrt(base * base + static_cast<double>(random() % 4) * 1e-8);
        break;
      case 5:
        offset = random() % 4 == 0 ? kNaN : (random() % 2 ? kInf : 1e200);
        break;
      default:
        offset = base * static_cast<double>(1 + random() % 3);
        break;
    }
    cj = random() % 2 ? x + offset : x - offset;
  }
  return c;
}

}  // namespace varscreen::test_support
