// What the C-support expansions know about the eight general registers while a source is
// preprocessed: for each register the value texts it holds as far as the statements since
// the last reset show, and whether an expansion loaded it for its own use (and may take it
// again). The assembler keeps one table for its whole life. With the tracking switch off
// (hand-written sources, or the optimisation off) every search finds nothing, so the
// expansions take their long forms that save and restore a register. Register numbers are 0
// to 7, -1 for none. Operand texts are evaluated for the statement at the location given,
// where an evaluation reports.
#pragma once
#include "asm/kyv/front/KyvSourceLocation.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

class KeywordTrie;
class KyvOperandValues;
struct Asm16Options;
struct PreprocessStatement;

struct RegisterTable {
    static constexpr int Count = 8;
    // Empty: free; "?": a value later statements rely on; otherwise value texts joined by '|'.
    std::array<std::string, Count> content;
    std::array<bool, Count> reusable{};

    void Set(int reg, std::string text, bool canReuse) {
        if (reg < 0 || reg >= Count)
            return;
        content[static_cast<size_t>(reg)] = std::move(text);
        reusable[static_cast<size_t>(reg)] = canReuse;
    }
    // A value later statements may rely on, with nothing known about it.
    void Clobber(int reg) { Set(reg, "?", false); }
};

class KyvRegisterTracking {
public:
    // The searches evaluate operand texts through values; the instructions a statement names
    // come from the keywords, and the tracking switch from the options as the run sets it.
    KyvRegisterTracking(KyvOperandValues& values, const KeywordTrie& keywords, const Asm16Options& options)
        : values_(values), keywords_(keywords), options_(options) {}

    const RegisterTable& Table() const { return table_; }
    RegisterTable& Table() { return table_; }

    // Nothing known of any register: all free with tracking on, all relied on with it off.
    void InvalidateRegisters();
    // All free and reusable (tracking on only), as at the start of a C function.
    void Reset();
    // The registers a statement that is no C-support instruction overwrites become unknown.
    void TrackClobbers(const KyvSourceLocation& at, const PreprocessStatement& statement);
    int FindFreeRegister();
    int FindFreeBaseRegister();
    int FindRegisterHolding(int first, std::string_view text) const;
    void AddRegisterAlias(int reg, std::string_view text);
    int FindBaseRegister(const KyvSourceLocation& at, std::string_view frameAddress, int32_t& delta);
    int RegisterNumber(const KyvSourceLocation& at, std::string_view text);
    // The operand evaluates to a register number 0 to 7.
    bool IsRegisterOperandValue(const KyvSourceLocation& at, std::string_view text);

private:
    bool On() const;

    KyvOperandValues& values_;
    const KeywordTrie& keywords_;
    const Asm16Options& options_;
    RegisterTable table_;
};

} // namespace qor
