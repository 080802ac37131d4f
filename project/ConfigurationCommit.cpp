// The save's own failure message has been shown by the time the commit gives up.
#include "project/ConfigurationCommit.h"

#include "project/ProjectLoader.h"
#include "project/ProjectSaver.h"

#include <utility>

namespace qor {

bool CommitConfiguration(ProjectModel& model, ProjectServices& services, ProjectConfiguration candidate) {
    ProjectConfiguration previous = std::move(model.Configuration());
    const bool wasValid = model.State().ProjectValid;
    model.Configuration() = std::move(candidate);
    model.SetTargetDir(model.Configuration().TargetDir);
    model.SetProjectOpen();
    if (!SaveProject(model, services)) {
        model.Configuration() = std::move(previous);
        model.SetTargetDir(model.Configuration().TargetDir);
        model.State().ProjectValid = wasValid;
        return false;
    }
    ProjectLoader(model, services).LoadProject(false, true, true);
    return true;
}

} // namespace qor
