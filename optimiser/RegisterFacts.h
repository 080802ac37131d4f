// What each line of one function does to the registers R0-R7, as the passes ask it: the register
// a line loads and the value it receives, the registers it reads and writes (pairs, implicit
// operands and the register sets of calls included), and the neighbouring lines that move a
// register pair. The answers combine the opcode table of RegisterUse.h with the line's operands.
#pragma once
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/RegisterUse.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

class RegisterValueTable;

class RegisterFacts {
public:
    // function: the optimiser's pointer to the function asked about, followed as it changes;
    // values: the table that names the values loaded from memory or from nowhere.
    RegisterFacts(Function* const& function, RegisterValueTable& values) : function_(function), values_(values) {}
    RegisterFacts(const RegisterFacts&) = delete;
    RegisterFacts& operator=(const RegisterFacts&) = delete;

    // The register the line loads as a whole and the text of the value it receives; -1 when it
    // loads none. A byte half (R4L) is no load of the register.
    int LoadedRegister(int index) { return FactsOf(LineAt(index)).loaded; }
    int LoadedRegister(int index, std::string* source);
    // Working out the line's source (LoadedRegister with a source) changes nothing in the value
    // table, but for the numbers of fresh unknowns, that the register following of the line does
    // not change itself: a walk that follows the line next needs to ask for the source only
    // where it uses it. False for a memory load the following takes as unknown (a
    // post-increment, a third operand).
    bool FollowingEvaluatesSource(int index) const;
    // The registers the line names as operands (sourceOnly: only those that feed a loaded value),
    // packed from r1; the count 0-2.
    int ReadRegisters(int index, int& r1, int& r2, bool sourceOnly) {
        const LineFacts& facts = FactsOf(LineAt(index));
        r1 = sourceOnly ? facts.sourceRead1 : facts.read1;
        r2 = sourceOnly ? facts.sourceRead2 : facts.read2;
        return (r1 >= 0 ? 1 : 0) + (r2 >= 0 ? 1 : 0);
    }
    // The loaded register (and a post-incremented index register), the operand pair or R7 of the
    // arithmetic; CMP counts as writing both its registers. Count 0-2.
    int WrittenRegisters(int index, int& r1, int& r2);
    bool ReadsRegister(int index, int reg, bool sourceOnly);
    bool LoadsRegister(int index, int reg);
    // A use the register analysis does not see: a byte half or a register inside an operand text.
    bool NamesRegisterPart(int index, int reg) { return (FactsOf(LineAt(index)).partMask & RegisterBit(reg)) != 0; }
    bool PairUsesRegister(int index, int reg);
    // 2: two register-pair operands; 1: one pair; 0: no pair.
    int PairKind(int index);
    // Every register the line reads (sourceOnly as above), pairs, quads and implicit operands
    // (R7 of the multiplications, the port register, callee parameters) included; bit n = Rn.
    RegisterMask ReadRegisterMask(int index, bool sourceOnly) {
        int loaded = -1;
        return ReadRegisterMask(index, sourceOnly, loaded);
    }
    // The same, with the register the line loads (LoadedRegister without its source) as well:
    // the liveness walk asks both of every line.
    RegisterMask ReadRegisterMask(int index, bool sourceOnly, int& loaded) {
        Line& line = LineAt(index);
        const LineFacts& facts = FactsOf(line);
        loaded = facts.loaded;
        const RegisterMask mask = sourceOnly ? facts.sourceReadMask : facts.readMask;
        return line.opcode == OpXRET || line.opcode == OpRJMP ? mask | ReturnedRegisters(index) : mask;
    }
    // Every register the line changes, whatever the form: pairs, quads, post-increments, the
    // registers a call does not preserve. The compare is not among them.
    RegisterMask WrittenRegisterMask(int index) { return FactsOf(LineAt(index)).writtenMask; }
    // $XCALL callee sets from its name "name$params$preserved"; false for any other line.
    bool CallRegisterSets(int index, std::array<int, 8>* parameters, std::array<int, 8>* preserved);
    // 1 when the $XCALL reads the register (0 for any other line).
    int CallReads(int index, int reg);
    // 1 when the $XCALL preserves the register (1 for any other line).
    int CallPreserves(int index, int reg);
    // The line and the next copy one register pair into another, word by word (LW R0,R2; LW R1,R3
    // or the high words first): on Cxxx chips one 32-bit move.
    bool IsRegisterPairLw(int index);
    // The line and the next move a register pair word by word through memory (Cxxx chips): LX or
    // STX through one page and index register, the first word one higher; LXS or STXS at
    // neighbouring frame offsets, the higher register at the higher offset.
    bool IsRegisterPairLx(int index);
    bool IsRegisterPairLxs(int index);
    // Two loads of numbers into a pair; value32 the pair's 32-bit value.
    bool IsRegisterPairLi(int index, int32_t& value32);
    // An RJMP right after " XPOP BP": the function's return through a register. Asked of nearly
    // every line by the walks, so it is answered here.
    bool IsRegisterReturn(int index) const {
        const std::vector<Line>& lines = function_->lines;
        return index > 0 && static_cast<size_t>(index) < lines.size() &&
               lines[static_cast<size_t>(index)].opcode == OpRJMP && FollowsFramePop(index);
    }

private:
    // What a return (XRET, or an RJMP that IsRegisterReturn) reads: the registers of the function's
    // result; 0 for any other line.
    RegisterMask ReturnedRegisters(int index) const;
    // The line before index reads " XPOP BP".
    bool FollowsFramePop(int index) const;
    // The line's kept facts. Debug builds take every answer through WorkOutFactsOf, which checks a
    // kept answer against a fresh one.
    static const LineFacts& FactsOf(Line& line) {
#ifdef NDEBUG
        if (line.facts.known)
            return line.facts;
#endif
        return WorkOutFactsOf(line);
    }
    static const LineFacts& WorkOutFactsOf(Line& line);
    Line& LineAt(int index) const {
        return function_->lines[static_cast<size_t>(index)];
    }

    Function* const& function_;
    RegisterValueTable& values_;
};

} // namespace qor
