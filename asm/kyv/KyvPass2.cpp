// Pass 2 of the Kyv assembler, line by line: each statement is scanned and split again, in
// the order pass 1 saw it, and emits its words, object records and listing lines; labels go
// to the program symbol directory. This file holds the line handling and the directives that
// emit nothing; the data directives, the instructions and the C export file have their own.
#include "asm/kyv/CAsm16.h"
#include "asm/kyv/KyvRunSteps.h"

#include "asm/kyv/KyvEncode.h"
#include "asm/kyv/KyvListing.h"
#include "asm/kyv/KyvWyxInclusion.h"

#include "asm/BuildEnvironment.h"
#include "common/Numbers.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

#include <algorithm>

namespace qor {
namespace {

// These values must agree with the codes pass 1 uses. 0xC3 to 0xD6 is the range handed to
// Pass2Statement; EQU and SET lie below it because they are handled earlier, and the other two
// only occur as parameters of $LIST and $NOLIST.
inline constexpr int CodeEqu = 0xC1;
inline constexpr int CodeSet = 0xC2;
inline constexpr int FirstDirectiveCode = 0xC3;
inline constexpr int LastDirectiveCode = 0xD6;
inline constexpr int CodeMacro = 0xE0;
inline constexpr int CodeIf = 0xD7;

// Gives the location column that most listing lines start with.
std::string L5(int32_t location) {
    return HexString5(static_cast<uint32_t>(location));
}

} // namespace

// Clears what an earlier run of pass 2 left behind. The build's jump mode is the one value that
// has to survive, so it is recorded on the first run only and carried across the reset of pass2_.
void CAsm16::BeginPass2() {
    // The compiler-output mode is the build's at the start of every run; $JUMPFIX changes it
    // only from its line on.
    if (!pass2_.buildJumpFix)
        pass2_.buildJumpFix = options.jumpFix;
    const std::optional<int32_t> buildJumpFix = pass2_.buildJumpFix;
    pass2_ = Pass2State{};
    pass2_.buildJumpFix = buildJumpFix;
    options.jumpFix = *buildJumpFix;
    openFunction_ = OpenFunctionState{};
}

void CAsm16::AddDirectoryLabel(const std::string& name, const AsmSourceLine& line) {
    uint32_t value = 0;
    uint32_t flags = 0;
    ProgramModuleRef module = listing_->Module();
    if (!module || !LookupSymbol(name, &value, &flags))
        return;
    module.AddSymbol(name, static_cast<int32_t>(value), flags, line.fileLine == -1 ? -1 : line.fileLine - 1);
}

void CAsm16::Pass2Line(int32_t lineIndex) {
    if (lineIndex == 0)
        BeginPass2();
    if (lineIndex < 0 || static_cast<size_t>(lineIndex) >= lines_.Count())
        return;
    // Pass 2 adds no lines to the array, so the reference stays valid for the line.
    const AsmSourceLine& line = lines_[static_cast<size_t>(lineIndex)];
    const std::string& text = line.text;

    // A line that carries a file name opens that file's listing module before anything is listed
    // or any label is added, as both go through the listing.
    if (!line.FileName().empty()) {
        currentFileName_ = line.FileName();
        listing_->OpenModule(line.FileName());
    }

    std::string scanned;
    ScanLine(scanned, text, false, false);
    if (scanned.empty() || scanned == " ") {
        ListLine("\t\t" + text, -1);
        return;
    }

    std::string label, operation, operand1, operand2, operand3;
    SplitStatement(scanned, label, operation, operand1, operand2, operand3);

    // A directive may stand after blanks too.
    const size_t head = scanned.find_first_not_of(' ');
    // SplitStatement takes a word as the label only if it starts in the first column. With blanks
    // in front the line is shortened and split again, so that the directive word arrives in label
    // as Pass2DirectiveLine expects.
    if (head != std::string::npos && (scanned[head] == '$' || scanned[head] == '%')) {
        if (head > 0) {
            scanned.erase(0, head);
            SplitStatement(scanned, label, operation, operand1, operand2, operand3);
        }
        Pass2DirectiveLine(scanned, UpperCopy(label), operation, line);
        return;
    }
    // Pass 1 reserved room for the long form of this instruction, so the mnemonic gets its 'L'
    // before the keyword lookup. Encoding the short form here would put each later address out of
    // step.
    if (line.longForm)
        operation += 'L';

    // A label alone on its line emits nothing itself, but a waiting DB byte is completed first, as
    // pass 1 did before it gave the label its address.
    if (operation.empty()) {
        if (!label.empty() && label.back() == ':')
            label.pop_back();
        if (!label.empty()) {
            FlushPendingByte(true);
            AddDirectoryLabel(label, line);
        }
        ListLine(L5(locationCounter_) + "\t\t" + text, -1);
        return;
    }

    // The kind is tested along with the code, so an instruction whose code falls in the directive
    // range still reaches EncodeInstruction.
    const KeywordMatch keyword = keywords_.Lookup(operation);
    const bool statementKeyword = keyword.kind == KeywordKind::Statement;
    if (statementKeyword && (keyword.code == CodeEqu || keyword.code == CodeSet)) {
        Pass2EquSet(keyword.code, label, operand1, text);
        return;
    }
    if (operation[0] == '.') {
        Pass2Dot(operation, line);
        return;
    }

    if (!label.empty() && label.back() == ':')
        label.pop_back();
    // Pass 1 stored such a name with its case kept, so the lookup in AddDirectoryLabel needs the
    // same spelling. The line is scanned again with keepCase_ on, and only the label of that scan
    // is used.
    if (!label.empty()) {
        if (!keepCase_ && text.starts_with("_2A")) {
            // Names the C compiler made keep their case in a case-insensitive assembly.
            keepCase_ = true;
            std::string kept, keptOperation, ignored;
            ScanLine(kept, text, false, false);
            keepCase_ = false;
            SplitStatement(kept, label, keptOperation, ignored, ignored, ignored);
            if (!label.empty() && label.back() == ':')
                label.pop_back();
        }
        FlushPendingByte(true);
        AddDirectoryLabel(label, line);
    }

    // Whatever is not a directive statement goes to EncodeInstruction, words that the keyword
    // table does not know included.
    if (statementKeyword && keyword.code >= FirstDirectiveCode && keyword.code <= LastDirectiveCode) {
        Pass2Statement(keyword.code, scanned, operand1, operand2, line);
        return;
    }
    EncodeInstruction(InstructionStatement{operation, {operand1, operand2, operand3}, text, line.longForm});
}

// Expects the directive word in upper case. Directives that emit words close a half-filled DB word
// first, so that their output starts on a whole word.
void CAsm16::Pass2DirectiveLine(const std::string& scanned, const std::string& word, const std::string& parameter,
                                const AsmSourceLine& line) {
    const std::string& text = line.text;
    const auto listIt = [&] { ListLine("\t\t" + text, -1); };
    // Zero stands for a missing parameter.
    const int parameterCode = parameter.empty() ? 0 : keywords_.Lookup(parameter).code;

    if (word == "$NOLIST") {
        bool switchOff = false;
        if (parameter.empty()) {
            if (!relocatable_ && locationCounter_ != 0)
                ReportMessage("No debugging possible of unlisted portion", 3);
            switchOff = true;
        } else if (parameterCode == CodeMacro || parameterCode == CodeIf) {
        } else {
            ReportMessage("Unrecognized parameter, assuming $NOLIST", 3);
            switchOff = true;
        }
        // The line is listed before the listing is switched off, so $NOLIST itself still shows.
        // $LIST does it the other way round and switches on first, for the same result.
        listIt();
        // $NOLIST IF was the preprocessor's: it left the branches not taken out already.
        if (parameterCode == CodeMacro)
            listing_->SetCompactMacros(true);
        if (switchOff)
            listing_->SetOff(true);
        return;
    }
    if (word == "$LIST") {
        if (!parameter.empty() && parameterCode == CodeMacro) {
            listing_->SetCompactMacros(false);
        } else if (!parameter.empty() && parameterCode == CodeIf) {
            // The preprocessor's, as $NOLIST IF.
        } else {
            listing_->SetOff(false);
            if (!parameter.empty())
                ReportMessage("Unrecognized parameter, assuming $LIST", 3);
        }
        listIt();
        return;
    }
    if (word == "$INCWYX" || word == "$INCWYXDEFLATE") {
        FlushPendingByte(true);
        listIt();
        // When the inclusion cannot be done here, the line is passed to Skip without another
        // report.
        if (wyxCore_ && (InCodeArea() || InConstantArea()))
            wyx_->Pass2(scanned, line);
        else
            wyx_->Skip(line);
        return;
    }
    if (word == "$EMBED") {
        FlushPendingByte(true);
        listIt();
        const size_t blank = scanned.find(' ');
        if (blank == std::string::npos || blank == 0)
            return;
        std::string name = scanned.substr(blank + 1);
        DecodeLineText(name, DecodeOptionsAsm16(true));
        // Quotes and slashes are treated as in Pass1Embed, since the name must equal the key
        // registered there.
        std::erase_if(name, [](char c) { return c == '"' || c == '\''; });
        for (char& c : name)
            if (c == '/')
                c = '\\';
        const EmbeddedFile* file = embedded_.Find(name);
        if (!file) {
            ReportError("$EMBED: FATAL internal error, registered file not found: " + name);
            return;
        }
        const std::vector<uint8_t>& bytes = file->data;
        const size_t length = std::min(file->length, bytes.size());
        ListLine("\t\t; Embedding " + IntToString(static_cast<int32_t>(length)) + " Bytes from " + name, -1);
        // Two bytes make one word, low byte first: 0x34, 0x12 becomes 0x1234. After an odd last
        // byte the high half is zero, so 3 bytes give 2 words. Each word is emitted at the current
        // location before the counter moves.
        for (size_t i = 0; i < length; i += 2) {
            const uint32_t low = bytes[i];
            const uint32_t high = i + 1 < bytes.size() ? bytes[i + 1] : 0;
            EmitWord(locationCounter_, low | high << 8, std::string(), 1);
            AdvanceWord();
        }
        return;
    }
    if (word == "$JUMPFIX") {
        listIt();
        int32_t value = 0;
        uint32_t flags = 1;
        const bool ok = EvaluateScanned(parameter, value, flags);
        // Only 0 and 1 are accepted; another value, or one that cannot be evaluated, gives 0. It
        // holds from this line on, until BeginPass2 restores the build's mode.
        options.jumpFix = ok && (value == 0 || value == 1) ? value : 0;
        return;
    }
    if (word == "$XDATAPAGE" && !relocatable_) {
        listIt();
        // The flag is cleared first and set again only if XDATAPAGE is defined with the value 0. A
        // value of UINT32_MAX is treated like a missing symbol.
        pass2_.xdataPageZero = false;
        uint32_t value = 0;
        uint32_t flags = 0;
        if (LookupSymbol("XDATAPAGE", &value, &flags) && value != UINT32_MAX) {
            pass2_.xdataPageZero = value == 0;
            AddDirectoryLabel("XDATAPAGE", line);
        }
        return;
    }
    // Lines generated by the assembler are left out of the listing, unless they carry messages or
    // macro debugging is on.
    if (line.generated && !line.HasMessages() && macroDebugLevel_ == 0)
        return;
    listIt();
}

// An EQU was settled in pass 1 and is only looked up. A SET may change its value many times, so it
// is assigned again here at its own line, and the statements below see the value that holds for
// them.
void CAsm16::Pass2EquSet(int code, const std::string& label, const std::string& operand, const std::string& text) {
    if (label.empty()) {
        ListLine("\t\t" + text, -1);
        return;
    }
    const char* name = code == CodeEqu ? "EQU" : "SET";
    uint32_t value = 0;
    uint32_t flags = 1;
    if (code == CodeSet) {
        LookupSymbol(label);
        DefineSymbolFromText(label, operand, true);
    }
    if (!LookupSymbol(label, &value, &flags)) {
        // After the error the symbol counts as 0, so the line can still be listed.
        ReportError(std::string(name) + ": cannot evaluate or assign argument");
        value = 0;
        flags = 1;
    }
    if (flags & SymbolFlag::External)
        ReportError(std::string("Expressions involving EXTRN not supported by ") + name + ", consider using \"%" +
                    label + " IS " + operand + "\"");
    const int32_t index = ClampedLineIndex();
    ProgramModuleRef module = listing_->Module();
    // Only EQU names go to the directory, as a SET has no single value for the whole program.
    if (code == CodeEqu && module && index >= 0) {
        const int32_t fileLine = lines_[static_cast<size_t>(index)].fileLine;
        module.AddSymbol(label, static_cast<int32_t>(value), flags, fileLine == -1 ? -1 : fileLine - 1);
    }
    // Values up to 0xFFFF are shown with four digits, larger ones with eight, so 0x10000 already
    // takes the long form.
    const std::string shown = value <= 0xFFFF ? HexString4(value) : HexString8(value);
    ListLine("\t" + shown + "\t" + text, -1);
}

// Only .area is handled; other dot directives emit nothing and are not listed here.
void CAsm16::Pass2Dot(const std::string& operation, const AsmSourceLine& line) {
    if (!StrEqualNoCase(operation, ".area"))
        return;
    FlushPendingByte(true);
    std::string label, keyword, name, pushed;
    SplitBlankFields(line.text, &label, &keyword, &name, &pushed);
    std::string entered = name;
    // PUSH saves the open area and enters the one named after it, if there is one; POP goes back
    // to the last one saved. In text, PUSH data saves text and enters data, and the next POP
    // returns to text. A POP on an empty stack is ignored.
    if (StrEqualNoCase(name, "PUSH")) {
        pass2_.areaStack.push_back(openArea_.area);
        if (pushed.empty())
            return;
        entered = pushed;
    } else if (StrEqualNoCase(name, "POP")) {
        if (pass2_.areaStack.empty())
            return;
        entered = pass2_.areaStack.back();
        pass2_.areaStack.pop_back();
    }
    // Drops whatever is written in parentheses after the area name; without a parenthesis the name
    // is kept whole.
    entered = entered.substr(0, entered.find('('));
    // The closing line shows the location in the old area, so it is listed before the switch; the
    // directive itself is listed after it, with the location of the new one.
    if (!openArea_.area.empty())
        ListLine(L5(locationCounter_) + "\t----", -1);
    const SegmentTarget from = openArea_;
    Steps().SwitchSegment(from, SegmentTarget{-1, entered, from.areaClass, from.attribute});
    ListLine(L5(locationCounter_) + "\t\t" + line.text, -1);
}

// The codes are those of Pass1Statement, and the caller admits only 0xC3 to 0xD6, each of which
// has a case. Directives that pass 1 settled completely are only listed.
void CAsm16::Pass2Statement(int code, const std::string& scanned, const std::string& operand1,
                            const std::string& operand2, const AsmSourceLine& line) {
    const std::string& text = line.text;
    const auto listPlain = [&] { ListLine("\t\t" + text, -1); };
    const auto listAt = [&] { ListLine(L5(locationCounter_) + "\t\t" + text, -1); };
    switch (code) {
    case 0xC3:
        Pass2Ds(operand1, text);
        break;
    case 0xC4:
        Pass2Org(operand1, text);
        break;
    case 0xC5: {
        FlushPendingByte(true);
        // Starts from the current segment, so after a syntax error the assembly goes on in the
        // segment it was in.
        int32_t segment = currentSegment_;
        if (StrEqualNoCase(operand1, "CODE"))
            segment = SegmentCode;
        else if (StrEqualNoCase(operand1, "IDATA"))
            segment = SegmentIdata;
        else if (StrEqualNoCase(operand1, "XDATA"))
            segment = SegmentXdata;
        else
            ReportError("Segment: syntax error");
        Steps().SwitchSegment(SegmentTarget{currentSegment_, {}, {}, {}}, SegmentTarget{segment, {}, {}, {}});
        currentSegment_ = segment;
        listAt();
        break;
    }
    case 0xC6:
    case 0xC7:
    case 0xC8:
        listPlain();
        break;
    case 0xC9:
        Pass2Db(scanned, text);
        break;
    case 0xCA:
        Pass2Data(false, scanned, text);
        break;
    case 0xCB:
        Pass2Data(true, scanned, text);
        break;
    case 0xCC:
        FlushPendingByte(true);
        // The end leaves whichever is open, the numbered segment or the area; only an area gets
        // the closing line in the listing. The pending byte is emitted first, while its segment is
        // still current.
        if (openArea_.area.empty()) {
            Steps().SwitchSegment(SegmentTarget{currentSegment_, {}, {}, {}}, SegmentTarget{});
        } else {
            ListLine(L5(locationCounter_) + "\t----", -1);
            Steps().SwitchSegment(openArea_, SegmentTarget{});
        }
        break;
    case 0xCD: {
        // A case-insensitive assembly upper-cases its statements; the file name keeps the case
        // it was written in, as the file system tells names apart by case.
        const bool keep = keepCase_;
        keepCase_ = true;
        std::string kept, ignored, name;
        ScanLine(kept, text, false, false);
        keepCase_ = keep;
        SplitStatement(kept, ignored, ignored, name, ignored, ignored);
        Pass2CExportFile(name, text);
        break;
    }
    case 0xCE:
        Pass2CExport(scanned, text);
        break;
    case 0xCF:
    case 0xD0:
        listAt();
        if (relocatable_) {
            // The parameters are entered again: pass 1 left the table of the last function.
            openFunction_.xfuncLine = line.fileLine > 0 ? line.fileLine : 1;
            locals_.Clear();
            int32_t offset = 2;
            // Gives the same offsets as Pass1Xfunc: the old offset is passed by value and then
            // moved by the returned size.
            for (const auto& [name, type] : ParameterItems(line))
                offset += EnterLocalVariable(name, type, offset);
            SetValueSymbol(*this, "$SZPARAM", offset - 2);
        }
        break;
    case 0xD1:
        listAt();
        break;
    case 0xD2:
        listPlain();
        // From here on a LOCAL finds no open function and is only listed.
        if (relocatable_)
            openFunction_ = OpenFunctionState{};
        break;
    case 0xD3:
        listPlain();
        // The table still holds the parameters of this function, and the locals are added behind
        // them with the offsets of pass 1. Outside a function nothing is entered; pass 1 has
        // reported that already.
        if (openFunction_.xfuncLine != 0) {
            int32_t offset = -1;
            for (const auto& [name, type] : ParameterItems(line))
                offset -= EnterLocalVariable(name, type, offset);
            SetValueSymbol(*this, "$SZLOCAL", -1 - offset);
        }
        break;
    case 0xD4: {
        std::string message = operand2;
        // The quotes are removed only if the text is one quoted string with no further quote
        // inside. The length is tested again after decoding, which may have changed it.
        if (message.size() >= 2 && message.front() == '\'' && message.back() == '\'' &&
            std::count(message.begin(), message.end(), '\'') == 2) {
            DecodeLineText(message, DecodeOptionsAsm16(true));
            message = message.size() >= 2 ? message.substr(1, message.size() - 2) : std::string();
        }
        int32_t value = 0;
        uint32_t flags = 1;
        // The message is raised when the condition is not zero, and also when it cannot be
        // evaluated. As this runs in pass 2, the condition can use symbols defined further down in
        // the source.
        if (!EvaluateScanned(operand1, value, flags) || value != 0)
            ReportError("ERROR: " + message);
        listPlain();
        break;
    }
    case 0xD5:
        Pass2Fatal(line);
        break;
    case 0xD6:
        Pass2Align(operand1, operand2);
        break;
    default:
        listPlain();
        break;
    }
}

} // namespace qor
