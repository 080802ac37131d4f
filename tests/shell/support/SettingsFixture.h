// The settings dialog's model over a copy of the demo project in a scratch folder: a B7x0 chip,
// the sources, an include folder and one library that exist, fakes for the board list, the image
// check, the choosers and the deletion of stale build results.
#pragma once
#include "common/ChipClasses.h"
#include "project/ProjectLoader.h"
#include "shell/settings/ProjectSettings.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/project/support/ProjectServiceFakes.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

namespace qor::test {

class ScriptedChoosers : public SettingsChoosersIf {
public:
    std::optional<std::string> ChooseFolder(const std::string& start) override {
        starts.push_back(start);
        if (folders.empty())
            return std::nullopt;
        std::optional<std::string> chosen = folders.front();
        folders.pop_front();
        return chosen;
    }
    std::optional<NewConfigAnswer> NewConfiguration(const std::vector<std::string>&, const std::string&) override {
        if (configurations.empty())
            return std::nullopt;
        NewConfigAnswer answer = configurations.front();
        configurations.pop_front();
        std::filesystem::create_directories(answer.folder);
        return answer;
    }
    std::vector<std::string> ChooseLibraryFiles(const std::string& folder) override {
        starts.push_back(folder);
        return libraries;
    }
    std::optional<std::string> ChooseImageFile(const std::string& start) override {
        starts.push_back(start);
        return image;
    }
    void ShowEfuFile(const EfuFileProposal& proposal) override { efuFiles.push_back(proposal); }
    std::deque<std::optional<std::string>> folders;
    std::deque<NewConfigAnswer> configurations;
    std::vector<EfuFileProposal> efuFiles;
    std::vector<std::string> libraries; // every library chooser's answer
    std::optional<std::string> image;   // every image chooser's answer
    std::vector<std::string> starts;
};

class RecordingResults : public SettingsBuildResultsIf {
public:
    void ClearBuildCurrent() override { calls.push_back("current"); }
    void DeleteCObjects() override { calls.push_back("c objects"); }
    void DeleteAsmObjects() override { calls.push_back("asm objects"); }
    void DeleteHexFile() override { calls.push_back("hex"); }
    std::vector<std::string> calls;
};

struct SettingsFixture {
    SettingsFixture() : dir(ScratchFolder()), fakes(prompt) {
        namespace fs = std::filesystem;
        fs::create_directories(dir + "install/include");
        fs::create_directories(dir + "install/lib");
        WriteFileBytes(dir + "install/lib/libdsp.a", "");
        model.Variables().Set("IncDir", dir + "install/include/", true);
        model.Variables().Set("LibDir", dir + "install/lib/", true);
        fs::copy(QOR_PROJECT_FIXTURES "/demo", dir + "demo", fs::copy_options::recursive);
        fs::create_directories(dir + "demo/build");
        file = dir + "demo/demo.dcp";
        std::string text = ReadFileBytes(file);
        text.replace(text.find("\ndsp.a"), 6, "\nlibdsp.a");
        WriteFileBytes(file, text);
    }
    // Loads the project and opens the dialog on it.
    void Open() {
        ASSERT_EQ(OpenProjectFile(model, fakes.services, file), LoadResult::Loaded);
        ASSERT_TRUE(settings.InitDialog()) << settings.Error();
    }
    SettingsForm& form() { return settings.Form(); }
    // Selects the first chip model of the family in the chip list, as a user does.
    void ChooseChipOfFamily(int32_t family) {
        const SettingsControl& chips = form().Control(settings::IdChip);
        for (size_t i = 0; i < chips.items.size(); ++i)
            if (ChipClasses()[size_t(chips.itemData[i])].familyCode == family) {
                form().Select(settings::IdChip, int(i));
                settings.ChipChanged();
                return;
            }
        FAIL() << "no chip of family " << family;
    }
    // Selects the chip model by the start of its name in the chip list.
    void ChooseChip(const std::string& name) {
        ASSERT_TRUE(form().SelectPrefix(settings::IdChip, name)) << name;
        settings.ChipChanged();
    }
    // The texts of a list's items.
    const std::vector<std::string>& Items(uint32_t id) { return form().Control(id).items; }
    std::string ProjectText() const { return ReadFileBytes(file); }

    std::string dir, file;
    ScriptedPrompt prompt;
    FakeProjectServices fakes;
    ProjectModel model;
    ScriptedChoosers choosers;
    RecordingResults results;
    ProjectSettings settings{{model, fakes.services, choosers, results}};
};

} // namespace qor::test
