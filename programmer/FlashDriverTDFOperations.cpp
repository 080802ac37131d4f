// The parallel flash driver's operations on the selected device: program (by the block driver
// with its quick verify, or from the host with a read-back), verify, blank check and erase.
// Each starts at the window's current address and leaves the window there when it ends.
#include "common/ChipClasses.h"
#include "common/Numbers.h"
#include "common/UnknownValue.h"
#include "debug/link/MSComm.h"
#include "programmer/FlashDriverIf.h"
#include "programmer/FlashDriverTDF.h"
#include "programmer/TargetDriverCalls.h"
#include "programmer/TargetDriverProtocol.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace qor {
namespace {

namespace td = targetdriver;

// Words below this address are not reached by the host on chips before the QORA43x.
constexpr uint32_t A42xFirstWord = 1024;
// Words the block driver programs per call: the call's round trips and wait spread over more words.
constexpr uint32_t DriverBlockWords = 4096;
// Must stay a power of two: InBank masks with Bank - 1 to find the place inside the bank.
constexpr uint32_t Bank = 0x10000;
constexpr uint32_t TdfVerifyBlockWords = 0x4000;
constexpr uint32_t ReadPieceWords = 128;
constexpr uint16_t Erased = 0xFFFF;

void ShowAddress(FlashDriverIf& context, uint32_t address) {
    context.ShowStatus("EXT:" + HexString8(address));
}

// Up to `limit` words from `address`, never across a 64K-word bank (the window's base may
// change there).
uint32_t InBank(uint32_t address, uint32_t limit) {
    // For address 0x1FFF0 and a limit of 128, 0x10000 - 0xFFF0 leaves 16 words; the next piece
    // then starts on the bank boundary at 0x20000.
    return std::min(limit, Bank - (address & (Bank - 1)));
}

// As InBank, and not across the end of the QORA42x's low window either.
uint32_t InWindow(uint32_t address, uint32_t limit) {
    // At address 1000 a limit of 128 is cut to 24, so the following piece starts at 1024 and is
    // bounded by its bank from there on.
    return address < A42xFirstWord ? std::min(limit, A42xFirstWord - address) : InBank(address, limit);
}

int32_t WordRead(MSComm& link, uint32_t linkAddress) {
    const uint32_t word = link.ReadXtMemAt(linkAddress);
    return word == UnknownValue ? -1 : static_cast<int32_t>(word & 0xFFFF);
}

// Stops the operation: no device was identified or selected by name.
bool NoDevice(FlashDriverIf& context) {
    context.ReportText("No Parallel Flash device selected");
    return false;
}

// Keeps the window's address for the operation and puts it back at the end.
class WindowKeeper {
public:
    // Must be built before the operation moves the window, since the address is taken here; the
    // destructor then restores it on every way out, early failures included.
    explicit WindowKeeper(FlashDriverIf& context) : context_(context), start_(context.Window().Address()) {}
    ~WindowKeeper() { context_.Window().Select(start_); }
    uint32_t Start() const { return start_; }

private:
    FlashDriverIf& context_;
    uint32_t start_;
};

} // namespace

// Records where and how an operation failed. The word is read afresh from the part, so the value
// shown is what the address gives now, not necessarily what the failed step saw. The window stays
// at `address`; the caller's WindowKeeper moves it back.
void FlashDriverTDF::ReadBackFailure(FlashDriverIf& context, uint32_t address, uint16_t expected, int code) {
    context.Window().Select(address);
    context.SetErrorAddress(address);
    context.SetExpectedValue(expected);
    context.SetReadValue(WordRead(context.Link(), context.Window().LinkAddress()));
    context.SetResult(code);
}

// With a page write the whole block goes out once, without a second try, and the wait looks at its
// first word. Without one only the first word is written, which is enough because Program then
// cuts blocks of one word. `block` must not be empty.
bool FlashDriverTDF::ProgramBlock(FlashDriverIf& context, std::span<const uint16_t> block, bool& aborted) {
    aborted = false;
    if (drv_.hasPageWrite)
        return WriteData(context, drv_.pageWrite, block) && WaitDone(context, block.front(), Timeout(), 0, aborted);
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(RetryPauseMs));
        if (RunCommands(context, drv_.wordWrite, block.front()) &&
            WaitDone(context, block.front(), Timeout(), 0, aborted))
            return true;
        // A stop from the user ends the retries; otherwise the word would be written again after
        // the stop.
        if (aborted)
            return false;
    }
    return false;
}

// The block goes to the driver's buffer in one batch without a read-back, its sums behind it: the
// driver sums the buffer against them before it programs anything, and a buffer that came wrong
// is sent again with every word read back.
bool FlashDriverTDF::ProgramByDriver(FlashDriverIf& context, std::span<const uint16_t> block) {
    MSComm& link = context.Link();
    const uint32_t address = context.Window().Address(), target = context.Window().LinkAddress();
    const uint32_t words = static_cast<uint32_t>(block.size());
    const std::vector<uint16_t> load = WithWrapSums(block);
    bool ok = false;
    for (int attempt = 0; attempt < 2 && !ok; ++attempt) {
        uint8_t answer = 0;
        // Buffer, address and count have to be in place before the routine is called, and the
        // first write that fails skips the rest. The address goes as two 16-bit halves: 0x12345
        // becomes 0x2345 low and 1 high.
        ok = WriteDriverBuffer(context, load, attempt > 0) && link.WriteIram(td::AddressLowWord, target & 0xFFFF) &&
             link.WriteIram(td::AddressHighWord, target >> 16) && link.WriteIram(td::CountWord, words & 0xFFFF) &&
             CallDriverRoutine(context, td::ProgramBlock, words, &answer);
        // Only a call that went through and answered BufferWrong earns the second try; a failed
        // write or call, or any other answer, ends the loop with `ok` as it stands.
        if (!ok || answer != td::BufferWrong)
            break;
        ok = false;
    }
    if (ok)
        return true;
    // The driver's offset is used only if it lies inside the block, as it indexes `block` below;
    // other values fall back to the first word.
    const uint32_t reported = link.ReadIram(td::FailOffsetWord);
    const uint32_t offset = reported < words ? reported : 0;
    ReadBackFailure(context, address + offset, block[offset], FlashStatus::ProgramFailed);
    return false;
}

// Programs block by block, moving the window along, then checks the whole range once at the end. A
// failure or a stop returns at once and leaves the blocks before it programmed.
bool FlashDriverTDF::Program(FlashDriverIf& context, std::span<const uint16_t> words) {
    if (sizeWords_ == 0)
        return NoDevice(context);
    WindowKeeper keeper(context);
    const uint32_t start = keeper.Start(), count = static_cast<uint32_t>(words.size());
    // The older chips do not reach the lowest words: refuse rather than pass over them.
    if (context.Family() < FamilyCodeA43x && start < A42xFirstWord && count > 0) {
        // Start 1000 with 100 words gives min(1100, 1024) - 1, so the message names words 1000 to
        // 1023, in hex. The 64-bit sum keeps a very large count from wrapping.
        const uint32_t last = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{start} + count, A42xFirstWord) - 1);
        context.SetErrorAddress(start);
        context.ReportText("Program FAILED: words " + HexString8(start) + "-" + HexString8(last) +
                           " cannot be programmed on this chip (start at " + HexString8(A42xFirstWord) + " or above)");
        return false;
    }
    const bool byDriver = context.TargetDriverLoaded();
    // `unit` divides the address below and so must not be 0: the driver path takes at least 4096
    // words, the page path at least 1 even if the buffer size is 0.
    const uint32_t unit = byDriver ? std::max(DriverBlockWords, bufferWords_)
                                   : (drv_.hasPageWrite ? std::max<uint32_t>(bufferWords_, 1) : 1);
    context.SetStepRange(0, static_cast<int>(count));
    uint32_t done = 0, reported = 0;
    while (done < count) {
        const uint32_t address = context.Window().Address();
        // Asked only where the address is a multiple of 256, so word-by-word programming does not
        // poll the user for each word.
        if ((address & 0xFF) == 0 && context.PollAbort()) {
            context.SetErrorAddress(address);
            context.SetResult(FlashStatus::Aborted);
            return false;
        }
        // A block never crosses a write-buffer page of the part.
        const uint32_t size = std::min(unit - address % unit, count - done);
        // With a unit of 32 and address 0x105 the size is 27, which ends at 0x120; the blocks
        // after that are full units until less than one is left.
        const std::span<const uint16_t> block = words.subspan(done, size);
        if (byDriver) {
            if (!ProgramByDriver(context, block))
                return false;
        } else {
            bool aborted = false;
            if (!ProgramBlock(context, block, aborted)) {
                ReadBackFailure(context, address, block.front(),
                                aborted ? FlashStatus::Aborted : FlashStatus::ProgramFailed);
                return false;
            }
        }
        done += size;
        context.Window().Select(address + size);
        if ((context.Window().Address() & 0xFF) == 0) {
            ShowAddress(context, context.Window().Address());
            // The bar moves only at 256-word boundaries; `reported` remembers what it already has,
            // so a start inside such a stretch adds just the words really done.
            context.AddStep(static_cast<int>(done - reported));
            reported = done;
        }
    }
    if (byDriver)
        return QuickVerify(context, start, words);
    context.SetResult(FlashStatus::Verifying);
    context.SetTotalRange(0, static_cast<int>(count));
    if (!ReadBackCompare(context, start, words, true))
        return false;
    context.SetResult(FlashStatus::ProgramVerified);
    return true;
}

// Sums the range on the host and on the target and compares once at the end. The sums say only
// whether something differs, so on a mismatch the words are read back to find where.
bool FlashDriverTDF::QuickVerify(FlashDriverIf& context, uint32_t start, std::span<const uint16_t> words) {
    const uint32_t count = static_cast<uint32_t>(words.size());
    context.SetResult(FlashStatus::Verifying);
    const QuickSum host = HostQuickSum({}, words.data(), words.size());
    context.Window().Select(start);
    context.SetTotalRange(0, static_cast<int>(count));
    QuickSum sum;
    for (uint32_t done = 0; done < count;) {
        const uint32_t address = start + done;
        const uint32_t block = InBank(address, count - done);
        if (!context.TargetChecksum(sum, address, block)) {
            context.SetResult(FlashStatus::QuickVerifyFailed);
            return false;
        }
        done += block;
        ShowAddress(context, start + done);
        context.AddTotal(static_cast<int>(block));
    }
    if (sum == host) {
        context.SetResult(FlashStatus::ProgramVerified);
        return true;
    }
    // Name the word that differs; a difference the read-back cannot find still fails.
    if (ReadBackCompare(context, start, words, false))
        context.SetResult(FlashStatus::QuickVerifyFailed);
    return false;
}

// Stops at the first difference, read failure or user stop and sets the code for it; on success it
// sets none, so the caller must. `total` is false where the caller has already counted these words
// or only wants the differing word named.
bool FlashDriverTDF::ReadBackCompare(FlashDriverIf& context, uint32_t start, std::span<const uint16_t> words,
                                     bool total) {
    const uint32_t count = static_cast<uint32_t>(words.size());
    std::vector<uint16_t> back(ReadPieceWords);
    for (uint32_t done = 0; done < count;) {
        const uint32_t address = start + done;
        const uint32_t piece = InWindow(address, std::min(ReadPieceWords, count - done));
        if (context.PollAbort()) {
            context.SetErrorAddress(address);
            context.SetResult(FlashStatus::Aborted);
            return false;
        }
        context.Window().Select(address);
        if (!context.Link().ReadMemory(context.Window().LinkAddress(), static_cast<int>(piece), back.data())) {
            context.SetErrorAddress(address);
            context.SetExpectedValue(words[done]);
            context.SetReadValue(-1);
            context.SetResult(FlashStatus::VerifyFailed);
            return false;
        }
        for (uint32_t i = 0; i < piece; ++i) {
            if (back[i] != words[done + i]) {
                context.SetErrorAddress(address + i);
                context.SetExpectedValue(words[done + i]);
                context.SetReadValue(back[i]);
                context.SetResult(FlashStatus::VerifyFailed);
                return false;
            }
        }
        done += piece;
        if (total)
            context.AddTotal(static_cast<int>(piece));
        if ((done & 0xFFF) == 0 || done == count)
            ShowAddress(context, start + done);
    }
    return true;
}

// Older chips compare word by word; from the QORA43x on, sums made by the uploaded driver are
// compared block by block. Unlike Program, this does not itself ask for a selected device.
bool FlashDriverTDF::Verify(FlashDriverIf& context, std::span<const uint16_t> words) {
    WindowKeeper keeper(context);
    const uint32_t start = keeper.Start(), count = static_cast<uint32_t>(words.size());
    // Without the block driver every word is read back and compared.
    if (context.Family() < FamilyCodeA43x) {
        context.SetTotalRange(0, static_cast<int>(count));
        if (!ReadBackCompare(context, start, words, true))
            return false;
        context.SetResult(FlashStatus::VerifySuccess);
        return true;
    }
    // With the program table as Prepare gives it, so a program after the verify still finds it.
    std::string error;
    const std::vector<uint16_t> parameters = BlockDriverParameters(error);
    if (parameters.empty() || !context.UploadTargetDriver(error, parameters)) {
        context.ShowMessage(error, "Parallel Flash", FlashBox::Ok);
        context.ReportDriverUnavailable(error);
        return false;
    }
    context.SetTotalRange(0, static_cast<int>(count));
    // Both sums run on over the blocks and are compared after each one, so a mismatch is looked
    // for in the block just added. 40000 words go as 16384, 16384 and 7232.
    QuickSum sum, host;
    for (uint32_t done = 0; done < count;) {
        const uint32_t address = start + done;
        const uint32_t block = std::min(TdfVerifyBlockWords, count - done);
        ShowAddress(context, address);
        // A sum the driver could not make is a failed read, not a verified block.
        if (!context.TargetChecksum(sum, address, block)) {
            context.ReportChecksumFailure(address);
            return false;
        }
        host = HostQuickSum(host, words.data() + done, block);
        if (sum != host) {
            // Only this block is read back, as the sums agreed up to it. If no word differs, the
            // failure is still reported at the block's start with -1, since no wrong value was
            // seen.
            if (ReadBackCompare(context, address, words.subspan(done, block), false)) {
                context.SetErrorAddress(address);
                context.SetExpectedValue(words[done]);
                context.SetReadValue(-1);
                context.SetResult(FlashStatus::VerifyFailed);
            }
            return false;
        }
        done += block;
        context.AddTotal(static_cast<int>(block));
    }
    context.SetResult(FlashStatus::VerifySuccess);
    return true;
}

bool FlashDriverTDF::BlankCheck(FlashDriverIf& context) {
    if (sizeWords_ == 0)
        return NoDevice(context);
    WindowKeeper keeper(context);
    MSComm& link = context.Link();
    // The whole device holding the current address is checked, so the start is rounded down: with
    // a size of 0x80000 words, 0x9F000 gives 0x80000.
    const uint32_t base = keeper.Start() / sizeWords_ * sizeWords_;
    context.SetStepRange(0, static_cast<int>(sizeWords_));
    const bool byDriver = context.TargetDriverLoaded();
    std::vector<uint16_t> back(ReadPieceWords);
    for (uint32_t done = 0; done < sizeWords_;) {
        const uint32_t address = base + done;
        context.Window().Select(address);
        const uint32_t target = context.Window().LinkAddress();
        uint32_t block = 0;
        if (byDriver) {
            block = InBank(address, sizeWords_ - done);
            if (!link.WriteIram(td::AddressLowWord, target & 0xFFFF) ||
                !link.WriteIram(td::AddressHighWord, target >> 16) || !link.WriteIram(td::CountWord, block & 0xFFFF) ||
                !CallDriverRoutine(context, td::BlankCheck, block)) {
                const uint32_t offset = link.ReadIram(td::FailOffsetWord);
                ReadBackFailure(context, address + (offset < block ? offset : 0), Erased, FlashStatus::NotBlank);
                return false;
            }
        } else {
            block = InWindow(address, std::min(ReadPieceWords, sizeWords_ - done));
            if (!link.ReadMemory(target, static_cast<int>(block), back.data())) {
                ReadBackFailure(context, address, Erased, FlashStatus::NotBlank);
                return false;
            }
            for (uint32_t i = 0; i < block; ++i) {
                if (back[i] != Erased) {
                    context.SetErrorAddress(address + i);
                    context.SetExpectedValue(Erased);
                    context.SetReadValue(back[i]);
                    context.SetResult(FlashStatus::NotBlank);
                    return false;
                }
            }
        }
        done += block;
        if (context.PollAbort()) {
            context.SetErrorAddress(base + done);
            context.SetResult(FlashStatus::Aborted);
            return false;
        }
        ShowAddress(context, base + done);
        context.SetStep(static_cast<int>(done));
    }
    context.SetResult(FlashStatus::DeviceEmpty);
    return true;
}

// Unlocks, erases and waits for the sector at `address`, up to `attempts` times, pausing between
// tries. EraseAll allows one try per sector, EraseRange three.
bool FlashDriverTDF::EraseSector(FlashDriverIf& context, uint32_t address, int attempts) {
    context.Window().Select(address);
    bool aborted = false;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(RetryPauseMs));
        // Every try starts with the unlock again, and the wait begins only when both tables were
        // acknowledged; it expects 0xFFFF at the sector's first word.
        if (RunCommands(context, drv_.unlockSector, 0) && RunCommands(context, drv_.sectorErase, 0) &&
            WaitDone(context, Erased, Timeout(), 0, aborted))
            return true;
        if (aborted)
            break;
    }
    context.SetErrorAddress(address);
    context.SetResult(aborted ? FlashStatus::Aborted : FlashStatus::SectorEraseFailed);
    return false;
}

bool FlashDriverTDF::EraseAll(FlashDriverIf& context) {
    if (sizeWords_ == 0)
        return NoDevice(context);
    WindowKeeper keeper(context);
    const uint32_t base = keeper.Start() / sizeWords_ * sizeWords_;
    context.SetResult(FlashStatus::Erasing);
    context.SetStepRange(0, static_cast<int>(sectors_.back() / 1024));
    // The last entry is the device's end and starts no sector: boundaries 0, 0x2000 and 0x4000
    // make two sectors.
    for (size_t i = 0; i + 1 < sectors_.size(); ++i) {
        const uint32_t address = base + static_cast<uint32_t>(sectors_[i]);
        if (!EraseSector(context, address, 1))
            return false;
        context.SetStep(static_cast<int>(sectors_[i + 1] / 1024));
        ShowAddress(context, address);
    }
    context.SetResult(FlashStatus::ChipEraseSuccess);
    return true;
}

// A sector that overlaps the range is erased whole: with sectors of 0x8000 words, start 0x9000 and
// 0x8000 words clear 0x8000 to 0x17FFF, including words before the start and after the end. A
// caller who needs those words has to save them first.
bool FlashDriverTDF::EraseRange(FlashDriverIf& context, uint32_t words) {
    if (sizeWords_ == 0)
        return NoDevice(context);
    WindowKeeper keeper(context);
    // 64 bits wide, so that an end past the 32-bit range does not wrap and end the loop early.
    const uint64_t start = keeper.Start(), end = start + words;
    context.SetResult(FlashStatus::Erasing);
    context.SetStepRange(0, static_cast<int>(words));
    // A range that runs past one device goes on with the same sector table one device size higher.
    for (uint64_t base = start / sizeWords_ * sizeWords_; base < end; base += sizeWords_) {
        for (size_t i = 0; i + 1 < sectors_.size(); ++i) {
            const uint64_t first = base + sectors_[i], next = base + sectors_[i + 1];
            if (next <= start || first >= end)
                continue;
            context.SetStep(static_cast<int>(first > start ? first - start : 0));
            if (!EraseSector(context, static_cast<uint32_t>(first), Attempts))
                return false;
            ShowAddress(context, static_cast<uint32_t>(first));
        }
    }
    context.SetResult(FlashStatus::EraseSuccess);
    return true;
}

} // namespace qor
