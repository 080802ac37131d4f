// Lines, sections and configuration blocks of the project file.
#include "project/ProjectFileText.h"

#include "common/SequentialFiles.h"
#include "common/TextHelpers.h"

namespace qor {

// Holds the project file as a flat list of lines and finds everything in it by scanning, without a
// separate index. FindSection gives the position of a header, which SectionLines and SectionLine
// then take; both accept NotFound, so the calls can be chained without a check in between.
// ConfigurationBlock copies a whole block, and JoinProjectFileLines turns lines back into file
// content. Positions are plain indices into the lines and hold only while the lines stay
// unchanged.
bool IsSectionHeader(const std::string& line) {
    return !line.empty() && line[0] == '[';
}

ProjectFileText ProjectFileText::FromContent(std::string_view content) {
    ProjectFileText text;
    LineScanner scanner(content);
    std::string_view line;
    bool ended = false;
    while (scanner.Next(line, ended))
        text.lines_.emplace_back(line);
    return text;
}

bool ProjectFileText::Read(const std::string& path) {
    // Cleared before the open, so a failed read leaves no lines of an earlier file behind.
    lines_.clear();
    SequentialReadFile file;
    if (!file.Open(path))
        return false;
    *this = FromContent(file.Content());
    return true;
}

size_t ProjectFileText::ConfigurationStart(std::string_view name) const {
    // The bound i + 1 keeps the name line inside the list: a "[CONFIG]" that is the last line has
    // no name and never matches. Among blocks of the same name the first one is found.
    for (size_t i = 0; i + 1 < lines_.size(); ++i)
        if (lines_[i] == ProjectFileHeader::Config && lines_[i + 1] == name)
            return i;
    return NotFound;
}

size_t ProjectFileText::FindSection(std::string_view keyword, std::string_view configName) const {
    const std::string header = "[" + std::string(keyword) + "]";
    size_t from = 0;
    const char* stop = ProjectFileHeader::Config;
    if (!configName.empty()) {
        size_t start = ConfigurationStart(configName);
        if (start == NotFound)
            return NotFound;
        // Skips "[CONFIG]" and the name line: a block starting at 40 is searched from 42. The name
        // is thus not examined as a header, even if it begins with '['.
        from = start + 2;
        stop = ProjectFileHeader::ConfigEnd;
    }
    for (size_t i = from; i < lines_.size(); ++i) {
        // Both the header and the stop are headers: the many list lines cost one look each.
        if (!IsSectionHeader(lines_[i]))
            continue;
        // Tested before the wanted header, so a project-wide search ends at the first "[CONFIG]"
        // and does not return a section of the same keyword from inside a configuration.
        if (lines_[i] == stop)
            return NotFound;
        if (StrEqualNoCase(lines_[i], header))
            return i;
    }
    return NotFound;
}

std::vector<std::string> ProjectFileText::SectionLines(size_t headerIndex) const {
    std::vector<std::string> section;
    if (headerIndex == NotFound)
        return section;
    for (size_t i = headerIndex + 1; i < lines_.size() && !IsSectionHeader(lines_[i]); ++i)
        section.push_back(lines_[i]);
    return section;
}

size_t ProjectFileText::SectionLine(size_t headerIndex, int line) const {
    if (headerIndex == NotFound || line < 1)
        return NotFound;
    size_t index = headerIndex + static_cast<size_t>(line);
    for (size_t i = headerIndex + 1; i <= index; ++i)
        if (i >= lines_.size() || IsSectionHeader(lines_[i]))
            return NotFound;
    return index;
}

std::vector<std::string> ProjectFileText::ConfigurationNames() const {
    std::vector<std::string> names;
    for (size_t i = 0; i + 1 < lines_.size(); ++i)
        if (lines_[i] == ProjectFileHeader::Config)
            names.push_back(lines_[i + 1]);
    return names;
}

std::vector<std::string> ProjectFileText::ConfigurationBlock(std::string_view name) const {
    std::vector<std::string> block;
    size_t start = ConfigurationStart(name);
    if (start == NotFound)
        return block;
    block.push_back(lines_[start]);
    for (size_t i = start + 1; i < lines_.size(); ++i) {
        const std::string& line = lines_[i];
        // The line right after "[CONFIG]" is the name and is exempt from this test, so a name that
        // reads like one of these headers does not cut the block off at once.
        if (i > start + 1 && (line == ProjectFileHeader::Config || line == ProjectFileHeader::End))
            break;
        block.push_back(line);
        if (line == ProjectFileHeader::ConfigEnd)
            return block;
    }
    // Reached only when the block has no end line of its own; the added one keeps the copied block
    // closed in the file it is written to.
    block.push_back(ProjectFileHeader::ConfigEnd);
    return block;
}

std::string JoinProjectFileLines(const std::vector<std::string>& lines) {
    std::string content;
    size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 2;
    // Two bytes per line cover CR LF, and breaks inside a line are replaced one for one, so the
    // size is exact: "AB" and "C" need 4 + 3 = 7 bytes.
    content.reserve(size);
    for (const std::string& line : lines) {
        // A line break inside a value (a search text taken from a multi-line selection) would
        // start a line of its own, and one beginning with '[' a section: it is written as a blank.
        for (char c : line)
            content += (c == '\r' || c == '\n') ? ' ' : c;
        content += "\r\n";
    }
    return content;
}

} // namespace qor
