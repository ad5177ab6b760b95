#pragma once
// Test data sets made from a seed: a planted cluster structure in the first
// variables, noise in the others, as CLUSDAT or CSV text.

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

namespace varscreen::testing {

struct GeneratedData {
  int nobj = 0;
  int nvar = 0;
  int ncl = 0;
  std::vector<double> values;  // object by object
};

enum class ValueKind {
  Continuous,  // three decimals, planted groups in half of the variables
  Likert,      // whole numbers 1..5: many ties
};

inline GeneratedData generate_data(std::uint64_t seed, int nobj, int nvar, int ncl, ValueKind kind) {
  GeneratedData data{nobj, nvar, ncl, {}};
  std::uint64_t state = seed * 6364136223846793005ULL + 1442695040888963407ULL;
  const auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) / 9007199254740992.0;  // [0, 1)
  };
  for (int i = 0; i < nobj; ++i) {
    const int group = i % 3;
    for (int j = 0; j < nvar; ++j) {
      const bool structured = j < (nvar + 1) / 2;
      double value = 0.0;
      if (kind == ValueKind::Likert) {
        value =
            structured ? 1 + 2 * group + static_cast<int>(next() * 1.6) : 1 + static_cast<int>(next() * 5);
        if (value > 5) value = 5;
      } else {
        const double raw = structured ? 4.0 * group + 1.5 * next() : 12.0 * next();
        value = static_cast<double>(static_cast<std::int64_t>(raw * 1000)) / 1000;
      }
      data.values.push_back(value);
    }
  }
  return data;
}

inline std::string number_text(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

inline std::string clusdat_text(const GeneratedData& data) {
  std::string text =
      std::to_string(data.nobj) + " " + std::to_string(data.nvar) + " " + std::to_string(data.ncl) + "\n";
  for (int i = 0; i < data.nobj; ++i) {
    for (int j = 0; j < data.nvar; ++j) {
      text += number_text(data.values[static_cast<std::size_t>(i * data.nvar + j)]);
      text += j + 1 < data.nvar ? " " : "\n";
    }
  }
  return text;
}

// With a header row of the given names (none: no header row).
inline std::string csv_text(const GeneratedData& data, const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t j = 0; j < names.size(); ++j) text += (j > 0 ? "," : "") + names[j];
  if (!names.empty()) text += "\r\n";
  for (int i = 0; i < data.nobj; ++i) {
    for (int j = 0; j < data.nvar; ++j) {
      text += number_text(data.values[static_cast<std::size_t>(i * data.nvar + j)]);
      text += j + 1 < data.nvar ? "," : "\r\n";
    }
  }
  return text;
}

}  // namespace varscreen::testing
