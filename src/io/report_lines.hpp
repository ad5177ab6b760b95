#pragma once
// The two line formats of the report, without their line end.

#include <cstdint>
#include <string>

namespace varscreen {

// "(I5,' VARIABLE ',I5,' TOPRI ',F10.6)": 37 characters.
std::string ranking_line(std::int32_t rank, std::int32_t variable, double topri);

// "(' TIME = ',F8.2)": 16 characters.
std::string time_line(double seconds);

}  // namespace varscreen
