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
#include "asm/kyv/front/KeywordTrie.h"
#include "asm/macro/PreprocessScope.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// A $AESKEY line without its key: the text up to the end of the directive word. The key
// never reaches the expanded source, from which the listing is written.
std::string WithoutKeyText(const std::string& text);

// Nested preprocessor calls (includes, conditional blocks, macro expansions).
inline constexpr int MaxPreprocessDepth = 100;
inline constexpr int MaxLoopNesting = 100;
inline constexpr int MaxLoopIterations = 1000;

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
