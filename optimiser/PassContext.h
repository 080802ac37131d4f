// What a pass asks of the optimiser besides its function's lines and their register facts: the
// options and the chip family, the liveness of registers, the edits of lines that keep the
// optimiser's indexes of the function up to date, and the names the output must declare. A pass that is a free function
// takes the function, its RegisterFacts and this context, so it can be run on a function built by hand.
#pragma once

#include "optimiser/OptimModel.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct OptimOptions;

class PassContext {
public:
    virtual ~PassContext() = default;

    // The build's options, prepared for it.
    const OptimOptions& options;
    // The target is a chip of the Cxxx family.
    const bool isCxxx;
    // The build generates trace code: the trace calls are checked and marked.
    bool traceActive = false;
    // The page of the configuration's XDATA start (its high 16 bits as a signed number).
    int xdataPage = 0;

    // Is the value the register holds before the line read later? Unknown flow answers yes.
    // useRegionFlags: a region's needed-at-entry flags answer for the code from its start on.
    virtual bool IsRegisterNeeded(int index, int reg, bool useRegionFlags) = 0;
    // Does code from the line on read the flags before something sets them? Unknown flow answers yes.
    virtual bool IsCarryUsed(int index) = 0;
    // The lowest line those two questions read since the last call, or the lowest label line
    // they jumped to (INT_MAX when none was asked); the count starts again. Lines inserted in
    // front of a line up to this one would not have changed their answers. 0 where it is not
    // known.
    virtual int TakeLowestLineWalked() { return 0; }
    // The region of the nearest region-starting label before the line.
    virtual int RegionOfLine(int index) = 0;
    // The defining line of a label that lines refer to; -1 for none.
    virtual int LabelIndex(const std::string& name) = 0;
    // Where an unconditional jump or a switch jump goes; false when the line is neither or the
    // switch table is not found.
    virtual bool GetJumpTargets(int index, std::vector<std::string>* targets, bool examineLine) = 0;
    // Label, opcode and operands again from the line's text, then the text rebuilt from them.
    virtual void ParseLine(Line& line) = 0;
    // The text composed again from label, opcode and operands (and split again).
    virtual void RebuildLine(Line& line) = 0;
    // Removes a line the way every step does: no label, no instruction, empty text.
    virtual void EmptyLine(Line& line) = 0;
    // Inserts before index and moves index past the new line.
    virtual void InsertInstruction(int& index, int opcode, const std::string& operand1, const std::string& operand2,
                                   bool isProtected) = 0;
    // The line InsertInstruction would insert before index, not yet inserted.
    virtual Line MakeInstruction(int index, int opcode, const std::string& operand1, const std::string& operand2,
                                 bool isProtected) = 0;
    // The collected lines, in the order of their `before`, inserted.
    virtual void InsertLines(std::vector<PendingLine>& pending) = 0;
    // A label line inserted before index; index moves past it.
    virtual void InsertLabel(int& index, const std::string& name) = 0;
    // Drops labels that no jump, no operand and no jump table names; public names ("_...") stay.
    virtual void RemoveUnusedLabels() = 0;
    // prefix (or "LL") followed by a number no name of the file has yet.
    virtual std::string NewLabel(const std::string& prefix) = 0;
    // While a pass collects lines to insert all at once, a load of the frame base into R3 may wait
    // in front of a line: the liveness then takes R3 as written there, as it would find the
    // inserted load. Start clears the marks, End drops them.
    virtual void StartWaitingFrameBaseLoads() = 0;
    virtual void NoteWaitingFrameBaseLoad(int index) = 0;
    virtual void EndWaitingFrameBaseLoads() = 0;
    // Lines were inserted in front of labels: the labels' lines and the regions' line ranges are
    // looked up again.
    virtual void LabelsMoved() = 0;
    // Reports at the C line of the function's line index.
    virtual void ReportError(int index, const std::string& text) = 0;
    virtual void ReportWarning(int index, const std::string& text) = 0;
    // A name the output refers to (declared EXTRN when nothing defines it).
    virtual void AddReference(const std::string& name) = 0;
    // The compiler constant the label names moves into the constant area.
    virtual void MarkPooled(std::string_view labelText) = 0;
    // The compiler constant the label names stays where the compiler put it (not pooled).
    virtual void MarkLocked(std::string_view labelText) = 0;
    // A label name no other label of the file has, beginning with "XX" (no region starts there).
    virtual std::string NewTempName() = 0;
    // Drops the emptied lines of the function; true when there were any.
    virtual bool Compact() = 0;
    // The labels' defining lines, reference counts and regions from the lines as they stand.
    virtual void RefreshLabelLines() = 0;
    // The line a jump with a "$" target lands on; -1 when it cannot be told.
    virtual int DollarTargetLine(int index) const = 0;
    // The register values known at the region's start and an empty value stack, before a walk
    // through the region's lines.
    virtual void StartRegionValues(int region) = 0;
    // The line applied to the register value table and the value stack. 8: the line is
    // redundant; 0-7: that register already holds the value (the caller rewrites the line to
    // *suggestedOpcode with it as operand 2); -1: no rewrite. Mode 1 follows only loads and
    // symbol arithmetic.
    virtual int FollowLine(int index, int* suggestedOpcode, int mode) = 0;
    // The highest register that lines first..end-1 neither read nor write and that is not
    // excluded; -1 when none.
    virtual int FindFreeRegister(int first, int end, const std::array<int, 8>& excluded) = 0;
    // The region that starts at the line (a label that does not begin with "X"): its number, in
    // the order asked from line 0 on, and its lines first to last (the next region's label line,
    // or the function's last line); false when no region starts there.
    virtual bool GetRegion(int index, int& region, int& first, int& last) = 0;
    // The registers the POP lines from the line on take values into, up to the next label, call or
    // return through a register (1 each).
    virtual void CollectPoppedRegisters(int index, std::array<int, 8>& regs) = 0;

protected:
    PassContext(const OptimOptions& buildOptions, bool cxxx) : options(buildOptions), isCxxx(cxxx) {}
    PassContext(const PassContext&) = default;
    PassContext& operator=(const PassContext&) = delete;
};

} // namespace qor
