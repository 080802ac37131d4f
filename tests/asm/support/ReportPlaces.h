// Where an assembler's diagnostic lines put a message, for the tests of report locations.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qor::test {

// The place of every report line ("! name(line): message") that carries exactly the message:
// the file's own name without its folder and the line, as "name(line)".
inline std::vector<std::string> ReportPlaces(const std::vector<std::string>& lines, const std::string& message) {
    std::vector<std::string> places;
    for (const std::string_view line : lines) {
        const size_t tail = line.find("): ");
        if (line.size() < 3 || line[0] != '!' || tail == std::string_view::npos || line.substr(tail + 3) != message)
            continue;
        const size_t head = line.find(' ');
        std::string_view place = line.substr(head + 1, tail + 1 - head - 1);
        const size_t slash = place.find_last_of('/');
        if (slash != std::string_view::npos)
            place.remove_prefix(slash + 1);
        places.emplace_back(place);
    }
    return places;
}

} // namespace qor::test
