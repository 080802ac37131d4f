// The data of the Kyv preprocessor that lives outside the assembler object: the macro-variable
// scope of one preprocessor call, the split statement a line is dispatched on, the $DO stack
// of one call and the local-variable table of the open XFUNC.
//
// Features that rewrite whole lines meet KyvPreprocessor::PreprocessLines here:
//   entry of a call with newScope and a caller     the macro engine binds the arguments
//   per line, before the line is written            the run step FixJumpLine (true: line dropped)
//   per line, after it is written (OutputIndex)     macro substitution, then KyvTrace's C-source
//                                                   markers and expander and KyvCSupport's
//                                                   expander (true: done with the line)
//   statements inside an open LFUNC                 KyvLfunc records the register use
//   operation .dbfunc                               the register tracking starts afresh
//   IS / ISGLOBAL / '%' build defines               the macro engine sets the variable
//   $IFDEF / $IFNDEF of a name that is no symbol    the macro engine looks the variable up
//   label $MACRO                                    the macro engine defines the macro (and
//                                                   returns the last line it used)
//   operation naming a macro                        the line is disabled, its label written on
//                                                   a line of its own, the macro called
//   LFUNC / its ENDFUNC / end of the main source    KyvLfunc declares / checks the register
//                                                   saves / builds the wrappers
//   $INCWYX, $INCWYXDEFLATE                         KyvWyxInclusion (false: the call ends)
// A line none of these acts on is written without calling them (KyvPreprocessor::OnlyCopied
// tells such lines apart): a feature that reads every statement while it is active is named
// there, so that its lines take the whole way.
// A macro expansion runs its body through
//   PreprocessLines(result, body, "", macroIndexText, arguments, &callerScope, true)
// and reads the expansion's value from result ("%nil%" when no $RETURN set one). Names that
// need an EXTRN line at the end of the main source go to AddExternName.
#pragma once
#include "asm/KeywordTrie.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// A $AESKEY line without its key: the text up to the end of the directive word. The key
// never reaches the expanded source, from which the listing is written.
std::string WithoutKeyText(const std::string& text);

// The result of a preprocessor call that no $RETURN set.
inline constexpr std::string_view PreprocessNil = "%nil%";
// Nested preprocessor calls (includes, conditional blocks, macro expansions).
inline constexpr int MaxPreprocessDepth = 100;
inline constexpr int MaxLoopNesting = 100;
inline constexpr int MaxLoopIterations = 1000;

// The macro variables one preprocessor call sees. A call that opens a scope (the main source,
// a macro expansion) owns its lists and return flag; any other call (an include, a
// conditional block) works on those of the nearest owning scope.
class PreprocessScope {
public:
    // newScope: this call owns variables; caller: the scope of the calling Preprocess, or null.
    PreprocessScope(PreprocessScope* caller, bool newScope)
        : parent(caller ? caller->owner_ : nullptr), ownsVariables(newScope || !caller),
          owner_(ownsVariables ? this : caller->owner_) {}
    PreprocessScope(const PreprocessScope&) = delete;
    PreprocessScope& operator=(const PreprocessScope&) = delete;

    // The nearest scope up the caller's chain that owns variables (null for the main source).
    PreprocessScope* const parent;
    const bool ownsVariables;

    std::vector<std::string>& Names() { return owner_->names_; }
    std::vector<std::string>& Values() { return owner_->values_; }
    const std::vector<std::string>& Names() const { return owner_->names_; }
    const std::vector<std::string>& Values() const { return owner_->values_; }
    // %0 to %9 of a macro expansion, bound before any other variable of its scope: they are
    // found by their digit, ahead of the names.
    static constexpr int ArgumentCount = 10;
    std::string* Arguments() {
        owner_->argumentsBound_ = true;
        return owner_->arguments_;
    }
    std::string* Argument(std::string_view name) {
        if (!owner_->argumentsBound_ || name.size() != 2 || name[0] != '%' || name[1] < '0' || name[1] > '9')
            return nullptr;
        return &owner_->arguments_[name[1] - '0'];
    }
    int& ReturnFlag() { return owner_->returnFlag_; }
    // The scope that holds the lists this call works on.
    PreprocessScope& Owner() { return *owner_; }
    // The main source's scope (ISGLOBAL).
    PreprocessScope& Root() {
        PreprocessScope* scope = owner_;
        while (scope->parent)
            scope = scope->parent;
        return *scope;
    }
    // A macro expansion, or a call nested in one.
    bool InsideMacroExpansion() const { return parent && (parent->parent || ownsVariables); }

private:
    PreprocessScope* const owner_;
    std::vector<std::string> names_;
    std::vector<std::string> values_;
    std::string arguments_[ArgumentCount];
    bool argumentsBound_ = false;
    int returnFlag_ = 0;
};

// The code the dispatcher reads from a word's keyword: 0 for an instruction (and other words).
inline int DispatchCode(KeywordMatch keyword) {
    return keyword.kind == KeywordKind::Instruction ? 0 : keyword.code;
}

// A line split for the dispatcher: the lexed statement text, its fields and the directive
// keywords of the label and the operation (kind None, code 0 for other words).
struct PreprocessStatement {
    std::string text;
    std::string label;
    std::string operation;
    std::string operands[3];
    KeywordMatch labelKeyword;
    KeywordMatch operationKeyword;

    int LabelCode() const { return DispatchCode(labelKeyword); }
    int OperationCode() const { return DispatchCode(operationKeyword); }
    bool IsInstruction() const { return operationKeyword.kind == KeywordKind::Instruction; }
};

// The open $DO loops of one preprocessor call.
struct LoopStack {
    struct Entry {
        int32_t start; // index of the $DO line in the call's input
        int32_t count; // iterations repeated so far
    };
    // Each entry is written by its $DO before it is read: every call has a stack, few use it.
    Entry entries[MaxLoopNesting];
    int top = -1;
};

// Parameters and local variables of the open XFUNC, in order of entry; the C-support
// expansion reads them too.
struct LocalVariableTable {
    std::vector<std::string> names;
    std::vector<std::string> types;
    std::vector<int32_t> offsets;

    void Clear() {
        names.clear();
        types.clear();
        offsets.clear();
    }
    bool Contains(std::string_view name) const {
        for (const std::string& entry : names)
            if (entry == name)
                return true;
        return false;
    }
    // Words a variable of the type takes: 1 for a pointer ('p...'), 2 for a type ending in
    // 'L' or 'l', else 1.
    static int32_t SizeOf(std::string_view type) {
        if (!type.empty() && type[0] == 'p')
            return 1;
        if (!type.empty() && (type.back() == 'L' || type.back() == 'l'))
            return 2;
        return 1;
    }
};

} // namespace qor
