// The frame's device programming: the programmer dialog, the device-list export and board
// detection over the open project's chip, board, key and COM port, and what a written board
// definition does to the project (added to it, the boards read again, the new board chosen).
#include "project/BoardDefinitionsReload.h"
#include "shell/app/ProfileSettings.h"
#include "shell/frame/FrameCommands.h"
#include "shell/services/DeviceProgrammingServiceIf.h"
#include "shell/wx/app/FrameProjectServices.h"
#include "shell/wx/app/MainFrame.h"
#include "shell/wx/app/QorApp.h"
#include "shell/wx/target/WxDeviceProgramming.h"

namespace qor {

// Makes the device programming service on the first request and hands back the same one from then
// on, so whatever it holds lasts between requests. The project is passed as a function, not a
// value: each call builds a fresh picture of the configuration, port and link speed as they are at
// that moment. Two more functions carry results the other way, one adding a file to the project,
// the other making a board, found by its title, the project's own.
DeviceProgrammingServiceIf* CMainFrame::DeviceProgramming() {
    if (programmerService_)
        return programmerService_.get();
    DeviceProgrammingParts parts;
    parts.owner = this;
    parts.prompt = &prompt_;
    parts.settings = &app_.Profile();
    parts.timers = &timers_;
    parts.boards = &projectServices_->Boards();
    // Both folders are worked out once, when the service is made; unlike the project they are not
    // asked for again.
    parts.driverFolder = DriverFolder(app_.Profile(), app_.Folders().root);
    parts.configFolder = ConfigFolder(app_.Profile(), app_.Folders().root);
    parts.project = [this] {
        DeviceProgrammingProject project;
        const ProjectConfiguration& config = model_.Configuration();
        project.open = project_.ProjectOpen();
        project.folder = project_.ProjectFolder();
        project.profile = config.Profile;
        project.boardName = config.BoardName.empty() ? config.BoardLegacyName : config.BoardName;
        if (project.open)
            project.imagePath = build_.OutputImagePath();
        project.keyText = config.AesKeyText;
        // The setting counts ports from zero and the service from one: a stored 2 becomes port 3.
        project.port.port = static_cast<unsigned>(app_.Settings().com + 1);
        project.port.highBaud = frameCommands_ && frameCommands_->LegacyLinkSpeed();
        return project;
    };
    parts.addFileToProject = [this](const std::string& path) { project_.AddFileToProject(path); };
    parts.useBoard = [this](const std::string& title) {
        ProjectConfiguration& config = model_.Configuration();
        // The old names go before the reload, which works on the same model and so does not meet
        // the former board there.
        config.BoardName.clear();
        config.BoardLegacyName.clear();
        ReloadBoardDefinitions(projectServices_->Boards(), model_, prompt_);
        if (!project_.ProjectOpen())
            return;
        // Looked up only after the reload, since a board just written is not in the list before
        // it. Names and profile are taken together so that they describe the same board; an
        // unknown title leaves the profile as it is.
        if (const BoardDefinition* board = projectServices_->Boards().List().FindBoard(title)) {
            config.BoardName = board->name;
            config.BoardLegacyName = board->legacyName;
            config.Profile = board->profile;
        }
    };
    programmerService_ = std::make_unique<WxDeviceProgramming>(std::move(parts));
    return programmerService_.get();
}

} // namespace qor
