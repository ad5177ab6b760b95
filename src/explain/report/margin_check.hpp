#pragma once
// Whether the relocation's fixed margin, not the data, decided where
// objects went.
//
// The K-means relocation moves an object only to a cluster nearer by more
// than a fixed 1.0e-8 on squared distances. On data of a small scale (the
// iris measurements times 1e-5, say) that margin dwarfs every distance and
// the scan order decides: every object stays in, or falls into, the first
// cluster. On data of an ordinary scale it changes nothing.

#include <string>
#include <vector>

namespace varscreen::explain {

struct Explanation;

// The margin of the relocation on squared distances.
inline constexpr double kRelocationMargin = 1.0e-8;

// One warning per kind, naming the variables: those whose working values
// span so little that squared distances between them are not large beside
// the margin (range^2 below 1e4 margins), and those with an object nearer
// another (non-empty) cluster's final mean than its own, by less than the
// margin. Nothing for data where the margin decided nothing.
std::vector<std::string> margin_warnings(const Explanation& explanation);

}  // namespace varscreen::explain
