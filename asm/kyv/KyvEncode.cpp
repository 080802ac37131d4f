// Pass 2 of a Kyv instruction: the statement is rewritten where the language asks for it (the
// TRACE patch, calls through an LFUNC wrapper), its operands are evaluated once, the records
// of the mnemonic are tried in table order until one accepts the operands and their values
// fit, and the words are emitted with their relocations and listed. A statement that no record
// takes still emits the words pass 1 counted, so that later addresses stay right.
#include "asm/kyv/KyvEncoder.h"

#include "asm/kyv/CAsm16.h"
#include "asm/kyv/KyvCodeImage.h"
#include "asm/kyv/KyvDiagnostics.h"
#include "asm/kyv/KyvEncode.h"
#include "asm/kyv/KyvExpressionEvaluator.h"
#include "asm/kyv/KyvListing.h"
#include "asm/kyv/KyvPass1.h"
#include "asm/kyv/KyvSegments.h"
#include "asm/kyv/KyvStatementLexer.h"
#include "asm/object/ObjectRecord.h"
#include "common/Numbers.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

#include <algorithm>

namespace qor {
namespace {

namespace Id {
// These values are compared with the id field of the instruction records, so a number here and the
// id in the table have to change together.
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

// Compared with the code of the keyword node, not with an instruction id, so these two may share
// no switch or list with the ids above.
inline constexpr int KeywordLxl = 0xBF;
inline constexpr int KeywordStxl = 0xC0;

bool IsOneOf(uint32_t id, std::initializer_list<uint32_t> ids) {
    for (uint32_t candidate : ids)
        if (candidate == id)
            return true;
    return false;
}

// Operand 2 of these instructions is read by an addressing parser, never evaluated.
bool AddressedOperand2(uint32_t id) {
    return IsOneOf(id, {Id::Lxil, Id::Stxil, Id::Dlxi, Id::Dstxi, Id::Lx, Id::Stx, Id::Lwis, Id::Stwis, Id::Lxs,
                        Id::Stxs, Id::Dlxs, Id::Dstxs, Id::Blxi, Id::Bstxi, Id::Lxi24, Id::Stxi24, Id::Tset});
}

// The size test comes first because the subtraction would wrap for a text shorter than the suffix.
bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Callers pass a whole 32-bit instruction; only its low half is printed, so 0x12345678 lists as
// 5678.
std::string W4(uint32_t value) {
    return HexString4(value & 0xFFFF);
}

// One operand as the matcher sees it: the upper-cased text, whether it is also an expression
// ("p") and, when it evaluated, its value and relocation.
struct Operand {
    std::string text;
    // Also set for operands that an addressing parser reads. Those match an expression entry while
    // evaluated stays false, and value and flags keep their defaults.
    bool expression = false;
    bool evaluated = false;
    int32_t value = 0;
    // 1 is the kind the evaluator gives a plain number, so an operand that is empty or failed to
    // evaluate counts as absolute.
    uint32_t flags = 1;
    std::string relocationName;
    uint32_t relocationKind = 1;
};

// The first entry that fits wins, so the order of a list matters when an operand is both a fixed
// token and an expression. An empty operand fits only an entry whose token is empty, as it never
// becomes an expression. A null list matches nothing.
const Asm16OperandEntry* FindEntry(const Asm16OperandEntry* list, const Operand& operand) {
    for (const Asm16OperandEntry* entry = list; entry && std::string_view(entry->token) != OperandListEnd; ++entry) {
        const std::string_view token = entry->token;
        if (token == operand.text || (operand.expression && token == OperandExpressionToken))
            return entry;
    }
    return nullptr;
}

// The first token of the list tells what the record wanted. An empty one, or a null list, means
// that no operand belongs here, so a written operand is an invalid argument; one starting with R
// means a register. The remaining cases are a missing operand and a text that neither matched nor
// evaluated.
std::string MismatchMessage(const Asm16OperandEntry* list, const std::string& operand, int index) {
    const std::string_view first = list ? std::string_view(list->token) : std::string_view();
    if (first.empty() && !operand.empty())
        return operand + ": invalid argument";
    if (index < 2 && !first.empty() && first[0] == 'R')
        return operand +
               (index == 0 ? ": not a valid register for 1st operand" : ": not a valid register for 2nd operand");
    if (operand.empty())
        return "Missing argument";
    return operand + ": Undefined symbol or syntax error";
}

bool IsTokenSeparator(char c) {
    // Compared as unsigned, since a byte above 0x7F would be negative where char is signed and
    // miss the operator range.
    const unsigned char u = static_cast<unsigned char>(c);
    return std::string_view("()[]:+-&|^><=#").find(c) != std::string_view::npos || (u >= OpShiftLeft && u <= OpArrow);
}

// Replaces every token of text equal to name; true when one was replaced.
bool ReplaceToken(std::string& text, const std::string& name, const std::string& replacement) {
    // Works on whole tokens, with case significant: replacing N by 4 turns N+N1 into 4+N1. The
    // output is built apart from the input, so a replacement that contains the name is not
    // expanded again.
    bool replaced = false;
    std::string out;
    size_t start = 0;
    // The bound is inclusive so that an empty text or one ending in a separator still gets a last,
    // empty token. After that round start is size + 1 and the loop ends.
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && !IsTokenSeparator(text[end]))
            ++end;
        const std::string_view token = std::string_view(text).substr(start, end - start);
        if (!token.empty() && token == name) {
            out += replacement;
            replaced = true;
        } else {
            out += token;
        }
        if (end < text.size())
            out += text[end];
        start = end + 1;
    }
    if (replaced)
        text = std::move(out);
    return replaced;
}

} // namespace

// Turns the names of locals into their frame offsets in all three operands. The stack forms need
// the base written out, so offset 3 becomes BP+3 there and offset -2 becomes BP-2; other
// instructions get the bare number.
void KyvEncoder::SubstituteLocals(uint32_t id, std::string* operands) {
    const bool stackForm = IsOneOf(id, {Id::Lxs, Id::Stxs, Id::Dlxs, Id::Dstxs});
    const LocalVariableTable& locals = a_.Pass1().Locals();
    // The shorter of the two lists bounds the loop, so a name without an offset is left alone.
    const size_t count = std::min(locals.names.size(), locals.offsets.size());
    for (size_t i = 0; i < count; ++i) {
        const int32_t offset = locals.offsets[i];
        const std::string replacement =
            stackForm ? "BP" + std::string(offset >= 0 ? "+" : "") + IntToString(offset) : IntToString(offset);
        for (int n = 0; n < 3; ++n)
            ReplaceToken(operands[n], locals.names[i], replacement);
        // A source that already wrote BP+name now reads BP+BP+3; one of the two bases is dropped
        // to give BP+3.
        const size_t doubled = operands[1].find("BP+BP+");
        if (doubled != std::string::npos)
            operands[1].replace(doubled, 6, "BP+");
    }
}

// Holds for the Cxxx family when object records are written or the code mapping is the cache one;
// the one-word path below checks the placement of RCALL only then.
bool KyvEncoder::CacheCriticalRcall() const {
    return a_.ChipRow().familyCode == FamilyCodeCxxx &&
           (a_.options.objectRecordFormat != 0 || a_.Run().target.codeMapping == CodeMappingCache);
}

// The statement is taken by value because the patch, the locals and the call wrapper rewrite its
// operands here. Its text is what the listing shows, and of these steps only the patch changes it,
// so the listing otherwise keeps the source line.
void KyvEncoder::EncodeInstruction(InstructionStatement statement) {
    std::string& operation = statement.operation;
    std::string* operands = statement.operands;
    KyvExpressionEvaluator& evaluator = a_.Evaluator();

    // The TRACE patch becomes the load that suits the area of the traced value.
    if (StrEqualNoCase(operation, "__trace$patch")) {
        // Only the flags of this evaluation matter; they name the area. An operand that fails or
        // is not relative to an area leaves the name empty and so gets the LW form.
        int32_t value = 0;
        uint32_t flags = 1;
        std::string area;
        if (a_.Evaluator().EvaluateScanned(operands[1], value, flags) && (flags & SymbolFlag::AreaRelative)) {
            // The index is cut out of the flag word and checked against the area count before use,
            // as the field could hold a number with no area behind it.
            const size_t index = (flags & SymbolFlag::AreaIndexMask) >> SymbolFlag::AreaIndexShift;
            if (index < a_.Segments().Areas().Count())
                area = a_.Segments().Areas()[index].name;
        }
        if (area == "iram") {
            // The text is replaced together with the operands so that the listing shows the load
            // that is really encoded.
            operation = "LWI", operands[0] = "R5", operands[1] = "R1", statement.text = "\tlwi\tr5,r1";
        } else if (area == "bss") {
            operation = "LX", operands[0] = "R5", operands[1] = "DP0+R1", statement.text = "\tlx\tr5,dp0+r1";
        } else {
            operation = "LW", operands[0] = "R5", operands[1] = "R1", statement.text = "\tlw\tr5,r1";
        }
        operands[2].clear();
    }
    const std::string& text = statement.text;

    // Must happen before matching: further down, an empty message is the sign that nothing has
    // explained a failure yet.
    a_.Lexer().ClearStatementMessage();
    const KeywordTrie::Node* node = a_.Keywords().FindNode(operation);
    const bool isInstruction = node && node->kind == KeywordKind::Instruction && !node->instructions.empty();
    // The id of the first record stands for the whole mnemonic. 0 means that the word is no
    // instruction, and it equals none of the ids named above.
    const uint32_t id = isInstruction ? node->instructions.front()->id : 0;
    const int keywordCode = node ? node->code : 0;
    a_.Segments().FlushPendingByte(true);

    // In an absolute assembly, instructions in these two segments are only listed. No word is
    // emitted and the location counter stays where it is.
    if (!a_.Run().relocatable &&
        (a_.Segments().CurrentSegment() == SegmentIdata || a_.Segments().CurrentSegment() == SegmentXdata)) {
        a_.ListingWriter().ListLine("\t\t" + text, -1);
        return;
    }

    if (id == Id::Ret && a_.Run().openFunction.xfuncLine != 0 && !StrEqualNoCase(operands[0], "noxret"))
        a_.Reporter().ReportMessage("RET found between XFUNC/ENDFUNC (add noxret if intentional)", 2);

    // Done before the operands are copied and evaluated, since both have to see offsets in place
    // of the names.
    if (a_.Run().openFunction.xfuncLine != 0)
        SubstituteLocals(id, operands);

    // The wrapper name replaces the target before evaluation, so value and relocation are those of
    // the wrapper. The mapping's comment is listed ahead of the call.
    if (id == Id::Lcall) {
        CallMapping mapping;
        if (MapCallOperand(operands[0], mapping)) {
            a_.ListingWriter().ListLine("\t\t" + mapping.comment, -1);
            operands[0] = mapping.wrapperName;
        }
    }

    // A statement without operands evaluates nothing: the relocation of the one before must
    // not reach its word.
    evaluator.ClearRelocation();
    // Operand preparation: each operand is evaluated once; the matcher reads the results.
    Operand op[3];
    // Only the copy is upper-cased, for comparing with table tokens. Evaluation below reads the
    // operands as they stand, so symbol names keep their case.
    for (int i = 0; i < 3; ++i)
        op[i].text = UpperCopy(operands[i]);
    bool segmentPart = false;
    bool offsetPart = false;
    const auto evaluate = [this, &evaluator](Operand& operand, std::string_view source) {
        if (source.empty())
            return;
        // After a failure the flags go back to 1, because the evaluator may have changed them, and
        // the operand is not marked as an expression, so no expression entry can take it.
        if (!a_.Evaluator().EvaluateScanned(source, operand.value, operand.flags)) {
            operand.flags = 1;
            return;
        }
        operand.expression = true;
        operand.evaluated = true;
        // Saved at once, as the next evaluation clears the relocation held by the evaluator.
        operand.relocationName = evaluator.RelocationName();
        operand.relocationKind = evaluator.RelocationKind();
    };
    // Operand 1 of this instruction is parsed from its text by EncodeDrOperand; marking it as an
    // expression lets it match the table entry without being evaluated.
    if (id == Id::Tdec)
        op[0].expression = true;
    else
        evaluate(op[0], operands[0]);

    if (AddressedOperand2(id)) {
        op[1].expression = true;
    } else if (keywordCode == KeywordLxl || keywordCode == KeywordStxl) {
        // The first four characters are a prefix that is not part of the expression. With nothing
        // after them the operand stays unevaluated and matches no expression entry.
        if (operands[1].size() > 4)
            evaluate(op[1], std::string_view(operands[1]).substr(4));
    } else if (IsOneOf(id, {Id::Liw, Id::Lil, Id::Cpil, Id::Adil, Id::Sbil})) {
        std::string_view source = operands[1];
        // The sizes must exceed the suffix lengths, 9 and 8, so that something is left to
        // evaluate: FOO$OFFSET$ has 11 characters and leaves FOO. The flag is remembered for the
        // relocation kind of the second word.
        if (source.size() > 9 && EndsWith(source, "$SEGMENT$")) {
            source.remove_suffix(9);
            segmentPart = true;
        }
        if (source.size() > 8 && EndsWith(source, "$OFFSET$")) {
            source.remove_suffix(8);
            offsetPart = true;
        }
        evaluate(op[1], source);
    } else {
        evaluate(op[1], operands[1]);
    }
    evaluate(op[2], operands[2]);

    // The relocation of the words: operand 2's when it has one, else operand 1's.
    if (op[1].evaluated && !op[1].relocationName.empty())
        evaluator.SetRelocation(op[1].relocationName, op[1].relocationKind);
    else if (op[0].evaluated && !op[0].relocationName.empty())
        evaluator.SetRelocation(op[0].relocationName, op[0].relocationKind);

    // The flag word of the last operand that is an expression decides the markers.
    uint32_t lastExpressionFlags = 1;
    for (const Operand& operand : op)
        if (operand.expression)
            lastExpressionFlags = operand.flags;

    // Record matching.
    const uint32_t sizeClass = isInstruction ? node->instructions.front()->sizeClass : 1;
    const Asm16Instruction* taken = nullptr;
    // Kept apart from the record taken: when all are refused, the template of the last one tried
    // still supplies the opcode word.
    const Asm16Instruction* lastTried = nullptr;
    const Asm16OperandEntry* matched[3] = {};
    uint32_t bits[3] = {};
    FieldRequest request;
    // The message of the last operand that did not match; composed only when it can be read,
    // as most records of a mnemonic do not match before the one that does.
    const Asm16OperandEntry* mismatchList = nullptr;
    int mismatchIndex = -1;
    // Setting the index back to -1 marks the message as written, so a second call without a new
    // mismatch changes nothing.
    const auto setMismatchMessage = [&] {
        if (mismatchIndex < 0)
            return;
        a_.Lexer().SetStatementMessage(MismatchMessage(mismatchList, op[mismatchIndex].text, mismatchIndex));
        mismatchIndex = -1;
    };
    if (isInstruction) {
        for (const Asm16Instruction* record : node->instructions) {
            lastTried = record;
            // The field encoders leave their wishes in the request, so what a refused record asked
            // for must not reach the next one.
            request = FieldRequest{};
            bool all = true;
            // The search goes on after a miss, so the index kept is that of the last operand that
            // failed.
            for (int i = 0; i < 3; ++i) {
                matched[i] = FindEntry(record->operands[i], op[i]);
                if (!matched[i]) {
                    all = false;
                    mismatchList = record->operands[i];
                    mismatchIndex = i;
                }
            }
            if (!all)
                continue;
            // The older mismatch is written before the field encoders run; written later, it would
            // replace whatever they had to say about a value.
            setMismatchMessage();
            int64_t field[3];
            for (int i = 0; i < 3; ++i) {
                const Asm16OperandEntry& entry = *matched[i];
                // A fixed token brings its field bits straight from the table. For an expression
                // entry the same member holds a code that tells GenField which kind of field to
                // build.
                if (std::string_view(entry.token) != OperandExpressionToken) {
                    field[i] = entry.bits;
                    continue;
                }
                const int code = static_cast<int>(entry.bits);
                if (i == 0) {
                    field[i] = id == Id::Tdec ? int64_t{EncodeDrOperand(request, op[0].text)}
                                              : GenField(request, code, op[0].value, op[0].flags, op[0].text);
                } else if (i == 1) {
                    // The addressing parsers get the upper-cased text and not a value. Which one
                    // applies depends on the mnemonic's id, not on the table entry; everything not
                    // named here goes through GenField.
                    if (id == Id::Lx || id == Id::Stx)
                        field[i] = EncodeDpOperand(request, op[1].text, false);
                    else if (id == Id::Dlx || id == Id::Dstx)
                        field[i] = EncodeDpOperand(request, op[1].text, true);
                    else if (IsOneOf(id, {Id::Lxs, Id::Stxs, Id::Dlxs, Id::Dstxs}))
                        field[i] = EncodeBpOperand(request, op[1].text);
                    else if (IsOneOf(id, {Id::Lxil, Id::Stxil, Id::Dlxi, Id::Dstxi, Id::Blxi, Id::Bstxi}))
                        field[i] = EncodeIndexedOperand(request, op[1].text);
                    else if (IsOneOf(id, {Id::Tset, Id::Lxi24, Id::Stxi24}))
                        field[i] = EncodeDrOperand(request, op[1].text);
                    else if (id == Id::Lwis || id == Id::Stwis)
                        field[i] = EncodeStackOperand(request, record->mnemonic, op[1].text);
                    else
                        field[i] = GenField(request, code, op[1].value, op[1].flags, op[1].text);
                } else {
                    field[i] = GenField(request, code, op[2].value, op[2].flags, std::string_view());
                }
            }
            // A 32-bit immediate is accepted even when the operand's field did not fit, because
            // the value then travels in two words of its own and the bits of operand 2 are not
            // used.
            if ((field[0] != FieldDoesNotFit && field[1] != FieldDoesNotFit) ||
                request.extraWordKind == ExtraWord::Immediate32) {
                for (int i = 0; i < 3; ++i)
                    bits[i] = static_cast<uint32_t>(field[i]);
                taken = record;
                break;
            }
        }
    }

    setMismatchMessage();
    // Read once, before any word goes out, since it is the address of the opcode word in both the
    // listing and the messages.
    const int32_t location = a_.Segments().LocationCounter();
    if (!taken) {
        // Still empty when the mnemonic has no records, for then no operand was ever compared.
        if (a_.Lexer().StatementMessage().empty())
            a_.Lexer().SetStatementMessage(operation + ": Unknown statement for CPU " + a_.ChipRow().name);
        a_.Reporter().ReportError(a_.Lexer().StatementMessage());
        // The words pass 1 counted: the opcode word and the further words of the size class,
        // decided by the same rule on the same operands.
        // A long form counts by the class of the mnemonic as written, also when the chip
        // class lacks its twin.
        const uint32_t word = lastTried ? lastTried->wordTemplate : 0;
        int32_t further = 0;
        // A long form is written with one more character at the end, which is cut off to look up
        // the class of the plain mnemonic.
        const std::string written =
            statement.longForm && !operation.empty() ? operation.substr(0, operation.size() - 1) : operation;
        const int32_t writtenClass =
            statement.longForm ? InstructionSizeClass(written) : static_cast<int32_t>(sizeClass);
        // A negative class means that the mnemonic has none; then the opcode word stands alone.
        if (writtenClass >= 0 && (isInstruction || statement.longForm)) {
            bool longForm = statement.longForm;
            further = InstructionExtraWords(static_cast<uint32_t>(writtenClass), operands[0], operands[1], operands[2],
                                            longForm);
        }
        a_.ListingWriter().ListLine(HexString5(static_cast<uint32_t>(location)) + "\t" + W4(word) + " \t" + text,
                                    location);
        a_.Image().Emit(a_.Segments().LocationCounter(), word & 0xFFFF, std::string(), 1);
        a_.Segments().AdvanceWord();
        for (int32_t i = 0; i < further; ++i) {
            // The first further word repeats the high half of the template, except in class 3, and
            // the others are 0. Template 0x12345678 with two further words gives 5678, 1234, 0000.
            const uint32_t extra = i == 0 && writtenClass != 3 ? word >> 16 : 0;
            a_.ListingWriter().ListLine("\t" + W4(extra), -1);
            a_.Image().Emit(a_.Segments().LocationCounter(), extra, std::string(), 1);
            a_.Segments().AdvanceWord();
        }
        return;
    }

    const uint32_t wordTemplate = taken->wordTemplate;
    if (request.extraWordKind == ExtraWord::Immediate32) {
        const uint32_t first = (wordTemplate | bits[0]) & 0xFFFF;
        a_.Image().Emit(location, first, std::string(), 1);
        a_.ListingWriter().ListLine(HexString5(static_cast<uint32_t>(location)) + "\t" + W4(first) + "\t" + text,
                                    location);
        a_.Segments().AdvanceWord();
        // The words follow the opcode low half first: 0x12345678 goes out as 5678, then 1234. The
        // unsigned shift keeps the high half of a negative value right, so -2 gives FFFE and FFFF.
        const uint32_t value = static_cast<uint32_t>(op[1].value);
        const uint32_t low = value & 0xFFFF;
        const uint32_t high = value >> 16;
        // Only the low word carries the symbol and its flags; the high word is emitted as a plain
        // number and is marked S in the listing.
        if (op[1].evaluated && !(op[1].flags & SymbolFlag::Absolute) && !op[1].relocationName.empty()) {
            const bool external = (op[1].flags & SymbolFlag::External) != 0;
            a_.ListingWriter().ListLine("\t" + W4(low) + " R" + (external ? "E" : " "), -1);
            a_.Image().Emit(a_.Segments().LocationCounter(), low, op[1].relocationName, op[1].flags | 0x2000);
            a_.Segments().AdvanceWord();
            a_.ListingWriter().ListLine("\t" + W4(high) + " S", -1);
            a_.Image().Emit(a_.Segments().LocationCounter(), high, std::string(), 1);
            a_.Segments().AdvanceWord();
        } else {
            a_.ListingWriter().ListLine("\t" + W4(low), -1);
            a_.Image().Emit(a_.Segments().LocationCounter(), low, std::string(), 1);
            a_.Segments().AdvanceWord();
            a_.ListingWriter().ListLine("\t" + W4(high), -1);
            a_.Image().Emit(a_.Segments().LocationCounter(), high, std::string(), 1);
            a_.Segments().AdvanceWord();
        }
        return;
    }

    // OR and XOR differ when two parts set the same bit: 0x10 and 0x10 give 0x10 by OR but 0 by
    // XOR. The error is only reported; the words still go out, so the addresses that follow do not
    // move.
    const uint32_t d = wordTemplate | bits[0] | bits[1] | bits[2];
    if (d != (wordTemplate ^ bits[0] ^ bits[1] ^ bits[2]))
        a_.Reporter().ReportError(std::string("Internal error, field overlap, stsk=") + taken->mnemonic +
                                  " p1=" + matched[0]->token + " p2=" + matched[1]->token + " p3=" + matched[2]->token);
    int32_t kind = request.extraWordKind;
    // Bits above the low 16 need a second word even if no encoder asked for one; 0x00021234 is
    // emitted as 1234 and 0002.
    if ((d >> 16) != 0 && kind == ExtraWord::None)
        kind = ExtraWord::HighHalf;

    // A relocatable external symbol gives RE after the blank, an absolute value the blank alone.
    const auto marker = [](uint32_t flags, const std::string& name) {
        std::string text = " ";
        if (!(flags & SymbolFlag::Absolute) && !name.empty())
            text += 'R';
        if (flags & SymbolFlag::External)
            text += 'E';
        return text;
    };

    if (kind == ExtraWord::None) {
        // The mask leaves bits 8 to 10 out of the comparison, so their contents do not matter. The
        // address test finds the last word of each group of eight: 0x17 is reported, 0x16 is not.
        // The word is emitted all the same.
        if (CacheCriticalRcall() && (d & 0xF8FF) == 0xC04B && (static_cast<uint32_t>(location) & 7) == 7)
            a_.Reporter().ReportError("RCALL at Cache-Critical offset " + HexString4(static_cast<uint32_t>(location)) +
                                      ", please relocate or insert ALIGN RCALL before");
        a_.Image().Emit(location, d & 0xFFFF, evaluator.RelocationName(), evaluator.RelocationKind() | 0x4000);
        a_.ListingWriter().ListLine(HexString5(static_cast<uint32_t>(location)) + "\t" + W4(d) +
                                        marker(lastExpressionFlags, evaluator.RelocationName()) + "\t" + text,
                                    location);
        a_.Segments().AdvanceWord();
        return;
    }

    std::string secondMarker;
    uint32_t secondKind = 0;
    std::string secondName;
    // This is the one two-word form in which both words can be relocated: operand 1 belongs to the
    // opcode word and operand 2 to the word after it, so each takes its own saved relocation.
    if (taken->id == Id::Liw) {
        a_.Image().Emit(location, d & 0xFFFF, op[0].relocationName, op[0].relocationKind | 0x4000);
        a_.ListingWriter().ListLine(HexString5(static_cast<uint32_t>(location)) + "\t" + W4(d) +
                                        marker(op[0].flags, op[0].relocationName) + "\t" + text,
                                    location);
        secondMarker = marker(op[1].flags, op[1].relocationName);
        secondName = op[1].relocationName;
        secondKind = op[1].relocationKind;
        // The offset suffix is tested first and wins when both suffixes were written.
        if (offsetPart)
            secondKind += 0x9000;
        else if (segmentPart)
            secondKind += 0x8000;
    } else {
        // Here the opcode word is a plain number, and the relocation chosen after evaluation goes
        // to the second word.
        a_.Image().Emit(location, d & 0xFFFF, std::string(), 1);
        a_.ListingWriter().ListLine(HexString5(static_cast<uint32_t>(location)) + "\t" + W4(d) + "\t" + text, location);
        secondMarker = " ";
        secondName = evaluator.RelocationName();
        secondKind = evaluator.RelocationKind();
        if (!(lastExpressionFlags & SymbolFlag::Absolute) && !evaluator.RelocationName().empty()) {
            // The encoder sets this when the symbol enters the field negated; the listing then
            // shows M in place of R, and the kind carries 0x1000.
            if (request.negatedRelocation) {
                secondMarker += 'M';
                secondKind |= 0x1000;
            } else {
                secondMarker += 'R';
            }
        }
        if (offsetPart) {
            secondKind += 0x9000;
            secondMarker += 'E';
        } else if (segmentPart) {
            secondKind += 0x8000;
            secondMarker += 'S';
        } else if (lastExpressionFlags & SymbolFlag::External) {
            secondMarker += 'E';
        }
    }
    // The counter has to move between the two words, as the Emit below reads its address from it.
    a_.Segments().AdvanceWord();
    a_.ListingWriter().ListLine("\t" + W4(d >> 16) + secondMarker, -1);
    // The last bits of the kind: a 19-bit address has a fixed value, while any other form uses
    // what its field encoder left in the request.
    const uint32_t extra =
        kind == ExtraWord::Address19 ? 0x6000u : static_cast<uint32_t>(request.secondWordRelocationExtra);
    a_.Image().Emit(a_.Segments().LocationCounter(), (d >> 16) & 0xFFFF, secondName, secondKind | extra);
    a_.Segments().AdvanceWord();
}

} // namespace qor
