// The project tests' demo project copied into a scratch folder, one of its sections replaced,
// then loaded and saved through the headless services with the debugger's own breakpoint and
// debugger-state services put in: how the debugger's project-file sections are tested through
// the real reader and writer.
#pragma once
#include "project/HeadlessProjectServices.h"
#include "project/ProjectFileText.h"
#include "project/ProjectLoader.h"
#include "project/ProjectModel.h"
#include "project/ProjectSaver.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qor::test {

class NoImageCheck : public ImageCheckIf {
public:
    std::array<int32_t, 4> ReadImageHeader(const std::string&, const TargetProfile&, bool) override { return {}; }
};

class DemoProjectRig {
public:
    DemoProjectRig() : dir(ScratchFolder()), file(dir + "demo.dcp") {
        std::filesystem::copy(QOR_PROJECT_FIXTURES_DIR "/demo", dir, std::filesystem::copy_options::recursive);
        model.Variables().Set("IncDir", dir, true);
        model.Variables().Set("LibDir", dir, true);
    }

    // Replaces the lines of a section of a configuration (project-wide with an empty name).
    void SetSection(const std::string& keyword, const std::string& config, const std::vector<std::string>& lines) {
        ProjectFileText text = ProjectFileText::FromContent(ReadFileBytes(file));
        const size_t header = text.FindSection(keyword, config);
        ASSERT_NE(header, ProjectFileText::NotFound) << keyword;
        std::vector<std::string>& all = text.Lines();
        const auto first = all.begin() + static_cast<std::ptrdiff_t>(header) + 1;
        all.erase(first, first + static_cast<std::ptrdiff_t>(text.SectionLines(header).size()));
        all.insert(all.begin() + static_cast<std::ptrdiff_t>(header) + 1, lines.begin(), lines.end());
        WriteFileBytes(file, JoinProjectFileLines(all));
    }

    // The headless services with the given ones in place of theirs.
    ProjectServices Services(BreakpointsIf& breakpoints, DebuggerStateIf& debugger) {
        const ProjectServices& h = headless.Services();
        return {h.prompt,    h.files,   h.boards, h.imageCheck, h.documents, h.windows, h.tags,
                breakpoints, h.watches, debugger, h.pane,       h.histories, h.profile};
    }

    bool Load(ProjectServices& services) { return OpenProjectFile(model, services, file) == LoadResult::Loaded; }
    bool Save(ProjectServices& services) { return SaveProject(model, services); }

    // The section as the file on disk now has it; none when it is missing.
    std::optional<std::vector<std::string>> Section(const std::string& keyword, const std::string& config) const {
        const ProjectFileText text = ProjectFileText::FromContent(ReadFileBytes(file));
        const size_t header = text.FindSection(keyword, config);
        if (header == ProjectFileText::NotFound)
            return std::nullopt;
        return text.SectionLines(header);
    }

    std::string dir;
    std::string file;
    ScriptedPrompt prompt;
    NoImageCheck imageCheck;
    HeadlessProjectServices headless{prompt, imageCheck};
    ProjectModel model;
};

} // namespace qor::test
