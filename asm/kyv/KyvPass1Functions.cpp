// Pass 1 of the C-callable functions (XFUNC, FUNC, LFUNC with their parameters, LOCAL,
// ENDFUNC) with their debug records, and of the statements that reserve room in special ways:
// FATAL, ALIGN, $EMBED and the Wyx inclusion.
#include "asm/kyv/CAsm16.h"

#include "asm/kyv/KyvDebugRecords.h"
#include "asm/kyv/KyvWyxInclusion.h"
#include "common/Numbers.h"
#include "common/OperatorBytes.h"
#include "common/Paths.h"
#include "common/TextHelpers.h"

#include <fstream>

namespace qor {
namespace {

// A decimal number of the statement; false for anything else.
bool ReadDecimal(std::string_view text, int32_t& value) {
    // At most nine digits are accepted, so the largest value, 999999999, still fits an int32_t.
    // Signs and blanks are refused, and an empty text is no number. After a failure value may hold
    // a partial result and must not be used.
    if (text.empty() || text.size() > 9)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

} // namespace

// Adds one parameter or local to the table and returns its size in words, by which the caller
// moves its offset. The three vectors are parallel, so each entry must be pushed to all of them.
int32_t CAsm16::EnterLocalVariable(const std::string& name, const std::string& type, int32_t offset) {
    const int32_t size = LocalVariableTable::SizeOf(type);
    // Locals grow downwards, so a two-word local reached at -2 covers -2 and -3 and is stored as
    // -3, its lower word. Parameters have positive offsets and are stored as given.
    const int32_t stored = size == 2 && offset < 0 ? offset - 1 : offset;
    // Pass 2 enters the same names again, so duplicates are reported in pass 1 only. The duplicate
    // is still entered, which keeps the offsets of the names after it in step.
    if (inPass1_ && locals_.Contains(name))
        ReportError("local variable redefinition");
    locals_.names.push_back(name);
    locals_.types.push_back(type);
    locals_.offsets.push_back(stored);
    return size;
}

// Opens a function and gives its parameters offsets from 2 upwards. Parameters of one and two
// words get 2 and 3, the offset ends at 5 and $SZPARAM becomes 3. Pass 2 repeats this count when
// it reaches the line.
void CAsm16::Pass1Xfunc(const std::string& label, bool isXfunc, const AsmSourceLine& line) {
    if (!relocatable_) {
        ReportError("Not a C compatible assembly");
        return;
    }
    if (!isXfunc)
        ReportMessage("FUNC is obsolete, please use XFUNC", 3);
    CheckOpenFunctions();
    if (label.empty()) {
        ReportError("Missing label for XFUNC");
        return;
    }
    std::string name = label;
    // For FUNC, DefineLabel has already defined the plain label. XFUNC defines the underscored
    // name here, after the half-filled byte is closed, so that the function starts on a whole
    // word.
    if (isXfunc) {
        name = "_" + label;
        FlushPendingByte(false);
        DefineSymbol(name, locationCounter_, LabelFlagWord(), false);
    }
    // Zero means that no function is open, as Pass1Local and Pass1Endfunc test it, so a line
    // number that is not positive is replaced by 1.
    openFunction_.xfuncLine = line.fileLine > 0 ? line.fileLine : 1;
    openFunction_.name = name;
    locals_.Clear();
    // The place is marked before the .dbfunc record is added, since Pass1Endfunc may complete the
    // function record later with its operands.
    debugRecordWriter_->MarkFunctionRecord();
    const bool debug = options.autoDebugRecords;
    if (debug) {
        AddDebugRecord(" .dbfunc e " + (name[0] == '_' ? name.substr(1) : name) + " " + IntToString(locationCounter_) +
                       " fV");
        AddDebugRecord(" .dbline FFFFFFFF " + HexToString(static_cast<uint32_t>(locationCounter_)));
    }
    int32_t offset = 2;
    for (const auto& [parameter, type] : ParameterItems(line)) {
        if (debug)
            AddDebugRecord(" .dbsym l " + parameter + " " + IntToString(offset) + " " + type);
        offset += EnterLocalVariable(parameter, type, offset);
    }
    SetValueSymbol(*this, "$SZPARAM", offset - 2);
}

// Scans the line again and splits it by hand: text in the first column is the function name, and a
// line that begins with a blank has none. The arguments live in registers, so nothing is entered
// in locals_; they only produce debug records.
void CAsm16::Pass1Lfunc(const AsmSourceLine& line) {
    std::string scanned;
    ScanLine(scanned, line.text, true, false);
    std::string name, operation, rest;
    if (!scanned.empty() && scanned[0] != ' ') {
        const size_t blank = scanned.find(' ');
        name = scanned.substr(0, blank);
        if (blank != std::string::npos)
            SplitHead(scanned.substr(blank + 1), operation, rest);
    } else {
        // A line of blanks only gives npos, which is turned into the size so that substr returns
        // an empty text instead of throwing.
        SplitHead(scanned.substr(scanned.find_first_not_of(' ') == std::string::npos ? scanned.size()
                                                                                     : scanned.find_first_not_of(' ')),
                  operation, rest);
    }
    openFunction_.lfuncLine = line.fileLine > 0 ? line.fileLine : 1;
    openFunction_.name = name;
    locals_.Clear();
    debugRecordWriter_->MarkFunctionRecord();
    const bool debug = options.autoDebugRecords;
    if (debug && !name.empty()) {
        AddDebugRecord(" .dbfunc e " + name + "$$ " + IntToString(locationCounter_) + " fV");
        AddDebugRecord(" .dbline FFFFFFFF " + HexToString(static_cast<uint32_t>(locationCounter_)));
    }
    // These option words would otherwise be read as part of an argument. Anything from '{' on is
    // cut as well; without a brace, find gives npos and the whole text stays.
    RemoveNoCase(rest, "NOWRAPPER");
    RemoveNoCase(rest, "NOASMLABEL");
    rest = rest.substr(0, rest.find('{'));
    int32_t offset = 2;
    std::string_view cursor = rest;
    std::string argument;
    // An argument reads registers=name:type, with name and type optional. "A0:A1=sum" gives the
    // registers "A0A1", longer than two characters and so type "l", and the name "sum"; "A0=n"
    // gives type "i". A type written after the name replaces the guessed one.
    while (NextCommaField(cursor, argument)) {
        std::string registers = argument;
        std::string namePart;
        const size_t equals = argument.find('=');
        if (equals != std::string::npos) {
            registers = argument.substr(0, equals);
            namePart = argument.substr(equals + 1);
        }
        std::erase(registers, ':');
        std::string type = registers.size() > 2 ? "l" : "i";
        if (namePart.empty())
            namePart = "noname";
        if (const size_t colon = namePart.find(':'); colon != std::string::npos) {
            type = namePart.substr(colon + 1);
            namePart = namePart.substr(0, colon);
        }
        if (debug)
            AddDebugRecord(" .dbsym l " + namePart + "@" + registers + " " + IntToString(offset) + " " + type);
        ++offset;
    }
}

void CAsm16::Pass1Local(const AsmSourceLine& line) {
    if (openFunction_.xfuncLine == 0) {
        ReportError("LOCAL not allowed outside XFUNC/ENDFUNC");
        return;
    }
    // The first word below the base is -1 and each local moves further down. A one-word and then a
    // two-word local are stored at -1 and -3, the offset ends at -4, and $SZLOCAL becomes 3.
    int32_t offset = -1;
    for (const auto& [name, type] : ParameterItems(line)) {
        const int32_t size = EnterLocalVariable(name, type, offset);
        // The record takes the offset from the table, because EnterLocalVariable may have stored a
        // two-word local one lower than the running offset.
        if (options.autoDebugRecords)
            AddDebugRecord(" .dbsym l " + name + " " + IntToString(locals_.offsets.back()) + " " + type);
        offset -= size;
    }
    SetValueSymbol(*this, "$SZLOCAL", -1 - offset);
}

void CAsm16::Pass1Endfunc(const AsmSourceLine& line) {
    if (!relocatable_) {
        ReportError("Not a C compatible assembly");
        return;
    }
    // Remembered before openFunction_ is reset, as it decides both whether the statement matches
    // and whether NORET is removed.
    const bool lfunc = openFunction_.lfuncLine != 0;
    if (openFunction_.xfuncLine == 0 && !lfunc) {
        ReportMessage("No matching XFUNC/LFUNC", 2);
        return;
    }
    std::string scanned;
    ScanLine(scanned, line.text, true, false);
    std::string operands = OperandText(scanned);
    if (lfunc)
        RemoveNoCase(operands, "NORET");
    const bool debug = options.autoDebugRecords;
    // Operands of ENDFUNC complete the record marked when the function was opened; without
    // operands it stays as it was written.
    if (!operands.empty() && debug)
        debugRecordWriter_->CompleteFunctionRecord(operands);
    openFunction_ = OpenFunctionState{};
    if (debug) {
        // The location is one past the last word, so the closing records use the word before it.
        // The subtraction is unsigned and wraps at location 0.
        const std::string last = HexToString(static_cast<uint32_t>(locationCounter_) - 1u);
        AddDebugRecord(" .dbline FFFFFFFE " + last);
        AddDebugRecord(" .dbline 0 " + last);
        AddDebugRecord(" .dbend");
    }
}

void CAsm16::Pass1Fatal(const AsmSourceLine& line) {
    if (!IsCxxxTarget()) {
        ReportError("FATAL only supported on QORCxxx Platform");
        return;
    }
    if (openArea_.area != "text" && openArea_.area != "txth") {
        ReportError("FATAL must be placed in code segment");
        return;
    }
    std::string scanned;
    ScanLine(scanned, line.text, true, false);
    const std::string operands = OperandText(scanned);
    if (CountOperands(scanned) != 1 || !IsQuotedLiteral(operands)) {
        ReportError("FATAL String Argument required");
        return;
    }
    const int bytes = QuotedHexByteCount(operands);
    // A copy is needed, because switching areas changes openArea_ and the way back would be lost.
    const SegmentTarget saved = openArea_;
    SwitchSegment(saved, SegmentTarget{-1, "cnstu", "ROM", "REL"});
    // The string goes to cnstu with room for one byte more, rounded up to whole words: 4 or 5
    // bytes take 3 words, an empty string takes 1. A negative byte count is treated as 0.
    AdvanceWords((std::max(bytes, 0) + 2) / 2);
    SwitchSegment(openArea_, saved);
    // Counted after the switch back, so these six words belong to the code area.
    AdvanceWords(6);
}

void CAsm16::Pass1Align(const std::string& operand1, const std::string& operand2) {
    if (!InCodeArea()) {
        ReportError("ALIGN: Only supported in CODE segments");
        return;
    }
    int32_t modulus = 2;
    int32_t match = 0;
    bool wantEqual = true;
    // ALIGN RCALL asks only that the next word is not the last of a block of eight: location 15
    // has remainder 7 and moves to 16, and other remainders stay. Where this does not apply, it
    // reserves nothing and reports nothing.
    if (StrEqualNoCase(operand1, "RCALL")) {
        if (!IsCxxxTarget() || (options.objectRecordFormat == 0 && target_.codeMapping != CodeMappingCache))
            return;
        modulus = 8;
        match = 7;
        wantEqual = false;
    } else {
        // A missing modulus keeps the default of 2, while one that cannot be read becomes 0 and so
        // meets the same error as 0 or 1.
        if (!operand1.empty() && !ReadDecimal(operand1, modulus))
            modulus = 0;
        if (modulus <= 1) {
            ReportError("ALIGN: Modulus must be 2 or larger");
            return;
        }
        if (!operand2.empty()) {
            // A leading '!' reverses the condition: the remainder must then differ from the match.
            // A '!' alone fails in ReadDecimal, which refuses empty text.
            std::string_view text = operand2;
            if (text[0] == '!') {
                wantEqual = false;
                text.remove_prefix(1);
            }
            if (!ReadDecimal(text, match) || match >= modulus) {
                ReportError("ALIGN: Match must be inbetween 0 and modulus value");
                return;
            }
        }
        if (modulus > 8)
            ReportMessage("ALIGN modulus should be 8 or lower", 3);
    }
    // The words up to the next location whose remainder gives the wanted outcome.
    const uint32_t m = static_cast<uint32_t>(modulus);
    // For ALIGN 4 at location 18 the remainder is 2, and (0 + 4 - 2) % 4 gives 2 steps, up to 20.
    // Adding m first keeps the unsigned difference from wrapping. In the '!' case one step is
    // enough, since with a modulus of 2 or more the next remainder is different.
    const uint32_t remainder = static_cast<uint32_t>(locationCounter_) % m;
    const uint32_t wanted = static_cast<uint32_t>(match);
    uint32_t steps = 0;
    if (wantEqual)
        steps = (wanted + m - remainder) % m;
    else if (remainder == wanted)
        steps = 1;
    locationCounter_ = static_cast<int32_t>(static_cast<uint32_t>(locationCounter_) + steps);
    // Pass 2 emits these words, so they count towards the code size whatever follows: a
    // segment switch, a backward ORG or the end.
    RaiseHighestCode();
}

void CAsm16::Pass1Embed(const std::string& scannedText) {
    FlushPendingByte(false);
    FlushPendingLabel(false, false);
    if (!InRomArea()) {
        ReportError("$EMBED only allowed in ROM segments");
        return;
    }
    const size_t space = scannedText.find(' ');
    if (space == std::string::npos || space + 1 >= scannedText.size()) {
        ReportError("$EMBED: filename required");
        return;
    }
    // The name without quotes and with backslashes is the key under which the file is registered.
    // Pass 2 builds its key in the same way to find the file again, so the two must change
    // together.
    std::string name = scannedText.substr(space + 1);
    DecodeLineText(name, DecodeOptionsAsm16(true));
    std::string cleaned;
    for (char c : name)
        if (c != '"' && c != '\'')
            cleaned += c == '/' ? '\\' : c;

    // The folder of the current source file is tried first, then the source folder of the options.
    // The stream is opened only to find out whether the file can be read.
    std::string path = ResolveExistingPath(PathMakeAbsolute(PathDirectory(pass1FileName_), cleaned));
    if (path.empty())
        path = ResolveExistingPath(options.sourceFolder + cleaned);
    if (path.empty() || !std::ifstream(path, std::ios::binary)) {
        ReportError("$EMBED: file " + cleaned + " can not be opened");
        return;
    }
    const EmbeddedFile* file = embedded_.Add(cleaned, path);
    if (!file) {
        ReportError("$EMBED: file " + cleaned + " can not be processed");
        return;
    }
    // An odd length is rounded up, so 5 bytes take 3 words; pass 2 fills the last high byte with
    // zero.
    AdvanceWords(static_cast<int32_t>((file->length + 1) / 2));
    RaiseHighestCode();
}

void CAsm16::Pass1IncludeWyx(const std::string& word, const AsmSourceLine& line) {
    FlushPendingByte(false);
    FlushPendingLabel(false, false);
    // Outside code, a Cxxx target gets a message and the inclusion goes on; other targets get an
    // error and the inclusion is skipped.
    if (!InCodeArea()) {
        if (IsCxxxTarget()) {
            ReportMessage(word + " must be placed in CODE/CODEHIGH segment!", 3);
        } else {
            ReportError(word + " not allowed outside CODE segment / text area");
            wyx_->Skip(line);
            return;
        }
    }
    if (!wyxCore_) {
        ReportError("Wyx dsp is not supported in this target configuration");
        wyx_->Skip(line);
        return;
    }
    IncludeWyxPass1(line, word == "$INCWYXDEFLATE");
}

} // namespace qor
