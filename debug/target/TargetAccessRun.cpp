// Starting the Kyv core with a temporary stop. The stop is taken out again whatever the monitor
// answers: left in place, the trap word would stay in the user's program memory after a failed
// start.
#include "debug/link/MSComm.h"
#include "debug/target/TargetAccess.h"

#include <array>

namespace qor {
namespace {

// The oscillators a QORCxxx application may select (Hz), by the selector word of its image.
constexpr std::array<uint32_t, 4> Oscillators = {12000000, 9600000, 11289600, 12288000};
// Where the image's oscillator selector lies in its 64K-word bank.
constexpr uint32_t OscillatorSelectorOffset = 0x401;
constexpr uint8_t ClockSelectIo = 21;
constexpr uint8_t BaudDivisorIo = 254;
// The monitor takes a new serial divisor from these internal RAM words when it finds the marks.
constexpr uint16_t DivisorMarkFirst = 0x3E0;
constexpr uint16_t DivisorMarkSecond = 0x3E1;
constexpr uint16_t DivisorWord = 0x3E2;
constexpr uint16_t DivisorMarkFirstValue = 0x5376;
constexpr uint16_t DivisorMarkSecondValue = 0x5474;
// The QORCxxx monitor's start operand meaning "from the address below the context word".
constexpr uint16_t QorcStartFromFrame = 15;

} // namespace

void TargetAccess::RecomputeMonitorDivisor(uint32_t start) {
    const uint16_t selector = ImageWord((start & 0xF0000) + OscillatorSelectorOffset);
    if (selector < 1 || selector > Oscillators.size())
        return;
    const uint32_t clock = link_.ReadIo(ClockSelectIo);
    const uint32_t divisor = link_.ReadIo(BaudDivisorIo);
    if (clock > 0xFFFF || divisor > 0xFFFF)
        return;
    const uint32_t steps = 256 - (divisor & 0xFF);
    const uint32_t unit = Oscillators[(clock >> 9) & 3] / steps;
    if (unit == 0)
        return;
    const uint32_t wanted = (Oscillators[selector - 1u] + unit / 2) / unit;
    if (wanted == 0 || wanted > 256)
        return;
    link_.WriteIram(DivisorMarkFirst, DivisorMarkFirstValue);
    link_.WriteIram(DivisorMarkSecond, DivisorMarkSecondValue);
    link_.WriteIram(DivisorWord, 256 - wanted);
}

bool TargetAccess::GoUntil(uint32_t start, uint32_t stop) {
    const bool qorc = familyId_ == monitor::FamilyQorCxxx;
    if (qorc)
        RecomputeMonitorDivisor(start);
    uint32_t saved = UnknownValue;
    auto removeStop = [&] {
        if (cacheMode_)
            RestoreCacheTags(stop);
        else if (saved != UnknownValue && saved != TargetBreakpoint::TrapWord)
            link_.WriteWord(stop, static_cast<uint16_t>(saved));
    };
    if (cacheMode_) {
        if (!SetCacheBreakpoint(stop)) {
            removeStop();
            return false;
        }
    } else {
        saved = link_.ReadXtMemAt(stop);
        if (saved == UnknownValue)
            return false;
        if (!link_.WriteWord(stop, TargetBreakpoint::TrapWord)) {
            removeStop();
            return false;
        }
    }
    uint16_t operand = static_cast<uint16_t>(start);
    if (qorc) {
        const uint32_t context = link_.ReadIram(MonitorFrame::ContextWord);
        if (context == UnknownValue || !link_.WriteIram(MonitorFrame::ContextWord, context - 1) ||
            !link_.WriteIram(static_cast<uint16_t>((context - 1) & 0x3FF), start)) {
            removeStop();
            return false;
        }
        operand = QorcStartFromFrame;
    }
    const bool sent = link_.Commands().Go(operand);
    ResetRegisterCache(false);
    const uint32_t reply = sent ? link_.Protocol().ReadReplyWord() : UnknownValue;
    // Taken out even when the monitor answered wrongly: the word belongs to the user's program.
    removeStop();
    return reply == StopReply;
}

} // namespace qor
