// Symbol look-up and the -d user definitions. Everything the user defines belongs to the
// default module, so that binding never looks for a file behind it.
#include "linker/Symbols.h"

#include "linker/HexText.h"
#include "linker/LinkLog.h"

#include "common/TextHelpers.h"

#include <cstdio>
#include <string>

namespace qor::kyvbind {

// Finds symbols through the shared name table and strings them on two lists in the context, one of
// symbols in order of creation and one of undefined symbols. GetSymbol is the one place here that
// creates a symbol, so a name has a single record that references and definitions share.
// DefineUserSymbol checks its text completely before it calls GetSymbol, so a rejected definition
// leaves no symbol behind.
Symbol* FindSymbol(const LinkContext& ctx, std::string_view name) {
    return ctx.names.FindAs<Symbol>(NameKind::Symbol, name);
}

Symbol* GetSymbol(LinkContext& ctx, std::string_view name) {
    if (Symbol* existing = FindSymbol(ctx, name))
        return existing;
    Symbol* symbol = ctx.pool.New<Symbol>();
    symbol->kind = SymbolKind::Linker;
    // Symbol has a kind of its own that hides the one of its base, hence the qualified name. The
    // look-up by NameKind depends on this one.
    symbol->NameEntry::kind = NameKind::Symbol;
    symbol->name = ctx.pool.CopyText(name.data(), name.size());
    ctx.names.Insert(symbol);
    if (ctx.symbolsLast != nullptr)
        ctx.symbolsLast->nextGlobal = symbol;
    else
        ctx.symbols = symbol;
    ctx.symbolsLast = symbol;
    return symbol;
}

void AddUndefined(LinkContext& ctx, Symbol* symbol) {
    // Appending a symbol twice would overwrite its nextUndefined link and could close the list
    // into a circle.
    if (symbol->onUndefinedList)
        return;
    symbol->onUndefinedList = true;
    if (ctx.undefinedLast != nullptr)
        ctx.undefinedLast->nextUndefined = symbol;
    else
        ctx.undefined = symbol;
    ctx.undefinedLast = symbol;
}

bool DefineUserSymbol(LinkContext& ctx, std::string_view text) {
    const std::string whole(text);
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > MaxOptionNameLength) {
        LinkError(ctx, "Bad Definition: %s\n", whole.c_str());
        return false;
    }
    const std::string_view name = text.substr(0, colon);
    std::string_view value = text.substr(colon + 1);
    // Mere existence counts as a duplicate, so the margin symbols of a block declared earlier
    // cannot be redefined either.
    if (FindSymbol(ctx, name) != nullptr) {
        LinkError(ctx, "Duplicate Definition: %s\n", whole.c_str());
        return false;
    }
    Symbol* referenced = nullptr;
    SymbolKind kind = SymbolKind::UserValue;
    uint32_t number = 0;
    if (!value.empty() && value[0] == '@') {
        // The target must exist by now: "a:@b" works only after something has created b.
        referenced = FindSymbol(ctx, value.substr(1));
        if (referenced == nullptr) {
            LinkError(ctx, "Undefined Reference: %s\n", std::string(value.substr(1)).c_str());
            return false;
        }
    } else if (!value.empty() && value[0] == '$') {
        value.remove_prefix(1);
        if (value.empty()) {
            LinkError(ctx, "Missing Linker Variable\n");
            return false;
        }
        if (!StrEqualNoCase(value, "current_segment")) {
            LinkError(ctx, "Invalid Linker Variable: %s\n", std::string(value).c_str());
            return false;
        }
        kind = SymbolKind::CurrentSegment;
    } else {
        const HexRead read = ReadHexDigits(value);
        // The digits must fill the whole value, so "12G" is rejected rather than read as 12h.
        if (read.length != value.size()) {
            LinkError(ctx, "Bad Definition: %s\n", whole.c_str());
            return false;
        }
        number = read.value;
    }
    Symbol* symbol = GetSymbol(ctx, name);
    // GetSymbol has just made the symbol with kind Linker; the kind found above replaces it.
    symbol->kind = kind;
    symbol->module = ctx.defaultModule;
    symbol->referenced = referenced;
    symbol->value = number;
    return true;
}

} // namespace qor::kyvbind
