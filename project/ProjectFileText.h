// The project file (.dcp) as lines: sections found by their bracketed header, the configuration
// blocks, and the lines read from and written to disk.
//
// A section runs from its header to the next line that starts with '['. Project-wide sections
// lie before the first "[CONFIG]" line; a configuration's sections lie between the line after
// its "[CONFIG]" line (the name) and the next "[CONFIGEND]". Section headers compare ignoring
// case; "[CURRENTCONFIG]", "[CONFIG]", "[CONFIGEND]" and configuration names compare exactly.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qor {

namespace ProjectFileHeader {
inline constexpr const char* CurrentConfig = "[CURRENTCONFIG]";
inline constexpr const char* Config = "[CONFIG]";
inline constexpr const char* ConfigEnd = "[CONFIGEND]";
inline constexpr const char* End = "[END]";
} // namespace ProjectFileHeader

class ProjectFileText {
public:
    static constexpr size_t NotFound = static_cast<size_t>(-1);

    ProjectFileText() = default;
    explicit ProjectFileText(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    // Splits a file's content into lines at CR LF, LF or a lone CR.
    static ProjectFileText FromContent(std::string_view content);
    // Reads the file; false when it cannot be read (the lines are then empty).
    bool Read(const std::string& path);

    const std::vector<std::string>& Lines() const { return lines_; }
    std::vector<std::string>& Lines() { return lines_; }
    bool Empty() const { return lines_.empty(); }

    // The index of the section's header line, or NotFound. Without a configuration name the
    // project-wide sections are searched.
    size_t FindSection(std::string_view keyword, std::string_view configName = {}) const;
    // The lines after the header up to the next line starting with '[' (or the end of the file).
    std::vector<std::string> SectionLines(size_t headerIndex) const;
    // The line `line` (1-based) of the section, or NotFound when the section has no such line.
    size_t SectionLine(size_t headerIndex, int line) const;

    // The names of the configurations, in file order.
    std::vector<std::string> ConfigurationNames() const;
    // The configuration's block exactly as the file holds it, from its "[CONFIG]" line through
    // its "[CONFIGEND]" line; empty when there is no such configuration. A hand-made block that
    // misses its end runs up to the next "[CONFIG]" or "[END]" line and gets "[CONFIGEND]".
    std::vector<std::string> ConfigurationBlock(std::string_view name) const;

private:
    size_t ConfigurationStart(std::string_view name) const;

    std::vector<std::string> lines_;
};

// The lines with CR LF after each, as the project file is written; a CR or LF inside a line is
// written as a blank.
std::string JoinProjectFileLines(const std::vector<std::string>& lines);

// A line that opens a section ("[name]").
bool IsSectionHeader(const std::string& line);

} // namespace qor
