// SEGMENT statements of a relocatable source become the .area statements of their areas (the
// object file knows only areas); an absolute source's SEGMENT is left to pass 1. The .area
// check warns about .area in hand-written relocatable sources and turns the three areas that
// have a segment into SEGMENT lines in absolute ones.
#include "asm/kyv/passes/KyvPreprocessor.h"

#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KyvChipState.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvPreprocess.h"
#include "asm/kyv/front/KyvStatementFields.h"
#include "asm/kyv/front/SegmentAreaTable.h"
#include "asm/kyv/passes/KyvPreprocessOutput.h"
#include "common/AsmSourcefile.h"

#include "common/TextHelpers.h"

namespace qor {
namespace {

struct SegmentArea {
    const char* segment;
    const char* area;
    bool cxxxOnly;
};

constexpr SegmentArea SegmentAreas[] = {
    {"CODE", " .area text(ROM,REL,CON)", false},       {"XDATA", " .area bss(RAM,REL,CON)", false},
    {"RAMVAR", " .area data(RAM,REL,CON)", false},     {"ROMVAR", " .area idata(ROM,REL,CON)", false},
    {"IDATA", " .area iram(RAM,REL,CON)", false},      {"IDATAHIGH", " .area iramh(RAM,REL,CON)", true},
    {"FASTDATA", " .area fram(RAM,REL,CON)", true},    {"FIXDAT", " .area fixd(ROM,ABS,CON)", false},
    {"FIXIDATA", " .area fixi(RAM,ABS,CON)", false},   {"CODEHIGH", " .area txth(ROM,REL,CON)", false},
    {"CONST", " .area const(ROM,REL,CON)", false},     {"CONSTUPPER", " .area cnstu(ROM,REL,CON)", false},
    {"CONSTHIGH", " .area cnsth(ROM,REL,CON)", false},
};

} // namespace

void KyvPreprocessor::TranslateSegment(const KyvSourceLocation& at, const PreprocessStatement& statement,
                                       int32_t lineNumber) {
    std::string name = AsciiUpperCopy(statement.operands[0]);
    if (name == "PUSH") {
        segmentStack_.push_back(segmentName_);
        name = AsciiUpperCopy(statement.operands[1]);
        if (name.empty())
            return;
    } else if (name == "POP") {
        if (segmentStack_.empty()) {
            reporter_.ReportError(at, name + ": Segment Stack empty");
            return;
        }
        name = segmentStack_.back();
        segmentStack_.pop_back();
    }

    const SegmentArea* match = nullptr;
    for (const SegmentArea& entry : SegmentAreas)
        if (name == entry.segment && (!entry.cxxxOnly || chip_.IsCxxxTarget()))
            match = &entry;
    segmentName_ = name;
    if (!match) {
        reporter_.ReportError(at, name + ": Invalid segment");
        return;
    }
    output_.DisableOutputLine();
    output_.WriteGeneratedLine(match->area, lineNumber);
    TrackArea(match->area);
}

void KyvPreprocessor::TrackAbsoluteSegment(std::string_view name) {
    if (StrEqualNoCase(name, "CODE"))
        segment_ = SegmentCode;
    else if (StrEqualNoCase(name, "IDATA"))
        segment_ = SegmentIdata;
    else if (StrEqualNoCase(name, "XDATA"))
        segment_ = SegmentXdata;
}

// The area name as pass 1 takes it from the statement; a statement pass 1 ignores (a bare PUSH,
// POP with an empty stack, a malformed attribute list) leaves the name unchanged.
void KyvPreprocessor::TrackArea(std::string_view rawText) {
    std::string label, directive, area, next;
    kyv::SplitBlankFields(rawText, &label, &directive, &area, &next);
    if (StrEqualNoCase(area, "PUSH")) {
        areaStack_.push_back(areaName_);
        area = next;
        if (area.empty())
            return;
    } else if (StrEqualNoCase(area, "POP")) {
        if (areaStack_.empty())
            return;
        area = areaStack_.back();
        areaStack_.pop_back();
    }
    const size_t open = area.find('(');
    if (open == std::string::npos) {
        areaName_ = area;
        return;
    }
    const size_t close = area.find(')', open);
    if (close == std::string::npos || area.find(',', open) > close)
        return;
    areaName_ = area.substr(0, open);
}

void KyvPreprocessor::CheckAreaStatement(const KyvSourceLocation& at, const PreprocessStatement& statement,
                                         int32_t lineNumber) {
    if (switches_.relocatable) {
        if (!options_.compilerOutput)
            reporter_.ReportMessage(at, ".area is obsolete, please use SEGMENT", 1);
        const AsmSourcefile& lines = expanded_;
        const int32_t index = at.lineIndex;
        if (index >= 0 && static_cast<size_t>(index) < lines.Count())
            TrackArea(lines[static_cast<size_t>(index)].text);
        return;
    }
    reporter_.ReportError(at, ".area not supported by absolute assemblies, use SEGMENT");
    // The attribute list was lexed as call arguments: cut at '(' or its operator byte.
    const std::string& operand = statement.operands[0];
    const std::string area = operand.substr(0, operand.find_first_of("(\xC9"));
    const char* segment = nullptr;
    if (StrEqualNoCase(area, "bss"))
        segment = "XDATA";
    else if (StrEqualNoCase(area, "text"))
        segment = "CODE";
    else if (StrEqualNoCase(area, "iram"))
        segment = "IDATA";
    if (!segment)
        return;
    output_.DisableOutputLine();
    output_.WriteGeneratedLine(std::string(" SEGMENT ") + segment, lineNumber);
    TrackAbsoluteSegment(segment);
}

} // namespace qor
