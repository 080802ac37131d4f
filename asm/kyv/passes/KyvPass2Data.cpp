// Pass 2 of the Kyv statements that place data or move the location counter: DS, ORG, DB,
// DW, DD, ALIGN and FATAL. Each emits exactly the words pass 1 counted for it; a value that
// does not fit is reported and its low bits are used all the same.
#include "asm/kyv/passes/KyvPass2.h"

#include "asm/base/BuildEnvironment.h"
#include "asm/base/SymbolHashMap.h"
#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KyvChipState.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvRunInputs.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/front/KyvSegmentsHost.h"
#include "asm/kyv/front/KyvStatementFields.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/front/KyvWordEmitter.h"
#include "asm/kyv/front/SegmentAreaTable.h"
#include "asm/kyv/passes/EmbeddedFileList.h"
#include "asm/kyv/passes/KyvEncoder.h"
#include "asm/kyv/passes/KyvPass1.h"
#include "asm/kyv/passes/KyvPassParts.h"
#include "asm/kyv/passes/KyvWordListing.h"
#include "asm/kyv/passes/KyvWyxInclusion.h"
#include "common/AsmSourcefile.h"
#include "common/Numbers.h"
#include "common/TextHelpers.h"

#include <vector>

namespace qor {
namespace {

// Places the operands of data statements in the image as 16-bit words and moves the location
// counter for those that reserve, set or align it. Operand text is cut at its commas by
// OperandWalk and evaluated, and the resulting words go out through EmitWord, with AdvanceWord
// after each one. Bytes pair up across statements: Db may leave an odd last byte with segments_
// for the next Db to complete, while Ds, Org and Data flush it before they start. Db and Data
// place words in the code segment only and merely list their line elsewhere.
std::string L5(int32_t location) {
    return HexString5(static_cast<uint32_t>(location));
}
// Masks to 16 bits, so the result has four digits: 12345 hex gives 2345.
std::string W4(uint32_t value) {
    return HexString4(value & 0xFFFF);
}

// The operands of a statement, split at the commas of its operand text, one at a time into a
// string the caller keeps for the statement. The walk views its own copy of the text.
class OperandWalk {
public:
    explicit OperandWalk(const std::string& scanned) : all_(kyv::OperandText(scanned)), rest_(all_) {}
    OperandWalk(const OperandWalk&) = delete;
    OperandWalk& operator=(const OperandWalk&) = delete;

    // No operand text at all.
    bool Empty() const { return all_.empty(); }
    // The next operand into field; false after the last.
    bool Next(std::string& field) {
        // The last operand is recognised before it is cut, by there being no comma left. A
        // trailing comma therefore yields one more, empty operand: "1,2," gives 1, 2 and an empty
        // one.
        if (done_)
            return false;
        done_ = rest_.find(',') == std::string_view::npos;
        rest_ = kyv::NextOperand(rest_, field);
        return true;
    }

private:
    // Must stay declared ahead of rest_, which is initialised as a view of it. A copied object
    // would hold a view into the other object's string, which is why copying is ruled out.
    const std::string all_;
    std::string_view rest_;
    bool done_ = false;
};

// The operands of a statement as a list.
std::vector<std::string> Operands(const std::string& scanned) {
    std::vector<std::string> list;
    OperandWalk walk(scanned);
    // Needed because a walk over empty text would still hand out one empty operand.
    if (walk.Empty())
        return list;
    std::string field;
    while (walk.Next(field))
        list.push_back(field);
    return list;
}

// Leaves value untouched on failure, so callers can preset a default. A sign without digits, an
// empty text and "1x" all fail.
bool ReadSignedDecimal(std::string_view text, int32_t& value) {
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Nine digits reach 999999999 at most, which fits 32 bits, so the sum below cannot overflow.
    if (text.empty() || text.size() > 9)
        return false;
    int32_t result = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + (c - '0');
    }
    value = negative ? -result : result;
    return true;
}

} // namespace

// Reserves space without emitting words. An operand that fails to evaluate counts as zero, and the
// line is still listed.
void KyvPass2::Ds(const std::string& operand, const std::string& text) {
    segments_.FlushPendingByte(at_, true);
    int32_t count = 0;
    uint32_t flags = 1;
    if (!evaluator_.EvaluateScanned(at_, operand, count, flags))
        count = 0;
    if (!switches_.relocatable &&
        (segments_.CurrentSegment() == SegmentCode || segments_.CurrentSegment() == SegmentXdata) && count > 0) {
        bool overlap = false;
        const uint32_t base = static_cast<uint32_t>(segments_.LocationCounter());
        const bool xdataCells = segments_.CurrentSegment() == SegmentXdata && !state_.xdataPageZero;
        // Stops at the end of the 64K range as well as at the end of the cell table. From FFFE
        // with a count of 5, only FFFE and FFFF are marked.
        for (uint32_t k = 0; k < static_cast<uint32_t>(count) && base + k < 0x10000; ++k) {
            const size_t cell = (xdataCells ? 0x10000u : 0u) + base + k;
            if (cell >= words_.CodeCells())
                break;
            // The loop goes on after a clash so that the rest of the space is marked too, and the
            // statement gives one message however many cells clash.
            if (words_.ReserveCell(cell))
                overlap = true;
        }
        if (overlap)
            reporter_.ReportMessage(at_, "Data overlap", 1);
    }
    // Listed before the counter moves, so the line shows where the reserved space begins. The sum
    // below is unsigned, so that a negative or huge count wraps instead of overflowing a signed
    // integer.
    words_.ListTextAt(at_, segments_.LocationCounter(), text);
    segments_.LocationCounter() =
        static_cast<int32_t>(static_cast<uint32_t>(segments_.LocationCounter()) + static_cast<uint32_t>(count));
    // The counter was written directly, not through AdvanceWord, so the $ symbol has to be brought
    // up to date separately.
    segments_.UpdateDollar();
}

void KyvPass2::Org(const std::string& operand, const std::string& text) {
    segments_.FlushPendingByte(at_, true);
    // Starts from the present location, which is also what a failed expression falls back to, so
    // such an ORG moves nothing.
    int32_t value = segments_.LocationCounter();
    uint32_t flags = 1;
    if (!evaluator_.EvaluateScanned(at_, operand, value, flags))
        value = segments_.LocationCounter();
    // The unsigned comparison also catches negative values: -1 is read as FFFFFFFF. The report
    // does not stop the statement, and the counter still takes the value.
    if (static_cast<uint32_t>(value) > static_cast<uint32_t>(chip_.ChipRow().codeLimit))
        reporter_.ReportError(at_, "Page overflow (" + HexToString(static_cast<uint32_t>(value)) + "H)");
    segments_.LocationCounter() = value;
    segments_.UpdateDollar();
    const uint32_t location = static_cast<uint32_t>(value);
    if (!switches_.relocatable && location < 0x10000) {
        // This start value lies beyond any cell table, so segments other than code and xdata fail
        // the range test below and are not checked.
        size_t cell = SIZE_MAX;
        if (segments_.CurrentSegment() == SegmentCode)
            cell = location;
        else if (segments_.CurrentSegment() == SegmentXdata)
            cell = state_.xdataPageZero ? location : 0x10000 + location;
        // Only looks at the target cell and marks nothing, unlike DS, which reserves its cells.
        // The line is listed afterwards and so shows the new location.
        if (cell < words_.CodeCells() && words_.IsCellWritten(cell))
            reporter_.ReportMessage(at_, "Risk of data overlap", 2);
    }
    words_.ListTextAt(at_, segments_.LocationCounter(), text);
}

void KyvPass2::Db(const std::string& scanned, const std::string& text) {
    OperandWalk walk(scanned);
    if (segments_.CurrentSegment() != SegmentCode) {
        words_.ListText(at_, text);
        return;
    }
    if (walk.Empty()) {
        reporter_.ReportError(at_, "Missing argument");
        words_.ListText(at_, text);
        return;
    }
    std::string bytes;
    size_t first = 0;
    // The leftover byte takes index 0, so an odd index still means the end of a word. Starting at
    // 1 keeps it from being listed twice. With 11 pending, DB 22h,33h emits 2211 and leaves 33
    // pending. The byte is taken after the checks above, so a statement that returns there leaves
    // it pending.
    if (const std::optional<uint16_t> pending = segments_.TakePendingByte()) {
        bytes += static_cast<char>(*pending & 0xFF);
        first = 1;
    }
    std::string operand;
    while (walk.Next(operand)) {
        if (operand.empty())
            continue;
        // Compared as pass 1 compares it when it counts the bytes.
        if (StrEqualNoCase(operand, "_QORLAN_APP_VERSION_")) {
            for (int i = 0; i < 4; ++i)
                bytes += static_cast<char>(inputs_.environment.AppVersionByte(i));
        } else if (StrEqualNoCase(operand, "WORDALIGN")) {
            // The count includes a byte taken over from the statement before, so the padding ends
            // at a real word boundary.
            if (bytes.size() % 2)
                bytes += '\0';
        } else if (IsQuotedLiteral(operand)) {
            std::string decoded;
            QuotedHexToBytes(operand, decoded);
            bytes += decoded;
        } else {
            int32_t value = 0;
            uint32_t flags = 1;
            // Each branch below still adds one byte, which keeps the size equal to what pass 1
            // counted. The accepted range covers signed and unsigned bytes: -1 and 255 both store
            // FF, while 256 is reported and stores 00.
            if (!evaluator_.EvaluateScanned(at_, operand, value, flags)) {
                reporter_.ReportError(at_, operand + ": Argument does not resolve to value");
                value = 0;
                flags = 1;
            } else if (value > 255 || value < -128) {
                reporter_.ReportError(at_, "Argument overflow");
            } else if (!(flags & SymbolFlag::Absolute)) {
                reporter_.ReportError(at_, "Argument cannot be relocatable");
            }
            bytes += static_cast<char>(static_cast<uint32_t>(value) & 0xFF);
        }
    }
    WordListing listing(words_, listingBuffer_, at_);
    bool textShown = false;
    for (size_t i = first; i < bytes.size(); ++i) {
        const uint32_t byte = static_cast<unsigned char>(bytes[i]);
        // Read before the counter advances, so both bytes of a word are listed with the address of
        // that word.
        const int32_t location = segments_.LocationCounter();
        // The word goes out before its line is listed: the line carries what the image reports.
        if (i % 2 == 1) {
            words_.EmitWord(at_, location, byte << 8 | static_cast<unsigned char>(bytes[i - 1]), std::string(), 0);
            segments_.AdvanceWord(at_);
        }
        listing.Byte(location, byte, i % 2 == 1, textShown ? std::string_view() : text);
        textShown = true;
    }
    // Reached when no new byte came out, as with empty operands alone or a WORDALIGN that had
    // nothing to pad.
    if (!textShown)
        words_.ListText(at_, text);
    // The odd byte has been listed but not emitted. It waits for the next DB, or for a flush by a
    // label or another statement.
    if (bytes.size() % 2)
        segments_.LeavePendingByte(static_cast<unsigned char>(bytes.back()));
}

// Flushes first so that its words do not mix with a pending byte. One loop serves both sizes: each
// operand gives one word, or two for double words.
void KyvPass2::Data(bool doubleWords, const std::string& scanned, const std::string& text) {
    segments_.FlushPendingByte(at_, true);
    OperandWalk walk(scanned);
    if (segments_.CurrentSegment() != SegmentCode) {
        words_.ListText(at_, text);
        return;
    }
    if (walk.Empty()) {
        reporter_.ReportError(at_, "Missing argument");
        words_.ListText(at_, text);
        return;
    }
    WordListing listing(words_, listingBuffer_, at_);
    std::string operand;
    std::string name;
    bool firstOperand = true;
    while (walk.Next(operand)) {
        bool segmentPart = false;
        // Both suffixes are nine characters long. Requiring more than nine keeps a bare suffix
        // from being cut down to an empty operand; FOO_SEGMENT_ is evaluated as FOO.
        if (operand.size() > 9 && (operand.ends_with("_SEGMENT_") || operand.ends_with("$SEGMENT$"))) {
            operand.resize(operand.size() - 9);
            segmentPart = true;
        }
        int32_t value = 0;
        uint32_t flags = 1;
        // Cleared for each operand, so one that fails to evaluate does not inherit the relocation
        // name of the operand before it.
        name.clear();
        uint32_t kind = 1;
        if (!evaluator_.EvaluateScanned(at_, operand, value, flags)) {
            reporter_.ReportError(at_, operand + ": Does not resolve to value");
            value = 0;
            flags = 1;
        } else {
            name = evaluator_.RelocationName();
            kind = evaluator_.RelocationKind();
            // Single words accept -8000 to FFFF hex. 10000 hex is reported and emitted as 0000.
            // Double words take the whole 32-bit value and need no test.
            if (!doubleWords && (value > 0xFFFF || value < -0x8000))
                reporter_.ReportError(at_, "Argument overflow");
        }
        // The marker shows the relocation in the listing: R for a value that is not absolute, then
        // E for an external one or S for its segment part. FOO_SEGMENT_ with an external
        // relocatable FOO is thus marked RS.
        std::string marker = " ";
        if (!(flags & SymbolFlag::Absolute))
            marker += 'R';
        if (flags & SymbolFlag::External) {
            if (segmentPart) {
                marker += 'S';
                kind |= 0x8000;
            } else {
                marker += 'E';
            }
        }
        // The source text follows the first word of the statement.
        const bool shownText = firstOperand;
        firstOperand = false;
        const int32_t location = segments_.LocationCounter();
        const uint32_t word = static_cast<uint32_t>(value);
        const auto listWord = [&](int32_t at, uint32_t listed, bool withText) {
            if (withText)
                listing.Opcode(at, listed, marker, text);
            else
                listing.Word(at, listed, marker);
        };
        if (!doubleWords) {
            words_.EmitWord(at_, location, word & 0xFFFF, name, kind);
            if (segmentPart && options_.objectRecordFormat != 1)
                words_.PairFarAddressRecords();
            listWord(location, word, shownText);
            segments_.AdvanceWord(at_);
        } else {
            // The low word goes first and carries the relocation; the high word is emitted with no
            // name. 12345678 hex gives 5678 and then 1234. The signed shift fills the high word of
            // a negative value, so -2 gives FFFE and FFFF.
            words_.EmitWord(at_, location, word & 0xFFFF, name, kind + 0x2000);
            listWord(location, word, shownText);
            segments_.AdvanceWord(at_);
            const uint32_t high = static_cast<uint32_t>(value >> 16);
            words_.EmitWord(at_, segments_.LocationCounter(), high & 0xFFFF, std::string(), 1);
            listWord(segments_.LocationCounter(), high, false);
            segments_.AdvanceWord(at_);
        }
    }
}

// Returns without a message wherever the operands or the area do not qualify. The number of words
// inserted has to agree with pass 1, or the labels after this point would no longer match their
// addresses.
void KyvPass2::Align(const std::string& operand1, const std::string& operand2) {
    // Pass 1 places alignment words only in a code area; so does pass 2.
    const bool codeArea = switches_.relocatable
                              ? (segments_.OpenArea().area == "text" || segments_.OpenArea().area == "txth")
                              : segments_.CurrentSegment() == SegmentCode;
    if (!codeArea)
        return;
    // Without operands these defaults ask for an even location.
    int32_t modulus = 2;
    int32_t match = 0;
    bool wantEqual = true;
    if (StrEqualNoCase(operand1, "RCALL")) {
        if (!encoder_.CacheCriticalRcall())
            return;
        // Asks for any location whose remainder by 8 is not 7. At 17 hex one word is inserted and
        // the code goes on at 18; at 16 nothing happens.
        modulus = 8;
        match = 7;
        wantEqual = false;
    } else {
        if (!operand1.empty() && !ReadSignedDecimal(operand1, modulus))
            return;
        std::string_view second = operand2;
        // An exclamation mark turns the test round: the location must then not have the given
        // remainder.
        if (!second.empty() && second[0] == '!') {
            wantEqual = false;
            second.remove_prefix(1);
        }
        if (!second.empty() && !ReadSignedDecimal(second, match))
            return;
    }
    // Keeps the division below valid and the wanted remainder reachable; a remainder equal to the
    // modulus could never be met.
    if (modulus < 2 || match < 0 || match >= modulus)
        return;
    // With modulus 4 and remainder 0, location 102 hex takes two words and ends at 104. With the
    // inverted test one word is enough, since the next location has another remainder.
    int32_t inserted = 0;
    // At most modulus - 1 words bring any location to the wanted remainder.
    while (inserted < modulus && ((static_cast<uint32_t>(segments_.LocationCounter()) %
                                   static_cast<uint32_t>(modulus)) == static_cast<uint32_t>(match)) != wantEqual) {
        words_.EmitWord(at_, segments_.LocationCounter(), 0x8000, std::string(), 0);
        words_.ListLine(at_, L5(segments_.LocationCounter()) + "\t8000\t\tLW\tR0,R0\t; Inserted for alignment",
                        segments_.LocationCounter());
        segments_.AdvanceWord(at_);
        ++inserted;
    }
    if (inserted > 0)
        reporter_.ReportMessage(at_, "Injected " + IntToString(inserted) + " dummy word(s) for alignment", 3);
}

// Puts the message text in the cnstu area and six words in the code area: two loads and a call,
// each of two words.
void KyvPass2::Fatal(const AsmSourceLine& line) {
    const LineText& text = line.text;
    std::string scanned;
    lexer_.ScanLine(scanned, text, true, false);
    const std::vector<std::string> operands = Operands(scanned);
    // These conditions have to agree with pass 1, which has already fixed the statement's size.
    const bool applies = chip_.ChipRow().familyCode == FamilyCodeCxxx &&
                         (segments_.OpenArea().area == "text" || segments_.OpenArea().area == "txth") &&
                         operands.size() == 1 && IsQuotedLiteral(operands[0]);
    if (!applies) {
        // Pass 1 reported it and gave the statement no words.
        words_.ListText(at_, text);
        return;
    }
    std::string message;
    QuotedHexToBytes(operands[0], message);

    // Keeps the code area so that it can be entered again once the text is placed. The constant
    // area takes over its class and attribute.
    const SegmentTarget saved = segments_.OpenArea();
    const SegmentTarget constants{-1, "cnstu", saved.areaClass, saved.attribute};
    segmentSwitch_.SwitchSegment(saved, constants);
    // Worked out after the switch, because it describes the constant area. The area number with
    // its top bit set fills the upper half, and the lowest bit marks an absolute area: area 3
    // gives 80030000, or 80030001 when absolute.
    uint32_t flags = (static_cast<uint32_t>(segments_.CurrentArea()) | 0x8000u) << 16;
    if (static_cast<size_t>(segments_.CurrentArea()) < segments_.Areas().Count() &&
        segments_.Areas()[static_cast<size_t>(segments_.CurrentArea())].absolute)
        flags += 1;
    // Read before the text is emitted, so it is the address of the first character. The address is
    // also part of the label, which gives messages at different addresses different names.
    const int32_t messageAddress = segments_.LocationCounter();
    const std::string label = "FatalMsg$" + HexToString(static_cast<uint32_t>(messageAddress)) + "$";
    symbols_.DefineUnchecked(label, messageAddress, flags);
    // Ends the text with a zero byte and pads it to whole words, so that the loop may read two
    // bytes at a time. "Hi" becomes 48 69 00 00 and goes out as 6948 and 0000.
    message += '\0';
    if (message.size() % 2)
        message += '\0';
    for (size_t i = 0; i < message.size(); i += 2) {
        const uint32_t word = static_cast<unsigned char>(message[i]) |
                              static_cast<uint32_t>(static_cast<unsigned char>(message[i + 1])) << 8;
        words_.EmitWord(at_, segments_.LocationCounter(), word, std::string(), 0);
        segments_.AdvanceWord(at_);
    }
    // The code area must be back before the line is listed, as the location shown and the words
    // below belong to it.
    segmentSwitch_.SwitchSegment(constants, saved);
    words_.ListTextAt(at_, segments_.LocationCounter(), text);

    const std::string address = W4(static_cast<uint32_t>(messageAddress));
    // Advances the counter as well, so each listing line that shows a location has to be written
    // before the call that emits its word.
    const auto emit = [&](uint32_t word, const std::string& expression, uint32_t wordFlags) {
        words_.EmitWord(at_, segments_.LocationCounter(), word, expression, wordFlags);
        segments_.AdvanceWord(at_);
    };
    words_.ListLine(at_,
                    L5(segments_.LocationCounter()) + "\t7900 RE\t\tLIW\tCRTKYV$FATAL$Message+0, " + label + "$OFFSET$",
                    segments_.LocationCounter());
    emit(0x7900, "CRTKYV$FATAL$Message", 0x4);
    words_.ListLine(at_, "\t" + address + " RE\t", -1);
    // This word and the one for the segment hold the same address. The kind bits tell them apart:
    // 9000 asks for the offset and 8000 for the segment, as the listing lines name them.
    emit(static_cast<uint32_t>(messageAddress), label, flags | 0x9000);
    words_.ListLine(
        at_, L5(segments_.LocationCounter()) + "\t7901 RE\t\tLIW\tCRTKYV$FATAL$Message+1, " + label + "$SEGMENT$",
        segments_.LocationCounter());
    emit(0x7901, "CRTKYV$FATAL$Message", 0x4);
    words_.ListLine(at_, "\t" + address + " RS\t", -1);
    emit(static_cast<uint32_t>(messageAddress), label, flags | 0x8000);
    words_.ListLine(at_, L5(segments_.LocationCounter()) + "\tD6C8\t\tLCALL\tCRTKYV$FATAL$",
                    segments_.LocationCounter());
    emit(0xD6C8, std::string(), 0);
    words_.ListLine(at_, "\t0000 R\t", -1);
    // The second word of the call is emitted as zero, and its record names the routine to be
    // called.
    emit(0, "CRTKYV$FATAL$", 0x6004);
}

} // namespace qor
