// The optimiser's part of one build that spans all C files: the options every C file is
// optimised with, the symbol table of the whole program (runtime libraries, project libraries,
// object files and C files), the wrapper objects the link must add, and the report sinks through
// which every optimiser error and warning reaches the build log.
//
// Per build: PrepareBuild, ParseLibraries, LoadProjectObject for every object of the link, each
// C file's loading (which adds its names), SelectLibraryModules once all are in, the link (which
// reads the lists), FreeModules.
#pragma once
#include "common/Paths.h"
#include "optimiser/LibrarySymbolTable.h"
#include "optimiser/OptimBuildLogReports.h"
#include "optimiser/OptimOptions.h"
#include "optimiser/OptimSinks.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qor {

class BuildDefines;
class BuildLineIf;
class BuildLog;

// What a build hands the optimiser; everything it points at outlives the build.
struct OptimBuildInputs {
    BuildLog* log = nullptr;
    // Set by every error; the build fails at its end when it is set.
    bool* errorFlag = nullptr;
    // The build symbols: variant conditions of library modules and the build switches.
    const BuildDefines* defines = nullptr;
    // The chip profile's flag word ("_TARGET_FLAGS").
    uint32_t targetFlags = 0;
    // The project's trace setting.
    bool traceActive = false;
    // Ends with a separator; relative folders and the names in reports are taken from it.
    std::string projectFolder;
    PathExpander expand;
    // Where libraries and objects are looked for, in order.
    std::vector<std::string> libraryFolders;
    // The project's libraries, in order.
    std::vector<std::string> libraries;
    // May be null (no progress lines).
    BuildLineIf* buildLines = nullptr;
    // The objects the link takes before all others; an object marked "linkfirst" is appended.
    std::vector<std::string>* linkFirst = nullptr;
};

class CProjectOptim : public LibrarySymbolSinkIf, public OptimReportSinkIf {
public:
    // The names the linker provides.
    static const std::vector<std::string>& ReservedNames();

    // Kept across builds; the project's configuration is copied in (OptimOptionsFromConfiguration)
    // before a build, and PrepareBuild turns the level into pass switches.
    OptimOptions options;

    // The build generates trace code (the project's trace setting).
    bool TraceActive() const { return inputs_.traceActive; }

    // Starts a build: keeps the inputs, forgets the last reported error, prepares the options,
    // empties the symbol table and enters the reserved names (and "___trace_fifo" without trace).
    void PrepareBuild(OptimBuildInputs inputs);
    // "libckyv.a", the project's libraries in order, then "libcrtkyv.a".
    void ParseLibraries();
    // One text library; false when it was rejected (the reason is reported).
    bool ReadLibrary(const std::string& name);
    // The symbol records of the module whose "XH" line is at `position` of the loaded lines;
    // `position` is left where reading stopped. An empty library name means an object file
    // named `file`.
    void ReadModule(const std::string& library, const std::string& file, size_t& position);
    // An object file of the link, its wrapper companion ("<base>_XW.o") when there is one, and
    // its "linkfirst" mark.
    void LoadProjectObject(const std::string& path);

    // A definition when definer is not empty, a reference when referrer is not empty.
    void AddSymbol(const std::string& name, const std::string& definer, const std::string& referrer, bool libraryFlag,
                   const std::string& area) override;
    const LibrarySymbol* FindSymbol(std::string_view name, bool wantVariant) const override {
        return table_.Find(name, wantVariant);
    }
    const LibrarySymbolTable& Symbols() const { return table_; }

    // Once every file is loaded: for each name referred to but defined nowhere, the first wrapper
    // object defining it joins NeededObjects. Nothing after an error.
    void SelectLibraryModules();
    // The wrapper objects the link must add.
    const std::vector<std::string>& NeededObjects() const { return neededObjects_; }
    // After the build: the table, the wrapper modules and the list go.
    void FreeModules();
    bool ModulesLoaded() const { return modulesLoaded_; }
    // Set by SelectLibraryModules, cleared by PrepareBuild and FreeModules.
    bool HasWholeProgram() const override { return wholeProgram_; }

    void ReportError(const std::string& file, int line, const std::string& text, bool sourceFile) override;
    void ReportWarning(const std::string& file, int line, const std::string& text, bool sourceFile) override;

private:
    struct WrapperModule {
        std::string path;
        std::vector<std::string> lines;
    };

    // The file's path: an absolute name as it is, else looked for in the library folders, then
    // in the project folder; empty when there is no such file.
    std::string ResolveFile(const std::string& name) const;
    bool LoadLines(const std::string& path);
    // Whether the module line's variant is taken; reports the variant errors.
    bool SelectVariant(const std::string& reported, const std::string& module, const std::string& variant);
    // The file as the duplicate-definition warning shows it.
    std::string ShownFile(const std::string& file) const;

    OptimBuildInputs inputs_;
    std::unique_ptr<OptimBuildLogReports> reports_;
    LibrarySymbolTable table_;
    bool modulesLoaded_ = false;
    bool wholeProgram_ = false;
    // The lines of the library or object file being read.
    std::vector<std::string> lines_;
    std::vector<WrapperModule> wrappers_;
    std::vector<std::string> neededObjects_;
    std::string lastModule_;
    bool variantMatched_ = false;
};

} // namespace qor
