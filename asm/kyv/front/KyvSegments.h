// The location counter of the Kyv assembler and the memory it counts in: the three segments
// of an absolute assembly (each keeps its counter while another is current), the named areas
// of a relocatable one with the area stack of .area PUSH/POP, and the half word a DB statement
// that ended on an odd byte leaves for the next statement. Both passes move the counter
// through here, so that pass 2 counts exactly as pass 1 did.
#pragma once
#include "asm/kyv/front/KyvSourceLocation.h"
#include "asm/kyv/front/SegmentAreaTable.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qor {

class BuildEnvironment;
class KyvDiagnosticSink;
class KyvSegmentsHost;
class KyvSymbolTable;
class KyvWordEmitter;
struct KyvChipState;
struct KyvModuleSwitches;
struct KyvPassPosition;

// What the location counter works with: '$' of the symbols follows it, the run's chip row sets
// the segment limits and an overflow stops the run (shown by the environment and reported), a
// filled DB half word goes to the words and the listing, and segment switches to the host.
struct KyvSegmentsLinks {
    KyvSegmentsHost& host;
    KyvWordEmitter& words;
    KyvDiagnosticSink& reports;
    KyvSymbolTable& symbols;
    const KyvChipState& chip;
    const KyvModuleSwitches& switches;
    KyvPassPosition& position;
    BuildEnvironment& environment;
};

class KyvSegments {
public:
    explicit KyvSegments(KyvSegmentsLinks links) : in_(links) {}

    int32_t& LocationCounter() { return locationCounter_; }
    int32_t LocationCounter() const { return locationCounter_; }
    // The highest CODE location reached: the size of the code image.
    int32_t& HighestCode() { return highestCode_; }
    int32_t HighestCode() const { return highestCode_; }
    int32_t& CurrentSegment() { return currentSegment_; }
    int32_t CurrentSegment() const { return currentSegment_; }
    // The counters of the segments that are not current, and the first ORG of each (-1: none).
    std::array<int32_t, 3>& SavedCounters() { return savedCounters_; }
    const std::array<int32_t, 3>& SavedCounters() const { return savedCounters_; }
    std::array<int32_t, 3>& FirstOrigins() { return firstOrigins_; }
    const std::array<int32_t, 3>& FirstOrigins() const { return firstOrigins_; }
    // The areas of a relocatable assembly; the current one is the area entered last.
    AreaTable& Areas() { return areas_; }
    const AreaTable& Areas() const { return areas_; }
    int32_t& CurrentArea() { return currentArea_; }
    int32_t CurrentArea() const { return currentArea_; }
    // The area entered last (empty name: none), and its index (0 outside one).
    const SegmentTarget& OpenArea() const { return openArea_; }
    int32_t OpenAreaIndex() const { return openArea_.area.empty() ? 0 : currentArea_; }

    // The state of a fresh run, and the counters each pass starts from (the areas keep the
    // sizes pass 1 found until the object header is written; ResetAreaCounters then clears them).
    void Reset();
    void BeginPass1();
    void BeginPass2();
    void ResetAreaCounters();
    void ResetAreaStack() { areaStack_.clear(); }

    // Saves the counter of the segment or area left and loads that of the one entered; `$`
    // follows.
    void Switch(const SegmentTarget& from, const SegmentTarget& to);
    // SEGMENT (absolute) and .area statements of pass 1 at the location, which counts a pending
    // half word without writing it. SelectArea handles PUSH/POP on the area stack and returns
    // false when the statement had no effect.
    void SelectSegment(const KyvSourceLocation& at, const std::string& operand1);
    bool SelectArea(const KyvSourceLocation& at, const std::string& rawText);

    // Counts one word of the statement at the location in the current segment or area and stops
    // the run on a segment overflow, reported there.
    void AdvanceWord(const KyvSourceLocation& at);
    // Inline where nothing is counted, as for most statements of pass 1.
    void AdvanceWords(const KyvSourceLocation& at, int32_t count) {
        if (count > 0)
            CountWords(at, count);
    }
    // Completes a pending half word of a DB statement (written in pass 2 only) at the statement
    // at the location, which the filled byte is reported at. Inline where none is pending, as
    // for nearly every statement.
    void FlushPendingByte(const KyvSourceLocation& at, bool writeIt) {
        if (pendingDbByte_)
            CompletePendingByte(at, writeIt);
    }
    // The half word a DB statement left, taken by the next one; and the one it leaves.
    std::optional<uint16_t> TakePendingByte();
    void LeavePendingByte(uint16_t value);
    // Inline: every word placed raises it.
    void RaiseHighestCode() {
        if (currentSegment_ == SegmentCode)
            highestCode_ = std::max(highestCode_, locationCounter_);
    }
    // At the end of a build: a segment that holds words but had no ORG starts at 0.
    void SettleFirstOrigins() {
        for (size_t segment = 0; segment < 3; ++segment)
            if (firstOrigins_[segment] == -1 && savedCounters_[segment] != 0)
                firstOrigins_[segment] = 0;
    }
    // $ follows the location counter after words were placed outside a statement's own pass.
    [[gnu::noinline]] void UpdateDollar();
    // The flag word a label takes at the location counter.
    uint32_t LabelFlagWord() const;

    // Area classes of the current segment or area (absolute assemblies: CODE for all three).
    bool InCodeArea() const;
    bool InRomArea() const;
    bool InConstantArea() const;
    // The area entered last is one of the areas compiler output uses.
    bool InCompilerArea() const;

private:
    // AdvanceWords of one word or more, and FlushPendingByte of a pending half word.
    void CountWords(const KyvSourceLocation& at, int32_t count);
    void CompletePendingByte(const KyvSourceLocation& at, bool writeIt);
    // The highest value the counter may reach in the current segment (XDATA: no limit).
    uint32_t SegmentLimit() const;

    KyvSegmentsLinks in_;
    int32_t locationCounter_ = 0;
    int32_t highestCode_ = 0;
    int32_t currentSegment_ = SegmentCode;
    std::array<int32_t, 3> savedCounters_{0, 0, 0};
    std::array<int32_t, 3> firstOrigins_{-1, -1, -1};
    AreaTable areas_;
    int32_t currentArea_ = 0;
    SegmentTarget openArea_;
    std::vector<std::string> areaStack_;
    bool pendingDbByte_ = false;
    uint16_t pendingDbValue_ = 0;
};

} // namespace qor
