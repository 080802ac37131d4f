// The automatic debug record of a Wyx label: written when pass 1 closes the label (the next
// label, EQU, ORG, MOD, an instruction, or the end of the pass), it names the label and tells
// its size in words and whether it marks code ("$"), 16-bit data ("s") or other data ("D");
// "k" marks a label that reserved or holds data.
#include "asm/wyx/passes/WyxPass1.h"

#include "asm/wyx/front/WyxAssemblerLink.h"
#include "common/Numbers.h"

namespace qor {

void WyxPass1::CloseLabelRecord(bool single, bool code) {
    if (host_.debugRecords && !pendingLabel_.name.empty()) {
        int32_t count = 1;
        if (!single) {
            count = static_cast<int32_t>(static_cast<uint32_t>(host_.link.state.locationCounter) -
                                         static_cast<uint32_t>(pendingLabel_.address));
            if (count == 0)
                count = 1;
        }
        const bool dwSeen = pendingLabel_.dwSeen && !pendingLabel_.mixed;
        std::string type = code ? "$" : dwSeen ? "s" : "D";
        if (pendingLabel_.dataReserved)
            type.insert(0, 1, 'k');
        std::string record =
            IntToString(host_.debugNumber) + " .dbsym e " + pendingLabel_.name + " " + pendingLabel_.name + " ";
        if (count > 1)
            record += "A[" + IntToString(count) + ":" + IntToString(count) + "]";
        debugRecords_.Add(record + type);
    }
    pendingLabel_ = PendingLabel{};
}

} // namespace qor
