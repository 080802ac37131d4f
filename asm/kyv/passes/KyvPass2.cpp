// Pass 2 of the Kyv assembler, line by line: each statement is split again, in the order pass
// 1 saw it (read from a copy of the line's text where pass 1 found the line to be its own words,
// scanned again otherwise), and emits its words, object records and listing lines; labels go to the
// program symbol directory. This file holds the line handling and the directives that
// emit nothing; the data directives, the instructions and the C export file have their own.
#include "asm/kyv/passes/KyvPass2.h"

#include "asm/base/BuildEnvironment.h"
#include "asm/base/SymbolHashMap.h"
#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KeywordTrie.h"
#include "asm/kyv/front/KyvChipState.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvPreprocess.h"
#include "asm/kyv/front/KyvRunInputs.h"
#include "asm/kyv/front/KyvRunParts.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/front/KyvSegmentsHost.h"
#include "asm/kyv/front/KyvStatementFields.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/front/KyvWordEmitter.h"
#include "asm/kyv/front/SegmentAreaTable.h"
#include "asm/kyv/passes/EmbeddedFileList.h"
#include "asm/kyv/passes/KyvEncode.h"
#include "asm/kyv/passes/KyvEncoder.h"
#include "asm/kyv/passes/KyvPass1.h"
#include "asm/kyv/passes/KyvPassParts.h"
#include "asm/kyv/passes/KyvWyxInclusion.h"
#include "common/AsmSourcefile.h"
#include "common/Numbers.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

#include <algorithm>

namespace qor {
namespace {

inline constexpr int CodeEqu = 0xC1;
inline constexpr int CodeSet = 0xC2;
// The range is inclusive at both ends and is tested as a whole in Line. EQU and SET lie just below
// it and IF just above it, so a new directive code must fall inside the range and get a case in
// Statement.
inline constexpr int FirstDirectiveCode = 0xC3;
inline constexpr int LastDirectiveCode = 0xD6;
inline constexpr int CodeMacro = 0xE0;
inline constexpr int CodeIf = 0xD7;

} // namespace

KyvPass2::KyvPass2(const KyvRunParts& parts, const KyvPassParts& passParts, KyvPass1& pass1)
    : chip_(parts.chip), switches_(parts.switches), position_(parts.position), inputs_(parts.inputs),
      keywords_(parts.keywords), options_(parts.options), reporter_(parts.reporter), expanded_(parts.expanded),
      lexer_(parts.lexer), evaluator_(parts.evaluator), symbols_(parts.symbols), segments_(passParts.segments),
      segmentSwitch_(passParts.segmentSwitch), words_(passParts.words), listingBuffer_(passParts.words.ListingBuffer()),
      encoder_(passParts.encoder), wyx_(passParts.wyx), embedded_(passParts.embedded), locals_(passParts.locals),
      pass1_(pass1) {}

// Resets what the last run left but carries the build's jump mode across. If the build set 1 and a
// $JUMPFIX 0 changed the option, the next run starts with 1 again.
void KyvPass2::Begin() {
    // The compiler-output mode is the build's at the start of every run; $JUMPFIX changes it
    // only from its line on.
    if (!state_.buildJumpFix)
        state_.buildJumpFix = options_.jumpFix;
    // Held in a local because the assignment of a fresh Pass2State clears the member as well.
    // Without it the next run would take a value changed by $JUMPFIX for the build's own.
    const std::optional<int32_t> buildJumpFix = state_.buildJumpFix;
    state_ = Pass2State{};
    at_ = {};
    state_.buildJumpFix = buildJumpFix;
    options_.jumpFix = *buildJumpFix;
    position_.openFunction = OpenFunctionState{};
}

// Does nothing when no listing module is open or the symbol has no value, so callers need not test
// for either.
void KyvPass2::AddDirectoryLabel(std::string_view name, const AsmSourceLine& line) {
    uint32_t value = 0;
    uint32_t flags = 0;
    ProgramModuleRef module = words_.ListingModule();
    if (!module || !symbols_.Lookup(at_, name, &value, &flags))
        return;
    module.AddSymbol(name, static_cast<int32_t>(value), flags, line.fileLine == -1 ? -1 : line.fileLine - 1);
}

// The order of the tests matters: directives, lines without an operation, EQU and SET, and dotted
// operations each return before the general label handling, so none of them passes through it.
void KyvPass2::Line(int32_t lineIndex) {
    // Comes before the range check, so a run whose line array is empty still clears the state of
    // the one before.
    if (lineIndex == 0)
        Begin();
    if (lineIndex < 0 || static_cast<size_t>(lineIndex) >= expanded_.Count())
        return;
    // Pass 2 adds no lines to the array, so the reference stays valid for the line.
    const AsmSourceLine& line = expanded_[static_cast<size_t>(lineIndex)];
    const LineText& text = line.text;

    at_.lineIndex = lineIndex;
    if (!line.FileName().empty()) {
        position_.currentFileName = line.FileName();
        at_.fileIndex = reporter_.FileIndex(position_.currentFileName);
        words_.OpenListingModule(at_, line.FileName());
    }

    // A line pass 1 found to be its own words is read from the copy of its text without a scan:
    // it is neither empty nor a directive.
    const bool words = pass1_.IsOwnWords(lineIndex);
    lineText_.assign(text.View());
    if (words) {
        kyv::SplitSourceWords(lineText_, statement_);
    } else {
        lexer_.ScanStatement(text, statement_);
        std::string& scanned = statement_.text;
        if (scanned.empty() || scanned == " ") {
            words_.ListText(at_, text);
            return;
        }
        // A directive may stand after blanks too.
        const size_t head = scanned.find_first_not_of(' ');
        // The blanks are cut from the statement's own text, so its fields are split anew. The
        // directive word then stands in the label field, which is where the call below takes it
        // from, and the parameter in the operation field.
        if (head != std::string::npos && (scanned[head] == '$' || scanned[head] == '%')) {
            if (head > 0) {
                scanned.erase(0, head);
                kyv::SplitStatement(statement_);
            }
            DirectiveLine(scanned, UpperCopy(statement_.label), std::string(statement_.operation), line);
            return;
        }
    }

    std::string_view label = statement_.label;
    std::string_view operation = statement_.operation;
    const std::string_view* const operands = statement_.operands;
    // The keyword lookup below sees the suffixed name, so an operation XY sized long is looked up
    // as XYL. The view points into a member and therefore holds until the encoder has read it.
    if (line.longForm) {
        longOperation_.assign(operation);
        longOperation_ += 'L';
        operation = longOperation_;
    }

    if (operation.empty()) {
        if (label.ends_with(':'))
            label.remove_suffix(1);
        // An odd byte left by an earlier DB is settled before the label, so that it cannot be
        // paired with the first byte of a DB that follows the label.
        if (!label.empty()) {
            segments_.FlushPendingByte(at_, true);
            AddDirectoryLabel(label, line);
        }
        words_.ListTextAt(at_, segments_.LocationCounter(), text);
        return;
    }

    const KeywordMatch keyword = keywords_.Lookup(operation);
    const bool statementKeyword = keyword.kind == KeywordKind::Statement;
    // Here the label is the symbol being given a value, not a place in the code. Leaving before
    // the label handling also keeps a pending DB byte pending across the statement.
    if (statementKeyword && (keyword.code == CodeEqu || keyword.code == CodeSet)) {
        EquSet(keyword.code, std::string(label), std::string(operands[0]), text);
        return;
    }
    // Indexing is valid because an empty operation has returned above. A label on such a line is
    // not entered in the directory.
    if (operation[0] == '.') {
        Dot(operation, line);
        return;
    }

    if (label.ends_with(':'))
        label.remove_suffix(1);
    // Declared outside the block below because label may end up as a view of it and is still read
    // after that block.
    std::string keptLabel;
    if (!label.empty()) {
        if (!switches_.keepCase && text.starts_with("_2A")) {
            // Names the C compiler made keep their case in a case-insensitive assembly.
            switches_.keepCase = true;
            std::string kept, keptOperation, ignored;
            lexer_.ScanLine(kept, text, false, false);
            switches_.keepCase = false;
            kyv::SplitStatement(kept, keptLabel, keptOperation, ignored, ignored, ignored);
            label = keptLabel;
            if (label.ends_with(':'))
                label.remove_suffix(1);
        }
        segments_.FlushPendingByte(at_, true);
        AddDirectoryLabel(label, line);
    }

    // Both conditions are needed: the code alone does not tell a statement from a keyword of
    // another kind.
    if (statementKeyword && keyword.code >= FirstDirectiveCode && keyword.code <= LastDirectiveCode) {
        // Some of these read the statement's text, which a line read from its words has not.
        if (words)
            kyv::JoinSourceWords(text, statement_.text);
        Statement(keyword.code, statement_.text, std::string(operands[0]), std::string(operands[1]), line);
        return;
    }
    // Takes whatever no test above claimed, including operations the keyword lookup did not
    // recognise. A label has been entered by now, and at most three operands are passed on.
    encoder_.EncodeInstruction(
        InstructionStatement{operation, {operands[0], operands[1], operands[2]}, lineText_, line.longForm, at_});
}

// The word arrives in upper case and the parameter as scanned. Each branch lists the line itself
// and returns; a word that matches none falls through to the end, where it has no effect beyond
// its listing.
void KyvPass2::DirectiveLine(const std::string& scanned, const std::string& word, const std::string& parameter,
                             const AsmSourceLine& line) {
    const LineText& text = line.text;
    const auto listIt = [&] { words_.ListText(at_, text); };
    // Zero stands for no parameter and equals neither the MACRO nor the IF code, so the tests
    // below can compare directly.
    const int parameterCode = parameter.empty() ? 0 : keywords_.Lookup(parameter).code;

    if (word == "$NOLIST") {
        bool switchOff = false;
        if (parameter.empty()) {
            if (!switches_.relocatable && segments_.LocationCounter() != 0)
                reporter_.ReportMessage(at_, "No debugging possible of unlisted portion", 3);
            switchOff = true;
        } else if (parameterCode == CodeMacro || parameterCode == CodeIf) {
        } else {
            reporter_.ReportMessage(at_, "Unrecognized parameter, assuming $NOLIST", 3);
            switchOff = true;
        }
        // The line is listed before the switches change, so $NOLIST itself still appears. $LIST
        // below changes them first, which makes its own line visible too.
        listIt();
        // $NOLIST IF was the preprocessor's: it left the branches not taken out already.
        if (parameterCode == CodeMacro)
            words_.SetCompactMacros(true);
        if (switchOff)
            words_.SetListingOff(true);
        return;
    }
    if (word == "$LIST") {
        if (!parameter.empty() && parameterCode == CodeMacro) {
            words_.SetCompactMacros(false);
        } else if (!parameter.empty() && parameterCode == CodeIf) {
            // The preprocessor's, as $NOLIST IF.
        } else {
            words_.SetListingOff(false);
            if (!parameter.empty())
                reporter_.ReportMessage(at_, "Unrecognized parameter, assuming $LIST", 3);
        }
        listIt();
        return;
    }
    if (word == "$INCWYX" || word == "$INCWYXDEFLATE") {
        segments_.FlushPendingByte(at_, true);
        listIt();
        // Data is placed only for a chip with the wyx core and only while a code or constant area
        // is open. Otherwise the inclusion is still told of the line through Skip.
        if (chip_.wyxCore && (segments_.InCodeArea() || segments_.InConstantArea()))
            wyx_.Pass2(at_, scanned, line);
        else
            wyx_.Skip(line);
        return;
    }
    if (word == "$EMBED") {
        segments_.FlushPendingByte(at_, true);
        listIt();
        const size_t blank = scanned.find(' ');
        if (blank == std::string::npos || blank == 0)
            return;
        // The name is everything after the first blank, so it may hold blanks itself. It is then
        // brought to one spelling for the lookup: "a/b.bin" in quotes becomes a\b.bin without
        // them.
        std::string name = scanned.substr(blank + 1);
        DecodeLineText(name, DecodeOptionsAsm16(true));
        std::erase_if(name, [](char c) { return c == '"' || c == '\''; });
        for (char& c : name)
            if (c == '/')
                c = '\\';
        const EmbeddedFile* file = embedded_.Find(name);
        if (!file) {
            reporter_.ReportError(at_, "$EMBED: FATAL internal error, registered file not found: " + name);
            return;
        }
        const std::vector<uint8_t>& bytes = file->data;
        // The recorded length is capped by the bytes really held, which keeps the loop below
        // inside the vector.
        const size_t length = std::min(file->length, bytes.size());
        words_.ListLine(at_, "\t\t; Embedding " + IntToString(static_cast<int32_t>(length)) + " Bytes from " + name,
                        -1);
        // The first byte of a pair is the low half of the word, and a missing last byte counts as
        // zero. Three bytes 11 22 33 give the words 2211 and 0033. The words get no listing lines
        // of their own beyond the summary above.
        for (size_t i = 0; i < length; i += 2) {
            const uint32_t low = bytes[i];
            const uint32_t high = i + 1 < bytes.size() ? bytes[i + 1] : 0;
            words_.EmitWord(at_, segments_.LocationCounter(), low | high << 8, std::string(), 1);
            segments_.AdvanceWord(at_);
        }
        return;
    }
    if (word == "$JUMPFIX") {
        listIt();
        int32_t value = 0;
        uint32_t flags = 1;
        const bool ok = evaluator_.EvaluateScanned(at_, parameter, value, flags);
        // Anything but 0 or 1, and an expression that fails, selects 0. The setting holds until
        // another $JUMPFIX or the next run.
        options_.jumpFix = ok && (value == 0 || value == 1) ? value : 0;
        return;
    }
    // In a relocatable assembly the word is not handled here and reaches the listing at the end of
    // the method.
    if (word == "$XDATAPAGE" && !switches_.relocatable) {
        listIt();
        // The page counts as nonzero until the symbol proves otherwise. The flag decides whether
        // DS and ORG look up xdata cells from 0 or from 0x10000 on.
        state_.xdataPageZero = false;
        uint32_t value = 0;
        uint32_t flags = 0;
        if (symbols_.Lookup(at_, "XDATAPAGE", &value, &flags) && value != UINT32_MAX) {
            state_.xdataPageZero = value == 0;
            AddDirectoryLabel("XDATAPAGE", line);
        }
        return;
    }
    // Generated lines are left out of the listing unless a message is attached to them or macro
    // debugging is on.
    if (line.generated && !reporter_.HasMessages(line, at_.lineIndex) && switches_.macroDebugLevel == 0)
        return;
    listIt();
}

// An EQU symbol must already have its value, since this method only looks it up. Without a label
// there is nothing to assign, and the line is merely listed.
void KyvPass2::EquSet(int code, const std::string& label, const std::string& operand, const std::string& text) {
    if (label.empty()) {
        words_.ListText(at_, text);
        return;
    }
    const char* name = code == CodeEqu ? "EQU" : "SET";
    uint32_t value = 0;
    uint32_t flags = 1;
    // A SET symbol can change from line to line, so it is assigned again here and the statements
    // that follow see the value in force at their place.
    if (code == CodeSet) {
        symbols_.Lookup(at_, label);
        symbols_.DefineFromText(at_, label, operand, true);
    }
    // After the report the line goes on with value 0, so it still gets its listing line.
    if (!symbols_.Lookup(at_, label, &value, &flags)) {
        reporter_.ReportError(at_, std::string(name) + ": cannot evaluate or assign argument");
        value = 0;
        flags = 1;
    }
    if (flags & SymbolFlag::External)
        reporter_.ReportError(at_, std::string("Expressions involving EXTRN not supported by ") + name +
                                       ", consider using \"%" + label + " IS " + operand + "\"");
    const int32_t index = at_.lineIndex;
    ProgramModuleRef module = words_.ListingModule();
    // SET symbols stay out of the directory, which is given one value and one line for a name.
    if (code == CodeEqu && module && index >= 0) {
        const int32_t fileLine = expanded_[static_cast<size_t>(index)].fileLine;
        module.AddSymbol(label, static_cast<int32_t>(value), flags, fileLine == -1 ? -1 : fileLine - 1);
    }
    // Values up to FFFF show four digits and larger ones eight: 12 hex is listed as 0012, and
    // 12345 as 00012345.
    const std::string shown = value <= 0xFFFF ? HexString4(value) : HexString8(value);
    words_.ListLine(at_, "\t" + shown + "\t" + text, -1);
}

// Only .area has an effect; other dotted operations return without output or listing.
void KyvPass2::Dot(std::string_view operation, const AsmSourceLine& line) {
    if (!StrEqualNoCase(operation, ".area"))
        return;
    segments_.FlushPendingByte(at_, true);
    std::string label, keyword, name, pushed;
    // The fields come from the line's own text, not the scanned statement, so area names keep the
    // case they were written in.
    kyv::SplitBlankFields(line.text, &label, &keyword, &name, &pushed);
    std::string entered = name;
    if (StrEqualNoCase(name, "PUSH")) {
        // Only the name is saved. PUSH alone leaves the open area as it is, while PUSH with a name
        // enters that area; a POP with nothing saved is ignored.
        state_.areaStack.push_back(segments_.OpenArea().area);
        if (pushed.empty())
            return;
        entered = pushed;
    } else if (StrEqualNoCase(name, "POP")) {
        if (state_.areaStack.empty())
            return;
        entered = state_.areaStack.back();
        state_.areaStack.pop_back();
    }
    // Anything from the opening parenthesis on is no part of the name: text(x) enters text.
    entered = entered.substr(0, entered.find('('));
    // Listed before the switch, while the location counter still belongs to the area being left.
    if (!segments_.OpenArea().area.empty())
        words_.ListAreaEnd(at_, segments_.LocationCounter());
    const SegmentTarget from = segments_.OpenArea();
    // The new area is chosen by name, with -1 in place of a segment number, and takes over the
    // class and attribute of the one being left.
    segmentSwitch_.SwitchSegment(from, SegmentTarget{-1, entered, from.areaClass, from.attribute});
    words_.ListTextAt(at_, segments_.LocationCounter(), line.text);
}

// The caller has checked the code against the directive range. The first two operands come ready
// split, while handlers that take a longer list split the scanned text themselves.
void KyvPass2::Statement(int code, const std::string& scanned, const std::string& operand1, const std::string& operand2,
                         const AsmSourceLine& line) {
    const LineText& text = line.text;
    const auto listPlain = [&] { words_.ListText(at_, text); };
    const auto listAt = [&] { words_.ListTextAt(at_, segments_.LocationCounter(), text); };
    switch (code) {
    case 0xC3:
        Ds(operand1, text);
        break;
    case 0xC4:
        Org(operand1, text);
        break;
    case 0xC5: {
        segments_.FlushPendingByte(at_, true);
        int32_t segment = segments_.CurrentSegment();
        if (StrEqualNoCase(operand1, "CODE"))
            segment = SegmentCode;
        else if (StrEqualNoCase(operand1, "IDATA"))
            segment = SegmentIdata;
        else if (StrEqualNoCase(operand1, "XDATA"))
            segment = SegmentXdata;
        else
            reporter_.ReportError(at_, "Segment: syntax error");
        // The old segment is still current here, so it can be named as the one to leave. With an
        // unknown name both targets are the same segment. The line is listed last and shows the
        // location in the new segment.
        segmentSwitch_.SwitchSegment(SegmentTarget{segments_.CurrentSegment(), {}, {}, {}},
                                     SegmentTarget{segment, {}, {}, {}});
        segments_.CurrentSegment() = segment;
        listAt();
        break;
    }
    case 0xC6:
    case 0xC7:
    case 0xC8:
        listPlain();
        break;
    case 0xC9:
        Db(scanned, text);
        break;
    case 0xCA:
        Data(false, scanned, text);
        break;
    case 0xCB:
        Data(true, scanned, text);
        break;
    case 0xCC:
        segments_.FlushPendingByte(at_, true);
        // With no area open, the place to leave is named by its segment number. Otherwise the
        // area's end is listed first, at the location it has reached.
        if (segments_.OpenArea().area.empty()) {
            segmentSwitch_.SwitchSegment(SegmentTarget{segments_.CurrentSegment(), {}, {}, {}}, SegmentTarget{});
        } else {
            words_.ListAreaEnd(at_, segments_.LocationCounter());
            segmentSwitch_.SwitchSegment(segments_.OpenArea(), SegmentTarget{});
        }
        break;
    case 0xCD: {
        // A case-insensitive assembly upper-cases its statements; the file name keeps the case
        // it was written in, as the file system tells names apart by case.
        const bool keep = switches_.keepCase;
        switches_.keepCase = true;
        std::string kept, ignored, name;
        lexer_.ScanLine(kept, text, false, false);
        // Put back right after the scan, because the switch is shared and later statements are
        // scanned under it.
        switches_.keepCase = keep;
        kyv::SplitStatement(kept, ignored, ignored, name, ignored, ignored);
        CExportFile(name, text);
        break;
    }
    case 0xCE:
        CExport(scanned, text);
        break;
    case 0xCF:
    case 0xD0:
        listAt();
        // The line recorded falls back to 1 because zero means that no function is open, which is
        // what the locals statement below tests.
        if (switches_.relocatable) {
            // The parameters are entered again: pass 1 left the table of the last function.
            position_.openFunction.xfuncLine = line.fileLine > 0 ? line.fileLine : 1;
            locals_.Clear();
            // Parameters are laid out upwards from 2. Sizes 1 and 2 get the offsets 2 and 3 and
            // leave 5, so $SZPARAM becomes 3.
            int32_t offset = 2;
            for (const auto& [name, type] : lexer_.ParameterItems(line.text))
                offset += pass1_.EnterLocalVariable(name, type, offset);
            symbols_.SetValue(at_, "$SZPARAM", offset - 2);
        }
        break;
    case 0xD1:
        listAt();
        break;
    case 0xD2:
        listPlain();
        // Closes the function: a locals statement after this one is listed but enters nothing.
        if (switches_.relocatable)
            position_.openFunction = OpenFunctionState{};
        break;
    case 0xD3:
        listPlain();
        if (position_.openFunction.xfuncLine != 0) {
            // Locals run downwards from -1 and join the parameters already in the table. Sizes 1
            // and 2 get the offsets -1 and -2 and leave -4, so $SZLOCAL becomes 3.
            int32_t offset = -1;
            for (const auto& [name, type] : lexer_.ParameterItems(line.text))
                offset -= pass1_.EnterLocalVariable(name, type, offset);
            symbols_.SetValue(at_, "$SZLOCAL", -1 - offset);
        }
        break;
    case 0xD4: {
        std::string message = operand2;
        // Only a message with exactly one pair of quotes around it is decoded and stripped; one
        // with further quotes inside is reported as written. The size is tested again because
        // decoding may change it.
        if (message.size() >= 2 && message.front() == '\'' && message.back() == '\'' &&
            std::count(message.begin(), message.end(), '\'') == 2) {
            DecodeLineText(message, DecodeOptionsAsm16(true));
            message = message.size() >= 2 ? message.substr(1, message.size() - 2) : std::string();
        }
        int32_t value = 0;
        uint32_t flags = 1;
        // A condition that cannot be evaluated raises the error just as a nonzero one does.
        if (!evaluator_.EvaluateScanned(at_, operand1, value, flags) || value != 0)
            reporter_.ReportError(at_, "ERROR: " + message);
        listPlain();
        break;
    }
    case 0xD5:
        Fatal(line);
        break;
    case 0xD6:
        Align(operand1, operand2);
        break;
    default:
        listPlain();
        break;
    }
}

} // namespace qor
