// The steps of the frame analysis's walk over the regions of a function (the walk itself is
// AnalyseRegionsAndLocals in FrameAnalysis.cpp): the figures one region collects and their entry
// into its record, the locals a line touches, the registers a line uses beyond its operands, and
// the PUSH R4/POP R4 pair that guards nothing.
#pragma once
#include <string>
#include <vector>

namespace qor {

struct Function;
struct Line;
class PassContext;
class RegisterFacts;

// The LXS/STXS offsets before any is seen.
constexpr int NoHighOffset = -32767;
constexpr int NoLowOffset = 32767;
// The words of the R3 window of the LXS conversion.
constexpr int WindowWords = 16;

// The instructions on register pairs (DCMP to DRDIO).
bool IsThirtyTwoBit(int opcode);

// The figures one region collects while the walk is inside it.
struct FrameRegionWalk {
    int record = 0;
    int count = 0;
    int highest = NoHighOffset;
    int lowest = NoLowOffset;
    bool disqualified = false;
    bool r4Read = false;
    // The open PUSH R4, and how many other pushes lie on the stack above it.
    int pushR4 = -1;
    int depth = 0;
    // The region's last PUSH R4 line (-1: none): behind it, with no pair open, no pair can open.
    int lastPushR4 = -1;
};

// The walk's figures at the start of the region whose first line is `start` (its label, or the
// function's first line).
FrameRegionWalk StartFrameRegion(const std::vector<Line>& lines, int start, int record);

// The region's record takes the walk's LXS figures and base; a region that cannot share the R3
// window, or at whose end R3 holds a known value (r3Known), gets none. atReturn: the region ends
// at the XRET, and a narrow spread of its own offsets may choose its base.
void CloseFrameRegion(Function& function, FrameRegionWalk& walk, bool r3Known, bool atReturn);
// LXS/STXS counted into the walk's figures, and the local slots the line reads or writes marked:
// by its frame offset, through the value its index register holds as the line finds it
// (indexValue), or as an address pushed to a callee (pushedValue, counted as written).
void NoteFrameAccess(Function& function, FrameRegionWalk& walk, const Line& line, const std::string& indexValue,
                     const std::string& pushedValue);
// The registers the line uses that its operands do not name enter the region's record; a
// register-pair line over R2 or R3 disqualifies the region, and a routine call may read R4.
void NoteRegisterUse(Function& function, FrameRegionWalk& walk, int index, RegisterFacts& facts);
// The PUSH R4/POP R4 bookkeeping of the line; true when it opened a pair or closed one, whose two
// lines are then emptied (the walk goes on with the next line).
bool TrackPushR4(Function& function, FrameRegionWalk& walk, int index, RegisterFacts& facts, PassContext& context);

} // namespace qor
