#pragma once
// Fixed-capacity tables indexed from 1, so that code reads like the
// formulas of the method: cent(j, k) is cluster j, variable k.
//
// Storage is row-major: the entries of one row (one object, one cluster)
// are contiguous, which is the order every distance and cost loop walks.
// Indices are checked by assert in debug and sanitizer builds; release
// builds trust the callers, which bound every loop by the capacities.

#include <array>
#include <cassert>
#include <cstddef>

namespace varscreen {

template <class T, int N>
struct Table1 {
  static constexpr int capacity = N;
  std::array<T, N> data{};

  constexpr T& operator()(int i) {
    assert(i >= 1 && i <= N);
    return data[static_cast<std::size_t>(i - 1)];
  }
  constexpr const T& operator()(int i) const {
    assert(i >= 1 && i <= N);
    return data[static_cast<std::size_t>(i - 1)];
  }
  constexpr void fill(const T& value) { data.fill(value); }
};

template <class T, int Rows, int Cols>
struct Table2 {
  static constexpr int rows = Rows;
  static constexpr int cols = Cols;
  std::array<T, static_cast<std::size_t>(Rows) * Cols> data{};

  constexpr T& operator()(int i, int j) {
    assert(i >= 1 && i <= Rows && j >= 1 && j <= Cols);
    return data[static_cast<std::size_t>(i - 1) * Cols + static_cast<std::size_t>(j - 1)];
  }
  constexpr const T& operator()(int i, int j) const {
    assert(i >= 1 && i <= Rows && j >= 1 && j <= Cols);
    return data[static_cast<std::size_t>(i - 1) * Cols + static_cast<std::size_t>(j - 1)];
  }
  // Pointer to the first entry of row i (1-based), for loops over a row.
  constexpr T* row(int i) {
    assert(i >= 1 && i <= Rows);
    return data.data() + static_cast<std::size_t>(i - 1) * Cols;
  }
  constexpr const T* row(int i) const {
    assert(i >= 1 && i <= Rows);
    return data.data() + static_cast<std::size_t>(i - 1) * Cols;
  }
  constexpr void fill(const T& value) { data.fill(value); }
};

}  // namespace varscreen
