// The table as source text for the active view: a head comment naming the formula, the range
// and the format, then a C array or an assembler label with data lines, eight samples a line
// with the line's sample indices in a comment. Lines end in CR LF.
#pragma once
#include "tools/tables/TableSamples.h"

#include <string>

namespace qor {

std::string WriteTableText(const TableRequest& request, const TableData& data);

} // namespace qor
