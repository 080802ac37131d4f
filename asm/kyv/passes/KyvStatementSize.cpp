// How many words an instruction occupies, shared by pass 1, which counts them, and the encoder
// of pass 2, which must emit exactly as many. An instruction whose operand pass 1 cannot show to fit the short
// form is sized long, and the line keeps that decision (its long-form mark) for pass 2.
#include "asm/base/SymbolHashMap.h"
#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KeywordTrie.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvWordEmitter.h"
#include "common/AsmSourcefile.h"

#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvInstruction.h"
#include "asm/kyv/passes/KyvEncoder.h"
#include "common/TextHelpers.h"

namespace qor {
namespace {

// R4L to R7H in either case: a byte register the short form cannot address.
bool IsHighByteRegister(std::string_view text) {
    return text.size() == 3 && (text[0] == 'R' || text[0] == 'r') && text[1] >= '4' && text[1] <= '7' &&
           (text[2] == 'H' || text[2] == 'L' || text[2] == 'h' || text[2] == 'l');
}

bool IsRegisterPair(std::string_view text) {
    return text.size() == 3 && (text[0] == 'D' || text[0] == 'd') && (text[1] == 'R' || text[1] == 'r') &&
           text[2] >= '0' && text[2] <= '7';
}

} // namespace

int32_t KyvEncoder::InstructionSizeClass(std::string_view mnemonic) const {
    const auto forms = Asm16InstructionForms(keywords_, mnemonic);
    if (forms.empty())
        return -1;
    return static_cast<int32_t>(forms.front()->sizeClass);
}

int32_t KyvEncoder::InstructionExtraWords(const KyvSourceLocation& at, uint32_t sizeClass, std::string_view operand1,
                                          std::string_view operand2, std::string_view operand3, bool& longForm) {
    const bool marked = longForm;
    longForm = false;
    const auto asLong = [&longForm]() {
        longForm = true;
        return 1;
    };
    int32_t value = 0;
    uint32_t flags = 0;
    switch (sizeClass) {
    case 0:
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
        if (operand1.empty())
            return 0;
        if (position_.openFunction.xfuncLine == 0 && !StrEqualNoCase(operand1, "$SZPARAM"))
            reporter_.ReportError(at, "$szPARAM undefined outside of XFUNC");
        if (marked)
            return asLong();
        if (!evaluator_.Evaluate(at, operand1, value, flags, false))
            return asLong();
        return value >= 7 ? 1 : 0;
    case 5:
        if (marked || IsHighByteRegister(operand1))
            return asLong();
        return operand2.size() == 3 ? 0 : asLong();
    case 6:
        if (marked || !operand3.empty())
            return asLong();
        return IsRegisterPair(operand2) ? 0 : asLong();
    case 7:
        return operand2.empty() ? 0 : asLong();
    default:
        if (operand1.size() != 2)
            return 0;
        if (marked)
            return asLong();
        if (!evaluator_.Evaluate(at, operand2, value, flags, false) || (flags & SymbolFlag::External))
            return asLong();
        if ((flags & SymbolFlag::Absolute) == 0 && (!IsInternalRamValue(flags) || (flags & 0xFF00) != 0))
            return asLong();
        return value >= 0 && value <= 255 ? 0 : asLong();
    }
}

} // namespace qor
