// A Wyx source assembled on its own; see CAsm24Standalone.h.
#include "asm/wyx/CAsm24Standalone.h"

#include "asm/base/BuildEnvironment.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "asm/wyx/CAsm24.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/SequentialFiles.h"

namespace qor {
namespace {

// The including assembly of a program on its own: absolute, with no symbols of its own and
// the record format a Kyv run starts with.
class StandaloneIncluder : public WyxIncluder {
public:
    explicit StandaloneIncluder(int32_t warningLevel) : warningLevel_(warningLevel) {}

    // Fails for every name and leaves the output pointers untouched, so a reference to an
    // including program's symbol finds nothing.
    bool LookupIncluderSymbol(std::string_view, uint32_t*, uint32_t*) const override { return false; }
    bool IncluderRelocatable() const override { return false; }
    int32_t IncluderWarningLevel() const override { return warningLevel_; }
    // Assemble tests this for 1, so 0 leaves placement.recordFormat1 false.
    int32_t IncluderObjectRecordFormat() const override { return 0; }

private:
    int32_t warningLevel_;
};

} // namespace

// Plays the part of the including assembly: fills in the settings, runs the three modes in order
// and turns the results into text. Errors do not stop the sequence; they show up in errorCount and
// messages.
WyxStandaloneResult AssembleWyxStandalone(BuildEnvironment& environment, const TargetProfile& target,
                                          const std::string& sourcePath, int32_t warningLevel, bool deflate,
                                          bool debug) {
    WyxStandaloneResult result;
    ProgramSymbolDirectory directory;
    SequentialReadCache cache;
    StandaloneIncluder includer(warningLevel);
    // Declared after the includer, directory and cache, so it is destroyed before the objects it
    // was given references to.
    CAsm24 wyx(environment, includer, directory, target.Cpu(), cache);

    // A null file ends the run with sourceRead not set, which tells an unreadable source from one
    // that assembled with errors.
    const SequentialReadCache::CachedFile* file = cache.Get(sourcePath);
    if (!file)
        return result;
    result.sourceRead = true;
    file->Read(wyx.sourceLines);
    wyx.programName = PathBaseName(sourcePath);
    wyx.wyxSourceFolder = PathDirectory(sourcePath);
    wyx.outputFolder = environment.outputFolder;
    wyx.placement.deflate = deflate;
    // debugNumber and debugBase keep their default of 0, so the line records carry the program's
    // own addresses unshifted.
    wyx.debugRecords = debug;

    wyx.Assemble(sourcePath, CAsm24::ModeLoad, 0);
    wyx.Assemble("", CAsm24::ModePass1, 0);
    wyx.Assemble("", CAsm24::ModePass2, 0);

    WyxRunResults run = wyx.Results();
    result.listing = std::move(run.listing);
    // Each cell becomes one line of text: its index, which is its word address, a space and the
    // word.
    for (size_t i = 0; i < run.image.size(); ++i)
        result.image.push_back(HexString3(static_cast<uint32_t>(i)) + " " + HexString6(run.image[i]));
    // An uncompressed program reports 0 whatever the output holds.
    result.compressedSize = deflate ? run.compressedSize : 0;
    result.objectLines = std::move(run.objectLines);
    result.debugRecords = std::move(run.debugRecords);
    result.messages = std::move(run.messages);
    result.errorCount = run.errors;
    result.warningCount = run.warnings;
    return result;
}

} // namespace qor
