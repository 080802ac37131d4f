// Taking a diagnostic line of the build log apart: where it points (the path and line), and,
// for a message from a macro expansion or invocation, where the macro was.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

struct BuildMessage {
    // The line from the start of the diagnostic to the end of its path (kind mark, blanks and
    // path); for a line found by the fallback rule, the text before the "(".
    std::string location;
    int32_t line = 0;
    std::string expansionFile;
    int32_t expansionLine = 0;
};

// True when the line has a location: "!K path(N): text" with an optional "Expanded from" or
// "Invoked from" part naming the macro's place, else the first "(N)" pair that is followed by a
// colon.
bool ParseBuildMessage(BuildMessage& message, std::string_view line);

} // namespace qor
