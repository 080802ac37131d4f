// The memory model pass 1 allocates into: the three segments of an absolute assembly, the named
// areas of a relocatable one with the area stack of .area PUSH/POP, and the fixed classes of
// area names that decide where instructions, data and embedded files may go.
#include "asm/kyv/front/KyvSegments.h"

#include "asm/kyv/front/KyvChipState.h"
#include "asm/kyv/front/KyvDiagnosticSink.h"
#include "asm/kyv/front/KyvSegmentsHost.h"
#include "asm/kyv/front/KyvStatementFields.h"

#include "common/TextHelpers.h"

#include <initializer_list>

namespace qor {
namespace {

// Compares the whole name exactly and with case, so "TEXT" is in none of the lists below, and
// neither is a name that only begins with "text" or an empty one.
bool AreaIn(const std::string& name, std::initializer_list<std::string_view> names) {
    for (std::string_view entry : names)
        if (name == entry)
            return true;
    return false;
}

} // namespace

bool KyvSegments::InCodeArea() const {
    if (areas_.Count() == 0)
        return currentSegment_ == SegmentCode;
    return AreaIn(openArea_.area, {"text", "txth"});
}

bool KyvSegments::InRomArea() const {
    if (areas_.Count() == 0)
        return currentSegment_ == SegmentCode;
    return AreaIn(openArea_.area, {"text", "idata", "txth", "fixd", "const", "cnsth", "cnstu", "systab"});
}

bool KyvSegments::InCompilerArea() const {
    return AreaIn(openArea_.area, {"text", "bss", "data", "idata", "iram", "iramh", "fixd", "fixi", "const", "txth",
                                   "cnsth", "cnstu", "fram"});
}

bool KyvSegments::InConstantArea() const {
    if (areas_.Count() == 0)
        return currentSegment_ == SegmentCode;
    // The two lists differ at both ends: on a Cxxx target "systab" holds constants and "text" and
    // "txth" do not, elsewhere it is the other way round.
    if (in_.chip.IsCxxxTarget())
        return AreaIn(openArea_.area, {"const", "cnsth", "cnstu", "systab"});
    return AreaIn(openArea_.area, {"text", "txth", "const", "cnsth", "cnstu"});
}

void KyvSegments::SelectSegment(const KyvSourceLocation& at, const std::string& operand1) {
    // Both this and the copy in `from` must come before currentSegment_ changes, since they
    // concern the segment being left.
    FlushPendingByte(at, false);
    const SegmentTarget from{currentSegment_, {}, {}, {}};
    if (StrEqualNoCase(operand1, "CODE"))
        currentSegment_ = SegmentCode;
    else if (StrEqualNoCase(operand1, "IDATA"))
        currentSegment_ = SegmentIdata;
    else if (StrEqualNoCase(operand1, "XDATA"))
        currentSegment_ = SegmentXdata;
    // An operand that is none of the three names leaves the segment as it was, and the host is
    // still called, with the same segment on both sides.
    in_.host.SwitchSegment(from, SegmentTarget{currentSegment_, {}, {}, {}});
}

bool KyvSegments::SelectArea(const KyvSourceLocation& at, const std::string& rawText) {
    std::string label, directive, areaText, next;
    kyv::SplitBlankFields(rawText, &label, &directive, &areaText, &next);
    if (StrEqualNoCase(areaText, "PUSH")) {
        areaStack_.push_back(openArea_.area);
        areaText = next;
        if (areaText.empty())
            return false;
    } else if (StrEqualNoCase(areaText, "POP")) {
        if (areaStack_.empty()) {
            in_.reports.Error(at, ".AREA Stack Empty");
            return false;
        }
        // The stack keeps names only, so a popped area goes on with the default class and
        // attribute below.
        areaText = areaStack_.back();
        areaStack_.pop_back();
    }

    SegmentTarget target{-1, {}, "ROM", "REL"};
    if (areaText.find('(') == std::string::npos) {
        target.area = areaText;
    } else {
        std::string compact;
        for (char c : areaText)
            if (c != ' ')
                compact += c;
        const size_t open = compact.find('(');
        const size_t close = compact.find(')', open);
        if (close == std::string::npos)
            return false;
        // For "text(rom,con,rel)" the brackets are at 4 and 16, giving "rom,con,rel"; its commas
        // at 3 and 7 make the class "rom" and the attribute "con", and what follows the second
        // comma is ignored.
        const std::string attributes = compact.substr(open + 1, close - open - 1);
        const size_t comma = attributes.find(',');
        if (comma == std::string::npos)
            return false;
        target.area = compact.substr(0, open);
        target.areaClass = attributes.substr(0, comma);
        const size_t second = attributes.find(',', comma + 1);
        target.attribute =
            attributes.substr(comma + 1, second == std::string::npos ? std::string::npos : second - comma - 1);
    }
    // Every refusal has returned by now, so a malformed operand neither flushes the byte nor
    // reaches the host.
    FlushPendingByte(at, false);
    in_.host.SwitchSegment(openArea_, target);
    return true;
}

} // namespace qor
