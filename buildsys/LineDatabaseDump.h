// The line database as text, one fact a line in a fixed order, for golden files and developers.
#pragma once
#include "buildsys/LineDatabase.h"

#include <string>

namespace qor {

std::string DumpLineDatabase(const LineDatabase& lines);

} // namespace qor
