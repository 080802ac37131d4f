// EQU and SET: a symbol defined from the text of its statement. SET values are taken at once;
// an EQU text is kept with the symbol and evaluated when the symbol is first used, unless it
// names the location counter, whose value is only right at the defining line.
#include "asm/kyv/front/KyvSymbolTable.h"

#include "common/UnknownValue.h"

namespace qor {

bool KyvSymbolTable::DefineFromText(const KyvSourceLocation& at, std::string_view name, std::string_view text,
                                    bool redefinable) {
    uint32_t mark = 0;
    if (redefinable) {
        int32_t value = 0;
        uint32_t flags = 0;
        if (host_.EvaluateValue(at, text, value, flags))
            return Define(at, name, value, flags | SymbolFlag::Redefinable);
        mark = SymbolFlag::Redefinable;
    }

    uint32_t value = 0;
    uint32_t flags = 0;
    if (EvaluateDollarReference(at, text, value, flags)) {
        if (value == UnknownValue)
            return true;
        return Define(at, name, static_cast<int32_t>(value), flags | mark);
    }

    SymbolHashMap::Slot& slot = symbols_.FindSlot(name);
    if (slot)
        return false;
    SymbolRecord deferred;
    deferred.value = AsmValue::Undefined();
    deferred.flags = mark;
    deferred.deferredExpression.assign(text);
    symbols_.Insert(slot, name, &deferred);
    return true;
}

} // namespace qor
