// What a pass asks of the optimiser besides its function's lines and their register facts: the
// liveness of registers, and the edits of lines that keep the optimiser's indexes of the
// function up to date. A pass that is a free function takes the function, its RegisterFacts and
// this context, so it can be run on a function built by hand.
#pragma once

namespace qor {

struct Line;

class PassContext {
public:
    virtual ~PassContext() = default;

    // Is the value the register holds before the line read later? Unknown flow answers yes.
    // useRegionFlags: a region's needed-at-entry flags answer for the code from its start on.
    virtual bool IsRegisterNeeded(int index, int reg, bool useRegionFlags) = 0;
    // The text composed again from label, opcode and operands (and split again).
    virtual void RebuildLine(Line& line) = 0;
    // Removes a line the way every step does: no label, no instruction, empty text.
    virtual void EmptyLine(Line& line) = 0;

protected:
    PassContext() = default;
    PassContext(const PassContext&) = default;
    PassContext& operator=(const PassContext&) = default;
};

} // namespace qor
