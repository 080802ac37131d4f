// The location counter of the Kyv assembler across its three segments (absolute assemblies)
// and its areas (relocatable ones): switching saves and reloads the counters and keeps `$`
// in step; the one-word advance stops the run when CODE or IDATA overflows; a DB statement
// that ended on an odd byte leaves a half word that the next statement completes.
#include "asm/kyv/CAsm16.h"

#include "asm/BuildEnvironment.h"
#include "asm/kyv/KyvSymbolTable.h"
#include "common/Numbers.h"
#include "common/TextHelpers.h"

namespace qor {
namespace {

bool IsSegment(const SegmentTarget& target) {
    return target.segment >= SegmentCode && target.segment <= SegmentXdata;
}

} // namespace

const CpuClass& CAsm16::ChipRow() const {
    return options.genericTarget ? CpuClass::Generic() : target_.Cpu();
}

void CAsm16::ResetSegments() {
    areas_.Clear();
    currentArea_ = 0;
    openArea_ = SegmentTarget{};
    pendingDbByte_ = false;
    pendingDbValue_ = 0;
}

void CAsm16::ResetAreaCounters() {
    for (AreaEntry& area : areas_)
        area.locationCounter = 0;
    currentArea_ = 0;
    openArea_ = SegmentTarget{};
}

void CAsm16::SwitchSegment(const SegmentTarget& from, const SegmentTarget& to) {
    if (IsSegment(to)) {
        if (from.segment == to.segment)
            return;
    } else if (!IsSegment(from) && from.area == to.area && from.areaClass == to.areaClass &&
               StrEqualNoCase(from.attribute, to.attribute)) {
        return;
    }

    if (IsSegment(from)) {
        savedCounters_[from.segment] = locationCounter_;
    } else if (!from.area.empty()) {
        const int32_t index = areas_.Find(from.area);
        if (index >= 0)
            areas_[static_cast<size_t>(index)].locationCounter = locationCounter_;
    }

    SymbolRecord* dollar = SymbolTable().Dollar();
    uint32_t flags = dollar ? dollar->flags : 0;
    if (IsSegment(to)) {
        static constexpr uint32_t segmentFlags[] = {SegmentFlagWord::Code, SegmentFlagWord::Idata,
                                                    SegmentFlagWord::Xdata};
        locationCounter_ = savedCounters_[to.segment];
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

void CAsm16::AdvanceWord() {
    locationCounter_ = static_cast<int32_t>(static_cast<uint32_t>(locationCounter_) + 1u);
    UpdateDollar();
    // Areas are checked by their A records; XDATA has no limit.
    if (stopFlag_ || !openArea_.area.empty())
        return;
    const CpuClass& chip = ChipRow();
    // The limits are sizes: a word at (limit - 1) is the last that fits, so the counter may
    // reach the limit but not pass it. Unsigned, so that a negative counter overflows too.
    const uint32_t counter = static_cast<uint32_t>(locationCounter_);
    std::string message;
    if (currentSegment_ == SegmentCode && counter > static_cast<uint32_t>(chip.codeLimit))
        message = "CODE segment overflow, Cannot continue";
    else if (currentSegment_ == SegmentIdata && counter > static_cast<uint32_t>(chip.idataLimit))
        message = "IDATA segment overflow, Cannot continue";
    if (message.empty())
        return;
    // The run ends here: its error keeps the build from using any of its output, and the stop
    // flag silences the rest of the run.
    env_.ShowMessage(message);
    ReportError(message);
    stopFlag_ = true;
}

void CAsm16::FlushPendingByte(bool writeIt) {
    if (!pendingDbByte_)
        return;
    if (writeIt) {
        ListLine(HexString5(static_cast<uint32_t>(locationCounter_)) + "\t00..", -1);
        EmitWord(locationCounter_, pendingDbValue_, std::string(), 0);
        ReportMessage("DB filled with zero byte", 3);
    }
    pendingDbByte_ = false;
    AdvanceWord();
}

} // namespace qor
