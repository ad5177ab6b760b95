#pragma once
// Connecting a file to a unit: read-write with creation, falling back to
// read-only, then to write-only with creation. Never truncates.

#include <string>

#include "core/unique_fd.hpp"

namespace varscreen {

enum class UnitAction { ReadWrite, Read, Write };

struct OpenedUnit {
  UniqueFd fd;
  UnitAction action = UnitAction::ReadWrite;
};

// Throws IoError(statement, unit, "", message) when no mode succeeds, with
// "Permission denied trying to open file '%s'", "File '%s' does not exist",
// "'%s' is a directory" or the platform's text.
OpenedUnit open_unit(const std::string& name, int unit, int statement);

}  // namespace varscreen
