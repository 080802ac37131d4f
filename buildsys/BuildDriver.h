// The build of the active configuration: one routine behind Build, Rebuild All, the build before
// a debug session and the listing switch's build question. It owns the order of the steps, the
// per-build file list, the size summary of the C optimiser and the flags that tell the IDE
// whether the image on disk belongs to the sources.
//
// Steps run one after another: the outside tools share argument-file names in the project
// folder, the log's line order is the output, and the optimiser's symbol table fills in list
// order. What makes a build fast is not building: up-to-date checks through BuildUpToDateIf.
#pragma once
#include "buildsys/BuildDriverSteps.h"
#include "buildsys/CVariant.h"
#include "buildsys/QspiCatalog.h"
#include "project/ProjectServices.h"

#include <memory>
#include <string>
#include <vector>

namespace qor {

class BuildHost;
class CCompileStep;

// What a build uses beyond the build host. The pointers may be null; see BuildDriverSteps.h.
struct BuildDriverParts {
    CCompileStepIf* compile = nullptr;
    ProjectOptimiserIf* optimiser = nullptr;
    BuildUpToDateIf* upToDate = nullptr;
    PostLinkStepIf* postLink = nullptr;
    BuildDriverPaneIf* pane = nullptr;
    std::string programFolder; // where kyvbind lies, ending with '/'
    // Where the outside C tools icppw and iccomkyv lie, ending with '/'; empty: programFolder.
    // Used by the driver's own C compile step when `compile` is null.
    std::string cToolFolder;
    // Where the link finds the QSPI entries of the configuration's board, looked up again for
    // each build; null: no board entries (the link warns where it needs them).
    const BoardQspiListIf* boardQspi = nullptr;
    QspiCatalogIf* qspiCatalog = nullptr;
    // Where the configuration's board is found; its user defines follow the user's own. Null:
    // no board definitions.
    const BoardListIf* boards = nullptr;
    LibraryBuildHooks libraryHooks;
};

// The error line of a C source in a program built without the C optimiser: the compiler's
// text cannot be assembled as it stands.
inline constexpr const char* NoOptimiserMessage = ": C optimiser not available";

class BuildDriver {
public:
    BuildDriver(BuildHost& host, BuildDriverParts parts);
    ~BuildDriver();
    BuildDriver(const BuildDriver&) = delete;
    BuildDriver& operator=(const BuildDriver&) = delete;

    // Builds the active configuration (every source when `rebuildAll`; up to the link only when
    // `binaryImageOnly`). Returns whether the image is up to date afterwards.
    bool BuildProject(bool rebuildAll, bool binaryImageOnly);
    // Compiles or assembles one source of the project (Compile Current File), or builds the
    // library part of it in library mode. The outcome is in the log and in buildFailed; the
    // program image and its debug file are deleted, so the next start asks for a build.
    void BuildSingleFile(const std::string& path);
    // The board list the next builds find the configuration's board in.
    void SetBoardList(const BoardListIf* boards);
    // The board entries and the flash-device catalogue the next links read.
    void SetQspiSources(const BoardQspiListIf* boardQspi, QspiCatalogIf* catalog) {
        parts_.boardQspi = boardQspi;
        parts_.qspiCatalog = catalog;
    }

private:
    // The user defines of the configuration's board, found again for each build since a saved
    // board definition changes them; empty without a board.
    std::vector<std::string> BoardDefinitions() const;
    // The configuration's board text: its name, or else its legacy name.
    const std::string& BoardText() const;
    struct Run;

    // False, with the error in the log, when the target profile names a chip the tools do not
    // know.
    bool TargetChipKnown();
    bool Prepare(Run& run);
    // The folders and include paths the assembler reads from the environment.
    void SetUpEnvironment();
    // The output folder exists, or the user agreed to create it.
    bool EnsureOutputFolder();
    void WriteHeader(const Run& run);
    void BuildLibrary(Run& run);
    bool BuildProgram(Run& run);
    void CleanOldOutputs();
    void FillFileList(Run& run);
    // False, with an error for each clash, when two sources would be built into one object.
    bool ObjectNamesUnique(const Run& run);
    // False when the loop was left early (the tools could not run, the output is missing).
    bool BuildSources(Run& run);
    void BuildSource(Run& run, size_t index);
    bool BuildCSource(Run& run, size_t index, const std::string& path);
    void AssembleCompilerOutput(Run& run, size_t index, const std::string& path, const std::vector<std::string>& lines,
                                bool& failed);
    void FinishHeldOptimisers(Run& run);
    void WriteSizeSummary(const Run& run);
    void LinkAndCheck(Run& run);
    void Close(Run& run);

    std::string EmbeddedImagePath() const;
    std::string OutputSibling(const std::string& extension) const;

    BuildHost& host_;
    BuildDriverParts parts_;
    // The C compile step over the host when the parts name none.
    std::unique_ptr<CCompileStep> ownCompileStep_;
    // The optimiser reports its errors here between PrepareBuild and FreeModules.
    bool optimiserError_ = false;
};

} // namespace qor
