// The assembler-text front end of the Kyv core: statements as the C compiler and the optimiser
// write them (" LI R1,5", "L3", "L3 SJMP L9", " DW _f") decoded into instructions laid out from a
// code address, with the instruction sizes of the instruction records (the long forms of the
// immediates, XRET, LXI/STXI, DLR and RDIO/WRIO decided by the operands as an assembler's first
// pass decides them). Operands are read as the assembler's addressing modes read them; names the
// text does not define are looked up through the caller. The optimiser's pseudo-instructions
// ($LX, $STX, $LWBPADI, $LWBPSBI) are read as its lowering writes them out.
#pragma once
#include "tests/support/kyvcore/KyvExpression.h"
#include "tests/support/kyvcore/KyvRun.h"

#include <map>
#include <string>
#include <vector>

namespace qor::kyv {

class TextProgram final : public ProgramIf {
public:
    // Decodes the lines (directives, lines starting with '.', are skipped) from the code address
    // origin for a chip of the Cxxx family or another one. False, with why naming the line, when
    // a line is no statement the core knows or its operands are not of the instruction's forms.
    bool Build(const std::vector<std::string>& lines, uint32_t origin, bool cxxx, const NameLookup& names,
               std::string& why);

    const Instruction* At(uint32_t address) const override;
    bool Word(uint32_t address, uint16_t& value) const override;

    // The statement's text at the address (for messages); empty when none.
    std::string TextAt(uint32_t address) const;
    // A label's code address; false for a name the text does not define.
    bool LabelAddress(const std::string& name, uint32_t& address) const;
    uint32_t Origin() const { return origin_; }
    // The address after the last statement.
    uint32_t End() const { return end_; }

private:
    struct Statement {
        Instruction instruction;
        std::string text;
    };
    std::map<uint32_t, Statement> statements_;
    std::map<std::string, uint32_t> labels_;
    uint32_t origin_ = 0;
    uint32_t end_ = 0;
};

// The register and core-register names of the assembler (R0-R7, DR0-DR7, DP0, DP0L, ..., XSPH)
// with their internal-RAM addresses; false for any other name.
bool PredefinedName(std::string_view name, int64_t& value);

} // namespace qor::kyv
