// The build's assemble step: it takes the active configuration's settings for the assembler,
// decides the variant block of an assembler source with the build's symbols, refills the symbols
// for the chosen variant's chip, and hands the source to asm's AssembleFile, the one set-up of
// the assembler that kyvasm uses as well. Its messages go to the build log.
#pragma once
#include "asm/AssembleFile.h"

#include <string>
#include <vector>

namespace qor {

class BuildHost;
class ProgramSymbolDirectory;
class SequentialReadCache;

struct AssembleStepRequest {
    // For compiler output the C file's path with the extension "s".
    std::string sourcePath;
    // Null: the file at sourcePath is read.
    const std::vector<std::string>* sourceLines = nullptr;
    bool compilerOutput = false; // the lines are the C optimiser's output
    bool checkOnly = false;      // no object; the symbol directory is emptied afterwards
};

// The configuration's target: the profile the assembler is built for, and the chip symbols of
// that profile (null when it has no chip class).
struct AssembleStepTarget {
    TargetProfile profile;
    const TargetProfile* symbols = nullptr;
};

// The settings of the table of the assemble step, from the configuration (no source read).
AssembleSettings AssembleSettingsFor(const BuildHost& host, const AssembleStepTarget& target, bool compilerOutput);

// Assembles one source as the build does; errorFlag is set (never cleared) when it fails.
// userDefinitions are the configuration's user definitions as the build collected them.
AssembleOutcome RunAssembleStep(BuildHost& host, ProgramSymbolDirectory& directory, SequentialReadCache& readCache,
                                const AssembleStepRequest& request, const AssembleStepTarget& target,
                                const std::vector<std::string>& userDefinitions, bool& errorFlag);

} // namespace qor
