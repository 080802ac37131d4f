// Detecting and converting the older project-file format.
#include "project/ProjectFileConversion.h"

#include "common/Folders.h"
#include "common/Paths.h"
#include "common/SequentialFiles.h"
#include "project/ProjectConfiguration.h"
#include "project/ProjectFileStore.h"

#include <filesystem>
#include <system_error>

namespace qor {

namespace {

// How many numbered names are tried for the old file before the conversion gives up.
constexpr int MaxKeepNames = 1000;

bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::symlink_status(PathToFileSystem(path), error).type() !=
               std::filesystem::file_type::not_found ||
           !ResolveExistingPath(path).empty();
}

// Copies the header and the section's lines, leaving out empty ones; false when the file has no
// such section.
bool CopySection(const ProjectFileText& old, const char* keyword, std::vector<std::string>& out) {
    size_t header = old.FindSection(keyword);
    if (header == ProjectFileText::NotFound)
        return false;
    out.push_back(old.Lines()[header]);
    for (const std::string& line : old.SectionLines(header))
        if (!line.empty())
            out.push_back(line);
    return true;
}

void CopySectionOr(const ProjectFileText& old, const char* keyword, std::vector<std::string>& out, const char* header,
                   const char* line) {
    if (CopySection(old, keyword, out))
        return;
    out.push_back(header);
    out.push_back(line);
}

bool IsDamagedStart(const ProjectFileText& text, const char* header) {
    const auto& lines = text.Lines();
    return lines[0] == header && (lines.size() < 2 || lines[1].empty());
}

} // namespace

std::string OldFormatKeepName(const std::string& projectFile) {
    const std::string stem = PathWithoutExtension(projectFile) + "_old";
    if (!Exists(stem + ".dcp"))
        return stem + ".dcp";
    for (int n = 1; n <= MaxKeepNames; ++n) {
        std::string name = stem + std::to_string(n) + ".dcp";
        if (!Exists(name))
            return name;
    }
    return {};
}

bool ConvertOldFormatLines(const ProjectFileText& old, ProjectFileText& converted) {
    std::vector<std::string> lines = {ProjectFileHeader::CurrentConfig, DefaultConfigurationName};
    for (const char* keyword : {"NAME", "FILES", "WINDOWS", "BREAKPOINTS", "WATCH"})
        if (!CopySection(old, keyword, lines))
            return false;
    for (const char* line : {ProjectFileHeader::Config, DefaultConfigurationName, "[TARGETDIR]", "build\\"})
        lines.push_back(line);
    CopySectionOr(old, "TARGET", lines, "[TARGET]", "");
    for (const char* keyword : {"OS", "MAP", "HEX", "PATH", "LIBRARIES"})
        if (!CopySection(old, keyword, lines))
            return false;
    CopySectionOr(old, "OPTIMIZE", lines, "[OPTIMIZE]", "0");
    for (const char* line : {"[USERVARS]", "[EMBED]", "1;-1;-1"})
        lines.push_back(line);
    CopySectionOr(old, "TRACE", lines, "[TRACE]", "0");
    lines.push_back(ProjectFileHeader::ConfigEnd);
    lines.push_back(ProjectFileHeader::End);
    converted = ProjectFileText(std::move(lines));
    return true;
}

bool PrepareProjectFileLines(const std::string& projectFile, PromptIf& prompt, ProjectFileText& text) {
    if (text.Empty()) {
        ReadBackupCopy(projectFile, text);
        return true;
    }
    if (text.Lines()[0] == ProjectFileHeader::CurrentConfig) {
        if (IsDamagedStart(text, ProjectFileHeader::CurrentConfig))
            ReadBackupCopy(projectFile, text);
        return true;
    }
    if (IsDamagedStart(text, "[NAME]")) {
        ReadBackupCopy(projectFile, text);
        return true;
    }

    const std::string keepName = OldFormatKeepName(projectFile);
    if (keepName.empty())
        return false;
    int answer = prompt.MessageBox("Qorlan detected an old format project file.\nDo you want to convert to new format "
                                   "and save the old file under\n" +
                                       keepName + " ?",
                                   "Qorlan", PromptButtons::YesNo, PromptIcon::Question);
    if (answer != PromptYes)
        return false;

    // The new lines are made before the old file is touched, so that a conversion that cannot
    // be done leaves the file where it was.
    ProjectFileText converted;
    if (!ReadBackupCopy(projectFile, converted) && !ConvertOldFormatLines(text, converted))
        return false;

    // The old file is copied, never moved, and the converted lines take its place in one step:
    // whatever fails on the way, a project file is there, and no caller has to save to keep
    // the project (a headless build never saves).
    std::error_code error;
    if (!std::filesystem::copy_file(PathToFileSystem(projectFile), PathToFileSystem(keepName),
                                    std::filesystem::copy_options::none, error))
        return false;
    if (!ReplaceFileContents(PathToFileSystem(projectFile), JoinProjectFileLines(converted.Lines()))) {
        std::filesystem::remove(PathToFileSystem(keepName), error);
        return false;
    }
    CreateFolderPath(PathDirectory(projectFile) + "default/");
    text = std::move(converted);
    return true;
}

} // namespace qor
