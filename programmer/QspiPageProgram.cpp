// Programming a QSPI flash page by page. Each page's sequence (write enable, the page program with
// its words, the transfer closed) goes out as one batch of commands, and the next page's batch
// follows on the line before the replies of the one before are in: the line never waits for a
// turnaround. Such a batch begins by reading the status of the page before it until, as far as
// the replies show, that page was done before this one's write enable went out; how many reads
// that takes is learnt as the pages go (a quick part needs one or two, a slow one more). The
// controller states that the stepwise sequence waits for are read in the batch and checked when
// its replies are in.
//
// Whatever the replies show amiss (the page before still busy at the write enable, the controller
// busy, a batch that did not come back whole) stops the run: the batches still on the line are
// taken, the part is waited for, and every page not known to be started right is programmed again
// step by step. Programming the same words once more leaves a NOR page as once. A status error
// bit fails the page before the batch that saw it.
//
// The status read at the head of a batch is the one the part reports its readiness by: the
// status register's write-in-progress bit, the flag status register's ready bit (followed by one
// read of the status register when the description names error bits there, as WaitReady checks
// them), or a DataFlash-style status's ready bit. The last two transfers are ended by a write, as
// WaitReady ends them.
#include "common/Numbers.h"
#include "common/UnknownValue.h"
#include "debug/link/CommandBatch.h"
#include "debug/link/MSComm.h"
#include "programmer/FlashDriverIf.h"
#include "programmer/FlashDriverQSPI.h"
#include "programmer/FlashResult.h"
#include "programmer/QspiTransfers.h"

#include <algorithm>
#include <deque>
#include <utility>

namespace qor {
namespace {

using namespace qspi;

// Batches on the line at once: while the replies of the first come in, the others keep the line
// busy, so it never waits for the host to answer a reply.
constexpr size_t PagesOnLine = 3;
constexpr int FirstStatusReads = 2;
constexpr int MostStatusReads = 64;

} // namespace

struct FlashDriverQSPI::PageBatch {
    size_t page = 0;
    CommandBatch batch;
    size_t firstStatus = 0;
    int statusReads = 0;    // reads of the page before's status at the start; 0 for none
    size_t errorStatus = 0; // flag-status parts: the status register read after them
    size_t enabled = 0, sent = 0, closed = 0;
};

// How the part tells it is ready: the transfer of the status that shows it and the bits.
struct FlashDriverQSPI::ReadyStatus {
    uint16_t r0 = StatusR0;
    uint16_t r2 = StatusR2;
    bool untilSet = false;
    uint16_t bits = StatusBusy;
    bool errorBits = false; // the status register is read after it for its error bits
    bool endsByWrite = false;
};

FlashDriverQSPI::ReadyStatus FlashDriverQSPI::ReadyStatusOf() const {
    const uint32_t options = Params().options;
    if (options & QspiOption::DataFlashStatus)
        return {0x50D7, Lanes(0x0088, 0x0890), true, 0x80, false, true};
    if (options & QspiOption::MicronFlagStatus)
        return {0x5070, Lanes(0x0088, 0x0890), true, 0x80, (Params().statusErrorMask & 0xFF) != 0, true};
    return {};
}

bool FlashDriverQSPI::ProgramPageStepwise(FlashDriverIf& context, std::span<const uint16_t> words, bool& aborted) {
    const QspiDeviceParams& p = Params();
    return Command(context, WriteEnable) == Wait::Done &&
           SetUpTransfer(context, static_cast<uint16_t>((p.pageProgram & 0xFF) << 8 | 3),
                         static_cast<uint16_t>(p.addressBytes * 2), Lanes(0x0490, 0x0C90)) &&
           context.Link().WriteMemory(TargetAddress(context), static_cast<int>(words.size()), words.data(), false) &&
           WaitClear(context, 3, BusyBit) == Wait::Done && CloseTransfer(context) == Wait::Done &&
           WaitReady(context, PageProgramMs, aborted);
}

void FlashDriverQSPI::BuildPageBatch(FlashDriverIf& context, std::span<const uint16_t> words, int statusReads,
                                     PageBatch& out) {
    const QspiDeviceParams& p = Params();
    const uint32_t target = TargetAddress(context);
    CommandBatch& batch = out.batch;
    batch.Clear();
    auto setUp = [&](uint16_t r0, uint16_t r1, uint16_t r2) {
        for (const auto& [index, value] : {std::pair{0, r0}, {1, r1}, {2, r2}, {3, TransferR3}})
            batch.WriteIo(static_cast<uint8_t>(controller_ + index), value);
    };
    out.statusReads = statusReads;
    if (statusReads > 0) {
        const ReadyStatus ready = ReadyStatusOf();
        setUp(ready.r0, 0, ready.r2);
        out.firstStatus = batch.ReadWord(target);
        for (int i = 1; i < statusReads; ++i)
            batch.ReadWord(target);
        if (ready.endsByWrite)
            batch.WriteWord(target, 0);
        if (ready.errorBits) {
            setUp(StatusR0, 0, StatusR2);
            out.errorStatus = batch.ReadWord(target);
        }
    }
    setUp(static_cast<uint16_t>(WriteEnable << 8 | 5), 0, Lanes(0x0080, 0x0880));
    batch.WriteWord(target, 0);
    out.enabled = batch.ReadIo(static_cast<uint8_t>(controller_ + 2));
    const uint16_t programR2 = Lanes(0x0490, 0x0C90);
    setUp(static_cast<uint16_t>((p.pageProgram & 0xFF) << 8 | 3), static_cast<uint16_t>(p.addressBytes * 2), programR2);
    for (size_t at = 0; at < words.size(); at += monitor::MaxWriteBlockWords) {
        const size_t n = std::min(monitor::MaxWriteBlockWords, words.size() - at);
        batch.WriteBlock(target + static_cast<uint32_t>(at), words.subspan(at, n));
    }
    out.sent = batch.ReadIo(static_cast<uint8_t>(controller_ + 3));
    batch.WriteIo(static_cast<uint8_t>(controller_ + 2), static_cast<uint16_t>(programR2 & ~OpenBit));
    out.closed = batch.ReadIo(static_cast<uint8_t>(controller_ + 2));
}

bool FlashDriverQSPI::ControllerWasIdle(const PageBatch& b) const {
    return !(b.batch.Value(b.enabled) & BusyBit) && !(b.batch.Value(b.sent) & BusyBit) &&
           !(b.batch.Value(b.closed) & BusyBit);
}

void FlashDriverQSPI::ReportPageFailure(FlashDriverIf& context, uint32_t address, uint16_t expected, bool aborted) {
    context.Window().Select(address);
    const uint32_t now = context.Link().ReadXtMemAt(TargetAddress(context));
    context.SetErrorAddress(address);
    context.SetExpectedValue(expected);
    context.SetReadValue(now == UnknownValue ? -1 : static_cast<int32_t>(now & 0xFFFF));
    context.SetResult(aborted ? FlashStatus::Aborted : FlashStatus::ProgramFailed);
}

bool FlashDriverQSPI::ProgramPages(FlashDriverIf& context, uint32_t start, std::span<const uint16_t> words) {
    MSComm& link = context.Link();
    const ReadyStatus ready = ReadyStatusOf();
    // Pages from the start address up to the next page boundary each, so a start inside a page
    // never wraps round inside the part's page buffer.
    std::vector<std::pair<uint32_t, uint32_t>> pages; // offset in the image, words
    const uint32_t pageWords = PageWords();
    for (uint32_t done = 0; done < words.size();) {
        const uint32_t count =
            std::min<uint32_t>(pageWords - (start + done) % pageWords, static_cast<uint32_t>(words.size()) - done);
        pages.emplace_back(done, count);
        done += count;
    }
    auto pageWordsOf = [&](size_t page) { return words.subspan(pages[page].first, pages[page].second); };
    auto addressOf = [&](size_t page) { return start + pages[page].first; };
    auto fail = [&](size_t page, bool aborted) {
        ReportPageFailure(context, addressOf(page), words[pages[page].first], aborted);
        return false;
    };
    // Programs pages [from, to) one step after the other, the part first waited for.
    auto stepwise = [&](size_t from, size_t to) {
        bool aborted = false;
        context.Window().Select(addressOf(from));
        if (!WaitReady(context, PageProgramMs, aborted))
            return fail(from == 0 ? 0 : from - 1, aborted);
        for (size_t page = from; page < to; ++page) {
            context.Window().Select(addressOf(page));
            if (!ProgramPageStepwise(context, pageWordsOf(page), aborted))
                return fail(page, aborted);
        }
        return true;
    };

    std::deque<PageBatch> line;
    size_t next = 0;
    uint32_t reported = 0;
    int statusReads = FirstStatusReads;
    bool busyBefore = false; // the page sent last may still be programming
    // Takes what is still on the line; its pages count as not started.
    auto drain = [&] {
        for (PageBatch& b : line)
            link.Batches().TakeBatch(b.batch);
        line.clear();
    };
    while (next < pages.size() || !line.empty()) {
        while (line.size() < PagesOnLine && next < pages.size()) {
            const uint32_t address = addressOf(next);
            context.Window().Select(address);
            if ((address & 0xFF) == 0) {
                if (context.PollAbort()) {
                    drain();
                    return fail(next, true);
                }
                context.ShowStatus("EXT:" + HexToString(address));
                context.AddStep(static_cast<int>(pages[next].first - reported));
                reported = pages[next].first;
            }
            PageBatch& b = line.emplace_back();
            b.page = next;
            BuildPageBatch(context, pageWordsOf(next), busyBefore ? statusReads : 0, b);
            ++next;
            busyBefore = true;
            if (!link.Batches().SendBatch(b.batch))
                break;
        }
        if (line.empty())
            break;
        PageBatch& b = line.front();
        bool good = link.Batches().TakeBatch(b.batch) && ControllerWasIdle(b);
        if (good && b.statusReads > 0) {
            int readAt = -1;
            for (int i = 0; i < b.statusReads && readAt < 0; ++i) {
                if (StatusReached(b.batch.Value(b.firstStatus + static_cast<size_t>(i)), ready.untilSet, ready.bits))
                    readAt = i;
            }
            // The last read tells the state at the write enable; an earlier ready one shows the reads
            // were enough, the last one alone that more are needed.
            const uint16_t last = b.batch.Value(b.firstStatus + static_cast<size_t>(b.statusReads) - 1);
            good = StatusReached(last, ready.untilSet, ready.bits);
            // A flag-status part shows its error bits in the status register, read after the flag.
            if (good && ready.errorBits)
                good = StatusReached(b.batch.Value(b.errorStatus), false, StatusBusy);
            if (readAt < 0)
                statusReads = std::min(2 * statusReads, MostStatusReads);
            else if (readAt == b.statusReads - 1)
                statusReads = std::min(statusReads + 1, MostStatusReads);
            if (good && StatusShowsError()) {
                drain();
                return fail(b.page - 1, false);
            }
        }
        if (good) {
            line.pop_front();
            continue;
        }
        // From this batch's page on nothing is known to be started right.
        const size_t from = b.page;
        line.pop_front();
        drain();
        if (!stepwise(from, next))
            return false;
        busyBefore = false;
    }
    if (busyBefore) {
        bool aborted = false;
        if (!WaitReady(context, PageProgramMs, aborted))
            return fail(pages.size() - 1, aborted);
    }
    context.AddStep(static_cast<int>(words.size() - reported));
    return true;
}

} // namespace qor
