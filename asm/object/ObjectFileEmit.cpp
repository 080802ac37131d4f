// Pass 2's word output in a relocatable assembly: one V record per word, or a T record and
// its U record, with the relocation that the word's expression needs. Outside an area the
// words go into the code image instead.
#include "asm/kyv/CAsm16.h"

#include "asm/kyv/KyvSegments.h"
#include "asm/object/ObjectRecord.h"
#include "common/Numbers.h"

namespace qor {

void CAsm16::EmitWord(int32_t wordAddress, uint32_t value, const std::string& expressionText, uint32_t flags) {
    // A stopped run produces nothing that is used; its words are dropped.
    if (stopFlag_)
        return;
    if (!relocatable_ || OpenArea().area.empty()) {
        WriteImageWord(wordAddress, value);
        return;
    }
    if (options.objectRecordFormat == 1)
        EmitWordTU(wordAddress, value, expressionText, flags);
    else
        EmitWordV(wordAddress, value, expressionText, flags);
}

int32_t CAsm16::ExternalNumber(const std::string& expressionText) {
    const NumberedNameList::Node* node = externals_.FindAndNumber(expressionText);
    if (node)
        return node->number;
    ReportError(expressionText + ": Unsupported expression with external");
    return 0;
}

void CAsm16::EmitWordV(int32_t wordAddress, uint32_t value, const std::string& expressionText, uint32_t flags) {
    const uint32_t address = static_cast<uint32_t>(wordAddress);
    if (address >= ObjectRecord::VAddressLimit) {
        // Six hex digits of byte address hold no more; a cut address would place the word elsewhere.
        ReportError("Word address " + HexString8(address) + " beyond the object record range");
        return;
    }
    std::string record = ObjectRecord::VData(static_cast<uint32_t>(segments_->CurrentArea()), address, value);
    if (!expressionText.empty()) {
        const std::string scale = ObjectRecord::VScale(flags);
        if (!scale.empty())
            xhStar_ = true;
        if (flags & WordFlag::External) {
            const int32_t number = ExternalNumber(expressionText);
            record += ObjectRecord::VRelocation(true, flags, static_cast<uint32_t>(number)) + scale;
        } else if (!(flags & WordFlag::NoRelocation)) {
            uint32_t symbolFlags = 0;
            if (!LookupSymbol(expressionText, nullptr, &symbolFlags)) {
                ReportError(expressionText + ": GenObj internal error");
            } else if (symbolFlags & SymbolFlag::AreaRelative) {
                const uint32_t area = (symbolFlags & SymbolFlag::AreaIndexMask) >> SymbolFlag::AreaIndexShift;
                record += ObjectRecord::VRelocation(false, flags, area) + scale;
            }
        }
    }
    objectText_.Add(record);
}

void CAsm16::EmitWordTU(int32_t wordAddress, uint32_t value, const std::string& expressionText, uint32_t flags) {
    const uint32_t address = static_cast<uint32_t>(wordAddress);
    if (address >= ObjectRecord::TAddressLimit) {
        // HH LL holds a byte address below 0x10000; a higher one would alias a low address.
        ReportError("Word address " + HexString8(address) + " beyond the T record range, use the V record format");
        return;
    }
    const uint32_t area = static_cast<uint32_t>(segments_->CurrentArea());
    objectText_.Add(ObjectRecord::TData(address, value));

    std::string record;
    if (!expressionText.empty()) {
        if (flags & WordFlag::External) {
            const int32_t number = ExternalNumber(expressionText);
            record = ObjectRecord::URelocated(area, true, static_cast<uint32_t>(number), flags);
        } else if (!(flags & WordFlag::NoRelocation)) {
            uint32_t symbolFlags = 0;
            if (LookupSymbol(expressionText, nullptr, &symbolFlags) && (symbolFlags & SymbolFlag::AreaRelative)) {
                const uint32_t target = (symbolFlags & SymbolFlag::AreaIndexMask) >> SymbolFlag::AreaIndexShift;
                record = ObjectRecord::URelocated(area, false, target, flags);
            }
        }
    }
    if (record.empty())
        record = ObjectRecord::UArea(area);
    else if (!ObjectRecord::UScale(flags).empty())
        xhStar_ = true;
    objectText_.Add(record);
}

} // namespace qor
