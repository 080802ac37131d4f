// External RAM behind the memory window: written in blocks of 128 words with the link's
// read-back, so a block the memory does not keep ends the operation with its address instead
// of a success line, and read back block by block for a verify.
#include "common/Numbers.h"
#include "common/UnknownValue.h"
#include "debug/link/MSComm.h"
#include "programmer/EmbeddedFlash.h"
#include "programmer/FlashDriverIf.h"

#include <algorithm>
#include <vector>

namespace qor {
namespace {

constexpr size_t BlockWords = EmbeddedFlashBlockWords;

} // namespace

template <typename Block>
bool FlashDriverIf::PassExternalRam(std::span<const uint16_t> words, const char* abortText, Block block) {
    for (size_t done = 0; done < words.size();) {
        const size_t count = std::min(BlockWords, words.size() - done);
        const uint32_t address = window_.Address();
        if (!block(address, window_.LinkAddress(), words.subspan(done, count)))
            return false;
        if (PollAbort()) {
            ReportText(abortText);
            return false;
        }
        window_.Select(address + static_cast<uint32_t>(count));
        AddStep(static_cast<int>(count));
        ShowStatus(HexToString(window_.Address()));
        done += count;
    }
    return true;
}

bool FlashDriverIf::WriteExternalRam(std::span<const uint16_t> words) {
    return PassExternalRam(
        words, "Programming aborted", [this](uint32_t address, uint32_t link, std::span<const uint16_t> block) {
            if (link_.WriteMemory(link, static_cast<int>(block.size()), block.data(), true))
                return true;
            // The first word that did not stay written, or the block when the
            // write itself failed.
            const uint32_t mismatch = link_.VerifyMismatchAddress();
            const size_t index =
                mismatch != UnknownValue && mismatch >= link && mismatch - link < block.size() ? mismatch - link : 0;
            const uint32_t read =
                mismatch != UnknownValue ? link_.ReadXtMemAt(link + static_cast<uint32_t>(index)) : UnknownValue;
            SetErrorAddress(address + static_cast<uint32_t>(index));
            SetExpectedValue(block[index]);
            SetReadValue(read == UnknownValue ? -1 : static_cast<int32_t>(read & 0xFFFF));
            SetResult(FlashStatus::ProgramFailed);
            return false;
        });
}

bool FlashDriverIf::VerifyExternalRam(std::span<const uint16_t> words) {
    std::vector<uint16_t> back(BlockWords);
    return PassExternalRam(words, "Verify aborted",
                           [this, &back](uint32_t address, uint32_t link, std::span<const uint16_t> block) {
                               const bool read = link_.ReadMemory(link, static_cast<int>(block.size()), back.data());
                               for (size_t i = 0; i < block.size(); ++i) {
                                   if (!read || back[i] != block[i]) {
                                       SetErrorAddress(address + static_cast<uint32_t>(i));
                                       SetExpectedValue(block[i]);
                                       SetReadValue(read ? back[i] : -1);
                                       SetResult(FlashStatus::VerifyFailed);
                                       return false;
                                   }
                               }
                               return true;
                           });
}

} // namespace qor
