#include "programmer/EmbeddedFlash.h"

#include "common/Numbers.h"
#include "debug/link/MSComm.h"
#include "programmer/FlashDriverIf.h"

#include <algorithm>
#include <vector>

namespace qor {
namespace {

uint32_t FirstLinkAddress(FlashDriverIf& context) {
    return context.Profile().Cpu().flashStart + context.Window().Address();
}

void ShowBlock(FlashDriverIf& context, uint32_t link) {
    context.ShowStatus("EMB:" + HexToString(link & 0xFFFF));
}

} // namespace

// Each block is read back whole: a flash that takes the first word of a block and loses the
// rest must not end in a success line.
bool ProgramEmbeddedFlash(FlashDriverIf& context, std::span<const uint16_t> words) {
    MSComm& link = context.Link();
    uint32_t address = FirstLinkAddress(context);
    std::vector<uint16_t> back(EmbeddedFlashBlockWords);
    for (size_t done = 0; done < words.size();) {
        const size_t count = std::min(EmbeddedFlashBlockWords, words.size() - done);
        ShowBlock(context, address);
        const bool written = link.Flash().WriteFlash(address, static_cast<int>(count), words.data() + done);
        const bool read = written && link.ReadMemory(address, static_cast<int>(count), back.data());
        size_t at = 0;
        while (read && at < count && back[at] == words[done + at])
            ++at;
        if (at < count) {
            // The first word that is not in the flash; the block's first when it could not be
            // written or read at all.
            context.SetErrorAddress(address + static_cast<uint32_t>(at));
            context.SetExpectedValue(words[done + at]);
            context.SetReadValue(read ? static_cast<int32_t>(back[at]) : -1);
            context.SetResult(FlashStatus::ProgramFailed);
            return false;
        }
        if (context.PollAbort()) {
            context.ReportText("Programming aborted");
            return false;
        }
        context.AddStep(static_cast<int>(count));
        address += static_cast<uint32_t>(count);
        done += count;
    }
    context.SetResult(FlashStatus::ProgramVerified);
    return true;
}

bool VerifyEmbeddedFlash(FlashDriverIf& context, std::span<const uint16_t> words) {
    MSComm& link = context.Link();
    uint32_t address = FirstLinkAddress(context);
    std::vector<uint16_t> back(EmbeddedFlashBlockWords);
    for (size_t done = 0; done < words.size();) {
        const size_t count = std::min(EmbeddedFlashBlockWords, words.size() - done);
        ShowBlock(context, address);
        if (!link.ReadMemory(address, static_cast<int>(count), back.data())) {
            // A block that cannot be read is not known to be right.
            context.SetErrorAddress(address);
            context.SetExpectedValue(words[done]);
            context.SetReadValue(-1);
            context.SetResult(FlashStatus::VerifyFailed);
            return false;
        }
        for (size_t i = 0; i < count; ++i) {
            if (back[i] != words[done + i]) {
                context.SetErrorAddress(address + static_cast<uint32_t>(i));
                context.SetExpectedValue(words[done + i]);
                context.SetReadValue(back[i]);
                context.SetResult(FlashStatus::VerifyFailed);
                return false;
            }
        }
        if (context.PollAbort()) {
            context.ReportText("Verify aborted");
            return false;
        }
        context.AddStep(static_cast<int>(count));
        address += static_cast<uint32_t>(count);
        done += count;
    }
    return true;
}

} // namespace qor
