/*
 * Carries out the build commands along one of two paths. With a project open, the project is built
 * and the target start posted; otherwise a program chosen from the open documents is assembled,
 * its messages go to the build log and its listing is opened. The stand-alone path keeps the
 * program's layout and listing path between builds and discards both before it can fail. The text
 * and state of the Compile Current File item are worked out separately, from the arguments alone.
 */
#include "shell/frame/SourceViewBuild.h"

#include "asm/base/BuildEnvironment.h"
#include "common/Paths.h"
#include "common/TextHelpers.h"
#include "platform/DocumentsIf.h"
#include "platform/Prompt.h"
#include "shell/services/BuildServiceIf.h"
#include "shell/services/MainFrameServices.h"

namespace qor {

void SourceViewBuild::BuildAndStart(bool start, const std::string& documentPath) {
    SourceViewBuildParts& p = parts_;
    if (!p.project.ProjectOpen()) {
        BuildStandalone(start, documentPath);
        return;
    }
    // A build during a session would change what the session debugs: the session ends first.
    if (p.build.DebugSessionActive())
        p.build.StartTarget(0);
    const bool built = p.build.BuildProject(false);
    if (!start)
        return;
    // In library mode the start is posted even when BuildProject returned false.
    if (built || p.project.LibraryMode()) {
        if (p.postStartTarget)
            p.postStartTarget(1);
    } else {
        p.build.AppendBuildLine(CannotStartAfterErrorsText);
    }
}

void SourceViewBuild::BuildStandalone(bool start, const std::string& documentPath) {
    SourceViewBuildParts& p = parts_;
    // The program of the last build is no longer the one to debug, whatever this build gives.
    layout_.reset();
    // Closed before the open documents are gathered below, so the old listing is neither
    // auto-saved nor offered as a source.
    if (!linkedListing_.empty()) {
        p.documents.CloseDocument(linkedListing_);
        linkedListing_.clear();
    }
    const StandaloneBrowse* browse = p.browse ? p.browse() : nullptr;
    if (browse)
        browse->services.debugger.ClearDebugInfo();
    std::vector<std::string> openPaths;
    for (const OpenDocumentInfo& document : p.documents.OpenDocuments()) {
        // One document that AutoSave fails ends the command unassembled, with the old layout
        // already gone.
        if (!p.documents.AutoSave(document.path))
            return;
        openPaths.push_back(document.path);
    }

    const StandaloneChoice choice = ChooseStandaloneSource(documentPath, openPaths);
    if (!choice.sourcePath) {
        p.prompt.MessageBox(choice.refusal, "Qorlan", PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    const std::string& sourcePath = *choice.sourcePath;
    // Must precede the folder query below, which falls back to the source's own folder when it
    // gets an empty answer.
    if (p.project.AssemblerProjectName().empty())
        p.project.OpenAssemblerProject(sourcePath);
    const std::string programFolder = PathDirectory(sourcePath);
    const std::string assemblerFolder = p.project.AssemblerProjectFolder();
    p.environment.projectFolder = assemblerFolder.empty() ? programFolder : assemblerFolder;
    p.environment.outputFolder = programFolder;

    StandaloneRequest request;
    request.sourcePath = sourcePath;
    request.start = start;
    request.settings = p.settings ? p.settings() : AssembleSettings();
    if (!p.documents.EditorLines(sourcePath, request.lines)) {
        p.prompt.MessageBox("Cannot open file " + sourcePath, "Qorlan", PromptButtons::Ok, PromptIcon::Error);
        return;
    }
    const StandaloneResult result = RunStandaloneBuild(p.environment, directory_, readCache_, request, browse);
    // Stored before the start is posted, because the debug session loads the program from this
    // layout.
    layout_ = result.layout;

    p.build.ClearBuildLog();
    for (const std::string& line : result.messages)
        p.build.AppendBuildLine(line);
    if (result.startTarget && p.postStartTarget)
        p.postStartTarget(1);

    // The listing is shown as it is now on disk: an editor still holding the previous one goes.
    if (!p.documents.FindDocument(result.listingPath).empty())
        p.documents.CloseDocument(result.listingPath);
    // Remembered only if it opened, so the next build closes just that document.
    if (p.documents.OpenDocument(result.listingPath))
        linkedListing_ = result.listingPath;
    if (p.programBuilt)
        p.programBuilt(result);
}

CompileCurrentFileItem CompileCurrentFileItemFor(const std::string& documentPath, bool projectOpen, bool libraryMode,
                                                 bool fileInProject) {
    const std::string extension = PathExtension(documentPath);
    // Case is ignored: "main.C" qualifies in a normal project but not in library mode, where
    // "start.S" still does.
    const bool qualifies = StrEqualNoCase(extension, "s") || (!libraryMode && StrEqualNoCase(extension, "c"));
    if (qualifies && projectOpen && fileInProject)
        return {"&Compile " + documentPath + "\tShift+F7", true};
    return {"&Compile Current File\tShift+F7", false};
}

} // namespace qor
