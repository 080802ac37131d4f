// Pass 2 of the Kyv statements that place data or move the location counter: DS, ORG, DB,
// DW, DD, ALIGN and FATAL. Each emits exactly the words pass 1 counted for it; a value that
// does not fit is reported and its low bits are used all the same.
#include "asm/kyv/CAsm16.h"

#include "asm/BuildEnvironment.h"
#include "common/Numbers.h"
#include "common/TextHelpers.h"
#include "common/UnknownValue.h"

#include <vector>

namespace qor {
namespace {

// Carries out the data and location statements of the second pass: words go out through EmitWord
// and AdvanceWord, listing lines through ListLine, at the shared locationCounter_. DB may end on
// an odd byte, which waits in pendingDbValue_ as the low half of the next word; a following DB
// completes it, while DS, ORG, DW and DD flush it before they read the counter. DS and ORG also
// consult writtenImage_ to report addresses used twice. ALIGN fills with dummy words, and FATAL
// stores its string in another area before it places the calling sequence at the statement.
std::string L5(int32_t location) {
    return HexString5(static_cast<uint32_t>(location));
}
std::string W4(uint32_t value) {
    return HexString4(value & 0xFFFF);
}

// The operands of a statement, split at the commas of the operand text.
std::vector<std::string> Operands(const std::string& scanned) {
    std::vector<std::string> list;
    const std::string all = CAsm16::OperandText(scanned);
    if (all.empty())
        return list;
    std::string_view rest = all;
    for (;;) {
        std::string field;
        // Looked up before NextOperand moves rest on: a comma still ahead means that another field
        // follows, so "1,,3" gives three fields with an empty one in the middle.
        const bool more = rest.find(',') != std::string_view::npos;
        rest = CAsm16::NextOperand(rest, field);
        list.push_back(field);
        if (!more)
            break;
    }
    return list;
}

bool ReadDecimal(std::string_view text, int32_t& value) {
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Nine digits give at most 999999999, which fits int32_t, so the sum below cannot overflow. A
    // sign without digits fails here too; value is written only on success.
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

void CAsm16::Pass2Ds(const std::string& operand, const std::string& text) {
    FlushPendingByte(true);
    int32_t count = 0;
    uint32_t flags = 1;
    if (!EvaluateScanned(operand, count, flags))
        count = 0;
    if (!relocatable_ && (currentSegment_ == SegmentCode || currentSegment_ == SegmentXdata) && count > 0) {
        bool overlap = false;
        const uint32_t base = static_cast<uint32_t>(locationCounter_);
        // Code and xdata share one image: xdata cells lie 0x10000 above the code cells unless
        // xdataPageZero puts both on one page. Xdata address 0x20 is cell 0x10020, or cell 0x20
        // with that setting.
        const bool xdataCells = currentSegment_ == SegmentXdata && !pass2_.xdataPageZero;
        // Ends at address 0xFFFF, so a code block at the top of the page does not run on into the
        // xdata cells.
        for (uint32_t k = 0; k < static_cast<uint32_t>(count) && base + k < 0x10000; ++k) {
            const size_t cell = (xdataCells ? 0x10000u : 0u) + base + k;
            if (cell >= writtenImage_.size())
                break;
            if (writtenImage_[cell] != UnknownValue)
                overlap = true;
            writtenImage_[cell] = 0;
        }
        if (overlap)
            ReportMessage("Data overlap", 1);
    }
    ListLine(L5(locationCounter_) + "\t\t" + text, -1);
    // Added as unsigned numbers, so a huge count wraps instead of overflowing a signed integer.
    // The listing line above had to come first to show the start of the block.
    locationCounter_ = static_cast<int32_t>(static_cast<uint32_t>(locationCounter_) + static_cast<uint32_t>(count));
    if (dollar_)
        dollar_->value = AsmValue::FromInt(locationCounter_);
}

void CAsm16::Pass2Org(const std::string& operand, const std::string& text) {
    FlushPendingByte(true);
    int32_t value = locationCounter_;
    uint32_t flags = 1;
    if (!EvaluateScanned(operand, value, flags))
        value = locationCounter_;
    // Compared unsigned, so a negative target is past the limit as well: -1 becomes 0xFFFFFFFF.
    // The counter moves there even after the error.
    if (static_cast<uint32_t>(value) > static_cast<uint32_t>(ChipRow().codeLimit))
        ReportError("Page overflow (" + HexToString(static_cast<uint32_t>(value)) + "H)");
    locationCounter_ = value;
    if (dollar_)
        dollar_->value = AsmValue::FromInt(locationCounter_);
    const uint32_t location = static_cast<uint32_t>(value);
    if (!relocatable_ && location < 0x10000) {
        // SIZE_MAX stands for no cell: in a segment other than code or xdata the bounds test below
        // fails and the image is not read.
        size_t cell = SIZE_MAX;
        if (currentSegment_ == SegmentCode)
            cell = location;
        else if (currentSegment_ == SegmentXdata)
            cell = pass2_.xdataPageZero ? location : 0x10000 + location;
        if (cell < writtenImage_.size() && writtenImage_[cell] != UnknownValue)
            ReportMessage("Risk of data overlap", 2);
    }
    ListLine(L5(locationCounter_) + "\t\t" + text, -1);
}

// Gathers the bytes of the whole statement, then pairs them into words, low byte first. DB 1,2,3
// on a word boundary emits 0201H and leaves 3 pending; a following DB 4 completes it as 0403H.
void CAsm16::Pass2Db(const std::string& scanned, const std::string& text) {
    const std::vector<std::string> operands = Operands(scanned);
    if (currentSegment_ != SegmentCode) {
        ListLine("\t\t" + text, -1);
        return;
    }
    if (operands.empty()) {
        ReportError("Missing argument");
        ListLine("\t\t" + text, -1);
        return;
    }
    std::string bytes;
    size_t first = 0;
    // The waiting byte takes position 0, so even positions are low halves here too. The DB that
    // left it has already listed it, hence the listing starts at position 1.
    if (pendingDbByte_) {
        bytes += static_cast<char>(pendingDbValue_ & 0xFF);
        pendingDbByte_ = false;
        first = 1;
    }
    for (const std::string& operand : operands) {
        if (operand.empty())
            continue;
        // Compared as pass 1 compares it when it counts the bytes.
        if (StrEqualNoCase(operand, "_QORLAN_APP_VERSION_")) {
            for (int i = 0; i < 4; ++i)
                bytes += static_cast<char>(env_.AppVersionByte(i));
        } else if (StrEqualNoCase(operand, "WORDALIGN")) {
            // The pending byte is part of bytes, so the size gives the true position within the
            // word.
            if (bytes.size() % 2)
                bytes += '\0';
        } else if (IsQuotedLiteral(operand)) {
            std::string decoded;
            QuotedHexToBytes(operand, decoded);
            bytes += decoded;
        } else {
            int32_t value = 0;
            uint32_t flags = 1;
            if (!EvaluateScanned(operand, value, flags)) {
                ReportError(operand + ": Argument does not resolve to value");
                value = 0;
                flags = 1;
            } else if (value > 255 || value < -128) {
                ReportError("Argument overflow");
            } else if (!(flags & SymbolFlag::Absolute)) {
                ReportError("Argument cannot be relocatable");
            }
            // Reached after an error as well, so a value operand takes one byte in any case: 300
            // is reported and stored as 2CH, while -1 is in range and stored as FFH.
            bytes += static_cast<char>(static_cast<uint32_t>(value) & 0xFF);
        }
    }
    bool textShown = false;
    for (size_t i = first; i < bytes.size(); ++i) {
        const uint32_t byte = static_cast<unsigned char>(bytes[i]);
        std::string listed =
            L5(locationCounter_) + "\t" + (i % 2 == 0 ? ".." + HexString2(byte) : HexString2(byte) + "..") + "\t";
        if (!textShown) {
            listed += text;
            textShown = true;
        }
        // An odd position completes a word. The text in listed was built before AdvanceWord, so
        // both halves are shown at the location of their word.
        if (i % 2 == 1) {
            EmitWord(locationCounter_, byte << 8 | static_cast<unsigned char>(bytes[i - 1]), std::string(), 0);
            AdvanceWord();
        }
        ListLine(listed, -1);
    }
    if (!textShown)
        ListLine("\t\t" + text, -1);
    // The counter has not moved for an odd last byte; it waits for the next DB or for
    // FlushPendingByte.
    if (bytes.size() % 2) {
        pendingDbByte_ = true;
        pendingDbValue_ = static_cast<unsigned char>(bytes.back());
    } else {
        pendingDbByte_ = false;
    }
}

void CAsm16::Pass2Data(bool doubleWords, const std::string& scanned, const std::string& text) {
    FlushPendingByte(true);
    const std::vector<std::string> operands = Operands(scanned);
    if (currentSegment_ != SegmentCode) {
        ListLine("\t\t" + text, -1);
        return;
    }
    if (operands.empty()) {
        ReportError("Missing argument");
        ListLine("\t\t" + text, -1);
        return;
    }
    bool firstOperand = true;
    for (std::string operand : operands) {
        bool segmentPart = false;
        // Both suffixes are nine characters long and are cut off before the evaluation, which sees
        // the bare symbol. The size test makes sure that at least one character of it remains.
        if (operand.size() > 9 && (operand.ends_with("_SEGMENT_") || operand.ends_with("$SEGMENT$"))) {
            operand.resize(operand.size() - 9);
            segmentPart = true;
        }
        int32_t value = 0;
        uint32_t flags = 1;
        std::string name;
        uint32_t kind = 1;
        if (!EvaluateScanned(operand, value, flags)) {
            ReportError(operand + ": Does not resolve to value");
            value = 0;
            flags = 1;
        } else {
            // EvaluateScanned leaves the relocation in these members, so they are copied before
            // the next operand is evaluated. After a failure name stays empty and kind stays 1,
            // the same pair the high word of a DD gets.
            name = relocationName_;
            kind = relocationKind_;
            if (!doubleWords && (value > 0xFFFF || value < -0x8000))
                ReportError("Argument overflow");
        }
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
        const std::string shownText = firstOperand ? "\t" + text : std::string();
        firstOperand = false;
        const int32_t location = locationCounter_;
        const uint32_t word = static_cast<uint32_t>(value);
        if (!doubleWords) {
            EmitWord(location, word & 0xFFFF, name, kind);
            if (segmentPart && options.objectRecordFormat != 1)
                PairFarAddressRecords();
            ListLine(L5(location) + "\t" + W4(word) + marker + shownText, location);
            AdvanceWord();
        } else {
            EmitWord(location, word & 0xFFFF, name, kind + 0x2000);
            ListLine(L5(location) + "\t" + W4(word) + marker + shownText, location);
            AdvanceWord();
            // The relocation name went with the low word; the high word is a plain number.
            // 12345678H gives 5678H, then 1234H, and -2 gives FFFEH, then FFFFH, because the shift
            // keeps the sign.
            const uint32_t high = static_cast<uint32_t>(value >> 16);
            EmitWord(locationCounter_, high & 0xFFFF, std::string(), 1);
            ListLine(L5(locationCounter_) + "\t" + W4(high) + marker, locationCounter_);
            AdvanceWord();
        }
    }
}

// Inserts dummy words until the counter modulo operand1 equals operand2 or, with a leading '!',
// differs from it. The defaults are 2 and 0; ALIGN 4 at 0102H inserts two words and ends at 0104H.
void CAsm16::Pass2Align(const std::string& operand1, const std::string& operand2) {
    // Pass 1 places alignment words only in a code area; so does pass 2.
    const bool codeArea =
        relocatable_ ? (openArea_.area == "text" || openArea_.area == "txth") : currentSegment_ == SegmentCode;
    if (!codeArea)
        return;
    int32_t modulus = 2;
    int32_t match = 0;
    bool wantEqual = true;
    if (StrEqualNoCase(operand1, "RCALL")) {
        if (!CacheCriticalRcall())
            return;
        // A word is inserted only where the remainder by 8 is 7: 0107H moves to 0108H, other
        // locations stay.
        modulus = 8;
        match = 7;
        wantEqual = false;
    } else {
        if (!operand1.empty() && !ReadDecimal(operand1, modulus))
            return;
        std::string_view second = operand2;
        if (!second.empty() && second[0] == '!') {
            wantEqual = false;
            second.remove_prefix(1);
        }
        if (!second.empty() && !ReadDecimal(second, match))
            return;
    }
    // A match outside 0 to modulus - 1 could never be reached, and a modulus of 0 would divide by
    // zero.
    if (modulus < 2 || match < 0 || match >= modulus)
        return;
    int32_t inserted = 0;
    // At most modulus - 1 words bring any location to the wanted remainder.
    while (inserted < modulus && ((static_cast<uint32_t>(locationCounter_) % static_cast<uint32_t>(modulus)) ==
                                  static_cast<uint32_t>(match)) != wantEqual) {
        EmitWord(locationCounter_, 0x8000, std::string(), 0);
        ListLine(L5(locationCounter_) + "\t8000\t\tLW\tR0,R0\t; Inserted for alignment", locationCounter_);
        AdvanceWord();
        ++inserted;
    }
    if (inserted > 0)
        ReportMessage("Injected " + IntToString(inserted) + " dummy word(s) for alignment", 3);
}

void CAsm16::Pass2Fatal(const AsmSourceLine& line) {
    const std::string& text = line.text;
    std::string scanned;
    ScanLine(scanned, text, true, false);
    const std::vector<std::string> operands = Operands(scanned);
    const bool applies = ChipRow().familyCode == FamilyCodeCxxx &&
                         (openArea_.area == "text" || openArea_.area == "txth") && operands.size() == 1 &&
                         IsQuotedLiteral(operands[0]);
    if (!applies) {
        // Pass 1 reported it and gave the statement no words.
        ListLine("\t\t" + text, -1);
        return;
    }
    std::string message;
    QuotedHexToBytes(operands[0], message);

    // A copy, because it must outlast the switch: it is the target of the way back.
    const SegmentTarget saved = openArea_;
    const SegmentTarget constants{-1, "cnstu", saved.areaClass, saved.attribute};
    SwitchSegment(saved, constants);
    // Built after the switch, so currentArea_ is the area of the string. Its number goes into the
    // high half with the top bit set, and bit 0 tells an absolute area: area 3 gives 80030000H or
    // 80030001H.
    uint32_t flags = (static_cast<uint32_t>(currentArea_) | 0x8000u) << 16;
    if (static_cast<size_t>(currentArea_) < areas_.Count() && areas_[static_cast<size_t>(currentArea_)].absolute)
        flags += 1;
    const int32_t messageAddress = locationCounter_;
    const std::string label = "FatalMsg$" + HexToString(static_cast<uint32_t>(messageAddress)) + "$";
    DefineSymbol(label, messageAddress, flags, true);
    // One zero byte ends the string and a second one fills the last word if needed: ABC takes two
    // words, ABCD three.
    message += '\0';
    if (message.size() % 2)
        message += '\0';
    for (size_t i = 0; i < message.size(); i += 2) {
        const uint32_t word = static_cast<unsigned char>(message[i]) |
                              static_cast<uint32_t>(static_cast<unsigned char>(message[i + 1])) << 8;
        EmitWord(locationCounter_, word, std::string(), 0);
        AdvanceWord();
    }
    SwitchSegment(constants, saved);
    ListLine(L5(locationCounter_) + "\t\t" + text, -1);

    const std::string address = W4(static_cast<uint32_t>(messageAddress));
    // Moves the counter on, so the listing line of a word has to be written before its emit.
    const auto emit = [&](uint32_t word, const std::string& expression, uint32_t wordFlags) {
        EmitWord(locationCounter_, word, expression, wordFlags);
        AdvanceWord();
    };
    ListLine(L5(locationCounter_) + "\t7900 RE\t\tLIW\tCRTKYV$FATAL$Message+0, " + label + "$OFFSET$",
             locationCounter_);
    emit(0x7900, "CRTKYV$FATAL$Message", 0x4);
    ListLine("\t" + address + " RE\t", -1);
    emit(static_cast<uint32_t>(messageAddress), label, flags | 0x9000);
    ListLine(L5(locationCounter_) + "\t7901 RE\t\tLIW\tCRTKYV$FATAL$Message+1, " + label + "$SEGMENT$",
             locationCounter_);
    emit(0x7901, "CRTKYV$FATAL$Message", 0x4);
    ListLine("\t" + address + " RS\t", -1);
    emit(static_cast<uint32_t>(messageAddress), label, flags | 0x8000);
    ListLine(L5(locationCounter_) + "\tD6C8\t\tLCALL\tCRTKYV$FATAL$", locationCounter_);
    emit(0xD6C8, std::string(), 0);
    ListLine("\t0000 R\t", -1);
    emit(0, "CRTKYV$FATAL$", 0x6004);
}

} // namespace qor
