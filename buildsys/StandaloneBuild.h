// The assembly of a program straight from the editor when no project is open: the document's
// lines (trailing blanks cut, "\tEND" added) are assembled for the frame's target, the listing
// goes beside the source (".lst" for a ".src" program, ".lis" otherwise, both under the name
// the source gives with $NAME, when it gives one), and the program
// itself as ".o" when it is relocatable or as ".bin" (16-bit little-endian words, encrypted over
// the regions the source declared) when it is absolute. The browse information (".dap") is
// written the first time and the Wyx programs' signatures are checked.
#pragma once
#include "asm/AssembleFile.h"
#include "buildsys/BuildReport.h"
#include "common/TargetProfile.h"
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

// What a stand-alone build hands the debugger: the program a session loads and the layout it
// debugs. A program that includes Wyx programs is described by them; otherwise by the Kyv
// program's segments.
struct StandaloneProgramLayout {
    struct WyxProgram {
        std::string name;
        int32_t imageAddress = -1; // where the Kyv program holds its image; -1: not placed
        int32_t imageSize = 0;     // in words
    };
    std::string listingPath;
    std::string imagePath; // the ".bin" the session loads
    std::vector<WyxProgram> wyxPrograms;
    // The Kyv program (no Wyx programs): code, IDATA and XDATA as first origin and size.
    uint32_t codeStart = 0, codeSize = 0;
    uint32_t idataStart = 0, idataSize = 0;
    uint32_t xdataStart = 0, xdataSize = 0;
    TargetProfile target;
    // The value of the program's "XDATAPAGE" symbol, the page of its XDATA.
    std::optional<uint32_t> xdataPage;
    // Where TRACEGEN placed the trace FIFO (page in the high half); none when the program has no
    // TRACEGEN or places the FIFO itself.
    std::optional<uint32_t> traceFifo;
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
    // For the debugger: set when an absolute program was built without errors and written.
    std::optional<StandaloneProgramLayout> layout;
};

StandaloneResult RunStandaloneBuild(BuildEnvironment& environment, ProgramSymbolDirectory& directory,
                                    SequentialReadCache& readCache, const StandaloneRequest& request,
                                    const StandaloneBrowse* browse);

} // namespace qor
