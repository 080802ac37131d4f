// A project model for build tests, set up in code: project file and folder, names, output
// folder, settings and files, with the user variables the IDE publishes kept in step.
#pragma once
#include "project/ProjectModel.h"

#include <functional>
#include <string>

namespace qor::test {

class BuildProjectFixture {
public:
    // A project "name" whose file lies in `folder` (ending with '/'), current configuration
    // "<default>", output folder "<folder>build/".
    BuildProjectFixture(const std::string& folder, const std::string& name) {
        model_.SetProjectFile(folder + name + ".dcp");
        model_.SetProjectName(name);
        model_.SetCurrentConfigName(DefaultConfigurationName);
        model_.SetTargetDir(folder + "build/");
        model_.State().ProjectOpen = true;
    }

    BuildProjectFixture& Settings(const std::function<void(ProjectConfiguration&)>& change) {
        change(model_.Configuration());
        return *this;
    }
    BuildProjectFixture& File(const std::string& path, bool ignored = false) {
        model_.AddFileToProject(path, ignored, 0);
        return *this;
    }

    ProjectModel& Model() { return model_; }

private:
    ProjectModel model_;
};

} // namespace qor::test
