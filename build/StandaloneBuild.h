// The assembly of a program straight from the editor when no project is open: the document's
// lines (trailing blanks cut, "\tEND" added) are assembled for the frame's target, the listing
// goes beside the source (".lst" for a ".src" program, ".lis" otherwise), and the program
// itself as ".o" when it is relocatable or as ".bin" (16-bit little-endian words, encrypted over
// the regions the source declared) when it is absolute. The browse information (".dap") is
// written the first time and the Wyx programs' signatures are checked.
#pragma once
#include "asm/AssembleFile.h"
#include "build/BuildReport.h"
#include "project/BrowseInfoSession.h"

#include <optional>
#include <string>
#include <vector>

namespace qor {

class BuildEnvironment;
class ProgramSymbolDirectory;
class SequentialReadCache;

// Which file F7 builds from a document: an assembler source itself; for any other file but a
// C source, the first open assembler source. Either the path or the message to show.
struct StandaloneChoice {
    std::optional<std::string> sourcePath;
    std::string refusal;
};
StandaloneChoice ChooseStandaloneSource(const std::string& documentPath, const std::vector<std::string>& openPaths);

struct StandaloneRequest {
    std::string sourcePath; // absolute; "UNTITLED.src" in the program folder for a new document
    std::vector<std::string> lines;
    AssembleSettings settings;
    bool start = false; // start the target after a clean assembly
};

// The browse information of the program, written when its file does not exist yet.
struct StandaloneBrowse {
    AssemblerProgramState& state;
    const BrowseInfoServices& services;
};

struct StandaloneResult {
    int32_t errors = 0;
    int32_t warnings = 0;
    // The assembler's diagnostics and the build's own "!E" lines, for the build output.
    std::vector<std::string> messages;
    std::string listingPath;
    std::string outputPath; // the ".o" or ".bin" written; empty when none was
    std::string browsePath;
    bool relocatable = false;
    // True when the program assembled without errors and every output was written.
    bool succeeded = false;
    // Clean, written, and a start was asked.
    bool startTarget = false;
    // The value of the program's "XDATAPAGE" symbol (absolute programs).
    std::optional<uint32_t> xdataPage;
    // What the Build Report shows of the program.
    StandaloneMemoryUse memoryUse;
};

StandaloneResult RunStandaloneBuild(BuildEnvironment& environment, ProgramSymbolDirectory& directory,
                                    SequentialReadCache& readCache, const StandaloneRequest& request,
                                    const StandaloneBrowse* browse);

} // namespace qor
