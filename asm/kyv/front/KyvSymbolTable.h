// The symbols of a Kyv run: the hash map of records with the names the evaluators treat
// specially ('$', $CHECKSUM, NAME:symbol of an included Wyx program), definitions checked
// against the keywords and the name syntax, and EQU texts kept with their symbol until first
// use. The table is emptied at the start of every run and filled with the chip's predefined
// names before the source is read.
#pragma once
#include "asm/base/SymbolHashMap.h"
#include "asm/kyv/front/KyvSymbolHost.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

class KeywordTrie;
struct Asm16Options;
struct KyvChipState;
struct KyvModuleSwitches;

class KyvSymbolTable {
public:
    static constexpr uint32_t Buckets = 7919;
    // The table reads the keywords a name may not take, the run's case rule and chip, and the
    // generic-target option as the run sets them.
    KyvSymbolTable(KyvSymbolHost& host, const KeywordTrie& keywords, const KyvChipState& chip,
                   const KyvModuleSwitches& switches, const Asm16Options& options);

    // Looks a symbol up as the evaluators see it, for the statement at the location (where an
    // EQU text evaluated at this first use reports): value is its fixed-point word. In set mode
    // value and flags are inputs that the record takes (and text, when given, its attached
    // text); otherwise text receives the attached text. Remove mode removes the symbol.
    bool Lookup(const KyvSourceLocation& at, std::string_view name, uint32_t* value = nullptr,
                uint32_t* flags = nullptr, bool setMode = false, bool noReferenceMark = false, bool removeMode = false,
                std::string* text = nullptr);
    // A name of letters, digits and '_' as the evaluators look it up: none of the names that
    // Lookup treats apart is one, so it goes straight to the record.
    bool LookupPlainName(const KyvSourceLocation& at, std::string_view name, uint32_t& value, uint32_t& flags);
    // The record of a plain name looked up lately when it holds a plain integer and is no
    // external, which the evaluator reads as it stands; null for any other name. No call: most
    // operands name such a register or label.
    const SymbolRecord* RecentPlainInteger(std::string_view name) {
        const SymbolRecord* recent = symbols_.FindRecent(name);
        if (recent && !recent->value.IsUndefined() && !recent->value.IsFloat() &&
            !(recent->flags & SymbolFlag::External))
            return recent;
        return nullptr;
    }
    // A name the statement at the location defines: checked first, and reported there when it
    // cannot be defined.
    bool Define(const KyvSourceLocation& at, std::string_view name, int64_t intValue, uint32_t flags);
    // A name the assembler itself defines, known to be valid.
    bool DefineUnchecked(std::string_view name, int64_t intValue, uint32_t flags);
    // Defines a value symbol (flag word 0x41) or sets the one there, for the statement at the
    // location.
    void SetValue(const KyvSourceLocation& at, std::string_view name, int32_t value);
    bool Remove(std::string_view name);
    // Reports at the location why the name cannot be defined; true when it can.
    bool ValidateNewName(const KyvSourceLocation& at, std::string_view name, bool redefinable);
    // True when the text refers to '$'; value is then the expression's (UnknownValue when it
    // does not evaluate).
    bool EvaluateDollarReference(const KyvSourceLocation& at, std::string_view text, uint32_t& value, uint32_t& flags);
    // EQU (redefinable false) and SET, of the statement at the location.
    bool DefineFromText(const KyvSourceLocation& at, std::string_view name, std::string_view text, bool redefinable);
    // The registers and ROM routines of the chip class, and the names every program knows.
    void DefinePredefined();

    // The start of a run: no symbols but the ';' record, no '$' yet.
    void Clear();
    // Enters '$' (once the source is preprocessed) and gives its record.
    SymbolRecord& EnterDollar();
    // '$', the record that follows the location counter; null before EnterDollar.
    SymbolRecord* Dollar() const { return dollar_; }
    // The records themselves, for the statements that read or change them in place.
    SymbolHashMap& Records() { return symbols_; }

private:
    // The rare turns of a look-up, apart so that the common one stays short: a name of the
    // source that is not in the table but is a predefined name in upper case (the source keeps
    // its case), and an EQU text evaluated at the first use of its symbol.
    bool LookupPredefinedUpper(std::string_view name, uint32_t* value, uint32_t* flags);
    bool EvaluateDeferred(const KyvSourceLocation& at, SymbolRecord& record);
    // What a look-up gives of a record found: its value and flags, once its EQU text is
    // evaluated; an external one is marked referenced unless noReferenceMark.
    bool ReadRecord(const KyvSourceLocation& at, SymbolRecord& record, uint32_t* value, uint32_t* flags,
                    bool noReferenceMark);

    KyvSymbolHost& host_;
    const KeywordTrie& keywords_;
    const KyvChipState& chip_;
    const KyvModuleSwitches& switches_;
    const Asm16Options& options_;
    SymbolHashMap symbols_;
    SymbolRecord* dollar_ = nullptr;
};

// The no-case name hash of the Wyx inclusion: 5381, h * 33 + (byte AND 0xDF), modulo 0xFFFFFD.
uint32_t HashNameNoCase(std::string_view text);

} // namespace qor
