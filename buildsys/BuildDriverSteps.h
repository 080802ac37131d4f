// The steps of a program build that live above the build: the C compile step, the C optimiser,
// the up-to-date decisions, the post-link step and the build pane with the debug information.
// The build driver calls them through these interfaces; the program wires the implementations,
// tests put doubles in their place. A missing one (null) is a step the program does not have:
// the driver reports what it cannot do and builds the rest.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qor {

class BuildHost;
class BuildLog;

// Runs the outside C preprocessor and compiler for one source. CCompileStep is the one the
// programs run; without one named the driver makes its own.
class CCompileStepIf {
public:
    virtual ~CCompileStepIf() = default;
    // False when the tools could not be run or were stopped, or (asked for the text) left no
    // assembler text (the build ends); `failed` is set when they ran and reported errors. The
    // compiler's assembler text goes to `assemblerText` when given and nothing failed.
    virtual bool CompileCFile(const std::string& sourcePath, BuildLog& log, bool& failed,
                              std::vector<std::string>* assemblerText) = 0;
};

// The name the compiler's assembler text of a source goes by in messages and as the optimiser's
// module: "<project folder><base>.s".
std::string CompilerOutputName(const std::string& projectFolder, const std::string& sourcePath);

// The optimiser of one C file for one build.
class FileOptimiserIf {
public:
    virtual ~FileOptimiserIf() = default;
    virtual void LoadAndAnalyse(const std::string& sourcePath, const std::string& compilerOutputPath,
                                const std::vector<std::string>& lines) = 0;
    // Writes the optimised text of `lines` into `output`.
    virtual void OptimizeAndWrite(std::vector<std::string>& lines, std::vector<std::string>& output) = 0;
    // Sizes in words before and after optimising.
    virtual int64_t OriginalSize() const = 0;
    virtual int64_t NewSize() const = 0;
    virtual void FreeFunctions() = 0;
};

// The project-wide optimiser: its library symbol table lives from PrepareBuild to FreeModules.
class ProjectOptimiserIf {
public:
    virtual ~ProjectOptimiserIf() = default;
    // Errors of the later calls set `errorFlag`, which must outlive the build.
    virtual void PrepareBuild(BuildLog& log, bool& errorFlag) = 0;
    virtual void ParseLibraries() = 0;
    // Loads an object's symbols; objects the optimiser wants linked first go to the host's
    // link-first list.
    virtual void LoadProjectObject(const std::string& objectPath) = 0;
    virtual void SelectLibraryModules() = 0;
    virtual void FreeModules() = 0;
    virtual std::unique_ptr<FileOptimiserIf> NewFileOptimiser() = 0;
    // The "emulate LXS" option, named in the size summary.
    virtual bool EmulateLxs() const = 0;
};

// Which outputs are older than what they are made of.
class BuildUpToDateIf {
public:
    virtual ~BuildUpToDateIf() = default;
    // True when nothing must be built: the image is newer than every source, header and tool.
    virtual bool CheckUpToDate() = 0;
    // True when the object is newer than the source and everything it includes. A source found
    // stale is noted as one the build makes (WillBuild).
    virtual bool ObjectUpToDate(const std::string& sourcePath, const std::string& objectPath) = 0;
    // The build makes the object of the source (Rebuild All builds every source unasked): the
    // times of what the source reads are taken now, before its tool runs.
    virtual void WillBuild(const std::string& sourcePath, const std::string& objectPath) = 0;
    // Forgets the file times of this build.
    virtual void EndBuild() = 0;
};

// Writes the linked listing and completes the debug file after a link.
class PostLinkStepIf {
public:
    virtual ~PostLinkStepIf() = default;
    virtual bool CreateListFiles(BuildHost& host) = 0;
};

// What the build driver asks of the build pane: the messages of the log it holds and the debug
// information it owns.
class BuildDriverPaneIf {
public:
    virtual ~BuildDriverPaneIf() = default;
    // Rebuilds the per-file messages from the log; with `selectLast` the list shows its end.
    virtual void UpdateBuildMessages(bool selectLast) = 0;
    virtual void ResetMessagePosition() = 0;
    virtual void DiscardDebugInfo() = 0;
    virtual void LoadDebugFile() = 0;
};

} // namespace qor
