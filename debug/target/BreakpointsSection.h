// The Kyv breakpoints in the project file: the section "[BREAKPOINTS]", one line per breakpoint
// in list order, "file;line;address" with the file relative to the project folder and the numbers
// in decimal (the listing line is not kept). The project file's reader and writer own the
// section's place in the file and its header; they hand the lines over and take them back.
#pragma once
#include "debug/target/KyvBreakpointList.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

inline constexpr std::string_view BreakpointsSectionName = "[BREAKPOINTS]";

// The section's lines (without the header).
std::vector<std::string> FormatBreakpointLines(const KyvBreakpointList& breakpoints, std::string_view projectFolder);

// Adds a breakpoint for every line up to the first that begins with "[" (nothing where one
// exists at that address; an empty number is none). The count of lines read.
size_t ReadBreakpointLines(std::span<const std::string> lines, std::string_view projectFolder,
                           KyvBreakpointList& breakpoints);

} // namespace qor
