// The optimiser's model of one function of compiler output: its line records, the labels they
// define, the regions the flow passes divide it into, and the register loads that the code
// move may hoist. A function owns all of them; line records point at label atoms of their own
// function, which stay where they are for the function's life.
#pragma once
#include "optimiser/LineText.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qor {

// A label of one function; created on first lookup by name.
struct LabelAtom {
    std::string name;
    // Index of the region this label starts in its function's regions; -1 until they are built.
    int region = -1;
    // Index of the line that carries the label; -1 when no line does.
    int definingLine = -1;
    // Line records that carry this label.
    int referenceCount = 0;
};

// The register facts of a line's opcode and operands, worked out once by RegisterFacts and kept
// with the line: the walks ask them of the same unchanged lines again and again. A write to the
// opcode or an operand must forget them; LineEdits does on every parse and rebuild, and a step that
// asks about a line it changed before rebuilding it calls Line::ForgetFacts itself.
struct LineFacts {
    bool known = false;
    int8_t loaded = -1;
    // ReadRegisters, all operands and the loaded value's sources only.
    int8_t read1 = -1;
    int8_t read2 = -1;
    int8_t sourceRead1 = -1;
    int8_t sourceRead2 = -1;
    // ReadRegisterMask without the registers a return hands back (those depend on the function and
    // the line before); bit n stands for Rn.
    uint8_t readMask = 0;
    uint8_t sourceReadMask = 0;
    uint8_t writtenMask = 0;
    // NamesRegisterPart of each register.
    uint8_t partMask = 0;

    bool operator==(const LineFacts&) const = default;
};

// Which field of a line's text: the order SplitLine cuts them in.
enum class LineField : uint8_t { Label, Mnemonic, Operand1, Operand2, Operand3 };
constexpr size_t LineFieldCount = 5;

// Where a field lies in a line's text: the fields are kept as places in the text rather than
// copies of it, so that a line is small and cheap to move.
struct FieldSpan {
    uint32_t offset = 0;
    uint32_t length = 0;
};

// One line of a function: a label line (opcode 0 with a label), an instruction, or an emptied
// line that Compact drops. A line is removed by emptying it, so indexes stay valid during a walk.
struct Line {
    std::string text;
    std::string operand1;
    std::string operand2;
    // For jumps the jump target.
    std::string operand3;
    LabelAtom* label = nullptr;
    // Index of the compiler line it came from; inserted lines take that of their successor.
    int sourcePosition = 0;
    // Address in words from the function start, filled by the jump-range fixing.
    int wordAddress = 0;
    // The frame offset of a frame access; kept only for LX, STX, $LX, $STX, LXS and STXS.
    int attribute = 0;
    int opcode = 0;
    // The text as last cut into its fields (LineEdits cuts it on every parse and rebuild). A step
    // that writes the text itself cuts it again before any field is read.
    std::array<FieldSpan, LineFieldCount> fieldSpans{};
    LineFacts facts;
    // The clean-up passes must not remove it.
    bool isProtected = false;
    // No pass may rewrite it.
    bool locked = false;
    // A mnemonic outside the table: opcode 0, yet the line is an instruction whose text is kept.
    bool unknownInstruction = false;
#ifndef NDEBUG
    // The text the fields were cut from: a field read from a text written since would read other
    // characters than the cut found.
    std::string cutText;
#endif

    // A field of the text as last cut; empty when missing.
    std::string_view Field(LineField field) const {
        const FieldSpan span = fieldSpans[static_cast<size_t>(field)];
#ifndef NDEBUG
        CheckCut(span);
#endif
        return std::string_view(text.data() + span.offset, span.length);
    }
    std::string_view ParsedLabel() const {
        return Field(LineField::Label);
    }
    std::string_view ParsedMnemonic() const {
        return Field(LineField::Mnemonic);
    }
    // The fields as views cut from the text starting at cutFrom, which reads as this line's text.
    void SetFields(const LineFieldViews& fields, const char* cutFrom);
    // The fields as a split of the text finds them.
    void CutText();
    void ForgetFacts() {
        facts.known = false;
    }

private:
#ifndef NDEBUG
    void CheckCut(FieldSpan span) const;
#endif
};

// A line that begins a region: one that carries a label not beginning with "X".
inline bool StartsRegion(const Line& line) {
    return line.label && !line.label->name.starts_with('X');
}

// A stretch of a function from a label that does not begin with "X" to the next such label.
struct Region {
    int visitCount = 0;
    LabelAtom* start = nullptr;
    int firstLine = 0;
    int lastLine = 0;
    // Register contents R0-R7 when the region is entered.
    std::array<std::string, 8> entryValues;
    std::array<bool, 8> neededAtEntry{};
    std::array<bool, 8> used{};
    // The entry table knows no value for good: flow the load analysis cannot follow may enter
    // the region, or its table kept changing.
    bool unseenEntry = false;
    // The LXS/STXS conversion's figures for this region.
    int lxsCount = 0;
    int lxsMinOffset = 0;
    int lxsMaxOffset = 0;
    int lxsBase = 0;
    bool lxsRewrite = false;
};

// A line to insert in front of the line `before` indexes; a step that inserts many lines and asks
// nothing of the lines in between collects them and inserts them all in one pass.
struct PendingLine {
    int before = 0;
    Line line;
};

// One register load that the if/switch code move may hoist, and the blocks that begin with it.
struct LOAD {
    static constexpr size_t MaxBlocks = 256;
    int destination = 0;
    int opcode = 0;
    std::string operand1;
    std::string operand2;
    // Line indexes of the blocks that start with this load; at most MaxBlocks.
    std::vector<int> blockLines;
    // More blocks than MaxBlocks begin with it: the load is not hoisted.
    bool tooManyBlocks = false;
};

// One C function as the compiler wrote it, from its first instruction line to its XRET.
// Its lines and labels grow as they come: a file of many small functions pays for no room a
// large one would need.
struct Function {
    Function() = default;
    Function(const Function&) = delete;
    Function& operator=(const Function&) = delete;

    // The atom of the name, created when the function has none yet.
    LabelAtom& FindOrAddLabel(const std::string& name);
    // Null when the function has no atom of that name.
    LabelAtom* FindLabel(const std::string& name);
    // Every atom undefined and unreferenced, before the lines are scanned again.
    void ClearLabelDefinitions();
    // The local-variable slot holding the frame offset; -1 outside the locals.
    int FindLocalSlot(int offset) const;
    // Words of the lines as their texts stand now.
    int Size() const;

    // "_" followed by the C name.
    std::string name;
    // The frame variables: name, BP offset (negative for locals, positive for parameters), and
    // whether the frame analysis saw them written or read.
    std::vector<std::string> localNames;
    std::vector<int> localOffsets;
    std::vector<uint8_t> localWritten;
    std::vector<uint8_t> localRead;
    // Words returned in registers: 0, 1 or 2.
    int returnKind = 1;
    // Compiler line indexes of the first instruction line and of the XRET line.
    int firstLine = -1;
    int lastLine = -1;
    // Words as loaded.
    int originalSize = 0;
    std::array<bool, 8> registersUsed{};
    int lxsCount = 0;
    int lxsMaxOffset = 0;
    int lxsMinOffset = 0;
    int lxsBase = 0;
    std::vector<Region> regions;
    std::vector<Line> lines;
    bool modified = false;
    // Node-based, so the atoms never move while lines point at them.
    std::unordered_map<std::string, LabelAtom> labelMap;
};

} // namespace qor
