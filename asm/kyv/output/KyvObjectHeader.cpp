// The head of a relocatable module's object text: written between the passes (module line,
// areas with their debug lines and public definitions) and completed after pass 2, when the
// external names that the data records referred to are known.
#include "asm/kyv/output/KyvObjectWriter.h"

#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KyvDiagnosticSink.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/object/ObjectRecord.h"
#include "common/Numbers.h"
#include "common/UnknownValue.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace qor {

void KyvObjectWriter::WriteHeader(const KyvSourceLocation& at) {
    if (!in_.switches.relocatable)
        return;
    const AreaTable& areas = in_.segments.Areas();
    text_.Add("XH");
    text_.Add(ObjectRecord::Header(static_cast<uint32_t>(areas.Count()), static_cast<uint32_t>(publics_.Count())));
    text_.Add(ObjectRecord::Module(in_.options.sourceFileName, in_.options.variantCondition));

    const std::vector<std::string> records = RewrittenDebugRecords(at);

    for (size_t i = 0; i < areas.Count(); ++i) {
        const AreaEntry& area = areas[i];
        // A lowest origin of -1 means that none was set, so nothing is taken off. With a location
        // counter of 0x120 and a lowest origin of 0x100 the size is 0x20 words.
        const uint32_t size = static_cast<uint32_t>(area.locationCounter) -
                              (area.lowestOrigin != -1 ? static_cast<uint32_t>(area.lowestOrigin) : 0u);
        // Too large a size is only reported; the area line is still written, so the number of area
        // lines keeps matching the count in the head.
        if (size >= ObjectRecord::LargeAreaSize && area.name != "cnstu") {
            std::string message = "Segment Overflow in " + area.name + "(" + HexString8(size) + " Words)";
            if (area.name == "const" || area.name == "cnsth")
                message += ", use CONSTUPPER";
            in_.reports.Error(at, message);
        }
        // The RAM test comes first, so a RAM area named cst gets the RAM flags.
        const uint32_t flags =
            area.ram ? ObjectRecord::AreaFlagsRam : (area.name == "cst" ? ObjectRecord::AreaFlagsConstant : 0u);
        // Only an absolute area hands its origin on. For the others -1 goes out, although the size
        // above had the lowest origin taken off.
        const int32_t origin = area.absolute && area.lowestOrigin != -1 ? area.lowestOrigin : -1;
        text_.Add(ObjectRecord::Area(area.name, size, flags, origin));

        if (in_.options.debugLinesInObject)
            WriteAreaDebugLines(at, records, static_cast<int32_t>(i));

        // Each area goes through the whole list, so that a definition follows the line of its own
        // area.
        for (PublicSymbol& symbol : publics_) {
            // What the lookup finds is stored back into the list, so once the value is known the
            // rounds for later areas skip the lookup and its errors.
            if (static_cast<uint32_t>(symbol.value) == UnknownValue) {
                uint32_t value = 0;
                uint32_t symbolFlags = 0;
                if (!in_.symbols.Lookup(at, symbol.name, &value, &symbolFlags)) {
                    in_.reports.Error(at, symbol.name + ": Undefined Symbol");
                    value = 0;
                }
                // With both bits of 0x21 set the area index is dropped: a symbol with index 3 is
                // then defined under area 0.
                if ((symbolFlags & 0x21) == 0x21)
                    symbolFlags &= ~SymbolFlag::AreaIndexMask;
                if (symbolFlags & SymbolFlag::External)
                    in_.reports.Error(at, symbol.name + ": Cannot declare public an external symbol");
                symbol.value = static_cast<int32_t>(value);
                symbol.areaIndex =
                    static_cast<int32_t>((symbolFlags & SymbolFlag::AreaIndexMask) >> SymbolFlag::AreaIndexShift);
            }
            if (symbol.areaIndex == static_cast<int32_t>(i))
                text_.Add(ObjectRecord::Definition(symbol.name, static_cast<uint32_t>(symbol.value)));
        }
    }
}

void KyvObjectWriter::Finish(const KyvSourceLocation& at) {
    if (!in_.switches.relocatable)
        return;
    // A text of fewer than two lines gives an empty string, which fails the check below and is
    // reported.
    const std::string line = text_.Count() > 1 ? std::string(text_[1]) : std::string();
    const size_t areasAt = line.find("areas ");
    if (!line.starts_with("H ") || areasAt == std::string::npos) {
        in_.reports.Error(at, "Invalid Object File Format " + line);
        return;
    }
    const size_t digitsAt = areasAt + 6;
    const uint32_t declared = ParseHexDigits(std::string_view(line).substr(digitsAt), 4);
    if (declared == UnknownValue) {
        in_.reports.Error(at, "Invalid Object File Format " + line);
        return;
    }

    // The referenced external names in number order, each once.
    std::vector<std::string> references(static_cast<size_t>(externals_.NumberedCount()));
    for (const NumberedNameList::Node& node : externals_.Chain())
        if (node.number >= 0 && node.number < externals_.NumberedCount())
            references[static_cast<size_t>(node.number)] = ObjectRecord::Reference(node.name);

    const size_t rest = line.find(' ', digitsAt);
    // The count grows by the references added: 0003 with two of them becomes 0005. The line from
    // the next space on is kept as it was.
    const std::string header = line.substr(0, digitsAt) +
                               HexString4(declared + static_cast<uint32_t>(references.size())) +
                               (rest == std::string::npos ? std::string() : line.substr(rest));
    // The references go after the first three lines; the rest is copied once, in place.
    PackedLines rebuilt;
    rebuilt.SetCapacity(text_.Count() + references.size());
    // A text of only two lines gets its references at the end.
    const size_t insertAt = std::min<size_t>(3, text_.Count());
    for (size_t i = 0; i < insertAt; ++i)
        rebuilt.Add(i == 1 ? std::string_view(header) : text_[i]);
    for (const std::string& reference : references)
        rebuilt.Add(reference);
    for (size_t i = insertAt; i < text_.Count(); ++i)
        rebuilt.Add(text_[i]);
    // The old text stays until here: the error returns above leave it unchanged, and the loops can
    // still read from it.
    text_ = std::move(rebuilt);
}

// Has to follow pass 2, because scaledRelocation_ is set while the data records are written. Each
// call with linkFirst appends the word again, so one call per run is right.
void KyvObjectWriter::MarkHeader(bool linkFirst) {
    if (text_.Count() < 2)
        return;
    if (scaledRelocation_)
        text_.Set(0, "XH *");
    if (linkFirst)
        text_.Set(1, std::string(text_[1]) + " linkfirst");
}

} // namespace qor
