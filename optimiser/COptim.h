// The optimiser of one C file: the compiler's text split into functions of line records, the
// file's jump tables, the names it defines and refers to, and the operations every optimiser
// step shares (parsing and rebuilding lines, inserting lines and labels, tidying labels, making
// new names, and reporting with the C source line). One COptim exists per C file and build.
#pragma once
#include "optimiser/LabelBits.h"
#include "optimiser/OptimModel.h"
#include "optimiser/OptimOptions.h"
#include "optimiser/PassRegistry.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qor {

class BuildDefines;
class BuildLineIf;
class LibrarySymbolSinkIf;
class OptimReportSinkIf;

class COptim {
public:
    // The options are the build's, prepared for it; they must outlive the optimiser. symbols may
    // be null (a file optimised on its own, outside a project build). Reports name the C file
    // relative to projectFolder when it is not empty.
    COptim(const OptimOptions& options, bool isCxxx, OptimReportSinkIf& reports, LibrarySymbolSinkIf* symbols,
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
    // Label, opcode and operands again from the line's text, then the text rebuilt from them.
    void ParseLine(Line& line);
    void ParseLineAt(int index);
    // Drops the emptied lines of the current function; true when there were any.
    bool Compact();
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
    // The region that starts at the line: a label line whose label does not begin with "X" starts
    // one, numbered from 0 at the top of the function; it runs from the line after the label to
    // the next such label line (or the last line).
    bool GetRegion(int index, int& region, int& first, int& last);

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
    // The symbols the function's lines name enter the referenced names and the symbol table.
    void CollectReferences(const Function& function);
    // On the current function: ADI of a small negative number or a negated symbol as SBI,
    // $LX/$STX/$XCALL as
    // LX/STX/LCALL, $LWBPADI as LW from BP and an add or subtract, self-copies emptied.
    bool LowerPseudoInstructions();

    // ---- Line records of the current function ------------------------------------------------

    // The text composed again from label, opcode and operands (and split again).
    void RebuildLine(Line& line);
    void RebuildLineAt(int index);
    // Removes a line the way every step does: no label, no instruction, empty text.
    void EmptyLine(Line& line);
    // Inserts before index and moves index past the new line.
    void InsertInstruction(int& index, int opcode, const std::string& operand1, const std::string& operand2,
                           bool isProtected);
    void InsertLabel(int& index, const std::string& name);

    // ---- Names ---------------------------------------------------------------------------------

    // prefix (or "LL") followed by the next counter value.
    std::string NewLabel(const std::string& prefix = {});
    // "XX" followed by the next counter value; such names never start a region.
    std::string NewTempName();
    void AddReference(const std::string& name);
    void AddDefinition(const std::string& name);

    // ---- Labels of the current function --------------------------------------------------------

    // Drops labels that no jump, no operand and no jump table names; public names ("_...") stay.
    void RemoveUnusedLabels();
    // A run of labels at one place keeps its first label; the others' uses are renamed to it.
    void MergeAdjacentLabels();
    void RenameLabel(const std::string& from, const std::string& to);

    void MarkPooled(std::string_view labelText) { labelBits.MarkPooled(CompilerLabelNumber(labelText, true)); }
    void MarkLocked(std::string_view labelText) { labelBits.MarkLocked(CompilerLabelNumber(labelText, true)); }
    bool IsPooled(uint32_t number) const { return labelBits.IsPooled(number); }
    bool IsLocked(uint32_t number) const { return labelBits.IsLocked(number); }

    // ---- Reports -------------------------------------------------------------------------------

    // The C line of a compiler line position from the nearest ".dbline" before it; -1 when none.
    int SourceLineOf(int position) const;
    // Reports at the C line of the current function's line index (its last line when index is
    // beyond the end; C line 1 for a warning with a negative index).
    void ReportError(int index, const std::string& text);
    void ReportWarning(int index, const std::string& text);
    // A JZBUG line becomes JZ when the C condition behind it was "<", disappears when it was
    // "<=", and is reported when the comments do not tell.
    void ResolveLessOrEqual(int index);

    // Words of a function's lines as their texts stand now.
    static int FunctionSize(const Function& function);

    // ---- State ---------------------------------------------------------------------------------

    const OptimOptions& options;
    const bool isCxxx;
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
    // Functions that never reached their XRET: written back as the compiler wrote them.
    std::vector<std::unique_ptr<Function>> unoptimisedFunctions;
    // The jump and switch tables: "START label" before the entries of a labelled table, and
    // the compiler line index of each entry.
    std::vector<std::string> dataLines;
    std::vector<int> dataLinePositions;
    std::vector<std::string> referencedNames;
    std::vector<std::string> definedNames;
    std::array<std::string, 8> registerValues;
    std::array<std::string, 8> savedRegisterValues;
    Function* current = nullptr;
    int unknownCounter = 0;
    int regionCounter = 0;
    int resultOriginalSize = 0;
    int resultNewSize = 0;

private:
    friend class OutputWalk;

    // Calls the body for every region of the current function, top to bottom.
    template <typename Body>
    void ForEachRegion(Body body);
    // The step of every function's write phase with the optimiser on, and with it off.
    void RunEnabledWriteSteps();
    void RunDisabledWriteSteps();
    void TraceStep(const PassEntry& entry, const PassArguments& arguments);

    const char* phase_ = "load";
    void ReportAtPosition(bool error, int position, const std::string& text);
    // The C file as reports and the size line name it.
    std::string ShownSourcePath() const;
    // The loader's handling of a function that is still open where it must have ended.
    void PassThroughOpenFunction(std::unique_ptr<Function> function);

    OptimReportSinkIf& reports_;
    LibrarySymbolSinkIf* symbols_;
    std::string projectFolder_;
};

} // namespace qor
