// Pass 2's encoder of Kyv instructions: the records of a mnemonic are matched against the
// operands, each expression operand becomes its field of the instruction words (GenField) or
// is read by the parser of its addressing mode, and the words go out with their relocations
// and listing lines. Pass 1 sizes with the same rules (the internal-RAM test of an operand).
#pragma once
#include "asm/kyv/front/KeywordTrie.h"
#include "asm/kyv/front/KyvOperand.h"
#include "asm/kyv/front/KyvSourceLocation.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

struct KyvChipState;
struct KyvModuleSwitches;
struct KyvPassPosition;
struct Asm16Options;
class KyvDiagnostics;
class KyvStatementLexer;
class KyvExpressionEvaluator;
class KyvSymbolTable;
class KyvSegments;
class KyvWordEmitter;
struct KyvRunParts;
struct LocalVariableTable;
struct Asm16Instruction;

// The steps' own records of one statement (KyvEncode.cpp).
namespace kyv::encode {
struct Operand;
struct Operands;
struct Match;
} // namespace kyv::encode

// One instruction statement as pass 2 encodes it: the fields split from the scanned line (the
// operation with its long-form 'L' already appended) and the text its listing shows. Views of
// pass 2's copy of the line's text, so that no field is copied per statement; never of the
// source line itself, whose short text moves when a report attaches notes to it.
struct InstructionStatement {
    std::string_view operation;
    std::string_view operands[3];
    std::string_view text;
    bool longForm = false; // the operation is the long-form twin pass 1 chose
    // Where the statement is: its reports name it.
    KyvSourceLocation at;
};

class KyvEncoder {
public:
    // The words and their listing lines go to words.
    KyvEncoder(const KyvRunParts& parts, KyvSegments& segments, KyvWordEmitter& words,
               const LocalVariableTable& locals);

    // Matches the operands against the mnemonic's records, emits the words pass 1 counted with
    // their relocations and lists them.
    void EncodeInstruction(InstructionStatement statement);

    // The field of an operand value; FieldDoesNotFit when the value cannot take this form.
    int64_t GenField(FieldRequest& request, int code, int32_t value, uint32_t flags, std::string_view operandText);
    // The data-pointer operand stays in the opcode word; the request is not changed.
    uint32_t EncodeDpOperand(FieldRequest& request, std::string_view text, bool pairRegister);
    uint32_t EncodeBpOperand(FieldRequest& request, std::string_view text);
    // The mnemonic does not change the encoding of these operands.
    uint32_t EncodeIndexedOperand(FieldRequest& request, std::string_view text);
    uint32_t EncodeDrOperand(FieldRequest& request, std::string_view text);
    uint32_t EncodeStackOperand(FieldRequest& request, std::string_view mnemonic, std::string_view text);
    // BP with its displacement folded into one signed number, when it evaluates.
    std::string FoldBpOperand(std::string_view text);

    // A value with these flags may go into an 8-bit internal-RAM field of a relocatable program.
    bool IsInternalRamValue(uint32_t flags) const;
    // An RCALL at the last word of an 8-word cache line needs the ALIGN RCALL fix on this chip.
    bool CacheCriticalRcall() const;

    // Statement sizes shared by the two passes (KyvStatementSize.cpp). Words after the
    // opcode word of an instruction of the size class. longForm, in: the line's long-form mark
    // (pass 2 passes it, so it takes the form pass 1 chose without evaluating again); out: the
    // statement takes its long form because its operand was not shown to fit the short one.
    // at: the statement, which a problem with its operands names.
    int32_t InstructionExtraWords(const KyvSourceLocation& at, uint32_t sizeClass, std::string_view operand1,
                                  std::string_view operand2, std::string_view operand3, bool& longForm);
    // The size class of a mnemonic on the current chip class, or -1 when it is no instruction.
    int32_t InstructionSizeClass(std::string_view mnemonic) const;

private:
    // The steps of EncodeInstruction, in their order. Every statement passes through them: but
    // for the failure of an unmatched statement they are inlined, so that the steps cost no
    // more than the one function they once were.
    [[gnu::always_inline]] void ApplyTracePatch(InstructionStatement& statement);
    [[gnu::always_inline]] void RewriteOperands(uint32_t id, uint8_t forms, std::string_view* operands);
    [[gnu::always_inline]] void EvaluateOperands(uint32_t id, uint8_t forms, int keywordCode,
                                                 const std::string_view* operands, kyv::encode::Operands& prepared);
    [[gnu::always_inline]] void MatchRecord(const KeywordTrie::Node& node, uint32_t id, uint8_t forms,
                                            const kyv::encode::Operand* op, kyv::encode::Match& match);
    void EmitUnmatched(const InstructionStatement& statement, uint32_t sizeClass, bool isInstruction,
                       const kyv::encode::Operand* op, const kyv::encode::Match& match);
    [[gnu::always_inline]] void EmitImmediate32(std::string_view text, const kyv::encode::Operand& value,
                                                const kyv::encode::Match& match);
    [[gnu::always_inline]] void EmitWords(std::string_view text, const kyv::encode::Operands& prepared,
                                          const kyv::encode::Match& match);

    static bool IsRegisterOperand(std::string_view text);
    // Inside an XFUNC: the names of its parameters and locals in the operands become their
    // stack offsets, written BP+offset in the operands of the stack forms.
    void SubstituteLocals(bool stackForm, std::string* operands);

    KyvChipState& chip_;
    KyvModuleSwitches& switches_;
    KyvPassPosition& position_;
    Asm16Options& options_;
    KyvDiagnostics& reporter_;
    // The location of the statement being encoded, which its operands' reports name.
    KyvSourceLocation at_;
    KyvStatementLexer& lexer_;
    KyvExpressionEvaluator& evaluator_;
    KyvSymbolTable& symbols_;
    KyvSegments& segments_;
    const KeywordTrie& keywords_;
    KyvWordEmitter& words_;
    // The buffer the listing lines of the words are composed in.
    std::string& listingBuffer_;
    const LocalVariableTable& locals_;
    // Buffers reused from statement to statement: the operands that XFUNC locals or a call
    // mapping rewrite, the upper-case copies of operands that are not upper case already, and the
    // relocation names of the operands that have one.
    std::string rewritten_[3];
    std::string upper_[3];
    std::string relocations_[3];
};

} // namespace qor
