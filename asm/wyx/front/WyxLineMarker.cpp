// Line-marker items are scanned left to right; every item read moves the position forward, so
// the scans end at the end of the line whatever the marker holds.
#include "asm/wyx/front/WyxLineMarker.h"

#include "asm/wyx/front/WyxLiterals.h"

namespace qor {
namespace {

// The argument that runs from start up to the closing character; pos moves past it (to the
// end of the line when the closing character is missing).
std::string ReadDelimited(std::string_view line, size_t start, char closing, size_t& pos) {
    if (start >= line.size()) {
        pos = line.size();
        return {};
    }
    const size_t end = line.find(closing, start);
    if (end == std::string_view::npos) {
        pos = line.size();
        return std::string(line.substr(start));
    }
    pos = end + 1;
    return std::string(line.substr(start, end - start));
}

} // namespace

std::string MakeLineMarker(int lineNumber) {
    return std::string(LineMarkerStart) + "S(" + std::to_string(lineNumber) + ")M";
}

char ParseMarkerItem(std::string_view line, size_t& pos, std::string& argument) {
    argument.clear();
    if (pos >= line.size())
        return 0;
    const char letter = line[pos];
    switch (letter) {
    case 'D':
    case 'I':
    case 'M':
        argument = "1";
        ++pos;
        return letter;
    case 'E':
    case 'F':
        argument = ReadDelimited(line, pos + 2, '"', pos);
        return letter;
    case 'S':
    case 'X':
        argument = ReadDelimited(line, pos + 2, ')', pos);
        return letter;
    default:
        return 0;
    }
}

std::string GetMarkerItem(std::string_view line, char letter, int* number) {
    if (number)
        *number = -1;
    const size_t marker = line.find(LineMarkerStart);
    if (marker == std::string_view::npos)
        return {};
    size_t pos = marker + LineMarkerStart.size();
    std::string argument;
    for (char found = ParseMarkerItem(line, pos, argument); found != 0; found = ParseMarkerItem(line, pos, argument)) {
        if (found != letter)
            continue;
        if (number && (letter == 'S' || letter == 'X')) {
            WyxValue value;
            if (ParseLiteral(argument, value, nullptr))
                *number = static_cast<int>(value.value.ToFixedWord(0));
        }
        return argument;
    }
    return {};
}

std::string StripLineMarker(std::string_view line) {
    return std::string(line.substr(0, line.find(LineMarkerStart)));
}

std::string RemoveErrorItem(std::string_view line) {
    const size_t marker = line.find(LineMarkerStart);
    if (marker == std::string_view::npos)
        return {};
    size_t pos = marker + LineMarkerStart.size();
    std::string argument;
    for (;;) {
        const size_t start = pos;
        const char found = ParseMarkerItem(line, pos, argument);
        if (found == 0)
            return {};
        if (found == 'E')
            return std::string(line.substr(0, start)) + std::string(line.substr(pos));
    }
}

} // namespace qor
