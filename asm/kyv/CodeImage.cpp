#include "asm/kyv/KyvCodeImage.h"

#include "asm/kyv/CAsm16.h"
#include "asm/kyv/KyvDiagnostics.h"
#include "asm/kyv/KyvObjectWriter.h"
#include "asm/kyv/KyvSegments.h"
#include "common/Numbers.h"
#include "common/UnknownValue.h"

#include <algorithm>

namespace qor {

KyvCodeImage::KyvCodeImage(CAsm16& assembler) : a_(assembler) {}

void KyvCodeImage::Reset() {
    // Sized by the first run rather than when the assembler is made, so that an assembly fills
    // its 4 MB once, not twice: the cost of a small source is mostly this.
    written_.assign(CAsm16::ImageCells, UnknownValue);
    words_.assign(CAsm16::ImageCells, 0);
    words_[0] = CAsm16::ImageMarkerWord;
    written_[0] = CAsm16::ImageMarkerWord;
}

void KyvCodeImage::TrimCode(size_t end) {
    for (size_t i = 0; i < std::min(end, words_.size()); ++i)
        words_[i] &= 0xFFFF;
}

void KyvCodeImage::WriteHeader() {
    const uint32_t size = static_cast<uint32_t>(a_.Run().pass1CodeSize);
    const uint32_t classMask = a_.Run().ChipRow().classMask;
    for (std::vector<uint32_t>* image : {&words_, &written_}) {
        if (classMask & 0x10) {
            (*image)[1] = size & 0xFFFF;
            (*image)[2] = size >> 16;
            (*image)[3] = std::min<uint32_t>(size, 0xE000);
        } else {
            (*image)[1] = size;
        }
    }
}

void KyvCodeImage::Emit(int32_t wordAddress, uint32_t value, const std::string& expressionText, uint32_t flags) {
    // A stopped run produces nothing that is used; its words are dropped.
    if (a_.Run().stopped)
        return;
    if (!a_.Run().relocatable || a_.Segments().OpenArea().area.empty()) {
        Write(wordAddress, value);
        return;
    }
    a_.ObjectWriter().EmitRecord(wordAddress, value, expressionText, flags);
}

void KyvCodeImage::Write(int32_t wordAddress, uint32_t value) {
    // Compared unsigned, so that a negative location is refused like one beyond the image.
    const uint32_t address = static_cast<uint32_t>(wordAddress);
    if (address >= words_.size()) {
        ReportOutside(address);
        return;
    }
    if (written_[address] != UnknownValue)
        ReportOverlap(address);
    words_[address] = value & 0xFFFF;
    written_[address] = value & 0xFFFF;
}

// The messages of a word are composed apart from its write: every word passes there, and the
// write needs none of what composing a message does.
void KyvCodeImage::ReportOutside(uint32_t address) {
    a_.Reporter().ReportError("Word address " + HexString8(address) + " outside the code image");
}

void KyvCodeImage::ReportOverlap(uint32_t address) {
    a_.Reporter().ReportMessage(address > 1 ? "Data overlap" : ".bin header overlap", 1);
}

bool KyvCodeImage::Place(uint32_t address, uint32_t word) {
    const bool overlap = written_[address] != UnknownValue;
    words_[address] = word;
    written_[address] = word;
    return overlap;
}

} // namespace qor
