// What a Kyv run reads from the build that constructed it: the build environment (folders,
// target settings, messages), the program symbol directory the listing modules go to, and
// the read cache the included files come through. The assembler does not own them.
#pragma once

namespace qor {

class BuildEnvironment;
class ProgramSymbolDirectory;
class SequentialReadCache;

struct KyvRunInputs {
    BuildEnvironment& environment;
    ProgramSymbolDirectory& directory;
    SequentialReadCache& readCache;
};

} // namespace qor
