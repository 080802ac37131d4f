// The optimiser of one C file: the compiler's text split into functions of line records, the
// file's jump tables, the names it defines and refers to, the services over the current function
// every step shares (liveness, regions, jump targets, line edits, the register following, the load
// analysis and the reports at the C source line; the passes get them as their PassContext), tidying
// labels and making new names. It runs the load, pass and write sequences. One COptim exists per C
// file and build.
#pragma once
#include "optimiser/JumpLandingCache.h"
#include "optimiser/JumpTargets.h"
#include "optimiser/LabelBits.h"
#include "optimiser/LineEdits.h"
#include "optimiser/Liveness.h"
#include "optimiser/LoadAnalysis.h"
#include "optimiser/OptimModel.h"
#include "optimiser/OptimOptions.h"
#include "optimiser/OptimReports.h"
#include "optimiser/PassContext.h"
#include "optimiser/PassIds.h"
#include "optimiser/PassServices.h"
#include "optimiser/PeepholeState.h"
#include "optimiser/RegionMap.h"
#include "optimiser/RegisterFacts.h"
#include "optimiser/RegisterFollowing.h"
#include "optimiser/RegisterUse.h"
#include "optimiser/RegisterValueTable.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qor {

class BuildDefines;
class BuildLineIf;
class LibrarySymbolSinkIf;
class OptimReportSinkIf;
struct PassEntry;

class COptim final : public PassOutputsIf, public PassStepsIf {
public:
    // The options are the build's, prepared for it; they must outlive the optimiser. symbols may
    // be null (a file optimised on its own, outside a project build). Reports name the C file
    // relative to projectFolder when it is not empty.
    COptim(const OptimOptions& options, bool isCxxx, OptimReportSinkIf& sink, LibrarySymbolSinkIf* symbols,
           std::string projectFolder);
    COptim(const COptim&) = delete;
    COptim& operator=(const COptim&) = delete;

    // ---- Loading -------------------------------------------------------------------------------

    // Forgets any earlier file, keeps the names and a copy of the lines, restarts the name
    // counters and splits the lines into functions (originalSize is then the sum of their
    // sizes), then runs the load phase over every function.
    void LoadAndAnalyse(const std::string& sourcePath, const std::string& moduleName,
                        const std::vector<std::string>& lines);
    void SplitFunctions(const std::vector<std::string>& lines);
    // Label, opcode and operands again from the line's text, then the text rebuilt from them; an
    // instruction the opcode table does not know is reported.
    void ParseLine(Line& line) override;
    // The same for a line whose text the loader has already cut into fields and whose mnemonic it
    // has looked up (views into the text at cutFrom, which reads as the line's own text).
    void ParseLine(Line& line, const LineFieldViews& fields, const char* cutFrom, int opcode);
    // Drops the emptied lines of the current function; true when there were any.
    bool Compact() override;
    void FreeFunctions();

    // ---- The step sequences (the steps themselves are looked up in the pass registry) --------

    // The steps after splitting, over every function.
    void RunLoadPhase();
    // The passes over the current function.
    void RunPasses();
    // Every function through the passes (or, with the optimiser disabled, through the mandatory
    // conversions), then the steps that always run; the text is then ready to be written.
    void RunWritePhase();
    // Runs the step when it is selected and built, and traces it; true when it changed something.
    bool RunStep(PassId id, PassArguments arguments = {});

    // ---- Writing -------------------------------------------------------------------------------

    // The write phase over every function, the optimised text written into output (appended),
    // the string constants pooled and, with the optimiser enabled, the size line; then the
    // functions are freed and the size results set. 0 without compiler lines (nothing done), else 1.
    int OptimizeAndWrite(const std::vector<std::string>* compilerLines, std::vector<std::string>& output);
    // The compiler's lines again, each function's code replaced by its line records, text-area
    // data moved to the const or systab area, jump tables from the model and the EXTRN lines
    // reduced to the names still referenced. Marks the labels of DB runs pooled or locked.
    void WriteOutput(const std::vector<std::string>& compilerLines, std::vector<std::string>& output);
    // Moves the DB runs of pooled labels into the "cnstu" area at the end and comments every
    // labelled DB run with its text.
    void PoolConstants(std::vector<std::string>& output);

    // ---- Names ---------------------------------------------------------------------------------

    // prefix (or "LL") followed by the next counter value.
    std::string NewLabel(const std::string& prefix = {}) override;
    // "XX" followed by the next counter value; such names never start a region.
    std::string NewTempName() override;
    void AddReference(const std::string& name) override;
    void AddDefinition(const std::string& name);

    // ---- Labels of the current function --------------------------------------------------------

    // RemoveUnusedLabels of LabelTidying.h on the current function, with the file's jump tables.
    void RemoveUnusedLabels() override;

    void MarkPooled(std::string_view labelText) override { labelBits.MarkPooled(CompilerLabelNumber(labelText, true)); }
    void MarkLocked(std::string_view labelText) override { labelBits.MarkLocked(CompilerLabelNumber(labelText, true)); }

    // ---- State ---------------------------------------------------------------------------------

    // The build's options, prepared for it.
    const OptimOptions& options;
    // The target is a chip of the Cxxx family.
    const bool isCxxx;

    // The symbol table of the link; null for a file optimised on its own.
    LibrarySymbolSinkIf* const symbols;
    // The build symbols, for the build switches the passes read; null outside a build.
    const BuildDefines* defines = nullptr;
    // Where the size line goes; null: nowhere.
    BuildLineIf* buildLines = nullptr;
    // The steps allowed to run (all unless a developer picked some); a step that is not selected
    // is neither run nor traced.
    std::bitset<PassCount> selectedPasses = std::bitset<PassCount>().set();
    // When set, every step the sequences reach is listed here as it runs.
    std::vector<std::string>* passTrace = nullptr;
    int nameCounter = 0;
    std::string moduleName;
    std::string sourcePath;
    int originalSize = 0;
    std::vector<std::string> compilerLines;
    LabelBitTable labelBits;
    // The functions to optimise, in text order.
    std::vector<std::unique_ptr<Function>> functions;
    // Their names.
    std::unordered_set<std::string> functionNames;
    // Functions that never reached their XRET: written back as the compiler wrote them.
    std::vector<std::unique_ptr<Function>> unoptimisedFunctions;
    // The jump and switch tables: "START label" before the entries of a labelled table, and
    // the compiler line index of each entry.
    std::vector<std::string> dataLines;
    std::vector<int> dataLinePositions;
    std::vector<std::string> referencedNames;
    std::vector<std::string> definedNames;
    // What the register following knows the registers hold.
    RegisterValueTable values;
    Function* current = nullptr;
    // What the lines of the current function read and write.
    RegisterFacts facts{current, values};
    // The peephole matches' attempt count and pattern variables, kept from attempt to attempt.
    std::unique_ptr<PeepholeState> peephole = std::make_unique<PeepholeState>();
    int resultOriginalSize = 0;
    int resultNewSize = 0;

private:
    friend class OutputWalk;

    // Calls the body for every region of the current function, top to bottom.
    template <typename Body>
    void ForEachRegion(Body body);
    // The passes with the file's LXS threshold already looked up.
    void RunPasses(int lxsThreshold);
    // The step of every function's write phase with the optimiser on, and with it off.
    void RunEnabledWriteSteps(int lxsThreshold);
    void RunDisabledWriteSteps();
    // The register copy removal, under one jump index.
    void RunRegisterCopies();
    void TraceStep(const PassEntry& entry, const PassArguments& arguments);

    // The names of referencedNames and definedNames, for look-ups that do not walk the lists (a
    // file of many functions defines and refers to many names).
    std::unordered_set<std::string> referencedNameSet_;
    std::unordered_set<std::string> definedNameSet_;

    // While the frame accesses are converted: the lines in front of which a load of the frame base
    // into R3 waits to be inserted. The lines go in together at the end; until then a liveness
    // walk takes R3 as written where one waits, as it would find the inserted line there.
    std::vector<char> frameBaseLoadsWaiting_;

    // The compiler lines as the loader normalised them, for the writer's walk over the same lines:
    // back to back in one text, line i ending at loadedLineEnds_[i]. A comment line is left empty
    // (the writer passes comments over). They belong to the lines loadedFrom_ points at.
    std::string loadedLineTexts_;
    std::vector<size_t> loadedLineEnds_;
    const std::vector<std::string>* loadedFrom_ = nullptr;

    const char* phase_ = "load";
    // A declaration, a data word or a frame variable line taken into the model (or dropped); false
    // for any other line. open: the function being loaded, or null.
    bool ReadDeclaration(const LineFieldViews& fields, int position, bool inFunction, const std::string& labelAbove,
                         int labelAboveAt, Function* open);
    void ReportUnknownOpcode(const Line& line);
    // The loader's handling of a function that is still open where it must have ended.
    void PassThroughOpenFunction(std::unique_ptr<Function> function);

public:
    // The services the steps ask of the optimiser, over the current function.
    JumpLandingCache jumpLandings{current};
    RegionMap regionMap{current, jumpLandings};
    JumpTargets jumpTargets{current, regionMap, facts, dataLines};
    Liveness liveness{current, options, regionMap, jumpTargets, facts, frameBaseLoadsWaiting_};
    LineEdits edits{current, jumpLandings, regionMap};
    // What the passes that are free functions are given; the build's trace setting is its
    // traceActive.
    // The reports at the C source line of the current function's lines.
    OptimReports reports;
    RegisterFollowing following{current,   options,     isCxxx,       values,  facts,
                                regionMap, jumpTargets, jumpLandings, liveness};
    PassServices services{options, isCxxx, liveness, regionMap, jumpTargets, edits, *this, *this, reports, following};
    LoadAnalysis loads{current, options, values, facts, regionMap, jumpTargets, jumpLandings, following, services};
};

} // namespace qor
