// A copy of the demo project in a scratch folder, loaded through the fakes of the services; the
// tests change one section of the copy before they load it.
#pragma once
#include "project/ProjectFileText.h"
#include "project/ProjectLoader.h"
#include "project/ProjectSaver.h"
#include "support/ProjectServiceFakes.h"
#include "tests/platform/support/ScriptedPrompt.h"

#include "ProjectTestFiles.h"

#include <filesystem>
#include <optional>

namespace qor::test {

class LoadedDemo {
public:
    LoadedDemo() : dir(ScratchFolder()), fakes(prompt) {
        std::filesystem::copy(QOR_FIXTURES_DIR "/demo", dir, std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(dir + "install/include/extra");
        std::filesystem::create_directories(dir + "install/lib");
        model.Variables().Set("IncDir", dir + "install/include/", true);
        model.Variables().Set("LibDir", dir + "install/lib/", true);
        file = dir + "demo.dcp";
        text = ProjectFileText::FromContent(ReadFile(file));
    }

    // Replaces the lines of a section of the current configuration (or of the project-wide part
    // with an empty name), or takes the section out when `lines` is none.
    void SetSection(const char* keyword, std::optional<std::vector<std::string>> lines,
                    const std::string& config = "<default>") {
        std::vector<std::string>& all = text.Lines();
        const size_t header = text.FindSection(keyword, config);
        ASSERT_NE(header, ProjectFileText::NotFound) << keyword;
        const size_t count = text.SectionLines(header).size();
        auto first = all.begin() + static_cast<std::ptrdiff_t>(header);
        all.erase(first + (lines ? 1 : 0), first + 1 + static_cast<std::ptrdiff_t>(count));
        if (lines)
            all.insert(all.begin() + static_cast<std::ptrdiff_t>(header) + 1, lines->begin(), lines->end());
    }
    void Write() { WriteFile(file, JoinProjectFileLines(text.Lines())); }

    int Load(bool keepConfigName = false, bool configOnly = false, bool skipDebugInfo = false) {
        Write();
        model.SetProjectFile(file);
        ProjectLoader loader(model, fakes.services);
        return loader.LoadProject(keepConfigName, configOnly, skipDebugInfo);
    }
    bool Save() { return SaveProject(model, fakes.services); }
    ProjectConfiguration& Config() { return model.Configuration(); }

    std::string dir;
    std::string file;
    ProjectFileText text;
    ScriptedPrompt prompt;
    FakeProjectServices fakes;
    ProjectModel model;
};

} // namespace qor::test
