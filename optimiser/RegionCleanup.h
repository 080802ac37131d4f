// The region clean-up, the last pass over each region (RegionCleanup.cpp).
#pragma once

namespace qor {

struct Function;
class JumpLandingCache;
class LoadAnalysis;
class PassContext;
class RegisterFacts;
class RegisterValueTable;

// Lines first..last of the region: loads nobody reads and stores loaded straight back; with
// secondWalk, after a fresh load analysis, lines the register following finds redundant, known
// small constants loaded immediately, and a frame-address load of R3 with one use folded into
// LXS/STXS. values is the table the context's FollowLine keeps; landings the optimiser's cache,
// whose scope the clean-up opens.
void CleanUpRegion(int region, int first, int last, bool secondWalk, Function& function, RegisterFacts& facts,
                   RegisterValueTable& values, LoadAnalysis& loads, JumpLandingCache& landings, PassContext& context);

// The clean-up's second walk (RegionCleanupFold.cpp), after the load analysis: from the region's
// entry table (inRegion: region names a region record), the lines the register following finds
// redundant emptied, known small constants loaded immediately, and a frame-address load of R3 with
// one use folded into LXS/STXS.
// Registers the load analysis's sweep forgot count as unknown at the entry, and a fold forgets R3.
void FollowAndFoldRegion(int region, bool inRegion, int first, int last, Function& function, RegisterFacts& facts,
                         RegisterValueTable& values, LoadAnalysis& loads, PassContext& context);

} // namespace qor
