// The register value table of the register following: what R0-R7 hold, as value texts that the
// passes compare, with the memory cells known to hold the same value (aliases), and the values
// pushed with PUSH. Two values are the same only when their texts are, so every value that nobody
// can name gets a fresh "?n" of its own.
#pragma once
#include "optimiser/RegisterUse.h"

#include <string>
#include <string_view>
#include <vector>

namespace qor {

class RegisterValueTable {
public:
    // "?" followed by the next counter value, and ":" when withColon (a table entry without aliases).
    std::string NewUnknownValue(bool withColon);
    // The register holds a fresh unknown value and no alias.
    void SetUnknown(int reg);
    // The register holds a fresh unknown value read from the cell named by the alias.
    void SetUnknownWithAlias(int reg, std::string_view alias);
    // The value the register holds; empty when none is known.
    std::string RegisterValue(int reg) const;
    // The same, read in place: valid until the register's entry changes.
    std::string_view RegisterValueView(int reg) const;
    int FindRegisterWithValue(std::string_view value) const;
    // The register's aliases one after the other: position 0 starts, and moves past each alias.
    bool NextRegisterAlias(int reg, std::string& alias, int& position) const;
    int FindRegisterWithAlias(std::string_view alias) const;
    // Every register whose aliases include this one, in one look at the table.
    RegisterMask RegistersWithAlias(std::string_view alias) const;
    // The register's aliases include this one.
    bool HasAlias(int reg, std::string_view alias) const;
    void RemoveAlias(const std::string& alias);
    // After a store to the frame slot: only the aliases that are certainly other cells stay
    // (statics, and frame slots at other fixed offsets).
    void KeepAliasesApartFrom(std::string_view frameSlot);
    // The aliases of a table entry ("5:_a;_b;" gives "_a;_b;"); empty for an entry without ":".
    static std::string AliasText(const std::string& entry);
    // "*BP+n" or "*BP-n" with a decimal n: one fixed word of the frame.
    static bool IsFrameSlot(std::string_view alias);
    void ClearAliases();
    // The registers of the mask hold fresh unknown values.
    void ForgetRegisters(RegisterMask mask);
    // The frame moved (BP changed): no register holds a value read from a frame cell any more,
    // and no alias stays.
    void ForgetFrameValues();
    // Every entry of the table (the registers' own when null) emptied.
    void ClearRegisterValues(RegisterTable* table = nullptr);
    // The operand's canonical value text: registers replaced by their values (composite ones
    // bracketed where the operators around them would regroup them), frame offsets folded.
    std::string EvalOperand(const std::string& operand);
    // The same written into out, whose room is kept from line to line.
    void EvalOperandInto(std::string_view operand, std::string& out);
    // The value of the memory address a load or store names (the operand's MemoryAddressText),
    // written into out.
    void EvalMemoryAddress(std::string_view operand, std::string& out);
    // A value text as one term of an expression, between the operator characters before and
    // after it ('\0' for none): bracketed unless it is a single term, a number, or a sum that
    // reads the same without brackets there.
    static std::string InExpression(const std::string& value, char before, char after);
    // to holds text, in the room it has (text must lie outside to): cheaper than an assign, which
    // allows for the overlap.
    static void SetText(std::string& to, std::string_view text) {
        to.clear();
        to.append(text);
    }
    // The same written after the text already in out.
    static void AppendInExpression(std::string& out, std::string_view value, char before, char after);

    // Register contents R0-R7.
    RegisterTable registers;
    // Values pushed with PUSH, for the POP that takes them back.
    std::vector<std::string> stack;
    // The "?n" values made so far.
    int unknownCounter = 0;

private:
    // EvalOperandInto's answer for a register step (text passes IsRegisterStep) whose register
    // holds a frame slot, without the general walk over the operand's terms; false (the table
    // unchanged but for an unknown given to an empty register, as the walk gives it too) when
    // the register holds no frame slot.
    bool FoldFrameSlotStep(std::string_view text, std::string& out);
    // "Rn+k" or "Rn-k" with a decimal k of at most eleven digits: the form FoldFrameSlotStep folds.
    static bool IsRegisterStep(std::string_view text) {
        if (text.size() < 4 || text.size() > 14 || text[0] != 'R' || text[1] < '0' || text[1] > '7' ||
            (text[2] != '+' && text[2] != '-'))
            return false;
        for (size_t at = 3; at < text.size(); ++at)
            if (text[at] < '0' || text[at] > '9')
                return false;
        return true;
    }
    // out holds the register's value (a fresh unknown given to an empty register first) as a
    // whole operand.
    void SetRegisterValueText(int reg, std::string& out);
    // The general walk over the operand's terms, each register replaced by its value; after a
    // post-increment ("++" taken off text) the incremented registers hold fresh unknowns.
    void AppendTerms(std::string_view text, bool postIncremented, std::string& out);
    // The next "?n" (":" after it when withColon) written at text, which has room for twelve
    // characters; gives its length.
    size_t WriteNextUnknown(char* text, bool withColon);
    // The same written after the text already in out.
    void AppendNextUnknown(std::string& out, bool withColon);

    // The decimal digits of the last "?n" made (the last counterDigitsCount_ of them), and the
    // number they spell (-1 before the first).
    char counterDigits_[10] = {};
    int counterDigitsCount_ = 0;
    int counterDigitsValue_ = -1;
};

} // namespace qor
