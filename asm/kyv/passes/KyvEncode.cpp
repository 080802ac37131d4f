// Pass 2 of a Kyv instruction: the statement is rewritten where the language asks for it (the
// TRACE patch, calls through an LFUNC wrapper), its operands are evaluated once, the records
// of the mnemonic are tried in table order until one accepts the operands and their values
// fit, and the words are emitted with their relocations and listed. A statement that no record
// takes still emits the words pass 1 counted, so that later addresses stay right.
#include "asm/kyv/passes/KyvEncoder.h"

#include "asm/base/SymbolHashMap.h"
#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KeywordTrie.h"
#include "asm/kyv/front/KyvChipState.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvPreprocess.h"
#include "asm/kyv/front/KyvRunParts.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/kyv/front/KyvWordEmitter.h"
#include "asm/kyv/front/SegmentAreaTable.h"
#include "asm/kyv/passes/KyvEncode.h"
#include "asm/kyv/passes/KyvWordListing.h"
#include "asm/object/ObjectRecord.h"
#include "common/AsmSourcefile.h"
#include "common/Numbers.h"
#include "common/TextHelpers.h"

#include <array>
#include <bit>

namespace qor {
namespace {

namespace Id {
inline constexpr uint32_t Liw = 8;
inline constexpr uint32_t Lil = 14;
inline constexpr uint32_t Cpil = 15;
inline constexpr uint32_t Adil = 16;
inline constexpr uint32_t Sbil = 19;
inline constexpr uint32_t Lxil = 58;
inline constexpr uint32_t Stxil = 59;
inline constexpr uint32_t Dlxi = 60;
inline constexpr uint32_t Dstxi = 61;
inline constexpr uint32_t Lx = 62;
inline constexpr uint32_t Stx = 63;
inline constexpr uint32_t Lwis = 70;
inline constexpr uint32_t Stwis = 71;
inline constexpr uint32_t Lcall = 99;
inline constexpr uint32_t Ret = 108;
inline constexpr uint32_t Lxs = 113;
inline constexpr uint32_t Stxs = 114;
inline constexpr uint32_t Dlxs = 147;
inline constexpr uint32_t Dstxs = 148;
inline constexpr uint32_t Dlx = 160;
inline constexpr uint32_t Dstx = 161;
inline constexpr uint32_t Blxi = 173;
inline constexpr uint32_t Bstxi = 174;
inline constexpr uint32_t Lxi24 = 177;
inline constexpr uint32_t Stxi24 = 178;
inline constexpr uint32_t Tset = 189;
inline constexpr uint32_t Tdec = 190;
} // namespace Id

inline constexpr int KeywordLxl = 0xBF;
inline constexpr int KeywordStxl = 0xC0;

// What an instruction id tells of its operand 2, a bit for each set of ids below: every
// statement asks several of these, and one look-up of its id answers them all.
enum Form : uint8_t {
    // Read by an addressing parser, never evaluated.
    AddressedOperand2 = 1,
    // BP with a displacement.
    StackForm = 2,
    // An index register pair.
    IndexedForm = 4,
    // A data register.
    DataRegisterForm = 8,
    // A long immediate's value, of which it may ask for the segment or the offset.
    LongImmediate = 16,
};

constexpr std::array<uint8_t, 256> FormTable = [] {
    std::array<uint8_t, 256> table{};
    const auto mark = [&table](std::initializer_list<uint32_t> ids, Form form) {
        for (const uint32_t id : ids)
            table[id] |= form;
    };
    mark({Id::Lxil, Id::Stxil, Id::Dlxi, Id::Dstxi, Id::Lx, Id::Stx, Id::Lwis, Id::Stwis, Id::Lxs, Id::Stxs, Id::Dlxs,
          Id::Dstxs, Id::Blxi, Id::Bstxi, Id::Lxi24, Id::Stxi24, Id::Tset},
         AddressedOperand2);
    mark({Id::Lxs, Id::Stxs, Id::Dlxs, Id::Dstxs}, StackForm);
    mark({Id::Lxil, Id::Stxil, Id::Dlxi, Id::Dstxi, Id::Blxi, Id::Bstxi}, IndexedForm);
    mark({Id::Tset, Id::Lxi24, Id::Stxi24}, DataRegisterForm);
    mark({Id::Liw, Id::Lil, Id::Cpil, Id::Adil, Id::Sbil}, LongImmediate);
    return table;
}();

uint8_t FormsOf(uint32_t id) {
    return id < FormTable.size() ? FormTable[id] : 0;
}

// A table token as one number: tokens are at most seven characters, zero-padded to eight, so
// that one compare of these numbers decides whether an operand names the token.
uint64_t TokenKey(const char (&token)[8]) {
    return std::bit_cast<uint64_t>(token);
}

// The key of an operand text as the records name it, in upper case; a text that no token can
// equal gets a last byte that no token has. Scanned operands mostly are upper case already, so
// the same walk tells whether the text needs an upper-case copy. A byte loop: operands are
// short, and a call to search or copy would cost more than the bytes.
struct OperandKey {
    uint64_t key = 0;
    bool lowerCase = false;
};
constexpr OperandKey KeyOf(std::string_view text) {
    std::array<char, 8> bytes{};
    bool lowerCase = false;
    bool ended = text.size() >= bytes.size();
    if (ended)
        bytes.back() = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') {
            lowerCase = true;
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (ended)
            continue;
        if (c == '\0') {
            bytes.back() = 1;
            ended = true;
            continue;
        }
        bytes[i] = c;
    }
    return {std::bit_cast<uint64_t>(bytes), lowerCase};
}

// The relocation of a word that has none.
const std::string NoRelocation;

// The key of a token given as text, as the table holds it: zero-padded, case kept.
constexpr uint64_t TokenKey(std::string_view token) {
    std::array<char, 8> bytes{};
    for (size_t i = 0; i < token.size() && i + 1 < bytes.size(); ++i)
        bytes[i] = token[i];
    return std::bit_cast<uint64_t>(bytes);
}

constexpr uint64_t ListEndKey = TokenKey(OperandListEnd);
constexpr uint64_t ExpressionKey = TokenKey(OperandExpressionToken);
// No token and no operand has this key: an operand's last byte is 0 or 1 (KeyOf).
constexpr uint64_t NoTokenKey = ~uint64_t{0};

} // namespace

KyvEncoder::KyvEncoder(const KyvRunParts& parts, KyvSegments& segments, KyvWordEmitter& words,
                       const LocalVariableTable& locals)
    : chip_(parts.chip), switches_(parts.switches), position_(parts.position), options_(parts.options),
      reporter_(parts.reporter), lexer_(parts.lexer), evaluator_(parts.evaluator), symbols_(parts.symbols),
      segments_(segments), keywords_(parts.keywords), words_(words), listingBuffer_(words.ListingBuffer()),
      locals_(locals) {}

namespace kyv::encode {

// One operand as the matcher sees it: the upper-cased text, whether it is also an expression
// ("p") and, when it evaluated, its value and relocation. The relocation name is the encoder's
// copy, made only for an operand that has one.
struct Operand {
    std::string_view text;
    uint64_t key = 0;
    bool expression = false;
    bool evaluated = false;
    int32_t value = 0;
    uint32_t flags = 1;
    const std::string* relocationName = &NoRelocation;
    uint32_t relocationKind = 1;
};

// The operands of a statement once evaluated, with what the words take from them: whether a
// long immediate asks for its segment or its offset, and the flag word of the last operand
// that is an expression (it decides the relocation marks).
struct Operands {
    Operand op[3];
    bool segmentPart = false;
    bool offsetPart = false;
    uint32_t lastExpressionFlags = 1;
};

// An operand that no entry of a record's list takes: the list and the operand's index.
struct Mismatch {
    const Asm16OperandEntry* list = nullptr;
    int index = -1;
};

// The record of the mnemonic that took the operands (null: none did), with the entries its
// operands matched, their field bits and the request of its field encoders; the last record
// tried; and the mismatches that name why none took them. pending: the mismatch of the
// records tried since the last one whose operands all matched; before, the mismatch that such
// a record stood for, until one of its field encoders says more.
struct Match {
    const Asm16Instruction* taken = nullptr;
    const Asm16Instruction* lastTried = nullptr;
    // Set for each record tried and read only of the one taken: every statement makes a
    // Match, and they need no clearing first.
    const Asm16OperandEntry* matched[3];
    uint32_t bits[3];
    FieldRequest request;
    Mismatch pending;
    Mismatch before;
};

} // namespace kyv::encode

namespace {

using kyv::encode::Mismatch;
using kyv::encode::Operand;

// Every record tried walks its operand lists here, token by token. The end of a list never
// matches, so an operand whose key is the end's takes one that no token has, and each token is
// compared with the key (and for an expression with the expression token) before the end.
const Asm16OperandEntry* FindEntry(const Asm16OperandEntry* list, const Operand& operand) {
    if (!list)
        return nullptr;
    const uint64_t key = operand.key == ListEndKey ? NoTokenKey : operand.key;
    const Asm16OperandEntry* entry = list;
    if (operand.expression) {
        for (;; ++entry) {
            const uint64_t token = TokenKey(entry->token);
            if (token == key || token == ExpressionKey)
                return entry;
            if (token == ListEndKey)
                return nullptr;
        }
    }
    for (;; ++entry) {
        const uint64_t token = TokenKey(entry->token);
        if (token == key)
            return entry;
        if (token == ListEndKey)
            return nullptr;
    }
}

bool IsExpressionEntry(const Asm16OperandEntry& entry) {
    return TokenKey(entry.token) == ExpressionKey;
}

// The relocation marks after a listed word: a blank, then R or M, then E or S.
class Marker {
public:
    Marker() { Add(' '); }
    void Add(char c) { text_[size_++] = c; }
    std::string_view View() const { return {text_.data(), size_}; }

private:
    std::array<char, 4> text_{};
    size_t size_ = 0;
};

Marker RelocationMarker(uint32_t flags, std::string_view name) {
    Marker marker;
    if (!(flags & SymbolFlag::Absolute) && !name.empty())
        marker.Add('R');
    if (flags & SymbolFlag::External)
        marker.Add('E');
    return marker;
}

std::string MismatchMessage(const Asm16OperandEntry* list, std::string_view operand, int index) {
    const std::string_view first = list ? std::string_view(list->token) : std::string_view();
    if (first.empty() && !operand.empty())
        return std::string(operand) + ": invalid argument";
    if (index < 2 && !first.empty() && first[0] == 'R')
        return std::string(operand) +
               (index == 0 ? ": not a valid register for 1st operand" : ": not a valid register for 2nd operand");
    if (operand.empty())
        return "Missing argument";
    return std::string(operand) + ": Undefined symbol or syntax error";
}

} // namespace

bool KyvEncoder::CacheCriticalRcall() const {
    return chip_.ChipRow().familyCode == FamilyCodeCxxx &&
           (options_.objectRecordFormat != 0 || chip_.target.codeMapping == CodeMappingCache);
}

void KyvEncoder::EncodeInstruction(InstructionStatement statement) {
    at_ = statement.at;
    ApplyTracePatch(statement);
    std::string_view* operands = statement.operands;

    lexer_.ClearStatementMessage();
    const KeywordTrie::Node* node = keywords_.FindNode(statement.operation);
    const bool isInstruction = node && node->kind == KeywordKind::Instruction && !node->instructions.empty();
    const uint32_t id = isInstruction ? node->instructions.front()->id : 0;
    const uint8_t forms = FormsOf(id);
    segments_.FlushPendingByte(at_, true);

    if (!switches_.relocatable &&
        (segments_.CurrentSegment() == SegmentIdata || segments_.CurrentSegment() == SegmentXdata)) {
        words_.ListText(at_, statement.text);
        return;
    }

    if (id == Id::Ret && position_.openFunction.xfuncLine != 0 && !StrEqualNoCase(operands[0], "noxret"))
        reporter_.ReportMessage(at_, "RET found between XFUNC/ENDFUNC (add noxret if intentional)", 2);
    RewriteOperands(id, forms, operands);

    kyv::encode::Operands prepared;
    EvaluateOperands(id, forms, node ? node->code : 0, operands, prepared);
    kyv::encode::Match match;
    if (isInstruction)
        MatchRecord(*node, id, forms, prepared.op, match);

    if (!match.taken)
        EmitUnmatched(statement, isInstruction ? node->instructions.front()->sizeClass : 1, isInstruction, prepared.op,
                      match);
    else if (match.request.extraWordKind == ExtraWord::Immediate32)
        EmitImmediate32(statement.text, prepared.op[1], match);
    else
        EmitWords(statement.text, prepared, match);
}

// The TRACE patch becomes the load that suits the area of the traced value. Every statement
// passes here: the length decides for most without the call.
inline void KyvEncoder::ApplyTracePatch(InstructionStatement& statement) {
    std::string_view& operation = statement.operation;
    std::string_view* operands = statement.operands;
    constexpr std::string_view TracePatch = "__trace$patch";
    if (operation.size() != TracePatch.size() || !StrEqualNoCase(operation, TracePatch))
        return;
    int32_t value = 0;
    uint32_t flags = 1;
    std::string area;
    if (evaluator_.EvaluateScanned(at_, operands[1], value, flags) && (flags & SymbolFlag::AreaRelative)) {
        const size_t index = (flags & SymbolFlag::AreaIndexMask) >> SymbolFlag::AreaIndexShift;
        if (index < segments_.Areas().Count())
            area = segments_.Areas()[index].name;
    }
    if (area == "iram") {
        operation = "LWI", operands[0] = "R5", operands[1] = "R1", statement.text = "\tlwi\tr5,r1";
    } else if (area == "bss") {
        operation = "LX", operands[0] = "R5", operands[1] = "DP0+R1", statement.text = "\tlx\tr5,dp0+r1";
    } else {
        operation = "LW", operands[0] = "R5", operands[1] = "R1", statement.text = "\tlw\tr5,r1";
    }
    operands[2] = {};
}

// The operands that the locals of an XFUNC or a call mapping rewrite are held by the encoder;
// the others stay views of pass 2's copy of the line.
inline void KyvEncoder::RewriteOperands(uint32_t id, uint8_t forms, std::string_view* operands) {
    if (position_.openFunction.xfuncLine != 0) {
        for (int i = 0; i < 3; ++i)
            rewritten_[i] = operands[i];
        SubstituteLocals((forms & StackForm) != 0, rewritten_);
        for (int i = 0; i < 3; ++i)
            operands[i] = rewritten_[i];
    }

    if (id == Id::Lcall) {
        CallMapping mapping;
        if (MapCallOperand(operands[0], mapping)) {
            words_.ListText(at_, mapping.comment);
            rewritten_[0] = std::move(mapping.wrapperName);
            operands[0] = rewritten_[0];
        }
    }
}

// Each operand is evaluated once; the matcher reads the results.
inline void KyvEncoder::EvaluateOperands(uint32_t id, uint8_t forms, int keywordCode, const std::string_view* operands,
                                         kyv::encode::Operands& prepared) {
    KyvExpressionEvaluator& evaluator = evaluator_;
    const KyvSourceLocation& at = at_;
    Operand* op = prepared.op;
    // A statement without operands evaluates nothing: the relocation of the one before must
    // not reach its word.
    evaluator.ClearRelocation();
    for (int i = 0; i < 3; ++i) {
        const OperandKey key = KeyOf(operands[i]);
        op[i].key = key.key;
        op[i].text = key.lowerCase ? std::string_view(upper_[i] = UpperCopy(operands[i])) : operands[i];
    }
    const auto evaluate = [&evaluator, &at](Operand& operand, std::string& relocation, std::string_view source) {
        if (source.empty())
            return;
        if (!evaluator.EvaluateScanned(at, source, operand.value, operand.flags)) {
            operand.flags = 1;
            return;
        }
        operand.expression = true;
        operand.evaluated = true;
        if (!evaluator.RelocationName().empty()) {
            relocation = evaluator.RelocationName();
            operand.relocationName = &relocation;
        }
        operand.relocationKind = evaluator.RelocationKind();
    };
    if (id == Id::Tdec)
        op[0].expression = true;
    else
        evaluate(op[0], relocations_[0], operands[0]);

    if (forms & AddressedOperand2) {
        op[1].expression = true;
    } else if (keywordCode == KeywordLxl || keywordCode == KeywordStxl) {
        if (operands[1].size() > 4)
            evaluate(op[1], relocations_[1], operands[1].substr(4));
    } else if (forms & LongImmediate) {
        std::string_view source = operands[1];
        if (source.size() > 9 && source.ends_with("$SEGMENT$")) {
            source.remove_suffix(9);
            prepared.segmentPart = true;
        }
        if (source.size() > 8 && source.ends_with("$OFFSET$")) {
            source.remove_suffix(8);
            prepared.offsetPart = true;
        }
        evaluate(op[1], relocations_[1], source);
    } else {
        evaluate(op[1], relocations_[1], operands[1]);
    }
    evaluate(op[2], relocations_[2], operands[2]);

    // The relocation of the words: operand 2's when it has one, else operand 1's.
    if (op[1].evaluated && !op[1].relocationName->empty())
        evaluator.SetRelocation(*op[1].relocationName, op[1].relocationKind);
    else if (op[0].evaluated && !op[0].relocationName->empty())
        evaluator.SetRelocation(*op[0].relocationName, op[0].relocationKind);

    for (const Operand& operand : prepared.op)
        if (operand.expression)
            prepared.lastExpressionFlags = operand.flags;
}

// The records of the mnemonic are tried in table order until one takes the operands and its
// field encoders find that the values fit. The message of the last operand that did not match
// is composed only when the statement fails, as most records of a mnemonic do not match
// before the one that does.
inline void KyvEncoder::MatchRecord(const KeywordTrie::Node& node, uint32_t id, uint8_t forms, const Operand* op,
                                    kyv::encode::Match& match) {
    FieldRequest& request = match.request;
    for (const Asm16Instruction* record : node.instructions) {
        match.lastTried = record;
        request = FieldRequest{};
        // The last operand that does not match names the mismatch, so the operands are tried
        // from the last one on: the first that fails decides, and the others need no look.
        bool all = true;
        for (int i = 2; i >= 0; --i) {
            match.matched[i] = FindEntry(record->operands[i], op[i]);
            if (!match.matched[i]) {
                all = false;
                match.pending = {record->operands[i], i};
                break;
            }
        }
        if (!all)
            continue;
        if (match.pending.index >= 0) {
            // The mismatch message would replace whatever the statement's message is now.
            lexer_.ClearStatementMessage();
            match.before = match.pending;
            match.pending = {};
        }
        int64_t field[3];
        for (int i = 0; i < 3; ++i) {
            const Asm16OperandEntry& entry = *match.matched[i];
            if (!IsExpressionEntry(entry)) {
                field[i] = entry.bits;
                continue;
            }
            const int code = static_cast<int>(entry.bits);
            if (i == 0) {
                field[i] = id == Id::Tdec ? int64_t{EncodeDrOperand(request, op[0].text)}
                                          : GenField(request, code, op[0].value, op[0].flags, op[0].text);
            } else if (i == 1) {
                if (id == Id::Lx || id == Id::Stx)
                    field[i] = EncodeDpOperand(request, op[1].text, false);
                else if (id == Id::Dlx || id == Id::Dstx)
                    field[i] = EncodeDpOperand(request, op[1].text, true);
                else if (forms & StackForm)
                    field[i] = EncodeBpOperand(request, op[1].text);
                else if (forms & IndexedForm)
                    field[i] = EncodeIndexedOperand(request, op[1].text);
                else if (forms & DataRegisterForm)
                    field[i] = EncodeDrOperand(request, op[1].text);
                else if (id == Id::Lwis || id == Id::Stwis)
                    field[i] = EncodeStackOperand(request, record->mnemonic, op[1].text);
                else
                    field[i] = GenField(request, code, op[1].value, op[1].flags, op[1].text);
            } else {
                field[i] = GenField(request, code, op[2].value, op[2].flags, std::string_view());
            }
        }
        if (match.before.index >= 0 && !lexer_.StatementMessage().empty())
            match.before = {};
        if ((field[0] != FieldDoesNotFit && field[1] != FieldDoesNotFit) ||
            request.extraWordKind == ExtraWord::Immediate32) {
            for (int i = 0; i < 3; ++i)
                match.bits[i] = static_cast<uint32_t>(field[i]);
            match.taken = record;
            return;
        }
    }
}

// No record took the operands: the error, and the words pass 1 counted (the opcode word and the
// further words of the size class, decided by the same rule on the same operands), so that
// later addresses stay right. A long form counts by the class of the mnemonic as written, also
// when the chip class lacks its twin.
void KyvEncoder::EmitUnmatched(const InstructionStatement& statement, uint32_t sizeClass, bool isInstruction,
                               const Operand* op, const kyv::encode::Match& match) {
    const std::string_view operation = statement.operation;
    const std::string_view* operands = statement.operands;
    const int32_t location = segments_.LocationCounter();
    const Mismatch& last = match.pending.index >= 0 ? match.pending : match.before;
    if (last.index >= 0)
        lexer_.SetStatementMessage(MismatchMessage(last.list, op[last.index].text, last.index));
    if (lexer_.StatementMessage().empty())
        lexer_.SetStatementMessage(std::string(operation) + ": Unknown statement for CPU " + chip_.ChipRow().name);
    reporter_.ReportError(at_, lexer_.StatementMessage());
    const uint32_t word = match.lastTried ? match.lastTried->wordTemplate : 0;
    int32_t further = 0;
    const std::string_view written =
        statement.longForm && !operation.empty() ? operation.substr(0, operation.size() - 1) : operation;
    const int32_t writtenClass = statement.longForm ? InstructionSizeClass(written) : static_cast<int32_t>(sizeClass);
    if (writtenClass >= 0 && (isInstruction || statement.longForm)) {
        bool longForm = statement.longForm;
        further = InstructionExtraWords(at_, static_cast<uint32_t>(writtenClass), operands[0], operands[1], operands[2],
                                        longForm);
    }
    WordListing listing(words_, listingBuffer_, at_);
    listing.Opcode(location, word, " ", statement.text);
    words_.EmitWord(at_, segments_.LocationCounter(), word & 0xFFFF, NoRelocation, 1);
    segments_.AdvanceWord(at_);
    for (int32_t i = 0; i < further; ++i) {
        const uint32_t extra = i == 0 && writtenClass != 3 ? word >> 16 : 0;
        listing.Further(extra, {});
        words_.EmitWord(at_, segments_.LocationCounter(), extra, NoRelocation, 1);
        segments_.AdvanceWord(at_);
    }
}

// A 32-bit immediate: the opcode word, then the value's low and high words, relocated as the
// low and segment halves when the value is relative.
inline void KyvEncoder::EmitImmediate32(std::string_view text, const Operand& value, const kyv::encode::Match& match) {
    const int32_t location = segments_.LocationCounter();
    WordListing listing(words_, listingBuffer_, at_);
    const uint32_t first = (match.taken->wordTemplate | match.bits[0]) & 0xFFFF;
    words_.EmitWord(at_, location, first, NoRelocation, 1);
    listing.Opcode(location, first, {}, text);
    segments_.AdvanceWord(at_);
    const uint32_t word = static_cast<uint32_t>(value.value);
    const uint32_t low = word & 0xFFFF;
    const uint32_t high = word >> 16;
    if (value.evaluated && !(value.flags & SymbolFlag::Absolute) && !value.relocationName->empty()) {
        const bool external = (value.flags & SymbolFlag::External) != 0;
        listing.Further(low, external ? " RE" : " R ");
        words_.EmitWord(at_, segments_.LocationCounter(), low, *value.relocationName, value.flags | 0x2000);
        segments_.AdvanceWord(at_);
        listing.Further(high, " S");
        words_.EmitWord(at_, segments_.LocationCounter(), high, NoRelocation, 1);
        segments_.AdvanceWord(at_);
    } else {
        listing.Further(low, {});
        words_.EmitWord(at_, segments_.LocationCounter(), low, NoRelocation, 1);
        segments_.AdvanceWord(at_);
        listing.Further(high, {});
        words_.EmitWord(at_, segments_.LocationCounter(), high, NoRelocation, 1);
        segments_.AdvanceWord(at_);
    }
}

// The instruction word of the template and the field bits, and the second word its fields or
// its size need, each with its relocation and listed with its marks.
inline void KyvEncoder::EmitWords(std::string_view text, const kyv::encode::Operands& prepared,
                                  const kyv::encode::Match& match) {
    KyvExpressionEvaluator& evaluator = evaluator_;
    const Operand* op = prepared.op;
    const uint32_t lastExpressionFlags = prepared.lastExpressionFlags;
    const int32_t location = segments_.LocationCounter();
    WordListing listing(words_, listingBuffer_, at_);
    const Asm16Instruction* taken = match.taken;
    const uint32_t* bits = match.bits;
    const uint32_t wordTemplate = taken->wordTemplate;
    const uint32_t d = wordTemplate | bits[0] | bits[1] | bits[2];
    if (d != (wordTemplate ^ bits[0] ^ bits[1] ^ bits[2]))
        reporter_.ReportError(at_, std::string("Internal error, field overlap, stsk=") + taken->mnemonic +
                                       " p1=" + match.matched[0]->token + " p2=" + match.matched[1]->token +
                                       " p3=" + match.matched[2]->token);
    int32_t kind = match.request.extraWordKind;
    if ((d >> 16) != 0 && kind == ExtraWord::None)
        kind = ExtraWord::HighHalf;

    if (kind == ExtraWord::None) {
        if ((d & 0xF8FF) == 0xC04B && (static_cast<uint32_t>(location) & 7) == 7 && CacheCriticalRcall())
            reporter_.ReportError(at_, "RCALL at Cache-Critical offset " + HexString4(static_cast<uint32_t>(location)) +
                                           ", please relocate or insert ALIGN RCALL before");
        words_.EmitWord(at_, location, d & 0xFFFF, evaluator.RelocationName(), evaluator.RelocationKind() | 0x4000);
        listing.Opcode(location, d, RelocationMarker(lastExpressionFlags, evaluator.RelocationName()).View(), text);
        segments_.AdvanceWord(at_);
        return;
    }

    Marker secondMarker;
    uint32_t secondKind = 0;
    std::string secondName;
    if (taken->id == Id::Liw) {
        words_.EmitWord(at_, location, d & 0xFFFF, *op[0].relocationName, op[0].relocationKind | 0x4000);
        listing.Opcode(location, d, RelocationMarker(op[0].flags, *op[0].relocationName).View(), text);
        secondMarker = RelocationMarker(op[1].flags, *op[1].relocationName);
        secondName = *op[1].relocationName;
        secondKind = op[1].relocationKind;
        if (prepared.offsetPart)
            secondKind += 0x9000;
        else if (prepared.segmentPart)
            secondKind += 0x8000;
    } else {
        words_.EmitWord(at_, location, d & 0xFFFF, NoRelocation, 1);
        listing.Opcode(location, d, {}, text);
        secondName = evaluator.RelocationName();
        secondKind = evaluator.RelocationKind();
        if (!(lastExpressionFlags & SymbolFlag::Absolute) && !evaluator.RelocationName().empty()) {
            if (match.request.negatedRelocation) {
                secondMarker.Add('M');
                secondKind |= 0x1000;
            } else {
                secondMarker.Add('R');
            }
        }
        if (prepared.offsetPart) {
            secondKind += 0x9000;
            secondMarker.Add('E');
        } else if (prepared.segmentPart) {
            secondKind += 0x8000;
            secondMarker.Add('S');
        } else if (lastExpressionFlags & SymbolFlag::External) {
            secondMarker.Add('E');
        }
    }
    segments_.AdvanceWord(at_);
    listing.Further(d >> 16, secondMarker.View());
    const uint32_t extra =
        kind == ExtraWord::Address19 ? 0x6000u : static_cast<uint32_t>(match.request.secondWordRelocationExtra);
    words_.EmitWord(at_, segments_.LocationCounter(), (d >> 16) & 0xFFFF, secondName, secondKind | extra);
    segments_.AdvanceWord(at_);
}

} // namespace qor
