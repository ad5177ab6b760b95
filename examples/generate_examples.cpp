// Writes the example data sets shipped in examples/:
//
//   demo/CLUSDAT   240 objects, 8 variables, 3 clusters wanted. Variables 1
//                  to 4 share one planted three-group structure: objects
//                  1..80, 81..160 and 161..240 lie around 2, 6 and 10 on each
//                  of them (a deviation of about 0.8). Variables 5 to 8 are
//                  noise, spread evenly over 0..12 with no groups at all.
//   large/CLUSDAT  1200 objects, 6 variables, 4 clusters wanted, with the
//                  same kind of plant: variables 1 to 3 share four groups,
//                  variables 4 to 6 are noise. Above 500 objects the program
//                  clusters a fixed subsample of 100 of them.
//
// The structured variables come first, so that the ranking the program
// finds can be checked by eye. The generator uses only the exactly
// specified std::mt19937 engine and its own arithmetic, so the same files
// come out on every platform.
//
// Usage: generate_examples <examples directory>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace {

// Uniform value in [0, 1) from the raw engine output.
double uniform(std::mt19937& engine) {
  return static_cast<double>(engine()) / 4294967296.0;
}

// Approximately normal deviate: the sum of twelve uniforms, less six.
double deviate(std::mt19937& engine) {
  double sum = 0.0;
  for (int i = 0; i < 12; ++i) sum += uniform(engine);
  return sum - 6.0;
}

void append_value(std::string& line, double value) {
  std::array<char, 32> text{};
  const auto result =
      std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 3);
  line.push_back(' ');
  line.append(text.data(), result.ptr);
}

struct Plan {
  const char* file;
  int nobj;
  int nvar;
  int ncl;
  int structured;  // variables 1..structured carry the groups
  double spread;   // deviation of a structured value around its group centre
  std::uint32_t seed;
};

bool write_example(const std::string& directory, const Plan& plan) {
  std::mt19937 engine(plan.seed);
  std::ofstream out(directory + "/" + plan.file, std::ios::binary | std::ios::trunc);
  out << plan.nobj << ' ' << plan.nvar << ' ' << plan.ncl << '\n';
  const int group_size = plan.nobj / plan.ncl;
  for (int i = 0; i < plan.nobj; ++i) {
    const int group = i / group_size < plan.ncl ? i / group_size : plan.ncl - 1;
    const double centre = 2.0 + 4.0 * group;
    std::string line;
    for (int j = 0; j < plan.nvar; ++j) {
      const double top = 4.0 * plan.ncl;
      const double value =
          j < plan.structured ? centre + plan.spread * deviate(engine) : top * uniform(engine);
      append_value(line, value);
    }
    out << line.substr(1) << '\n';
  }
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: generate_examples <examples directory>\n", stderr);
    return 2;
  }
  const std::string directory = argv[1];
  const Plan demo{"demo/CLUSDAT", 240, 8, 3, 4, 0.8, 20261215U};
  const Plan large{"large/CLUSDAT", 1200, 6, 4, 3, 0.8, 1200U};
  if (!write_example(directory, demo) || !write_example(directory, large)) {
    std::fputs("generate_examples: cannot write the example files\n", stderr);
    return 1;
  }
  return 0;
}
