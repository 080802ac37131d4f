// A fresh Kyv assembler seen as its parts: a test of one part (the code image, the object
// writer, the word output, the encoder) reaches that part and those around it by name, and may
// script what each pass does with a statement while the frame runs its order around them. The
// assembler, which builds and wires the parts, stays in the rig's source file.
#pragma once
#include "asm/HeadlessBuildEnvironment.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "common/SequentialFiles.h"
#include "support/KyvAssembly.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qor {
class CAsm16;
class KyvCodeImage;
class KyvDebugRecords;
class KyvDiagnostics;
class KyvEncoder;
class KyvExpressionEvaluator;
class KyvListing;
class KyvObjectWriter;
class KyvRunSteps;
class KyvSegments;
class KyvSymbolTable;
class KyvWordEmitter;
struct Asm16Options;
struct KyvRunState;
} // namespace qor

namespace qor::test {

// The parts of one assembler. steps are the run's steps: with a script, the scripted ones.
struct KyvParts {
    Asm16Options& options;
    KyvRunState& run;
    KyvSegments& segments;
    KyvSymbolTable& symbols;
    KyvExpressionEvaluator& evaluator;
    KyvWordEmitter& words;
    KyvCodeImage& image;
    KyvObjectWriter& objectWriter;
    KyvListing& listing;
    KyvDebugRecords& debugRecords;
    KyvDiagnostics& reporter;
    KyvEncoder& encoder;
    KyvRunSteps& steps;

    bool InPass1() const;
};

// What the passes do with each statement of a scripted run: the frame's own preprocessing,
// object header and end, segment switch and jump fixing, and these in place of pass 1 and 2.
struct KyvPassScript {
    std::function<void(KyvParts&, int32_t)> pass1;
    std::function<void(KyvParts&, int32_t)> pass2;
};

class KyvPartsRig {
public:
    // An assembler of the source name (relocatable when it ends in ".s") for the chip class,
    // with the source in /work/src/ and the output in /work/out/. With a script, its passes
    // are scripted.
    explicit KyvPartsRig(const std::string& sourceName, const char* chip = "QOR_GENERIC",
                         std::shared_ptr<KyvPassScript> script = nullptr);
    ~KyvPartsRig();
    KyvPartsRig(const KyvPartsRig&) = delete;
    KyvPartsRig& operator=(const KyvPartsRig&) = delete;

    HeadlessBuildEnvironment env;
    ProgramSymbolDirectory directory;
    SequentialReadCache cache;

    KyvParts& Parts() { return *parts_; }
    // Starts a run without a source, as the frame does for statements given one at a time.
    void BeginRun(bool relocatable);
    // Assembles the lines as they are (no END is added).
    void Build(const std::vector<std::string>& lines);
    KyvAssembly Results();

private:
    std::unique_ptr<CAsm16> assembler_;
    std::unique_ptr<KyvParts> parts_;
};

} // namespace qor::test
