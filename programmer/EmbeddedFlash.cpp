#include "programmer/EmbeddedFlash.h"

#include "common/Numbers.h"
#include "common/UnknownValue.h"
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

bool ProgramEmbeddedFlash(FlashDriverIf& context, std::span<const uint16_t> words) {
    MSComm& link = context.Link();
    uint32_t address = FirstLinkAddress(context);
    for (size_t done = 0; done < words.size();) {
        const size_t count = std::min(EmbeddedFlashBlockWords, words.size() - done);
        context.SetErrorAddress(address);
        ShowBlock(context, address);
        const bool written = link.WriteFlash(address, static_cast<int>(count), words.data() + done);
        const uint32_t read = written ? link.ReadXtMemAt(address) : UnknownValue;
        context.SetReadValue(read == UnknownValue ? -1 : static_cast<int32_t>(read & 0xFFFF));
        if (!written || read != words[done]) {
            context.SetExpectedValue(words[done]);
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
    context.SetResult(FlashStatus::ProgramNotVerified);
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
