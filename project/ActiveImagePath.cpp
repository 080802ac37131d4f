/*
 * Follows the project text from the current configuration's name to its target folder and then to
 * its image. The folder is resolved first because the image path is relative to it.
 */
#include "project/ActiveImagePath.h"

#include "common/Paths.h"
#include "project/ProjectFileItems.h"

namespace qor {

namespace {

// The section's first line, or empty when it has none.
std::string FirstLine(const ProjectFileText& text, std::string_view keyword, std::string_view configName = {}) {
    size_t line = text.SectionLine(text.FindSection(keyword, configName), 1);
    return line == ProjectFileText::NotFound ? std::string() : text.Lines()[line];
}

} // namespace

std::string ActiveImagePath(const ProjectFileText& text, const std::string& projectFile) {
    std::string config = FirstLine(text, "CURRENTCONFIG");
    if (config.empty())
        return {};
    // Looked up without FirstLine, which returns empty text for a blank line as well as a missing
    // one; only a missing line gives up here.
    size_t targetDir = text.SectionLine(text.FindSection("TARGETDIR", config), 1);
    if (targetDir == ProjectFileText::NotFound)
        return {};
    std::string outputFolder = PathFromProjectFile(text.Lines()[targetDir], PathDirectory(projectFile));
    std::string hex = FirstLine(text, "HEX", config);
    if (hex.empty())
        hex = FirstLine(text, "NAME") + ".hex";
    return PathFromProjectFile(hex, outputFolder);
}

} // namespace qor
