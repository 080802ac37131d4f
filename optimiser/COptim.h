// The optimiser of one C file: the compiler's text split into functions of line records, the
// file's jump tables, the names it defines and refers to, and the operations every optimiser
// step shares (parsing and rebuilding lines, inserting lines and labels, tidying labels, making
// new names, and reporting with the C source line). One COptim exists per C file and build.
#pragma once
#include "optimiser/LabelBits.h"
#include "optimiser/OptimModel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qor {

class LibrarySymbolSinkIf;
class OptimReportSinkIf;

class COptim {
public:
    // symbols may be null (a file optimised on its own, outside a project build). Reports name
    // the C file relative to projectFolder when it is not empty.
    COptim(bool isCxxx, OptimReportSinkIf& reports, LibrarySymbolSinkIf* symbols, std::string projectFolder);
    COptim(const COptim&) = delete;
    COptim& operator=(const COptim&) = delete;

    // ---- Loading -------------------------------------------------------------------------------

    // Forgets any earlier file, keeps the names and a copy of the lines, restarts the name
    // counters and splits the lines into functions; originalSize is then the sum of their sizes.
    void LoadAndAnalyse(const std::string& sourcePath, const std::string& moduleName,
                        const std::vector<std::string>& lines);
    void SplitFunctions(const std::vector<std::string>& lines);
    // Label, opcode and operands again from the line's text, then the text rebuilt from them.
    void ParseLine(Line& line);
    void ParseLineAt(int index);
    // Drops the emptied lines of the current function.
    void Compact();
    void FreeFunctions();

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

    const bool isCxxx;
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
    int resultOriginalSize = 0;
    int resultNewSize = 0;

private:
    void ReportAtPosition(bool error, int position, const std::string& text);
    // The loader's handling of a function that is still open where it must have ended.
    void PassThroughOpenFunction(std::unique_ptr<Function> function);

    OptimReportSinkIf& reports_;
    LibrarySymbolSinkIf* symbols_;
    std::string projectFolder_;
};

} // namespace qor
