// The active configuration as the build reads it: the settings record, the project's names and
// folders, the file list, $(NAME) expansion, and the few values the build writes back once the
// link has placed the program. Everything comes from the project model, so the IDE and the
// headless build driver see the same values.
#pragma once
#include "common/Paths.h"
#include "project/ProjectModel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// The General page's Debug/Trace choice.
enum class BuildKind {
    Release,      // "Release, no Debug"
    DebugNoTrace, // "Debug, no Trace"
    DebugTrace,   // "Debug, Trace enabled"
};

class BuildConfigurationView {
public:
    explicit BuildConfigurationView(ProjectModel& project) : project_(project) {}

    const ProjectConfiguration& Values() const { return project_.Configuration(); }
    const std::string& ProjectName() const { return project_.State().ProjectName; }
    const std::string& ConfigurationName() const { return project_.State().CurrentConfigName; }
    // The project's folder, ending with its separator.
    const std::string& ProjectFolder() const { return project_.State().ProjectDir; }
    // The build output folder with $(NAME) references expanded.
    std::string OutputFolder() const;
    // The program image, or the library in library mode, with $(NAME) references expanded.
    std::string OutputImagePath() const;
    BuildKind Kind() const;

    // The files in project order; the build marks unreferenced sources excluded here.
    ProjectFileList& Files() { return project_.State().ProjectFiles; }
    const ProjectFileList& Files() const { return project_.State().ProjectFiles; }

    // Replaces the $(NAME) references; false (text unchanged) for a reference loop or a text
    // that grows beyond bounds, with the reason in `error`.
    bool Expand(std::string& text, std::string* error = nullptr) const;
    // The $(NAME) expansion as a path expander.
    PathExpander Expander() const;
    // The embedded image file, absolute; empty when the configuration has none.
    std::string EmbeddedImagePath() const;
    // The include and library folders, expanded and absolute, in order.
    std::vector<std::string> IncludeFolders() const;
    std::vector<std::string> LibraryFolders() const;
    // The other program configurations of the project (as the project file was last read)
    // whose output folder is this one's: their objects would carry this one's names.
    std::vector<std::string> ConfigurationsSharingOutputFolder() const;
    // The XDATA page compiled code and the link agree on. XDATA located after CODE is linked in
    // page 0 whatever start the configuration holds (a New Project's default, or what the last
    // link wrote back), so code compiled for it must address page 0 as well.
    uint32_t XdataPage() const;

    // The code start the link uses: the embedded image's, or the default when none is set.
    void SetCodeStart(int32_t value) { project_.Configuration().Code = value; }
    // What the link placed, written back so that the settings pages and the next build see it.
    void SetXdataStart(int32_t value) { project_.Configuration().Xdata = value; }
    void SetStackTop(int32_t value) { project_.Configuration().XdataStack = value; }
    void SetIramEnd(int32_t value) { project_.Configuration().IramStackLimit = value; }
    // The end of XDATA the memory check found; below the XDATA start until a link placed it.
    void SetXdataEnd(int32_t value) { project_.Configuration().XdataLinked = value; }

private:
    ProjectModel& project_;
};

} // namespace qor
