// The word write of an absolute assembly: both images take the word, and a second write to
// the same address is a warning (the later word wins).
#include "asm/kyv/CAsm16.h"
#include "asm/kyv/KyvDiagnostics.h"

#include "common/Numbers.h"
#include "common/UnknownValue.h"

namespace qor {

void CAsm16::WriteImageWord(int32_t wordAddress, uint32_t value) {
    // Compared unsigned, so that a negative location is refused like one beyond the image.
    const uint32_t address = static_cast<uint32_t>(wordAddress);
    if (address >= ImageCells) {
        reporter_->ReportError("Word address " + HexString8(address) + " outside the code image");
        return;
    }
    if (writtenImage_[address] != UnknownValue)
        reporter_->ReportMessage(address > 1 ? "Data overlap" : ".bin header overlap", 1);
    codeImage_[address] = value & 0xFFFF;
    writtenImage_[address] = value & 0xFFFF;
}

} // namespace qor
