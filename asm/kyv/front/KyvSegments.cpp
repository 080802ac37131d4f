// The location counter across segments and areas: switching saves and reloads the counters
// and keeps `$` in step; the one-word advance stops the run when CODE or IDATA overflows; a DB
// statement that ended on an odd byte leaves a half word that the next statement completes.
#include "asm/kyv/front/KyvSegments.h"

#include "asm/base/BuildEnvironment.h"
#include "asm/kyv/front/KyvChipState.h"
#include "asm/kyv/front/KyvDiagnosticSink.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvSegmentsHost.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/front/KyvWordEmitter.h"
#include "common/Numbers.h"
#include "common/TextHelpers.h"

#include <algorithm>

namespace qor {
namespace {

// The run ends here: its error keeps the build from using any of its output, and the stop flag
// silences the rest of the run. Out of line, so that counting a word stays a few instructions.
[[gnu::cold, gnu::noinline]] void StopOnOverflow(const KyvSegmentsLinks& in, const KyvSourceLocation& at,
                                                 const char* text) {
    const std::string message = text;
    in.environment.ShowMessage(message);
    in.reports.Error(at, message);
    in.position.stopped = true;
}

bool IsSegment(const SegmentTarget& target) {
    return target.segment >= SegmentCode && target.segment <= SegmentXdata;
}

} // namespace

void KyvSegments::Reset() {
    areas_.Clear();
    currentArea_ = 0;
    openArea_ = SegmentTarget{};
    pendingDbByte_ = false;
    pendingDbValue_ = 0;
    locationCounter_ = 0;
    savedCounters_.fill(0);
    currentSegment_ = SegmentCode;
    firstOrigins_.fill(-1);
    highestCode_ = 0;
}

void KyvSegments::BeginPass1() {
    locationCounter_ = 0;
    pendingDbByte_ = false;
}

void KyvSegments::BeginPass2() {
    locationCounter_ = 0;
    savedCounters_.fill(0);
    currentSegment_ = SegmentCode;
    highestCode_ = 0;
    pendingDbByte_ = false;
}

void KyvSegments::ResetAreaCounters() {
    for (AreaEntry& area : areas_)
        area.locationCounter = 0;
    currentArea_ = 0;
    openArea_ = SegmentTarget{};
}

void KyvSegments::Switch(const SegmentTarget& from, const SegmentTarget& to) {
    if (IsSegment(to)) {
        if (from.segment == to.segment)
            return;
    } else if (!IsSegment(from) && from.area == to.area && from.areaClass == to.areaClass &&
               StrEqualNoCase(from.attribute, to.attribute)) {
        return;
    }

    if (IsSegment(from)) {
        savedCounters_[static_cast<size_t>(from.segment)] = locationCounter_;
    } else if (!from.area.empty()) {
        const int32_t index = areas_.Find(from.area);
        if (index >= 0)
            areas_[static_cast<size_t>(index)].locationCounter = locationCounter_;
    }

    SymbolRecord* dollar = in_.symbols.Dollar();
    uint32_t flags = dollar ? dollar->flags : 0;
    if (IsSegment(to)) {
        static constexpr uint32_t segmentFlags[] = {SegmentFlagWord::Code, SegmentFlagWord::Idata,
                                                    SegmentFlagWord::Xdata};
        locationCounter_ = savedCounters_[static_cast<size_t>(to.segment)];
        flags = segmentFlags[to.segment];
        openArea_ = SegmentTarget{};
    } else {
        if (!to.area.empty()) {
            int32_t index = areas_.Find(to.area);
            if (index < 0)
                index = areas_.Add(to.area, StrEqualNoCase(to.attribute, "ABS"), to.areaClass == "RAM");
            const AreaEntry& area = areas_[static_cast<size_t>(index)];
            currentArea_ = index;
            locationCounter_ = area.locationCounter;
            flags = SegmentFlagWord::Area(index, area.absolute);
        }
        openArea_ = to;
    }
    if (dollar) {
        dollar->flags = flags;
        dollar->value = AsmValue::FromInt(locationCounter_);
    }
}

void KyvSegments::AdvanceWord(const KyvSourceLocation& at) {
    locationCounter_ = static_cast<int32_t>(static_cast<uint32_t>(locationCounter_) + 1u);
    // Areas are checked by their A records; XDATA has no limit.
    if (!in_.position.stopped && openArea_.area.empty()) {
        const CpuClass& chip = in_.chip.ChipRow();
        // The limits are sizes: a word at (limit - 1) is the last that fits, so the counter may
        // reach the limit but not pass it. Unsigned, so that a negative counter overflows too.
        const uint32_t counter = static_cast<uint32_t>(locationCounter_);
        if (currentSegment_ == SegmentCode && counter > static_cast<uint32_t>(chip.codeLimit))
            StopOnOverflow(in_, at, "CODE segment overflow, Cannot continue");
        else if (currentSegment_ == SegmentIdata && counter > static_cast<uint32_t>(chip.idataLimit))
            StopOnOverflow(in_, at, "IDATA segment overflow, Cannot continue");
    }
    // Last, and out of line: the count itself then keeps nothing across a call.
    UpdateDollar();
}

void KyvSegments::CountWords(const KyvSourceLocation& at, int32_t count) {
    if (in_.position.stopped)
        return;
    // Pass 1 counts every statement's words here. When no word of them can pass the limit, they
    // are counted at once: the counter and `$` end where the words one by one would leave them.
    const uint32_t counter = static_cast<uint32_t>(locationCounter_);
    const uint32_t limit = openArea_.area.empty() ? SegmentLimit() : UINT32_MAX;
    if (counter <= limit && limit - counter >= static_cast<uint32_t>(count)) {
        locationCounter_ = static_cast<int32_t>(counter + static_cast<uint32_t>(count));
        UpdateDollar();
        return;
    }
    for (int32_t i = 0; i < count && !in_.position.stopped; ++i)
        AdvanceWord(at);
}

uint32_t KyvSegments::SegmentLimit() const {
    const CpuClass& chip = in_.chip.ChipRow();
    if (currentSegment_ == SegmentCode)
        return static_cast<uint32_t>(chip.codeLimit);
    if (currentSegment_ == SegmentIdata)
        return static_cast<uint32_t>(chip.idataLimit);
    return UINT32_MAX;
}

void KyvSegments::CompletePendingByte(const KyvSourceLocation& at, bool writeIt) {
    if (writeIt) {
        in_.words.ListLine(at, HexString5(static_cast<uint32_t>(locationCounter_)) + "\t00..", -1);
        in_.words.EmitWord(at, locationCounter_, pendingDbValue_, std::string(), 0);
        in_.reports.Warning(at, "DB filled with zero byte", 3);
    }
    pendingDbByte_ = false;
    AdvanceWord(at);
}

std::optional<uint16_t> KyvSegments::TakePendingByte() {
    if (!pendingDbByte_)
        return std::nullopt;
    pendingDbByte_ = false;
    return pendingDbValue_;
}

void KyvSegments::LeavePendingByte(uint16_t value) {
    pendingDbByte_ = true;
    pendingDbValue_ = value;
}

void KyvSegments::UpdateDollar() {
    if (SymbolRecord* dollar = in_.symbols.Dollar())
        dollar->value = AsmValue::FromInt(locationCounter_);
}

uint32_t KyvSegments::LabelFlagWord() const {
    if (!openArea_.area.empty()) {
        uint32_t flags = SegmentFlagWord::Area(currentArea_, StrEqualNoCase(openArea_.attribute, "ABS"));
        if (openArea_.area == "iram" || openArea_.area == "fixi")
            flags |= SymbolFlag::InternalRam;
        return flags;
    }
    // An absolute assembly marks its CODE and XDATA labels absolute.
    const uint32_t absolute = in_.switches.relocatable ? 0 : 1;
    switch (currentSegment_) {
    case SegmentIdata:
        return 0x11;
    case SegmentXdata:
        return 0x08 | absolute;
    default:
        return 0x20 | absolute;
    }
}

} // namespace qor
