// The FIFO in target RAM that the trace driver fills: its set-up and RAM test, its reset at every
// start of the program, and the poll after a stop that hands what is left in it to the capture.
#include "debug/trace/QorTrace.h"

#include "common/ChipClasses.h"
#include "common/Numbers.h"
#include "debug/target/ITargetAccess.h"
#include "debug/trace/TraceDriver.h"

#include <array>

namespace qor {

// False means just that the target is not ready. A failed RAM test is reported to the user and
// returns true.
bool QorTrace::InitFifo(bool buildPane) {
    if (!TargetReady())
        return false;
    // The two patterns are complements, so each bit of word 0 is tried as 0 and as 1. The test
    // destroys the control word, which is written anew at the end.
    for (uint16_t pattern : {uint16_t{0x55AA}, uint16_t{0xAA55}}) {
        const bool written = target_->WriteMemoryWord(fifoAddress_, pattern);
        if (!written || target_->ReadMemoryWord(fifoAddress_) != pattern) {
            Message("It seems that the trace fifo is not in RAM (" + HexString4(fifoAddress_ >> 16) + ":" +
                    HexString4(fifoAddress_ & 0xFFFF) + "). Trace is disabled");
            return true;
        }
    }
    for (uint32_t word = 1; word <= 3; ++word)
        target_->WriteMemoryWord(fifoAddress_ + word, 0);
    // The word is built from nothing, so it carries the enable bit of the chosen pane and drops
    // the other pane's.
    uint16_t control = buildPane ? (buildPane_.enableChecked ? FifoEnableBuildPane : 0)
                                 : (IsEnableChecked() ? FifoEnableWatchPane : 0);
    if (program_.cpu && (program_.cpu->flags & TraceDriverFlagA))
        control |= 0x3;
    target_->WriteMemoryWord(fifoAddress_, control);
    return true;
}

// Clears the three header words behind the control word; the enable bits in word 0 survive.
void QorTrace::ResetFifo(bool clearRestartBit) {
    if (!TargetReady())
        return;
    if (clearRestartBit)
        WriteControlBit(FifoRestartBit, false);
    for (uint32_t word = 1; word <= 3; ++word)
        target_->WriteMemoryWord(fifoAddress_ + word, 0);
}

// A half-received record belongs to the previous run; its bytes would be taken as the start of the
// new run's first record.
void QorTrace::Start() {
    record_.clear();
    if (HasTraceStatements())
        ResetFifo(true);
}

void QorTrace::StartBuildTrace() {
    record_.clear();
    if (program_.buildUsesTrace)
        ResetFifo(true);
}

void QorTrace::PollFifo() {
    const bool wanted = IsEnableChecked() || (program_.buildUsesTrace && buildPane_.enableChecked);
    if (!wanted || !TargetReady())
        return;
    std::array<uint16_t, FifoHeaderWords> header{};
    if (!target_->ReadMemoryBlock(fifoAddress_, static_cast<int>(header.size()), header.data()))
        return;
    const uint32_t unread = header[3];
    // The ring cannot hold more than its 512 bytes, so a larger count is taken as invalid and the
    // header is left alone.
    if (unread == 0 || unread > FifoRingBytes)
        return;
    std::array<uint16_t, FifoRingBytes / 2> ring{};
    if (!target_->ReadMemoryBlock(fifoAddress_ + FifoHeaderWords, static_cast<int>(ring.size()), ring.data()))
        return;
    // Header word 2 is the byte index of the oldest unread byte. With index 510 and 4 unread, the
    // bytes are 510, 511, 0 and 1: both halves of ring word 255, then of word 0, low half first.
    uint32_t index = header[2] % FifoRingBytes;
    for (uint32_t n = 0; n < unread; ++n) {
        const uint16_t word = ring[index / 2];
        PutByte(static_cast<uint8_t>(index % 2 == 0 ? word & 0xFF : word >> 8), TraceTimeFromFifo);
        index = (index + 1) % FifoRingBytes;
    }
    // The unread count goes first: should a later write fail, the next poll finds nothing unread
    // instead of reading the same bytes again.
    for (uint32_t word : {3u, 2u, 1u})
        target_->WriteMemoryWord(fifoAddress_ + word, 0);
}

} // namespace qor
