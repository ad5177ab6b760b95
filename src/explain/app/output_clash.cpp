#include "explain/app/output_clash.hpp"

#include <sys/stat.h>

#include <filesystem>

namespace varscreen::explain {

namespace {

namespace fs = std::filesystem;

struct FileIdentity {
  std::string path;  // absolute, links followed where they exist
  bool exists = false;
  bool regular = false;  // a regular file, or a name not taken yet
  dev_t device = 0;
  ino_t inode = 0;
};

FileIdentity identify(const std::string& path) {
  FileIdentity identity;
  std::error_code error;
  const fs::path resolved = fs::weakly_canonical(path, error);
  identity.path = error ? fs::absolute(path, error).lexically_normal().string() : resolved.string();
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    identity.exists = true;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.regular = S_ISREG(info.st_mode);
  } else {
    identity.regular = true;
  }
  return identity;
}

bool same_file(const FileIdentity& a, const FileIdentity& b) {
  if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
  return a.path == b.path;
}

}  // namespace

std::optional<std::string> output_clash(const std::vector<std::string>& inputs,
                                        const std::vector<std::string>& outputs) {
  // The inputs are looked up only once an output could replace a file:
  // a batch of many inputs written to a device or a pipe only would
  // otherwise pay a path resolution for each before the first is read.
  std::optional<std::vector<std::pair<std::string, FileIdentity>>> identified;
  const auto input_files = [&]() -> const std::vector<std::pair<std::string, FileIdentity>>& {
    if (!identified) {
      identified.emplace();
      for (const std::string& input : inputs) {
        if (input != "-") identified->emplace_back(input, identify(input));
      }
    }
    return *identified;
  };
  std::vector<std::pair<std::string, FileIdentity>> output_files;
  for (const std::string& output : outputs) {
    if (output == "-") continue;
    const FileIdentity identity = identify(output);
    // Writing to a device or a FIFO replaces nothing.
    if (!identity.regular) continue;
    for (const auto& [input, input_identity] : input_files()) {
      if (same_file(identity, input_identity))
        return std::string(output)
            .append(": is an input too (")
            .append(input)
            .append("); it would be overwritten");
    }
    for (const auto& [earlier, earlier_identity] : output_files) {
      if (same_file(identity, earlier_identity))
        return std::string(output).append(": is the same file as the output ").append(earlier);
    }
    output_files.emplace_back(output, identity);
  }
  return std::nullopt;
}

}  // namespace varscreen::explain
