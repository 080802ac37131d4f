// A test link that looks names up in a real Wyx symbol table, as the passes see them when the
// assembler runs them.
#pragma once
#include "asm/wyx/front/WyxSymbolTable.h"
#include "test_wyx_link.h"

namespace qor {

class WyxSymbolTableLink : public WyxTestLink {
public:
    bool LookupSymbol(const WyxSourceLocation& at, std::string_view name, WyxValue& value) override {
        return table->Lookup(at, name, value);
    }
    WyxSymbolTable* table = nullptr;
};

} // namespace qor
