// The Wyx word emitter: every word pass 2 produces is written into the image and, unless the
// program is compressed (its words then reach the Kyv code only through the block), placed
// into the Kyv code as object lines at three bytes per word.
#include "asm/wyx/output/WyxImageOutput.h"

#include "asm/base/SymbolRecord.h"
#include "asm/wyx/front/WyxDiagnostics.h"
#include "common/Numbers.h"

namespace qor {
namespace {

uint32_t ReferencedArea(int32_t relocation) {
    return (static_cast<uint32_t>(relocation) & SymbolFlag::AreaIndexMask) >> SymbolFlag::AreaIndexShift;
}

bool IsAreaRelative(int32_t relocation) {
    return (static_cast<uint32_t>(relocation) & SymbolFlag::AreaRelative) != 0;
}

} // namespace

WyxImageOutput::WyxImageOutput(WyxDiagnostics& diagnostics, BuildEnvironment& environment,
                               const WyxImagePlacement& placement)
    : diagnostics_(diagnostics), environment_(environment), placement_(placement) {}

void WyxImageOutput::Clear() {
    image_.Reset();
    objectLines_.Reset();
    block_.clear();
    compressedSize_ = 0;
}

void WyxImageOutput::EmitWord(const WyxSourceLocation& where, int32_t wordAddress, uint32_t value,
                              const std::string& expressionText, int32_t relocation, bool highForm) {
    // A location counter moved below 0 (ORG or DS with a negative value) must not reach the
    // image or the Kyv code.
    if (wordAddress < 0) {
        diagnostics_.ReportError(where, "RAM address underflow (0): " + IntToString(wordAddress));
        return;
    }
    if (wordAddress >= WyxImage::RamWords) {
        diagnostics_.ReportError(where, "RAM address overflow (2048): " + IntToString(wordAddress));
        return;
    }
    value &= 0xFFFFFF;
    if (image_.Write(wordAddress, value))
        diagnostics_.ReportMessage(where, "Data overlap", 2);
    if (imageOnly_)
        return;

    if (placement_.deflate) {
        if (!expressionText.empty())
            diagnostics_.ReportError(where, expressionText + ": No relocatable symbols accepted for $wyxincdeflate");
        return;
    }
    const uint32_t byteAddress = 3u * static_cast<uint32_t>(wordAddress) + 2u * static_cast<uint32_t>(placement_.start);
    ObjectWord(where, byteAddress, value, expressionText, relocation, highForm);
}

void WyxImageOutput::ObjectWord(const WyxSourceLocation& where, uint32_t byteAddress, uint32_t value,
                                const std::string& expressionText, int32_t relocation, bool highForm) {
    const bool hasExpression = !expressionText.empty();
    if (hasExpression && !IsAreaRelative(relocation)) {
        diagnostics_.ReportError(where, "Internal GenObj error");
        return;
    }
    const uint32_t area = static_cast<uint32_t>(placement_.area);
    const bool recordFormat1 = placement_.recordFormat1;

    if (!recordFormat1 && !highForm) {
        std::string line = "V " + HexString2(area) +
                           (byteAddress < 0x10000 ? HexString4(byteAddress) : HexString6(byteAddress)) + " " +
                           HexString6(value);
        if (hasExpression)
            line += " AW" + HexString4(ReferencedArea(relocation));
        objectLines_.Add(line);
        return;
    }
    if (!recordFormat1 && !hasExpression) {
        objectLines_.Add("V " + HexString2(area) +
                         (byteAddress < 0x10000 ? HexString4(byteAddress) : HexString6(byteAddress)) + " " +
                         HexString6(value));
        return;
    }

    // The T/U form: the word as two 16-bit words, or a 16-bit value in the upper two bytes.
    if (highForm)
        objectLines_.Add("T " + HexWordSpaced(byteAddress - 1) + " " + HexWordSpaced(value * 256) + " " +
                         HexWordSpaced(value >> 8));
    else
        objectLines_.Add("T " + HexWordSpaced(byteAddress) + " " + HexWordSpaced(value & 0xFFFF) + " " +
                         HexWordSpaced(value >> 16));
    std::string relocationLine = "U 00 00 " + HexWordSpaced(area);
    if (hasExpression)
        relocationLine += (highForm ? " 17 04 " : " 17 02 ") + HexWordSpaced(ReferencedArea(relocation));
    objectLines_.Add(relocationLine);
    // The V records have no entry for a 16-bit reference in the upper bytes of a word.
    if (!recordFormat1)
        diagnostics_.ReportError(where, "Internal GenObj error 17 04");
}

} // namespace qor
