// Pass 1 of the Kyv assembler: every line of the expanded source once, in order. It defines
// the symbols a line introduces and advances the location counter by exactly the words pass 2
// will emit for it (the sizing rules are shared, KyvStatementSize.cpp); an instruction that
// pass 1 had to size long is marked so pass 2 encodes it long as well.
#include "asm/kyv/CAsm16.h"

#include "asm/kyv/KyvDebugRecords.h"
#include "asm/kyv/KyvDiagnostics.h"
#include "asm/kyv/KyvTrace.h"
#include "common/Numbers.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

#include <algorithm>

namespace qor {
namespace {

namespace Code {
// keywords_.Lookup returns these codes for directive words. Pass 2 tests the same values as plain
// numbers, so a code changed here must change there and in the keyword table too.
constexpr int Equ = 0xC1, Set = 0xC2, Ds = 0xC3, Org = 0xC4, Segment = 0xC5, Public = 0xC6, Symbol = 0xC7, Extrn = 0xC8,
              Db = 0xC9, Dw = 0xCA, Dd = 0xCB, End = 0xCC, Func = 0xCF, Xfunc = 0xD0, Lfunc = 0xD1, Endfunc = 0xD2,
              Local = 0xD3, Fatal = 0xD5, Align = 0xD6;
}

// Takes its argument by value, so the caller's text keeps its case.
std::string UpperAscii(std::string text) {
    for (char& c : text)
        c = AsciiToUpper(c);
    return text;
}

} // namespace

// Keeps a maximum instead of copying the counter, because ORG or a negative DS can move the
// location back below words already placed. Segments other than code leave the mark alone.
void CAsm16::RaiseHighestCode() {
    if (currentSegment_ == SegmentCode)
        highestCode_ = std::max(highestCode_, locationCounter_);
}

// Steps word by word so that a stopFlag_ raised on the way ends the advance at once; a count of
// zero or less does nothing.
void CAsm16::AdvanceWords(int32_t count) {
    for (int32_t i = 0; i < count && !stopFlag_; ++i)
        AdvanceWord();
}

// An open area decides the flags, and the numbered segments count only when no area is open.
// Labels in iram and fixi get the internal RAM flag on top, and a segment that is neither IDATA
// nor XDATA is treated as code.
uint32_t CAsm16::LabelFlagWord() const {
    if (!openArea_.area.empty()) {
        uint32_t flags = SegmentFlagWord::Area(currentArea_, StrEqualNoCase(openArea_.attribute, "ABS"));
        if (openArea_.area == "iram" || openArea_.area == "fixi")
            flags |= SymbolFlag::InternalRam;
        return flags;
    }
    switch (currentSegment_) {
    case SegmentIdata:
        return 0x11;
    case SegmentXdata:
        return 0x08 | xdataLabelFlags_;
    default:
        return 0x20 | codeLabelFlags_;
    }
}

// Needs a label that is not empty, since back() is read without a test; Pass1Statement checks
// that. The earlier waiting label and a half-filled DB word are settled before locationCounter_ is
// read, so no label lands in the middle of a word.
void CAsm16::DefineLabel(std::string label, const std::string& mnemonic, const std::string& operandText,
                         const std::string& rawText) {
    FlushPendingLabel(false, false);
    const uint32_t flags = LabelFlagWord();
    FlushPendingByte(false);

    if (label.back() == ':' && mnemonic.empty())
        label.pop_back();
    // Reached when the label was a lone ':' and lost it just above.
    if (label.empty()) {
        ReportMessage("Illegal label, ignored", 1);
        return;
    }
    // The label came from a scan that may have folded its case, so the raw line is scanned again
    // with keepCase_ on. The flag is set only for that one scan.
    if (!keepCase_ && rawText.starts_with("_2A")) {
        keepCase_ = true;
        std::string scanned;
        ScanLine(scanned, rawText, false, false);
        keepCase_ = false;
        label = scanned.substr(0, scanned.find(' '));
    }

    SymbolRecord* record = symbols_.Lookup(label);
    // An EXTRN symbol defined after all becomes an ordinary label: value and flags are replaced,
    // and of the old flags only Public is carried over.
    if (record && (record->flags & SymbolFlag::External)) {
        record->value = AsmValue::FromInt(locationCounter_);
        record->flags = flags | (record->flags & SymbolFlag::Public);
        // The text attached to the declaration has to match the operands of the defining line,
        // ignoring case, with an empty operand list read as "void". Both sides go through the same
        // decoding first, so they are compared in the same form.
        if (mnemonic != "LFUNC" && !record->attachedText.empty()) {
            std::string declared = record->attachedText;
            DecodeLineText(declared, DecodeOptionsAsm16(true));
            std::string written = operandText.empty() ? std::string("void") : operandText;
            DecodeLineText(written, DecodeOptionsAsm16(true));
            if (!StrEqualNoCase(declared, written))
                ReportError("Function declared as (" + declared + ")");
        }
    } else if (record && (record->flags & SymbolFlag::Public)) {
        // PUBLIC may come before the label, so the symbol exists already; it gets its address here
        // and stays public.
        record->value = AsmValue::FromInt(locationCounter_);
        record->flags = flags | SymbolFlag::Public;
    } else {
        DefineSymbol(label, locationCounter_, flags, false);
    }
    if (mnemonic != "FUNC")
        SetPendingLabel(label);
}

void CAsm16::CheckCCall(const std::string& mnemonic) {
    if (mnemonic != "RCALL" && mnemonic != "XRCALL")
        return;
    // Zero or less says nothing, 1 gives a warning and 2 or more an error. Either way the
    // instruction is still sized by the caller, so the addresses after it do not shift.
    if (options.cCallPolicy <= 0)
        return;
    const std::string where = RelativeToOutput(trace_->Fifo().currentCFile) + "(" + trace_->Fifo().currentCLine + "): ";
    if (options.cCallPolicy >= 2) {
        reporter_->AddExtraErrorLine("!E " + where + "RCALL/XRCALL not allowed in C");
    } else {
        reporter_->AddWarningLine("!W " + where + "RCALL/XRCALL in C");
    }
}

// Returns 1 when the instruction was sized in its long form and 0 otherwise. Pass1Statement hands
// this result on to its own caller.
int CAsm16::Pass1Instruction(const std::string& mnemonic, const std::string operands[3], int32_t fileLine) {
    FlushPendingByte(false);
    // Takes one word and skips the area check, the line record and the waiting label, which stays
    // for the next statement.
    if (mnemonic == "__TRACE$PATCH") {
        AdvanceWord();
        RaiseHighestCode();
        return 0;
    }
    FlushPendingLabel(true, true);
    if (!InCodeArea()) {
        ReportError("Executable statement allowed only in CODE/CODEHIGH segments or text/txth areas");
        return 0;
    }
    AddLineRecord(fileLine);
    // The first word is counted for each instruction; InstructionExtraWords gives only what comes
    // on top. A negative size class means there is nothing to add.
    AdvanceWord();
    int result = 0;
    const int32_t sizeClass = InstructionSizeClass(mnemonic);
    if (sizeClass >= 0) {
        bool longForm = false;
        AdvanceWords(
            InstructionExtraWords(static_cast<uint32_t>(sizeClass), operands[0], operands[1], operands[2], longForm));
        result = longForm ? 1 : 0;
    }
    RaiseHighestCode();
    return result;
}

// The size has to be known now, because each later address depends on it. Relocatable and external
// values are therefore refused, and a refused DS reserves nothing.
void CAsm16::Pass1Ds(const std::string& operand1) {
    FlushPendingByte(false);
    int32_t value = 0;
    uint32_t flags = 0;
    if (!EvaluateExpression(operand1, value, flags, false)) {
        ReportError("DS: argument does not resolve to value");
        return;
    }
    if ((flags & SymbolFlag::Absolute) == 0 || (flags & SymbolFlag::External)) {
        ReportError("DS: argument cannot be relocatable or external");
        return;
    }
    // The counter jumps instead of stepping, so dollar_ is brought up to date by hand. The sum is
    // done unsigned because signed overflow would be undefined.
    locationCounter_ = static_cast<int32_t>(static_cast<uint32_t>(locationCounter_) + static_cast<uint32_t>(value));
    if (dollar_)
        dollar_->value = AsmValue::FromInt(locationCounter_);
    RaiseHighestCode();
    if (InRomArea())
        ReportMessage("DS in a read only segment", 1);
}

// A wrong area is reported, but the bytes are still counted, so later labels keep their distance.
void CAsm16::Pass1Db(const std::string& operandText) {
    debugRecordWriter_->SetPendingLabelKind(1);
    if (!InRomArea())
        ReportError(
            "DB allowed only in CODE/CODEHIGH/ROMVAR/FIXDAT segments, or outside text, txth, idata, fixd areas");
    if (IsCxxxTarget() && (openArea_.area == "text" || openArea_.area == "txth"))
        ReportMessage("DW/DD should be placed in CONST/CONSTHIGH/CONSTUPPER segments on QORCxxx", 3);
    // Consecutive DB lines share words: a byte left over from the line before makes this one start
    // at 1, in the second half of that word. An odd count leaves a half-filled word again, which
    // the next DB may fill and which other statements close through FlushPendingByte.
    const int32_t start = pendingDbByte_ ? 1 : 0;
    pendingDbByte_ = false;
    const int32_t count = DbByteCount(operandText, start);
    AdvanceWords(DbWordAdvance(start, count));
    pendingDbByte_ = (count & 1) != 0;
    RaiseHighestCode();
}

// As with DB, an error about the area does not stop the words from being counted. Line records are
// written for the text area only.
void CAsm16::Pass1DataWords(bool doubleWords, int32_t operandCount, int32_t fileLine) {
    FlushPendingByte(false);
    if (!InRomArea())
        ReportError("DW/DD allowed only in CODE/CODEHIGH/ROMVAR/FIXDAT segments, or text, txth, idata, fixd, systab "
                    "areas");
    if (IsCxxxTarget() && (openArea_.area == "text" || openArea_.area == "txth"))
        ReportMessage("DW/DD should be placed in CONST/CONSTHIGH/CONSTUPPER segments on QORCxxx", 3);
    if (openArea_.area == "text")
        AddLineRecord(fileLine);
    if (doubleWords)
        debugRecordWriter_->SetPendingLabelKind(4);
    AdvanceWords(DataWordCount(operandCount, doubleWords));
    RaiseHighestCode();
}

// The waiting label and byte are closed while the segment is still current, and the counter is
// saved or the area left after that. Sizes are compared last, once the open area has been closed.
void CAsm16::Pass1End() {
    FlushPendingLabel(false, false);
    FlushPendingByte(false);
    RaiseHighestCode();
    if (openArea_.area.empty()) {
        savedCounters_[currentSegment_] = locationCounter_;
    } else {
        SwitchSegment(openArea_, SegmentTarget{});
    }
    // An area that was never opened counts as size 0, so a program with neither data nor idata
    // passes the comparison.
    const auto sizeOf = [this](std::string_view name) {
        const int32_t index = areas_.Find(name);
        return index < 0 ? 0 : areas_[static_cast<size_t>(index)].locationCounter;
    };
    if (sizeOf("data") != sizeOf("idata"))
        ReportError("RAMVAR and ROMVAR segments size mismatch");
    CheckOpenFunctions();
    openFunction_ = OpenFunctionState{};
}

// Handles one line and returns 1 only for an instruction sized long. Directives that treat their
// label in their own way are taken first, then the ordinary label is defined, and then the
// remaining directives and instructions are sized.
int CAsm16::Pass1Statement(int32_t lineIndex) {
    AsmSourceLine& line = lines_[static_cast<size_t>(lineIndex)];
    if (!line.FileName().empty()) {
        FlushPendingLabel(false, false);
        pass1FileName_ = line.FileName();
        if (options.autoDebugRecords)
            AddFileRecord(line.FileName(), false);
    }
    // Only some lines carry a file name, so the last one seen stays in force until the next.
    // Pass1Embed also looks for its files relative to it.
    if (!pass1FileName_.empty())
        currentFileName_ = pass1FileName_;

    std::string scanned;
    ScanLine(scanned, line.text, false, false);
    if (scanned.empty())
        return 0;
    std::string label, mnemonic, operands[3];
    SplitStatement(scanned, label, mnemonic, operands[0], operands[1], operands[2]);

    // Lines of the preprocessor: only the Wyx inclusion and embedded files take room.
    if (scanned[0] == '$' || scanned[0] == '%') {
        // A preprocessor word stands in the first column, so SplitStatement delivers it as the
        // label.
        const std::string word = UpperAscii(label);
        if (word == "$INCWYX" || word == "$INCWYXDEFLATE")
            Pass1IncludeWyx(word, line);
        else if (word == "$EMBED")
            Pass1Embed(scanned);
        return 0;
    }

    const KeywordMatch keyword = keywords_.Lookup(mnemonic);
    // Instruction codes are set to 0 so that one with the same number as a directive cannot enter
    // the switches below.
    const int code = keyword.kind == KeywordKind::Instruction ? 0 : keyword.code;
    const std::string upper = UpperAscii(mnemonic);
    const std::string operandText = OperandText(scanned);
    switch (code) {
    case Code::Equ:
        Pass1Equ(label, operands[0], operands[1]);
        return 0;
    case Code::Set:
        if (!label.empty())
            DefineSymbolFromText(label, operands[0], true);
        return 0;
    case Code::Org:
        Pass1Org(label, operands[0]);
        return 0;
    case Code::Public:
        Pass1Public(label, operandText);
        return 0;
    case Code::Symbol:
        Pass1Symbol(label, line);
        return 0;
    case Code::Extrn:
        Pass1Extrn(label, operandText);
        return 0;
    default:
        break;
    }
    if (!mnemonic.empty() && mnemonic[0] == '.') {
        Pass1DotDirective(line);
        return 0;
    }

    // XFUNC is left out because Pass1Xfunc defines the symbol itself, with an underscore in front.
    if (!label.empty() && upper != "XFUNC")
        DefineLabel(label, upper, operandText, line.text);
    if (mnemonic.empty())
        return 0;

    switch (code) {
    case Code::Ds:
        Pass1Ds(operands[0]);
        return 0;
    case Code::Segment:
        if (relocatable_)
            ReportError("SEGMENT: not allowed in relocatable program, use .area");
        else
            Pass1Segment(operands[0]);
        return 0;
    case Code::Db:
        Pass1Db(operandText);
        return 0;
    case Code::Dw:
    case Code::Dd:
        Pass1DataWords(code == Code::Dd, CountOperands(scanned), line.fileLine);
        return 0;
    case Code::End:
        Pass1End();
        return 0;
    case Code::Func:
    case Code::Xfunc:
        Pass1Xfunc(label, code == Code::Xfunc, line);
        return 0;
    case Code::Lfunc:
        Pass1Lfunc(line);
        return 0;
    case Code::Endfunc:
        Pass1Endfunc(line);
        return 0;
    case Code::Local:
        Pass1Local(line);
        return 0;
    case Code::Fatal:
        Pass1Fatal(line);
        return 0;
    case Code::Align:
        Pass1Align(operands[0], operands[1]);
        return 0;
    case 0xCD: // CEXPORTFILE, CEXPORT, ERROR: pass 2 only
    case 0xCE:
    case 0xD4:
        return 0;
    default:
        break;
    }
    CheckCCall(upper);
    return Pass1Instruction(upper, operands, line.fileLine);
}

} // namespace qor
