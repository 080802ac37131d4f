/*
 * Converts the breakpoint list to semicolon-separated text lines and back. Writing turns None into
 * an empty item and the source path into a relative one, and reading reverses both. The reader
 * adds to the list it is given without clearing it first.
 */
#include "debug/target/BreakpointsSection.h"

#include "common/Numbers.h"
#include "common/Paths.h"

namespace qor {
namespace {

// Compared as unsigned because the callers below pass UnknownValue, cast to int32_t, as the
// default for a missing number.
int32_t OrNone(int32_t value) {
    return static_cast<uint32_t>(value) == UnknownValue ? KyvBreakpoint::None : value;
}

// None is written as an empty item, which reads back as none.
std::string Number(int32_t value) {
    return value == KyvBreakpoint::None ? std::string() : std::to_string(value);
}

} // namespace

std::vector<std::string> FormatBreakpointLines(const KyvBreakpointList& breakpoints, std::string_view projectFolder) {
    std::vector<std::string> lines;
    for (const KyvBreakpoint& b : breakpoints.Items()) {
        // A breakpoint set in a listing has no source file.
        const std::string file = b.sourceFile.empty() ? std::string() : PathMakeRelative(b.sourceFile, projectFolder);
        lines.push_back(file + ";" + Number(b.sourceLine) + ";" + Number(b.address));
    }
    return lines;
}

size_t ReadBreakpointLines(std::span<const std::string> lines, std::string_view projectFolder,
                           KyvBreakpointList& breakpoints) {
    size_t read = 0;
    for (const std::string& line : lines) {
        // The next section's header is not counted, so the caller can go on at exactly that line.
        if (line.starts_with("["))
            break;
        ++read;
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        int pos = 0;
        // Each call moves pos past its item, so the three must be read in the order they were
        // written.
        const std::string file = NextSemicolonItem(line, pos);
        const int32_t sourceLine = OrNone(NextSemicolonValue(line, pos, static_cast<int32_t>(UnknownValue)));
        const int32_t address = OrNone(NextSemicolonValue(line, pos, static_cast<int32_t>(UnknownValue)));
        breakpoints.AddSource(address, file.empty() ? file : PathMakeAbsolute(projectFolder, file), sourceLine);
    }
    return read;
}

} // namespace qor
