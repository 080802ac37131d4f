// The frame under the stand-alone assembler project; see AssemblerProjectHost.h.
#include "shell/frame/AssemblerProjectHost.h"

#include "asm/object/ProgramSymbolDirectory.h"
#include "common/Paths.h"
#include "platform/Prompt.h"
#include "shell/services/BuildServiceIf.h"
#include "shell/services/MainFrameServices.h"

#include <algorithm>

namespace qor {

bool AssemblerProjectHost::ProjectLoaded() const {
    return parts_.project.ProjectOpen();
}

void AssemblerProjectHost::CloseProject() {
    parts_.project.CloseProject();
}

void AssemblerProjectHost::LoadBrowseInfo(const std::string& dapPath) {
    // Folder, base name and profile are set before the read, which gets state_ and can change it.
    // Setting them afterwards would overwrite what the file supplied.
    state_.projectFolder = PathDirectory(dapPath);
    state_.baseName = PathBaseName(dapPath);
    // Cleared so that the symbol of the program loaded before does not carry over when the file
    // names none.
    state_.xdataSymbol.clear();
    // Without this callback the profile already in state_ stays as the starting value.
    if (parts_.targetProfile)
        state_.profile = parts_.targetProfile();
    ::qor::LoadBrowseInfo(dapPath, state_, parts_.directory, parts_.browse);
}

void AssemblerProjectHost::SaveBrowseInfo(const std::string& dapPath) {
    if (parts_.directory.GetModuleCount() == 0)
        return;
    // The ::qor:: is needed: inside the class the plain name finds this member, which hides the
    // free function. A failure is only shown to the user; the caller gets no result and carries
    // on.
    if (!::qor::SaveBrowseInfo(dapPath, state_, parts_.directory, parts_.browse))
        parts_.prompt.MessageBox("Cannot write browse info file " + dapPath, "Qorlan", PromptButtons::Ok,
                                 PromptIcon::Warning);
}

std::vector<std::string> AssemblerProjectHost::BrowseDocuments() const {
    std::vector<std::string> documents;
    for (int32_t i = 0; i < parts_.directory.GetModuleCount(); ++i) {
        // Paths are made absolute before they are compared, so a module named relative to the
        // project folder and one named by full path can match. The comparison is by exact text,
        // and the first occurrence sets the order.
        std::string path = PathMakeAbsolute(state_.projectFolder, parts_.directory.GetSourceName(i));
        if (std::find(documents.begin(), documents.end(), path) == documents.end())
            documents.push_back(std::move(path));
    }
    return documents;
}

// Resets what belongs to the program's lists and layout, while folder, base name and profile in
// state_ stay until the next LoadBrowseInfo.
void AssemblerProjectHost::ClearBrowseLists() {
    parts_.directory.Clear();
    parts_.browse.panes.ClearBuildOutput();
    state_.xdataSymbol.clear();
    state_.layout.fill(0);
}

bool AssemblerProjectHost::DebugSessionRunning() const {
    return parts_.build.DebugSessionActive();
}

void AssemblerProjectHost::StopDebugSession() {
    parts_.build.StartTarget(0);
}

void AssemblerProjectHost::ShowWatchPane(bool shown) {
    if (parts_.showWatchPane)
        parts_.showWatchPane(shown);
}

void AssemblerProjectHost::ForgetLocatedView() {
    if (parts_.forgetLocatedView)
        parts_.forgetLocatedView();
}

void AssemblerProjectHost::ResetProjectTitle() {
    if (parts_.resetTitle)
        parts_.resetTitle();
}

} // namespace qor
