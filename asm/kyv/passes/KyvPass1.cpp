// The line dispatch of pass 1, and the statements that define a label or count words: labels,
// instructions, DS, DB, DW, DD, END and the segment and area switches.
#include "asm/kyv/passes/KyvPass1.h"

#include "asm/base/SymbolHashMap.h"
#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KeywordTrie.h"
#include "asm/kyv/front/KyvChipState.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvDirectiveTable.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvPreprocess.h"
#include "asm/kyv/front/KyvRunParts.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/front/KyvSegmentsHost.h"
#include "asm/kyv/front/KyvStatementFields.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/front/KyvTraceFifoState.h"
#include "asm/kyv/front/SegmentAreaTable.h"
#include "asm/kyv/passes/EmbeddedFileList.h"
#include "asm/kyv/passes/KyvDebugRecords.h"
#include "asm/kyv/passes/KyvEncoder.h"
#include "asm/kyv/passes/KyvPassParts.h"
#include "asm/kyv/passes/KyvWyxInclusion.h"
#include "common/AsmSourcefile.h"
#include "common/Numbers.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

namespace qor {
namespace {

namespace Code = KyvCode;

// The byte count a DB operand list reaches from the starting byte (1 after a pending half word,
// else 0); the statement advances one word per odd byte position from start to count - 1 and
// leaves a half word pending when the count is odd.
int32_t DbByteCount(std::string_view operandText, int32_t start) {
    // A pending half word is counted as byte 0, so the parity of count is always the position
    // within the current word.
    int32_t count = start;
    std::string operand;
    while (kyv::NextCommaField(operandText, operand)) {
        // Empty fields between commas take no room.
        if (operand.empty())
            continue;
        if (StrEqualNoCase(operand, "_QORLAN_APP_VERSION_")) {
            count += 4;
        } else if (StrEqualNoCase(operand, "WORDALIGN")) {
            // Adds a filler byte only at an odd position: 3 becomes 4, while 4 stays 4.
            count += count & 1;
        } else if (IsQuotedLiteral(operand)) {
            const int bytes = QuotedHexByteCount(operand);
            // A literal whose byte count is zero or negative adds nothing.
            if (bytes > 0)
                count += bytes;
        } else {
            ++count;
        }
    }
    return count;
}

// Each odd byte position completes a word. From start 1 to count 4 the positions 1 and 3 complete
// two words. From start 0 to count 3 only position 1 does, and byte 2 stays pending.
int32_t DbWordAdvance(int32_t start, int32_t count) {
    // Odd positions from start to count - 1.
    if (count <= start)
        return 0;
    const int32_t firstOdd = start | 1;
    // A lone byte at an even position completes no word: start 0 and count 1 give 0.
    if (firstOdd > count - 1)
        return 0;
    return (count - 1 - firstOdd) / 2 + 1;
}

// Words a DW (doubleWords false) or DD statement with that many operands advances.
int32_t DataWordCount(int32_t operandCount, bool doubleWords) {
    return doubleWords ? 2 * operandCount : operandCount;
}

} // namespace

// Only takes over the parts of the run and of the passes. The state pass 1 starts from is set up
// by Reset and Begin.
KyvPass1::KyvPass1(const KyvRunParts& parts, const KyvPassParts& passParts)
    : chip_(parts.chip), switches_(parts.switches), position_(parts.position), keywords_(parts.keywords),
      options_(parts.options), reporter_(parts.reporter), expanded_(parts.expanded), lexer_(parts.lexer),
      evaluator_(parts.evaluator), symbols_(parts.symbols), debugRecords_(passParts.debugRecords),
      segments_(passParts.segments), segmentSwitch_(passParts.segmentSwitch), output_(passParts.words),
      encoder_(passParts.encoder), wyx_(passParts.wyx), embedded_(passParts.embedded), locals_(passParts.locals),
      traceFifo_(passParts.traceFifo) {}

// Clears what one run leaves behind. Emptying words_ matters most: NoteWords takes an empty vector
// as the sign to size it for the lines of the new run and to note the case mode again.
void KyvPass1::Reset() {
    locals_.Clear();
    words_.clear();
    segments_.ResetAreaStack();
    fileName_.clear();
    at_ = {};
}

// Puts segments, position and predefined symbols into their starting state before the first
// statement is read.
void KyvPass1::Begin() {
    wyx_.Programs().RestartStage();
    segments_.BeginPass1();
    position_.passIndex = 0;
    position_.inPass1 = true;
    const uint32_t xdataStart = chip_.target.GetXdataStart();
    // The start address is split into its upper part and its low 16 bits: 0x4C000 gives page 4 and
    // start 0xC000.
    symbols_.DefineUnchecked("$XDATA_PAGE", xdataStart >> 16, SymbolFlag::PredefinedValue);
    symbols_.DefineUnchecked("$XDATA_START", xdataStart & 0xFFFF, SymbolFlag::PredefinedValue);
    if (switches_.relocatable) {
        const SegmentTarget cst{-1, "cst", "ROM", "ABS"};
        // A relocatable program starts in the text area. The cst area is entered and left first,
        // so both have been opened, in this order, before any line is read.
        segmentSwitch_.SwitchSegment(SegmentTarget{}, cst);
        segmentSwitch_.SwitchSegment(cst, SegmentTarget{-1, "text", "ROM", "REL"});
    }
}

// Gives the label the current address. A record that already exists as external or public is
// filled in directly, and any other label goes through Define. The label must not be empty,
// because its last character is read without a test.
void KyvPass1::DefineLabel(std::string label, std::string_view mnemonic, const std::string& operandText,
                           const std::string& rawText) {
    // The previous label is finished first, since the new one takes its place as the pending label
    // at the end.
    debugRecords_.FlushPendingLabel(false, false);
    // The flags are read before the pending byte is flushed, the location counter after it. The
    // label therefore names the first position behind a half word left by DB.
    const uint32_t flags = segments_.LabelFlagWord();
    segments_.FlushPendingByte(at_, false);

    // A colon is dropped only when the label stands alone on its line. A line with nothing but a
    // colon ends as an empty label and is ignored with a message.
    if (label.back() == ':' && mnemonic.empty())
        label.pop_back();
    if (label.empty()) {
        reporter_.ReportMessage(at_, "Illegal label, ignored", 1);
        return;
    }
    // Names starting with _2A keep their case even in a case-insensitive assembly. The raw line is
    // scanned again with keepCase switched on just for that call, and the label is the text up to
    // the first blank. The switch must be restored, because the scans of later lines and NoteWords
    // depend on it.
    if (!switches_.keepCase && rawText.starts_with("_2A")) {
        switches_.keepCase = true;
        std::string scanned;
        lexer_.ScanLine(scanned, rawText, false, false);
        switches_.keepCase = false;
        label = scanned.substr(0, scanned.find(' '));
    }

    SymbolRecord* record = symbols_.Records().Lookup(label);
    // A symbol declared external turns out to be defined here. The new flags replace the old ones,
    // which drops External, and only Public is carried over.
    if (record && (record->flags & SymbolFlag::External)) {
        record->value = AsmValue::FromInt(segments_.LocationCounter());
        record->flags = flags | (record->flags & SymbolFlag::Public);
        // A declaration with attached text is compared with the operand text of the definition,
        // ignoring case, and an empty operand counts as void. LFUNC is exempt.
        if (mnemonic != "LFUNC" && !record->attachedText.empty()) {
            std::string declared = record->attachedText;
            // Decoding changes the string in place, so both texts are decoded as copies and the
            // record keeps its own.
            DecodeLineText(declared, DecodeOptionsAsm16(true));
            std::string written = operandText.empty() ? std::string("void") : operandText;
            DecodeLineText(written, DecodeOptionsAsm16(true));
            if (!StrEqualNoCase(declared, written))
                reporter_.ReportError(at_, "Function declared as (" + declared + ")");
        }
    } else if (record && (record->flags & SymbolFlag::Public)) {
        // A public symbol already has a record, so value and flags are set in it and Public is
        // kept.
        record->value = AsmValue::FromInt(segments_.LocationCounter());
        record->flags = flags | SymbolFlag::Public;
    } else {
        symbols_.Define(at_, label, segments_.LocationCounter(), flags);
    }
    // FUNC is the one operation that leaves no pending label behind.
    if (mnemonic != "FUNC")
        debugRecords_.SetPendingLabel(label);
}

// Looks only at RCALL and XRCALL. A policy of 0 or less says nothing, 1 adds a warning line and 2
// or more an error line. The place named is the C file and line held in the trace state, not the
// assembler line.
void KyvPass1::CheckCCall(std::string_view mnemonic) {
    if (mnemonic != "RCALL" && mnemonic != "XRCALL")
        return;
    if (options_.cCallPolicy <= 0)
        return;
    const std::string where =
        reporter_.WrittenNameFromOutput(traceFifo_.currentCFile) + "(" + traceFifo_.currentCLine + "): ";
    if (options_.cCallPolicy >= 2) {
        reporter_.AddExtraErrorLine("!E " + where + "RCALL/XRCALL not allowed in C");
    } else {
        reporter_.AddWarningLine("!W " + where + "RCALL/XRCALL in C");
    }
}

// Counts the words of one instruction and returns 1 if the encoder chose the long form, else 0. A
// mnemonic without forms still takes one word, and nothing is reported about it here.
int KyvPass1::Instruction(std::string_view mnemonic, InstructionForms forms, int32_t fileLine) {
    segments_.FlushPendingByte(at_, false);
    // The patch marker takes one word and returns before the area check, the pending label and the
    // line record are touched.
    if (mnemonic == "__TRACE$PATCH") {
        segments_.AdvanceWord(at_);
        segments_.RaiseHighestCode();
        return 0;
    }
    debugRecords_.FlushPendingLabel(true, true);
    // Outside a code area the statement is reported and takes no words at all.
    if (!segments_.InCodeArea()) {
        reporter_.ReportError(at_, "Executable statement allowed only in CODE/CODEHIGH segments or text/txth areas");
        return 0;
    }
    debugRecords_.AddLine(fileLine);
    segments_.AdvanceWord(at_);
    int result = 0;
    if (!forms.empty()) {
        const std::string_view* const operands = statement_.operands;
        bool longForm = false;
        // The first word is already counted, so only the additional ones are asked for. The size
        // class comes from the first form, and longForm is filled in by the call.
        segments_.AdvanceWords(at_, encoder_.InstructionExtraWords(at_, forms.front()->sizeClass, operands[0],
                                                                   operands[1], operands[2], longForm));
        result = longForm ? 1 : 0;
    }
    segments_.RaiseHighestCode();
    return result;
}

// Moves the location counter without producing words. An argument that is refused leaves the
// counter where it was.
void KyvPass1::Ds(const std::string& operand1) {
    segments_.FlushPendingByte(at_, false);
    int32_t value = 0;
    uint32_t flags = 0;
    if (!evaluator_.Evaluate(at_, operand1, value, flags, false)) {
        reporter_.ReportError(at_, "DS: argument does not resolve to value");
        return;
    }
    // The size must be a final number in pass 1, because the address of each following label
    // depends on it.
    if ((flags & SymbolFlag::Absolute) == 0 || (flags & SymbolFlag::External)) {
        reporter_.ReportError(at_, "DS: argument cannot be relocatable or external");
        return;
    }
    // The addition is done unsigned, so it wraps around at 32 bits where a signed overflow would
    // be undefined.
    segments_.LocationCounter() =
        static_cast<int32_t>(static_cast<uint32_t>(segments_.LocationCounter()) + static_cast<uint32_t>(value));
    // The symbol for the current position has to follow the counter, which was changed directly
    // here.
    segments_.UpdateDollar();
    segments_.RaiseHighestCode();
    // Only a message: the space has been reserved by now.
    if (segments_.InRomArea())
        reporter_.ReportMessage(at_, "DS in a read only segment", 1);
}

// Unlike the other data statements this one does not flush a pending byte but continues it, so DB
// statements in a row pack their bytes. DB 1 advances nothing and leaves a half word. DB 2,3 after
// it starts at 1, reaches 3, advances one word and leaves a half word again.
void KyvPass1::Db(const std::string& operandText) {
    debugRecords_.SetPendingLabelKind(1);
    // After this error the bytes are still counted, so the addresses of the following lines stay
    // the same.
    if (!segments_.InRomArea())
        reporter_.ReportError(
            at_, "DB allowed only in CODE/CODEHIGH/ROMVAR/FIXDAT segments, or outside text, txth, idata, fixd areas");
    if (chip_.IsCxxxTarget() && (segments_.OpenArea().area == "text" || segments_.OpenArea().area == "txth"))
        reporter_.ReportMessage(at_, "DW/DD should be placed in CONST/CONSTHIGH/CONSTUPPER segments on QORCxxx", 3);
    // TakePendingByte has to run before the count, which needs to know whether the first word is
    // already half full.
    const int32_t start = segments_.TakePendingByte() ? 1 : 0;
    const int32_t count = DbByteCount(operandText, start);
    segments_.AdvanceWords(at_, DbWordAdvance(start, count));
    // Pass 1 only counts the half word: pass 2 writes its value.
    if (count & 1)
        segments_.LeavePendingByte(0);
    segments_.RaiseHighestCode();
}

// Starts on a whole word: a byte left by DB is flushed first and takes its own word. Three
// operands then advance three words for DW and six for DD. As with DB, a wrong area is reported
// and the words are counted all the same.
void KyvPass1::DataWords(bool doubleWords, int32_t operandCount, int32_t fileLine) {
    segments_.FlushPendingByte(at_, false);
    if (!segments_.InRomArea())
        reporter_.ReportError(
            at_, "DW/DD allowed only in CODE/CODEHIGH/ROMVAR/FIXDAT segments, or text, txth, idata, fixd, systab "
                 "areas");
    if (chip_.IsCxxxTarget() && (segments_.OpenArea().area == "text" || segments_.OpenArea().area == "txth"))
        reporter_.ReportMessage(at_, "DW/DD should be placed in CONST/CONSTHIGH/CONSTUPPER segments on QORCxxx", 3);
    if (segments_.OpenArea().area == "text")
        debugRecords_.AddLine(fileLine);
    if (doubleWords)
        debugRecords_.SetPendingLabelKind(4);
    segments_.AdvanceWords(at_, DataWordCount(operandCount, doubleWords));
    segments_.RaiseHighestCode();
}

// Finishes the pending label, the pending byte and the open segment or area, then checks the whole
// program.
void KyvPass1::End() {
    debugRecords_.FlushPendingLabel(false, false);
    segments_.FlushPendingByte(at_, false);
    segments_.RaiseHighestCode();
    // An empty area name means a program built from segments, whose counter is saved in the slot
    // of the current segment. Otherwise the open area is closed by switching to an empty target.
    if (segments_.OpenArea().area.empty()) {
        segments_.SavedCounters()[static_cast<size_t>(segments_.CurrentSegment())] = segments_.LocationCounter();
    } else {
        segmentSwitch_.SwitchSegment(segments_.OpenArea(), SegmentTarget{});
    }
    // A missing area counts as size 0, so a program with neither data nor idata passes, and one
    // with only one of them passes only while that one is empty.
    const auto sizeOf = [this](std::string_view name) {
        const int32_t index = segments_.Areas().Find(name);
        return index < 0 ? 0 : segments_.Areas()[static_cast<size_t>(index)].locationCounter;
    };
    if (sizeOf("data") != sizeOf("idata"))
        reporter_.ReportError(at_, "RAMVAR and ROMVAR segments size mismatch");
    reporter_.CheckOpenFunctions(at_, position_.openFunction);
    // Cleared after the check, so an open function is reported once and not carried further.
    position_.openFunction = OpenFunctionState{};
}

// Remembers for each line what the scan said in words. The answer holds only for the case mode
// noted at the first line, so a line scanned in the other mode is stored as false.
void KyvPass1::NoteWords(int32_t lineIndex, bool words) {
    if (words_.empty()) {
        // Sized once a run, to the lines pass 1 reads: a bit a line.
        words_.resize(expanded_.Count());
        wordsKeepCase_ = switches_.keepCase;
    }
    if (lineIndex >= 0 && static_cast<size_t>(lineIndex) < words_.size())
        words_[static_cast<size_t>(lineIndex)] = words && wordsKeepCase_ == switches_.keepCase;
}

// Answers true only if the line was noted and the case mode is still the one it was noted under.
// Lines outside the vector, and any line before NoteWords has run, give false.
bool KyvPass1::IsOwnWords(int32_t lineIndex) const {
    return lineIndex >= 0 && static_cast<size_t>(lineIndex) < words_.size() && wordsKeepCase_ == switches_.keepCase &&
           words_[static_cast<size_t>(lineIndex)];
}

// Handles one line in a fixed order: file change, scan, preprocessor lines, symbol directives,
// label, location directives, instruction. The result is 1 only for an instruction in its long
// form.
int KyvPass1::Statement(int32_t lineIndex) {
    AsmSourceLine& line = expanded_[static_cast<size_t>(lineIndex)];
    if (!line.FileName().empty()) {
        // A line that carries a file name begins another file, so the pending label is finished
        // while the position still names the old one.
        debugRecords_.FlushPendingLabel(false, false);
        fileName_ = line.FileName();
        at_.fileIndex = reporter_.FileIndex(fileName_);
        if (options_.autoDebugRecords)
            debugRecords_.AddFile(line.FileName(), false);
    }
    // Reporting may have named another file since the last line; most lines find their own.
    if (!fileName_.empty() && position_.currentFileName != fileName_)
        position_.currentFileName = fileName_;
    at_.lineIndex = lineIndex;

    bool words = false;
    lexer_.ScanStatement(line.text, statement_, &words);
    NoteWords(lineIndex, words);
    const std::string& scanned = statement_.text;
    // An empty line returns only after NoteWords, so it has its entry as well.
    if (scanned.empty())
        return 0;

    // Lines of the preprocessor: only the Wyx inclusion and embedded files take room.
    if (scanned[0] == '$' || scanned[0] == '%') {
        // The scanner leaves the first word of such a line in the label field. Returning below
        // keeps that word from being defined as a label.
        const std::string word = AsciiUpperCopy(statement_.label);
        if (word == "$INCWYX" || word == "$INCWYXDEFLATE")
            IncludeWyx(word, line);
        else if (word == "$EMBED")
            Embed(scanned);
        return 0;
    }

    const std::string_view mnemonic = statement_.operation;
    // One look-up serves the directive dispatch and the instruction's size.
    const KeywordTrie::Node* const keyword = keywords_.FindNode(mnemonic);
    const bool instruction = keyword && keyword->kind == KeywordKind::Instruction;
    // 0 stands for no directive, which covers both instructions and unknown words.
    const int code = keyword && !instruction ? keyword->code : 0;
    const bool dot = !mnemonic.empty() && mnemonic[0] == '.';
    // These come before the label is defined, because for EQU, SET and their like the name in the
    // label field is the subject of the directive and must not receive the current address.
    if ((code != 0 || dot) && SymbolDirective(code, dot, line))
        return 0;

    // The scan upper-cases the text of a case-insensitive assembly: only one that keeps case
    // needs an upper-case copy of the operation.
    std::string_view upper = mnemonic;
    if (switches_.keepCase) {
        upperOperation_ = AsciiUpperCopy(mnemonic);
        upper = upperOperation_;
    }
    // XFUNC is the one operation whose label is not defined here. Its label reaches Xfunc through
    // LocationDirective.
    if (!statement_.label.empty() && upper != "XFUNC")
        DefineLabel(std::string(statement_.label), upper, kyv::OperandText(scanned), line.text);
    if (mnemonic.empty())
        return 0;
    // Runs after the label, which must get the address in front of the space that DS, DB or DW
    // takes.
    if (code != 0 && LocationDirective(code, line))
        return 0;
    CheckCCall(upper);
    // A word that is no known instruction goes along with no forms and so counts as one word.
    return Instruction(upper, instruction ? std::span(keyword->instructions) : InstructionForms{}, line.fileLine);
}

// Tells whether the line is finished. A statement starting with a dot is always finished here,
// even if DotDirective reports it as unknown. Any other code returns false and goes on to the
// label and LocationDirective.
bool KyvPass1::SymbolDirective(int code, bool dot, const AsmSourceLine& line) {
    const std::string label(statement_.label);
    const std::string operand1(statement_.operands[0]);
    switch (code) {
    case Code::Equ:
        Equ(label, operand1, std::string(statement_.operands[1]));
        return true;
    case Code::Set:
        // Without a label there is nothing to set, and the line is consumed silently.
        if (!label.empty())
            symbols_.DefineFromText(at_, label, operand1, true);
        return true;
    case Code::Org:
        Org(label, operand1);
        return true;
    case Code::Public:
        Public(label, kyv::OperandText(statement_.text));
        return true;
    case Code::Symbol:
        Symbol(label, line);
        return true;
    case Code::Extrn:
        Extrn(label, kyv::OperandText(statement_.text));
        return true;
    default:
        break;
    }
    if (dot)
        DotDirective(line);
    return dot;
}

// Tells whether the code was one of these directives. On false, Statement treats the line as an
// instruction.
bool KyvPass1::LocationDirective(int code, const AsmSourceLine& line) {
    const std::string& scanned = statement_.text;
    const std::string operand1(statement_.operands[0]);
    switch (code) {
    case Code::Ds:
        Ds(operand1);
        return true;
    case Code::Segment:
        // The error still ends the line, so SEGMENT never goes on to be counted as an instruction.
        if (switches_.relocatable)
            reporter_.ReportError(at_, "SEGMENT: not allowed in relocatable program, use .area");
        else
            segments_.SelectSegment(at_, operand1);
        return true;
    case Code::Db:
        Db(kyv::OperandText(scanned));
        return true;
    case Code::Dw:
    case Code::Dd:
        DataWords(code == Code::Dd, kyv::CountOperands(scanned), line.fileLine);
        return true;
    case Code::End:
        End();
        return true;
    case Code::Func:
    case Code::Xfunc:
        Xfunc(std::string(statement_.label), code == Code::Xfunc, line);
        return true;
    case Code::Lfunc:
        Lfunc(line);
        return true;
    case Code::Endfunc:
        Endfunc(line);
        return true;
    case Code::Local:
        Local(line);
        return true;
    case Code::Fatal:
        Fatal(line);
        return true;
    case Code::Align:
        Align(operand1, std::string(statement_.operands[1]));
        return true;
    case 0xCD: // CEXPORTFILE, CEXPORT, ERROR: pass 2 only
    case 0xCE:
    case 0xD4:
        // Their label, if any, is already defined by now, and they take no words in this pass.
        return true;
    default:
        return false;
    }
}

// Selects the area named in the raw line. In an absolute assembly the error is reported, but the
// selection goes on.
void KyvPass1::Area(const std::string& rawText) {
    if (!switches_.relocatable)
        reporter_.ReportError(at_, ".AREA not allowed in absolute assembly, please use SEGMENT");
    // The pending label belongs to the area that is about to be left, so it is finished before the
    // switch.
    debugRecords_.FlushPendingLabel(false, false);
    if (!segments_.SelectArea(at_, rawText))
        return;
    // An unfamiliar area name is only worth a message. The area stays selected.
    if (!segments_.InCompilerArea())
        reporter_.ReportMessage(
            at_,
            ".area: " + segments_.OpenArea().area +
                " is not a C compatible area name - accepted = text, bss, data, idata, iram, fixd, fixi, "
                "const, fram, txth, cnsth",
            2);
    // The current file is recorded again for the area just selected.
    if (options_.autoDebugRecords)
        debugRecords_.AddFile(fileName_, true);
}

void KyvPass1::DotDirective(const AsmSourceLine& line) {
    // Compiler output has a debug directive on most lines: they are split once, by the copy.
    if (debugRecords_.CopyDirective(at_, line))
        return;
    std::string label, mnemonic;
    kyv::SplitBlankFields(line.text, &label, &mnemonic);
    // The fields come from the raw line, so only a lower-case .area matches, whatever the case
    // mode of the scan.
    if (mnemonic == ".area")
        Area(line.text);
    else
        reporter_.ReportError(at_, "Unrecognized statement");
}

} // namespace qor
