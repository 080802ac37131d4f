/*
 * Splits dropped paths into three lists by extension and project membership, words them as one
 * message and carries out the drop. DropFilesOnProject runs the steps in order: SortDroppedFiles,
 * then DroppedFilesMessage, then a prompt, and the project changes only after a Yes. An empty
 * message means that no path went into a list, and the drop then ends without a prompt.
 */
#include "shell/buildpane/DroppedFiles.h"

#include "common/Paths.h"
#include "common/TextHelpers.h"

#include <array>
#include <string_view>

namespace qor {
namespace {

constexpr size_t MaxListedPaths = 8;
constexpr std::array<std::string_view, 8> SupportedExtensions = {".C", ".H", ".S", ".O", ".BDL", ".INC", ".WYX", ".A"};

// The extension of the file name; a dot in a folder name is no extension.
std::string_view ExtensionOf(std::string_view path) {
    // For "lib.d/readme" the dot at 3 lies before the slash at 5, so the result is empty. "notes."
    // yields ".", which is not empty and so counts as unsupported.
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    return path.substr(dot);
}

void AppendBlock(std::string& text, const char* heading, const std::vector<std::string>& paths,
                 const std::string& projectFolder) {
    if (paths.empty())
        return;
    // The text already ends with a line end here, so one more makes the empty line between blocks.
    if (!text.empty())
        text += "\r\n";
    std::string line = heading;
    // The heading must contain a '*', as replace throws std::out_of_range for the position npos.
    // The number is the full size of the list, even when fewer paths are printed.
    line.replace(line.find('*'), 1, std::to_string(paths.size()));
    text += line + "\r\n";
    for (size_t i = 0; i < paths.size() && i < MaxListedPaths; ++i)
        text += "  " + PathMakeRelative(paths[i], projectFolder) + "\r\n";
    if (paths.size() > MaxListedPaths)
        text += "   ...\r\n";
}

} // namespace

DroppedFileLists SortDroppedFiles(const std::vector<std::string>& paths,
                                  const std::function<bool(const std::string&)>& isProjectFile) {
    DroppedFileLists lists;
    for (const std::string& path : paths) {
        const std::string_view extension = ExtensionOf(path);
        if (extension.empty())
            continue;
        bool supported = false;
        for (std::string_view known : SupportedExtensions)
            supported = supported || StrEqualNoCase(extension, known);
        if (!supported) {
            lists.unsupported.push_back(path);
            continue;
        }
        // The flag is also set for a board file the project already holds, since it is tested
        // before membership.
        if (StrEqualNoCase(extension, ".BDL"))
            lists.boardDefinitions = true;
        (isProjectFile(path) ? lists.inProject : lists.newFiles).push_back(path);
    }
    return lists;
}

std::string DroppedFilesMessage(const DroppedFileLists& lists, const std::string& projectFolder) {
    std::string text;
    AppendBlock(text, "Add * Files to the Project?", lists.newFiles, projectFolder);
    AppendBlock(text, "Ignoring *  Files already in Project:", lists.inProject, projectFolder);
    AppendBlock(text, "Ignoring *  unsupported Files:", lists.unsupported, projectFolder);
    return text;
}

void DropFilesOnProject(const std::vector<std::string>& paths, FrameProjectIf& project, PromptIf& prompt,
                        const std::function<void()>& loadBoardDefinitions) {
    const DroppedFileLists lists =
        SortDroppedFiles(paths, [&project](const std::string& path) { return project.IsFileInProject(path); });
    const std::string text = DroppedFilesMessage(lists, project.ProjectFolder());
    if (text.empty())
        return;
    if (lists.newFiles.empty()) {
        prompt.MessageBox(text, "Dropped Files into Project", PromptButtons::Ok, PromptIcon::Information);
        return;
    }
    if (prompt.MessageBox(text, "Adding Files to Project", PromptButtons::YesNo, PromptIcon::Question) != PromptYes)
        return;
    for (const std::string& path : lists.newFiles)
        project.AddFileToProject(path);
    if (lists.boardDefinitions && loadBoardDefinitions)
        loadBoardDefinitions();
    // Reached only when new files were added; the save stands last so that it follows every change
    // made here.
    project.DeleteHexFile();
    project.ClearBuildCurrent();
    project.SaveProject();
}

} // namespace qor
