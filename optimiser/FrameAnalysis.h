// The load phase's frame analysis of one function (FrameAnalysis.cpp, FrameRegionWalk.cpp).
#pragma once
#include <string>
#include <vector>

namespace qor {

struct Function;
class PassContext;
class RegisterFacts;
class RegisterValueTable;

// The function's used registers and LXS/STXS figures, its labels tidied (against the file's jump
// tables), R3 freed for the frame window when it can be, and the window's base. values is the
// table the context's FollowLine keeps.
void AnalyseLxs(Function& function, std::vector<std::string>& tables, RegisterFacts& facts, RegisterValueTable& values,
                PassContext& context);
// The region records' LXS figures and bases, the locals' read and written marks with the
// unreferenced ones reported, and PUSH R4/POP R4 pairs that guard nothing removed.
void AnalyseRegionsAndLocals(Function& function, RegisterFacts& facts, RegisterValueTable& values,
                             PassContext& context);

} // namespace qor
