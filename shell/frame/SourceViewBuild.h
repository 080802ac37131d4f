// What Build && Start Target (F7) and Build Only (Ctrl+F7) do from the editor: with a project the
// project's build, then the start of the target; without one the assembly of the program open in
// the editor (buildsys/StandaloneBuild.h), its messages in the build output and its listing opened
// beside it. Also the text and state of Compile Current File, which names the file it builds.
#pragma once
#include "asm/object/ProgramSymbolDirectory.h"
#include "buildsys/StandaloneBuild.h"
#include "common/SequentialFiles.h"

#include <functional>
#include <optional>
#include <string>

namespace qor {

class BuildEnvironment;
class BuildServiceIf;
class DocumentsIf;
class FrameProjectIf;
class PromptIf;

inline constexpr const char* CannotStartAfterErrorsText = "Cannot start target because errors in build";

struct SourceViewBuildParts {
    SourceViewBuildParts(BuildServiceIf& buildService, DocumentsIf& openDocuments, FrameProjectIf& frameProject,
                         PromptIf& userPrompt, BuildEnvironment& assemblerEnvironment)
        : build(buildService), documents(openDocuments), project(frameProject), prompt(userPrompt),
          environment(assemblerEnvironment) {}

    BuildServiceIf& build;
    DocumentsIf& documents;
    FrameProjectIf& project;
    PromptIf& prompt;
    BuildEnvironment& environment;
    // The frame's target configuration, as the assembler takes it.
    std::function<AssembleSettings()> settings;
    // Message 0x500 to the frame: start the target once the command has returned.
    std::function<void(int flag)> postStartTarget;
    // The frame's debugger state and panes for the browse information; null while the frame has
    // none, and then no ".dap" is written.
    std::function<const StandaloneBrowse*()> browse;
    // The frame takes the program over: the XDATA page, the symbols of the output pane, its
    // Build tab.
    std::function<void(const StandaloneResult& result)> programBuilt;
};

class SourceViewBuild {
public:
    explicit SourceViewBuild(SourceViewBuildParts parts) : parts_(std::move(parts)) {}

    // `documentPath` is the active document's (empty without one).
    void BuildAndStart(bool start, const std::string& documentPath);

    // The stand-alone program's symbols, for the look-ups between source and listing.
    const ProgramSymbolDirectory& Directory() const { return directory_; }
    // The assembler project's browse information fills and empties it too.
    ProgramSymbolDirectory& Directory() { return directory_; }
    bool HasModules() const { return directory_.GetModuleCount() > 0; }
    // The listing the last stand-alone build opened; empty before one.
    const std::string& LinkedListing() const { return linkedListing_; }
    // The program the last stand-alone build handed the debugger, which a debug session without
    // a project loads and debugs; none before a build, after one that failed or was refused,
    // and for a relocatable program.
    const std::optional<StandaloneProgramLayout>& ProgramLayout() const { return layout_; }

private:
    void BuildStandalone(bool start, const std::string& documentPath);

    SourceViewBuildParts parts_;
    ProgramSymbolDirectory directory_;
    SequentialReadCache readCache_;
    std::string linkedListing_;
    std::optional<StandaloneProgramLayout> layout_;
};

// The menu item of Compile Current File for the active document.
struct CompileCurrentFileItem {
    std::string text;
    bool enabled = false;
};
CompileCurrentFileItem CompileCurrentFileItemFor(const std::string& documentPath, bool projectOpen, bool libraryMode,
                                                 bool fileInProject);

} // namespace qor
