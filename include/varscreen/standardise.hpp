#pragma once
// The one definition of a standardised variable, used by the screening
// under ScreenOptions::scale and by every door that shows the values as
// screened.

#include <span>

namespace varscreen {

// Replaces each value x by (x - m) / s, where m is the mean of the values
// (their sum in order, divided by their count n) and s their sample
// standard deviation (the sum of squared deviations from m, in order,
// divided by n - 1, then its square root). Where the squares overflow or
// vanish (values beyond about 1e154 or below about 1e-154), s is taken as
// a * sqrt(sum ((x - m) / a)^2 / (n - 1)) with a the largest |x - m|, and
// where the sum overflows, m as the sum of x / n. Values with s = 0 (a
// constant variable), a single value, or values holding NaN or an
// infinity are left as they are.
//
// The screening standardises over the working objects, the rows it
// clusters, so that the same variable gives the same standardised values
// whichever rows are left out or drawn elsewhere.
void standardise(std::span<double> values) noexcept;

}  // namespace varscreen
