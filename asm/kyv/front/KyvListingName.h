// The listing a Kyv source file gets: its output path with ".lis" for its extension. The
// listing is written under that name, and compiler output's errors name their listing line in it.
#pragma once
#include <string>
#include <string_view>

namespace qor {

class BuildEnvironment;

std::string KyvListingName(const BuildEnvironment& environment, std::string_view fileName);

} // namespace qor
