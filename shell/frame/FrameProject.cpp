// The frame's project operations over the project loader and saver.
#include "shell/frame/FrameProject.h"

#include "common/Paths.h"
#include "debug/listing/AssemblerProject.h"
#include "project/ProjectLoader.h"
#include "project/ProjectSaver.h"

#include <filesystem>
#include <system_error>

namespace qor {

// The folder may hold $(NAME) variables and is expanded first; the file is named after the
// project, so project "demo" gives "demo.LST". Empty without an open project.
std::string FrameProject::LinkedListingPath() const {
    const ProjectState& state = model_.State();
    if (!state.ProjectOpen)
        return {};
    return PathJoin(model_.Variables().Expanded(model_.Configuration().TargetDir), state.ProjectName + ".LST");
}

bool FrameProject::IsFileInProject(const std::string& path) const {
    const ProjectFileList& files = model_.State().ProjectFiles;
    return files.Find(path) != files.End();
}

// CloseProject closes the assembler project only when a project is open, so it is closed here
// again for the case of a stand-alone program.
void FrameProject::LeaveProject() {
    CloseProject();
    CloseAssemblerProject();
    if (build_ && build_->DebugSessionActive())
        build_->StartTarget(0);
    ClearBuildCurrent();
}

void FrameProject::OpenProject(const std::string& path) {
    LeaveProject();
    ShowBuildPane();
    LoadProject(path);
}

// Without services it fails before the model is touched. After any result but Loaded, CloseProject
// empties the model again, and the caller still gets the loader's result.
int FrameProject::LoadProject(const std::string& projectFile) {
    if (!services_)
        return LoadResult::Failed;
    const int result = OpenProjectFile(model_, *services_, projectFile);
    if (result != LoadResult::Loaded)
        CloseProject();
    return result;
}

// May be called with no project open: the saving and closing of documents is then skipped, and the
// model and pane are still emptied. The order matters, as saving and finding the documents need
// the file list and configuration that are cleared further down.
void FrameProject::CloseProject() {
    if (build_ && build_->DebugSessionActive())
        build_->StartTarget(0);
    ProjectState& state = model_.State();
    if (state.ProjectOpen && services_) {
        // The qualified name reaches the free function, which the member of the same name would
        // hide. Its result is not looked at, so a failed save does not stop the closing.
        qor::SaveProject(model_, *services_);
        CloseAssemblerProject();
        ProjectConfiguration& config = model_.Configuration();
        // These settings go back to fixed values only after the save, otherwise the project file
        // would get them in place of its own.
        config.LibraryMode = 0;
        config.FixedSizeBootloader = 0;
        config.BootloaderSize = 0x800;
        config.ProtectedAreaStart = 0x400;
        for (size_t i = 0; i < state.ProjectFiles.Size(); ++i)
            CloseDocumentOf(model_.Variables().Expanded(state.ProjectFiles[i].path));
        const std::string targetDir = model_.Variables().Expanded(config.TargetDir);
        // The listing is looked for only when both the target folder and the hex file are set,
        // since its path is made of the two.
        if (!targetDir.empty() && !config.HexFile.empty())
            CloseDocumentOf(PathJoin(targetDir, PathBaseName(config.HexFile) + ".lst"));
        services_->watches.Clear();
    }
    state.ProjectOpen = false;
    state.ProjectValid = false;
    model_.Tree().Clear();
    state.ProjectFiles.Clear();
    model_.SetProjectName("");
    // After the clearing above, so that the pane is filled from the empty tree.
    if (services_)
        services_->pane.FillProjectTree();
    if (showBuildPane)
        showBuildPane(false);
}

// Uses `services_` unchecked, so callers must have tested it. A file that is not open is passed
// over.
void FrameProject::CloseDocumentOf(const std::string& path) {
    const std::string open = services_->documents.FindDocument(path);
    if (!open.empty())
        services_->documents.CloseDocument(open);
}

void FrameProject::AddFileToProject(const std::string& path) {
    if (!ProjectOpen() || !services_)
        return;
    // Without a selection source the tree gets null for the selected item. The pane is filled
    // again only when the tree took the file.
    if (AddFileToProjectTree(model_.Tree(), model_.State().ProjectFiles,
                             selectedTreeItem ? selectedTreeItem() : nullptr, path, false))
        services_->pane.FillProjectTree();
}

void FrameProject::DeleteHexFile() {
    const std::string& hexFile = model_.Configuration().HexFile;
    if (hexFile.empty())
        return;
    // A missing file is what is wanted; anything else the next build reports.
    std::error_code error;
    // The overload with an error code reports a failure there instead of throwing.
    std::filesystem::remove(PathToFileSystem(model_.Variables().Expanded(hexFile)), error);
}

bool FrameProject::SaveProject() {
    return ProjectOpen() && services_ && qor::SaveProject(model_, *services_);
}

// Empty both without a program object and while none is open, so callers need not tell the two
// apart.
std::string FrameProject::AssemblerProjectName() const {
    return program_ && program_->IsOpen() ? program_->Name() : std::string();
}

std::string FrameProject::AssemblerProjectFolder() const {
    return program_ && program_->IsOpen() ? program_->Folder() : std::string();
}

void FrameProject::OpenAssemblerProject(const std::string& path) {
    if (program_)
        program_->Open(path);
}

void FrameProject::CloseAssemblerProject() {
    if (program_)
        program_->Close();
}

void FrameProject::OnAssemblerSourceClosed(const std::string& path) {
    if (program_)
        program_->OnSourceClosed(path);
}

} // namespace qor
