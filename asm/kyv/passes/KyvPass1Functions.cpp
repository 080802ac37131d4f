// Pass 1 of the C-callable functions (XFUNC, FUNC, LFUNC with their parameters, LOCAL,
// ENDFUNC) with their debug records, and of the statements that reserve room in special ways:
// FATAL, ALIGN, $EMBED and the Wyx inclusion.
#include "asm/kyv/passes/KyvPass1.h"

#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KyvChipState.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvPreprocess.h"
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
#include "common/Paths.h"
#include "common/TextHelpers.h"

#include <fstream>

namespace qor {
namespace {

// A decimal number of the statement; false for anything else.
bool ReadUnsignedDecimal(std::string_view text, int32_t& value) {
    // Nine digits are the most that surely fit: 999999999 is below the int32_t limit, while ten
    // digits could overflow the multiplication below. Empty text is refused as well, which is how
    // Align rejects a match operand that is just "!".
    if (text.empty() || text.size() > 9)
        return false;
    // The output is written as the digits are read, so "12x" returns false with 12 left in value.
    // Callers must go by the result and set their own value on failure.
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

} // namespace

// Names, types and offsets are parallel lists: entry i of each describes the same variable, so the
// three must grow together. Xfunc passes positive offsets for parameters, Local negative ones for
// locals.
int32_t KyvPass1::EnterLocalVariable(const std::string& name, const std::string& type, int32_t offset) {
    const int32_t size = LocalVariableTable::SizeOf(type);
    // A two-word variable below zero is stored at its lower word. Given offset -1 it is stored as
    // -2 and takes -2 and -1, and Local goes on at -3. Positive offsets are stored as they come.
    const int32_t stored = size == 2 && offset < 0 ? offset - 1 : offset;
    // The other users of this table enter the same names again, so the duplicate check is limited
    // to pass 1. The variable is entered even after the error, which keeps the offsets of those
    // after it running on.
    if (position_.inPass1 && locals_.Contains(name))
        reporter_.ReportError(at_, "local variable redefinition");
    locals_.names.push_back(name);
    locals_.types.push_back(type);
    locals_.offsets.push_back(stored);
    return size;
}

// Opens a function whose parameters live in the locals table. XFUNC defines its symbol here; FUNC
// records the bare label as the function name and defines nothing in this method.
void KyvPass1::Xfunc(const std::string& label, bool isXfunc, const AsmSourceLine& line) {
    if (!switches_.relocatable) {
        reporter_.ReportError(at_, "Not a C compatible assembly");
        return;
    }
    if (!isXfunc)
        reporter_.ReportMessage(at_, "FUNC is obsolete, please use XFUNC", 3);
    // This has to look at the open function before the assignments below overwrite it with the new
    // one.
    reporter_.CheckOpenFunctions(at_, position_.openFunction);
    if (label.empty()) {
        reporter_.ReportError(at_, "Missing label for XFUNC");
        return;
    }
    std::string name = label;
    if (isXfunc) {
        // XFUNC foo defines _foo. The pending byte is flushed before the location counter is read,
        // so the symbol gets the location that holds after the flush.
        name = "_" + label;
        segments_.FlushPendingByte(at_, false);
        symbols_.Define(at_, name, segments_.LocationCounter(), segments_.LabelFlagWord());
    }
    // Zero means that no function is open, which is what Local and Endfunc test for, so a line
    // number that is not positive is stored as 1.
    position_.openFunction.xfuncLine = line.fileLine > 0 ? line.fileLine : 1;
    position_.openFunction.name = name;
    // The names of the previous function must go first, or a parameter name used again would be
    // reported as a redefinition.
    locals_.Clear();
    debugRecords_.MarkFunctionRecord();
    const bool debug = options_.autoDebugRecords;
    if (debug) {
        // The record drops one leading underscore, so the _foo of XFUNC foo appears as foo. The
        // location is written in decimal here and in hexadecimal in the line record after it.
        debugRecords_.Add(" .dbfunc e " + (name[0] == '_' ? name.substr(1) : name) + " " +
                          IntToString(segments_.LocationCounter()) + " fV");
        debugRecords_.Add(" .dbline FFFFFFFF " + HexToString(static_cast<uint32_t>(segments_.LocationCounter())));
    }
    // Parameters start at offset 2 and go upwards by their sizes. Sizes 1, 2 and 1 give offsets 2,
    // 3 and 5 and leave offset at 6, so $SZPARAM becomes 4; without parameters it is 0.
    int32_t offset = 2;
    for (const auto& [parameter, type] : lexer_.ParameterItems(line.text)) {
        if (debug)
            debugRecords_.Add(" .dbsym l " + parameter + " " + IntToString(offset) + " " + type);
        offset += EnterLocalVariable(parameter, type, offset);
    }
    symbols_.SetValue(at_, "$SZPARAM", offset - 2);
}

// Unlike Xfunc, this defines no symbol and enters nothing in the locals table: the register
// arguments are read just to describe them in debug records.
void KyvPass1::Lfunc(const AsmSourceLine& line) {
    std::string scanned;
    lexer_.ScanLine(scanned, line.text, true, false);
    std::string name, operation, rest;
    // A scanned line that starts with a blank has no label. Otherwise the label runs to the first
    // blank, and what follows is split into operation and operands.
    if (!scanned.empty() && scanned[0] != ' ') {
        const size_t blank = scanned.find(' ');
        name = scanned.substr(0, blank);
        if (blank != std::string::npos)
            kyv::SplitHead(scanned.substr(blank + 1), operation, rest);
    } else {
        // For a line of nothing but blanks the search finds no position, so the size is used
        // instead; substr would throw on npos.
        kyv::SplitHead(scanned.substr(scanned.find_first_not_of(' ') == std::string::npos
                                          ? scanned.size()
                                          : scanned.find_first_not_of(' ')),
                       operation, rest);
    }
    // The mark is kept apart from xfuncLine: Endfunc chooses its treatment by it, and Local does
    // not accept it as an open XFUNC.
    position_.openFunction.lfuncLine = line.fileLine > 0 ? line.fileLine : 1;
    position_.openFunction.name = name;
    locals_.Clear();
    debugRecords_.MarkFunctionRecord();
    const bool debug = options_.autoDebugRecords;
    if (debug && !name.empty()) {
        debugRecords_.Add(" .dbfunc e " + name + "$$ " + IntToString(segments_.LocationCounter()) + " fV");
        debugRecords_.Add(" .dbline FFFFFFFF " + HexToString(static_cast<uint32_t>(segments_.LocationCounter())));
    }
    // The option words and everything from the brace on are removed, so that what remains is the
    // plain comma list of arguments. Without a brace, find returns npos and the whole text stays.
    RemoveNoCase(rest, "NOWRAPPER");
    RemoveNoCase(rest, "NOASMLABEL");
    rest = rest.substr(0, rest.find('{'));
    int32_t offset = 2;
    std::string_view cursor = rest;
    std::string argument;
    while (kyv::NextCommaField(cursor, argument)) {
        // An argument has the form registers=name:type, where name and type may be missing.
        // "R5:R4=p" gives registers R5R4, name p and type l; "R4=x:c" gives R4, x and c; a bare
        // "R4" gives noname and type i.
        std::string registers = argument;
        std::string namePart;
        const size_t equals = argument.find('=');
        if (equals != std::string::npos) {
            registers = argument.substr(0, equals);
            namePart = argument.substr(equals + 1);
        }
        std::erase(registers, ':');
        // With the colons gone, more than two characters means more than one register, hence the
        // default l. A type written after the name replaces this default below.
        std::string type = registers.size() > 2 ? "l" : "i";
        if (namePart.empty())
            namePart = "noname";
        if (const size_t colon = namePart.find(':'); colon != std::string::npos) {
            type = namePart.substr(colon + 1);
            namePart = namePart.substr(0, colon);
        }
        if (debug)
            debugRecords_.Add(" .dbsym l " + namePart + "@" + registers + " " + IntToString(offset) + " " + type);
        // The number goes up by one for each argument whatever its type, not by size as in Xfunc.
        ++offset;
    }
}

void KyvPass1::Local(const AsmSourceLine& line) {
    if (position_.openFunction.xfuncLine == 0) {
        reporter_.ReportError(at_, "LOCAL not allowed outside XFUNC/ENDFUNC");
        return;
    }
    // Locals go downwards from -1. Sizes 1 and 2 are stored at -1 and -3 and leave offset at -4,
    // so $SZLOCAL becomes 3.
    int32_t offset = -1;
    for (const auto& [name, type] : lexer_.ParameterItems(line.text)) {
        const int32_t size = EnterLocalVariable(name, type, offset);
        // The record takes the offset from the table and not from the loop, because a two-word
        // variable is stored one lower than the offset passed in.
        if (options_.autoDebugRecords)
            debugRecords_.Add(" .dbsym l " + name + " " + IntToString(locals_.offsets.back()) + " " + type);
        offset -= size;
    }
    symbols_.SetValue(at_, "$SZLOCAL", -1 - offset);
}

void KyvPass1::Endfunc(const AsmSourceLine& line) {
    if (!switches_.relocatable) {
        reporter_.ReportError(at_, "Not a C compatible assembly");
        return;
    }
    // This must be read before the state is reset below; it also decides whether NORET is taken
    // out of the operands.
    const bool lfunc = position_.openFunction.lfuncLine != 0;
    if (position_.openFunction.xfuncLine == 0 && !lfunc) {
        reporter_.ReportMessage(at_, "No matching XFUNC/LFUNC", 2);
        return;
    }
    std::string scanned;
    lexer_.ScanLine(scanned, line.text, true, false);
    std::string operands = kyv::OperandText(scanned);
    if (lfunc)
        RemoveNoCase(operands, "NORET");
    const bool debug = options_.autoDebugRecords;
    // The operands complete the function record that Xfunc or Lfunc marked at the start.
    if (!operands.empty() && debug)
        debugRecords_.CompleteFunctionRecord(operands);
    // Replacing the whole state closes XFUNC and LFUNC alike, so neither mark is carried into the
    // next function.
    position_.openFunction = OpenFunctionState{};
    if (debug) {
        // The counter stands behind the function, so its last word is one lower: at 0x120 both
        // line records name 0x11F.
        const std::string last = HexToString(static_cast<uint32_t>(segments_.LocationCounter()) - 1u);
        debugRecords_.Add(" .dbline FFFFFFFE " + last);
        debugRecords_.Add(" .dbline 0 " + last);
        debugRecords_.Add(" .dbend");
    }
}

// Reserves room in two places: the string in the "cnstu" ROM area and six words in the code area
// the statement stands in. All checks come before the first switch, so a refused statement moves
// no counter.
void KyvPass1::Fatal(const AsmSourceLine& line) {
    if (!chip_.IsCxxxTarget()) {
        reporter_.ReportError(at_, "FATAL only supported on QORCxxx Platform");
        return;
    }
    if (segments_.OpenArea().area != "text" && segments_.OpenArea().area != "txth") {
        reporter_.ReportError(at_, "FATAL must be placed in code segment");
        return;
    }
    std::string scanned;
    lexer_.ScanLine(scanned, line.text, true, false);
    const std::string operands = kyv::OperandText(scanned);
    if (kyv::CountOperands(scanned) != 1 || !IsQuotedLiteral(operands)) {
        reporter_.ReportError(at_, "FATAL String Argument required");
        return;
    }
    const int bytes = QuotedHexByteCount(operands);
    // A copy is kept because the switch changes which area is open; the second switch needs it to
    // return.
    const SegmentTarget saved = segments_.OpenArea();
    segmentSwitch_.SwitchSegment(saved, SegmentTarget{-1, "cnstu", "ROM", "REL"});
    // One byte more than the string is reserved, rounded up to words: 4 or 5 bytes take 3 words
    // and an empty string takes 1. The lower bound of 0 guards against a negative count.
    segments_.AdvanceWords(at_, (std::max(bytes, 0) + 2) / 2);
    segmentSwitch_.SwitchSegment(segments_.OpenArea(), saved);
    segments_.AdvanceWords(at_, 6);
}

// Moves the location counter forward until its remainder by the modulus equals the match, or
// differs from it when the match is written with "!". ALIGN without operands means modulus 2 and
// match 0.
void KyvPass1::Align(const std::string& operand1, const std::string& operand2) {
    if (!segments_.InCodeArea()) {
        reporter_.ReportError(at_, "ALIGN: Only supported in CODE segments");
        return;
    }
    int32_t modulus = 2;
    int32_t match = 0;
    bool wantEqual = true;
    if (StrEqualNoCase(operand1, "RCALL")) {
        // RCALL is silently without effect on other targets, and also when the object record
        // format is 0 and code is not mapped through the cache.
        if (!chip_.IsCxxxTarget() || (options_.objectRecordFormat == 0 && chip_.target.codeMapping != CodeMappingCache))
            return;
        // RCALL just avoids remainder 7: location 15 moves to 16, while 8 to 14 stay.
        modulus = 8;
        match = 7;
        wantEqual = false;
    } else {
        // A modulus that is no number becomes 0 and so ends in the same error as 0 and 1. This
        // also keeps a zero divisor away from the remainder below.
        if (!operand1.empty() && !ReadUnsignedDecimal(operand1, modulus))
            modulus = 0;
        if (modulus <= 1) {
            reporter_.ReportError(at_, "ALIGN: Modulus must be 2 or larger");
            return;
        }
        if (!operand2.empty()) {
            std::string_view text = operand2;
            if (text[0] == '!') {
                wantEqual = false;
                text.remove_prefix(1);
            }
            // A remainder is at most the modulus less one, so a larger match could not be reached.
            if (!ReadUnsignedDecimal(text, match) || match >= modulus) {
                reporter_.ReportError(at_, "ALIGN: Match must be inbetween 0 and modulus value");
                return;
            }
        }
        // A larger modulus is still carried out after the message.
        if (modulus > 8)
            reporter_.ReportMessage(at_, "ALIGN modulus should be 8 or lower", 3);
    }
    // The words up to the next location whose remainder gives the wanted outcome.
    const uint32_t m = static_cast<uint32_t>(modulus);
    const uint32_t remainder = static_cast<uint32_t>(segments_.LocationCounter()) % m;
    const uint32_t wanted = static_cast<uint32_t>(match);
    uint32_t steps = 0;
    // Adding m before subtracting keeps the unsigned value from wrapping, and the last remainder
    // turns a full round into 0. Modulus 4, match 1 at location 6: (1 + 4 - 2) % 4 = 3, which
    // leads to 9. For an unwanted remainder one step is enough, as the modulus is at least 2.
    if (wantEqual)
        steps = (wanted + m - remainder) % m;
    else if (remainder == wanted)
        steps = 1;
    segments_.LocationCounter() = static_cast<int32_t>(static_cast<uint32_t>(segments_.LocationCounter()) + steps);
    // Pass 2 emits these words, so they count towards the code size whatever follows: a
    // segment switch, a backward ORG or the end.
    segments_.RaiseHighestCode();
}

void KyvPass1::Embed(const std::string& scannedText) {
    segments_.FlushPendingByte(at_, false);
    debugRecords_.FlushPendingLabel(false, false);
    if (!segments_.InRomArea()) {
        reporter_.ReportError(at_, "$EMBED only allowed in ROM segments");
        return;
    }
    // The file name is everything after the first blank; a blank with nothing behind it counts as
    // no name.
    const size_t space = scannedText.find(' ');
    if (space == std::string::npos || space + 1 >= scannedText.size()) {
        reporter_.ReportError(at_, "$EMBED: filename required");
        return;
    }
    std::string name = scannedText.substr(space + 1);
    DecodeLineText(name, DecodeOptionsAsm16(true));
    std::string cleaned;
    for (char c : name)
        if (c != '"' && c != '\'')
            cleaned += c == '/' ? '\\' : c;

    // The folder of fileName_ is tried first, then the source folder option. The latter is joined
    // by plain concatenation, so it has to bring its own separator.
    std::string path = ResolveExistingPath(PathMakeAbsolute(PathDirectory(fileName_), cleaned));
    if (path.empty())
        path = ResolveExistingPath(options_.sourceFolder + cleaned);
    if (path.empty() || !std::ifstream(path, std::ios::binary)) {
        reporter_.ReportError(at_, "$EMBED: file " + cleaned + " can not be opened");
        return;
    }
    const EmbeddedFile* file = embedded_.Add(cleaned, path);
    if (!file) {
        reporter_.ReportError(at_, "$EMBED: file " + cleaned + " can not be processed");
        return;
    }
    // An odd length is rounded up to a whole word: 5 bytes take 3 words.
    segments_.AdvanceWords(at_, static_cast<int32_t>((file->length + 1) / 2));
    segments_.RaiseHighestCode();
}

void KyvPass1::IncludeWyx(const std::string& word, const AsmSourceLine& line) {
    segments_.FlushPendingByte(at_, false);
    debugRecords_.FlushPendingLabel(false, false);
    if (!segments_.InCodeArea()) {
        // On a Cxxx target the wrong segment brings just a message and the inclusion goes on. On
        // others it is an error, and the line goes to Skip instead of Pass1, as it does when the
        // chip has no Wyx core.
        if (chip_.IsCxxxTarget()) {
            reporter_.ReportMessage(at_, word + " must be placed in CODE/CODEHIGH segment!", 3);
        } else {
            reporter_.ReportError(at_, word + " not allowed outside CODE segment / text area");
            wyx_.Skip(line);
            return;
        }
    }
    if (!chip_.wyxCore) {
        reporter_.ReportError(at_, "Wyx dsp is not supported in this target configuration");
        wyx_.Skip(line);
        return;
    }
    wyx_.Pass1(at_, line);
}

} // namespace qor
