// The build's assemble step for one Kyv source: it hands the assembler the configuration's
// settings, assembles the source (with "\tEND" appended), copies the diagnostics into the
// build log, writes the listing, and writes the object when the assembly is clean (deleting a
// stale one otherwise). The set-up of the assembler is one function here, so that every driver
// that assembles a source as the build does gets exactly the build's assembler. Drivers that
// use an assembly's results in memory take them as plain data (AssembleInMemory): only this
// step knows the assembler itself.
#pragma once
#include "asm/kyv/KyvAssemblyResults.h"
#include "asm/object/DiagnosticLines.h"
#include "common/TargetProfile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qor {

class AsmSourcefile;
class BuildEnvironment;
class CAsm16;
class ProgramSymbolDirectory;
class SequentialReadCache;

// The configuration's settings that reach the assembler.
struct AssembleSettings {
    TargetProfile target;
    bool genericTarget = false;
    int32_t warningLevel = 3;      // 0 to 3; compiler output always uses 0
    bool debugInfo = false;        // build kind "Debug, no Trace" or "Debug, Trace enabled"
    bool trace = false;            // build kind "Debug, Trace enabled"
    bool registerTracking = false; // compiler output with the project's optimisation on
    // Unset: relocatable exactly when the source name ends in ".s".
    int relocatable = -1;
    // Build symbols, each "NAME" or "NAME=VALUE"; they become the assembler's predefined symbols.
    std::vector<std::string> buildDefines;
    // Library builds: the configuration's library mode as the object record format, and the
    // variant condition the module record carries.
    int32_t objectRecordFormat = 0;
    std::string variantCondition;
};

// One source to assemble.
struct AssembleRequest {
    std::string sourcePath;
    // Null: the file at sourcePath is read.
    const std::vector<std::string>* sourceLines = nullptr;
    bool compilerOutput = false; // the source is output of the C compiler
    bool checkOnly = false;      // no object, and the symbol directory is emptied afterwards
    AssembleSettings settings;
};

// What the step did, for drivers that report it.
struct AssembleOutcome {
    bool sourceRead = false;
    int32_t errors = 0;
    int32_t warnings = 0;
    int32_t extraErrors = 0;
    std::string totalsLine; // the assembler's own totals line
    std::string listingPath;
    std::string objectPath; // empty when no object was written
};

// The listing and object paths of a source: its output path without the extension, then
// ".lis" or ".o".
std::string ListingPathFor(const BuildEnvironment& environment, const std::string& sourcePath);
std::string ObjectPathFor(const BuildEnvironment& environment, const std::string& sourcePath);

// Frees an assembler where the assembler is known, so that holding one needs only its name.
struct KyvAssemblerDeleter {
    void operator()(CAsm16* assembler) const noexcept;
};
using KyvAssemblerPtr = std::unique_ptr<CAsm16, KyvAssemblerDeleter>;

// The assembler for the request, set up as the assemble step sets it up.
KyvAssemblerPtr MakeAssembler(BuildEnvironment& environment, ProgramSymbolDirectory& directory,
                              SequentialReadCache& readCache, const AssembleRequest& request);

// Assembles source (as LoadAssemblySource gives it, or the caller's own lines) with the
// assembler MakeAssembler sets up, for the drivers that use the results in memory instead of
// the files the assemble step writes: the standalone build, the variants of a library build
// and kyvasm -E. The caller clears the directory where it wants a fresh one.
KyvAssemblyResults AssembleInMemory(BuildEnvironment& environment, ProgramSymbolDirectory& directory,
                                    SequentialReadCache& readCache, const AssembleRequest& request,
                                    AsmSourcefile& source, bool keepExpandedSource = false);

// The request's source as the assembler reads it: its lines, or the file's, with "\tEND"
// appended. False when the file cannot be read.
bool LoadAssemblySource(const AssembleRequest& request, AsmSourcefile& source);
// Loads the request's source again for a run that jump fixing repeats, as LoadAssemblySource
// does; made before the first load, it refuses a file that has changed since (its size, time or
// identity), so that every run reads the same source.
std::function<bool(AsmSourcefile&)> SameSourceLoader(const AssembleRequest& request);

// log receives the build-output lines (a source can warn on most of its lines); errorFlag
// is set (never cleared) when the step fails.
AssembleOutcome AssembleFile(BuildEnvironment& environment, ProgramSymbolDirectory& directory,
                             SequentialReadCache& readCache, const AssembleRequest& request, DiagnosticLines& log,
                             bool& errorFlag);

} // namespace qor
