// Pass 2's word output in a relocatable assembly: one V record per word, or a T record and
// its U record, with the relocation that the word's expression needs. Outside an area the
// words go into the code image instead.
#include "asm/kyv/output/KyvObjectWriter.h"

#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KyvDiagnosticSink.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/object/ObjectRecord.h"
#include "common/Numbers.h"
#include "common/ReplacingFile.h"

namespace qor {

void KyvObjectWriter::Clear() {
    text_.Reset();
    externals_.Clear();
    publics_.RemoveAll();
    scaledRelocation_ = false;
}

void KyvObjectWriter::EmitRecord(const KyvSourceLocation& at, int32_t wordAddress, uint32_t value,
                                 const std::string& expressionText, uint32_t flags) {
    if (in_.options.objectRecordFormat == 1)
        EmitWordTU(at, wordAddress, value, expressionText, flags);
    else
        EmitWordV(at, wordAddress, value, expressionText, flags);
}

int32_t KyvObjectWriter::ExternalNumber(const KyvSourceLocation& at, const std::string& expressionText) {
    const NumberedNameList::Node* node = externals_.FindAndNumber(expressionText);
    if (node)
        return node->number;
    in_.reports.Error(at, expressionText + ": Unsupported expression with external");
    return 0;
}

void KyvObjectWriter::EmitWordV(const KyvSourceLocation& at, int32_t wordAddress, uint32_t value,
                                const std::string& expressionText, uint32_t flags) {
    const uint32_t address = static_cast<uint32_t>(wordAddress);
    if (address >= ObjectRecord::VAddressLimit) {
        // Six hex digits of byte address hold no more; a cut address would place the word elsewhere.
        in_.reports.Error(at, "Word address " + HexString8(address) + " beyond the object record range");
        return;
    }
    std::string record = ObjectRecord::VData(static_cast<uint32_t>(in_.segments.OpenAreaIndex()), address, value);
    if (!expressionText.empty()) {
        const std::string scale = ObjectRecord::VScale(flags);
        if (!scale.empty())
            scaledRelocation_ = true;
        if (flags & WordFlag::External) {
            const int32_t number = ExternalNumber(at, expressionText);
            record += ObjectRecord::VRelocation(true, flags, static_cast<uint32_t>(number)) + scale;
        } else if (!(flags & WordFlag::NoRelocation)) {
            uint32_t symbolFlags = 0;
            if (!in_.symbols.Lookup(at, expressionText, nullptr, &symbolFlags)) {
                in_.reports.Error(at, expressionText + ": GenObj internal error");
            } else if (symbolFlags & SymbolFlag::AreaRelative) {
                const uint32_t area = (symbolFlags & SymbolFlag::AreaIndexMask) >> SymbolFlag::AreaIndexShift;
                record += ObjectRecord::VRelocation(false, flags, area) + scale;
            }
        }
    }
    text_.Add(record);
}

void KyvObjectWriter::EmitWordTU(const KyvSourceLocation& at, int32_t wordAddress, uint32_t value,
                                 const std::string& expressionText, uint32_t flags) {
    const uint32_t address = static_cast<uint32_t>(wordAddress);
    if (address >= ObjectRecord::TAddressLimit) {
        // HH LL holds a byte address below 0x10000; a higher one would alias a low address.
        in_.reports.Error(at, "Word address " + HexString8(address) +
                                  " beyond the T record range, use the V record format");
        return;
    }
    const uint32_t area = static_cast<uint32_t>(in_.segments.OpenAreaIndex());
    text_.Add(ObjectRecord::TData(address, value));

    std::string record;
    if (!expressionText.empty()) {
        if (flags & WordFlag::External) {
            const int32_t number = ExternalNumber(at, expressionText);
            record = ObjectRecord::URelocated(area, true, static_cast<uint32_t>(number), flags);
        } else if (!(flags & WordFlag::NoRelocation)) {
            uint32_t symbolFlags = 0;
            if (in_.symbols.Lookup(at, expressionText, nullptr, &symbolFlags) &&
                (symbolFlags & SymbolFlag::AreaRelative)) {
                const uint32_t target = (symbolFlags & SymbolFlag::AreaIndexMask) >> SymbolFlag::AreaIndexShift;
                record = ObjectRecord::URelocated(area, false, target, flags);
            }
        }
    }
    if (record.empty())
        record = ObjectRecord::UArea(area);
    else if (!ObjectRecord::UScale(flags).empty())
        scaledRelocation_ = true;
    text_.Add(record);
}

void KyvObjectWriter::PairFarAddressRecords() {
    // The offset and the segment word of one far address: the same data word and relocation,
    // the later carrying the segment scale; the earlier is marked as the offset part.
    const size_t count = text_.Count();
    if (count < 2)
        return;
    const std::string_view earlier = text_[count - 2];
    const std::string_view last = text_[count - 1];
    if (!earlier.starts_with("V") || !last.starts_with("V") || earlier.size() <= 12 || last.size() < 15)
        return;
    if (earlier.substr(earlier.size() - 12) == last.substr(last.size() - 15, 12))
        text_.Set(count - 2, std::string(earlier) + " *O");
}

bool KyvObjectWriter::WriteFile(const std::string& path) const {
    ReplacingFile file;
    if (!file.Open(path))
        return false;
    for (std::string_view line : text_)
        if (line != "--dummy--" && !file.WriteLine(line))
            return false;
    return file.Commit();
}

} // namespace qor
