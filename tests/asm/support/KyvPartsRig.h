// A fresh Kyv assembler seen as its parts: a test of one part (the code image, the object
// writer, the word output, the encoder) reaches that part and those around it by name, and may
// script what each pass does with a statement while the frame runs its order around them. The
// assembler, which builds and wires the parts, stays in the rig's source file.
#pragma once
#include "asm/HeadlessBuildEnvironment.h"
#include "asm/kyv/KyvAssemblerParts.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "common/SequentialFiles.h"
#include "support/KyvAssembly.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qor {
class AsmSourcefile;
struct AssembleRequest;
class CAsm16;
} // namespace qor

namespace qor::test {

// Whether the assembler's run is in pass 1.
bool InPass1(const KyvAssemblerParts& parts);

// One word at the location counter: written in pass 2, counted in both.
void PlaceWord(KyvAssemblerParts& parts, uint32_t value, const std::string& expression = "", uint32_t flags = 0);

// What the passes do with each statement of a scripted run: the frame's own preprocessing,
// object header and end, segment switch and jump fixing, and these in place of pass 1 and 2.
struct KyvPassScript {
    std::function<void(KyvAssemblerParts&, int32_t)> pass1;
    std::function<void(KyvAssemblerParts&, int32_t)> pass2;
};

class KyvPartsRig {
public:
    // An assembler of the source name (relocatable when it ends in ".s") for the chip class,
    // with the source in /work/src/ and the output in /work/out/. With a script, its passes
    // are scripted.
    explicit KyvPartsRig(const std::string& sourceName, const char* chip = "QOR_GENERIC",
                         std::shared_ptr<KyvPassScript> script = nullptr);
    // An assembler in the environment the test set up (the target the assembler takes is the
    // environment's), with the directory and the read cache the test holds.
    KyvPartsRig(HeadlessBuildEnvironment& environment, ProgramSymbolDirectory& programDirectory,
                SequentialReadCache& readCache, const std::string& sourceName);
    // The assembler the build's assemble step sets up for the request.
    KyvPartsRig(HeadlessBuildEnvironment& environment, ProgramSymbolDirectory& programDirectory,
                SequentialReadCache& readCache, const AssembleRequest& request);
    ~KyvPartsRig();
    KyvPartsRig(const KyvPartsRig&) = delete;
    KyvPartsRig& operator=(const KyvPartsRig&) = delete;

    // The rig's own environment, directory and cache; unused by an assembler in the test's.
    HeadlessBuildEnvironment env;
    ProgramSymbolDirectory directory;
    SequentialReadCache cache;

    // The assembler's parts, its run steps (with a script, the scripted ones) and its run state.
    KyvAssemblerParts& Parts();
    // Assembles for the generic target (a library build), as the build sets it up.
    void UseGenericTarget();
    // Starts a run without a source, as the frame does for statements given one at a time.
    void BeginRun(bool relocatable);
    // Assembles the lines as they are (no END is added).
    void Build(const std::vector<std::string>& lines);
    // With a loader, the assembly uses the source up and loads it anew for each run it repeats,
    // as the build's assemble step has it do.
    void Build(AsmSourcefile& source, const std::function<bool(AsmSourcefile&)>& reload = {});
    KyvAssembly Results();

private:
    void Wire(std::shared_ptr<KyvPassScript> script);

    std::unique_ptr<CAsm16> assembler_;
};

} // namespace qor::test
