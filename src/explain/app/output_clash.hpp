#pragma once
// The check, before anything is written, that no output would overwrite an
// input or another output.

#include <optional>
#include <string>
#include <vector>

namespace varscreen::explain {

// Why the outputs cannot be written, or nothing when they can: an output
// that is the same file as an input (same device and inode, or the same
// path once made absolute and its links followed), or two outputs that
// are the same file. "-" (standard input or output) is never compared.
std::optional<std::string> output_clash(const std::vector<std::string>& inputs,
                                        const std::vector<std::string>& outputs);

}  // namespace varscreen::explain
