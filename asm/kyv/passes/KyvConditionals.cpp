// Conditional blocks and $DO loops of the Kyv preprocessor.
#include "asm/kyv/passes/KyvConditionals.h"

#include "asm/kyv/front/KeywordTrie.h"
#include "asm/kyv/front/KyvDefinedNames.h"
#include "asm/kyv/front/KyvDiagnosticSink.h"
#include "asm/kyv/front/KyvDirectiveTable.h"
#include "asm/kyv/front/KyvOperandValues.h"
#include "asm/kyv/front/KyvPreprocess.h"
#include "asm/kyv/front/KyvStatementFields.h"
#include "common/AsmSourcefile.h"

#include "common/Numbers.h"
#include "common/OperatorBytes.h"

namespace qor {
namespace {

namespace Code = KyvCode;

enum class TextCompare { Equal, NotEqual, None };

// A condition that does not evaluate compared as text: the parts around the first '=', else
// around the first "!=" operator byte, byte by byte.
TextCompare CompareAsText(const std::string& text, bool& result, std::string* left, std::string* right) {
    size_t at = text.find('=');
    size_t width = 1;
    TextCompare kind = TextCompare::Equal;
    if (at == std::string::npos) {
        // The operator byte is looked for after '=' has failed, so a text with both is split at
        // the '='.
        at = text.find(static_cast<char>(OpNotEqual));
        kind = TextCompare::NotEqual;
    }
    if (at == std::string::npos)
        return TextCompare::None;
    const std::string a = text.substr(0, at);
    const std::string b = text.substr(at + width);
    result = kind == TextCompare::Equal ? a == b : a != b;
    if (left)
        *left = a;
    if (right)
        *right = b;
    return kind;
}

} // namespace

// $IFDEF and $IFNDEF ask whether the name is defined and do not evaluate it, so a name defined as
// 0 is not treated as false.
bool KyvConditionals::OpeningCondition(const KyvSourceLocation& at, const PreprocessStatement& statement,
                                       bool generated, PreprocessScope& scope) {
    const int code = statement.LabelCode();
    if (code == Code::Ifdef || code == Code::Ifndef) {
        const bool found = names_.IsDefined(at, statement.operation, scope);
        return code == Code::Ifdef ? found : !found;
    }
    return ConditionValue(at, statement.operation, generated, "$IF");
}

// The numeric value decides when there is one. A text that is neither a value nor a comparison is
// reported and counts as true, so its branch is still assembled. A comparison of unquoted text is
// reported too, unless the line was generated, but its result is used.
bool KyvConditionals::ConditionValue(const KyvSourceLocation& at, const std::string& text, bool generated,
                                     const char* directive) {
    int32_t value = 0;
    uint32_t kind = 0;
    if (values_.Evaluate(at, text, value, kind))
        return value != 0;
    bool result = true;
    std::string left, right;
    if (CompareAsText(text, result, &left, &right) == TextCompare::None) {
        reports_.Error(at, std::string(directive) + ": cannot evaluate expr");
        return true;
    }
    if ((!IsQuotedLiteral(left) || !IsQuotedLiteral(right)) && !generated)
        reports_.Error(at, std::string(directive) + ": expression does not resolve to value");
    return result;
}

// taken tells whether a branch of this block has been chosen, and current whether the lines being
// read belong to it. Lines of nested blocks follow current like plain text; their own conditions
// are not evaluated here but when the collected lines are preprocessed.
int32_t KyvConditionals::CollectBlock(const KyvSourceLocation& at, const PreprocessStatement& statement,
                                      AsmSourcefile& input, int32_t index, AsmSourcefile& collected,
                                      PreprocessScope& scope) {
    int nest = 0;
    bool elseSeen = false;
    bool taken = OpeningCondition(at, statement, input[static_cast<size_t>(index)].generated, scope);
    bool current = taken;

    bool keyLine = false;
    const auto write = [&](int32_t j, bool asComment) {
        const AsmSourceLine& source = input[static_cast<size_t>(j)];
        AsmSourceLine& line = collected.AddLineCopy(source);
        if (!source.HasAttributes()) {
            // A line without attributes gets its place in the input, counted from 1, so that
            // messages about the collected copy still lead to the source.
            line.fileLine = j + 1;
            line.generated = false;
        }
        if (asComment) {
            // The key text is taken out before the line becomes a comment, so a key in a skipped
            // branch does not reach the listing.
            if (keyLine)
                line.text = ";" + WithoutKeyText(source.text);
            else
                line.text.Prepend(';');
            line.conditional = true;
        }
    };

    const int32_t count = static_cast<int32_t>(input.Count());
    std::string scanned;
    for (int32_t j = index + 1; j < count; ++j) {
        const AsmSourceLine& source = input[static_cast<size_t>(j)];
        values_.Scan(scanned, source.text);
        // Every word that opens, switches or closes a block, or holds a key, is a label that
        // begins with '$' or '%': other lines need not be split, and of those only the label is
        // looked up.
        int code = 0;
        std::string_view operation;
        if (!scanned.empty() && (scanned[0] == '$' || scanned[0] == '%')) {
            std::string_view label;
            kyv::SplitLabelAndOperation(scanned, label, operation);
            code = DispatchCode(keywords_.Lookup(label));
        }
        keyLine = code == Code::AesKey;
        const bool branchWord = code == Code::Else || code == Code::Elsif || code == Code::Elif;

        // Openers are counted in skipped branches too; otherwise the $ENDIF of an inner block
        // would end the outer one.
        if (code == Code::If || code == Code::Ifdef || code == Code::Ifndef) {
            ++nest;
        } else if (code == Code::Else && nest == 0) {
            elseSeen = true;
            current = !taken;
        } else if ((code == Code::Elsif || code == Code::Elif) && nest == 0) {
            if (elseSeen) {
                // current stays as it is, so the lines after this word are treated like those of
                // the $ELSE branch before it.
                reports_.Warning(at, "$elsif after $else: ignored", 1);
                taken = true;
            } else if (!taken) {
                // The condition is evaluated only while no branch has been chosen. With a true
                // $IF, the expression of a later $ELSIF can therefore cause no error.
                current = taken = ConditionValue(at, std::string(operation), source.generated, "$elseif");
            } else {
                current = false;
            }
        } else if (code == Code::Endif || code == Code::EndConditional) {
            if (nest == 0) {
                write(j, true);
                return j;
            }
            --nest;
        }

        // The words that divide this block become comments even when skipped lines are dropped.
        // Left active, they would reach the nested preprocessor call without their $IF.
        if (branchWord && nest == 0) {
            write(j, true);
        } else if (current) {
            write(j, false);
            taken = true;
        } else if (!skippedBranchesDropped_) {
            write(j, true);
        }
    }
    reports_.Error(at, "$if/ifdef/ifndef, no matching $endif");
    return count;
}

void KyvConditionals::LoopStart(const KyvSourceLocation& at, LoopStack& loops, int32_t index) {
    // The stack is empty at -1, so top can rise to MaxLoopNesting - 1, the last entry.
    if (loops.top + 1 < MaxLoopNesting) {
        ++loops.top;
    } else {
        reports_.Error(at, "MACRO: maximum nested $LOOP reached (100)");
    }
    loops.entries[loops.top] = LoopStack::Entry{index, 0};
}

int32_t KyvConditionals::LoopEnd(const KyvSourceLocation& at, LoopStack& loops, const PreprocessStatement& statement,
                                 int32_t index) {
    if (loops.top < 0) {
        reports_.Error(at, "MACRO: no matching $DO for $LOOP");
        return index;
    }
    int32_t value = 0;
    uint32_t kind = 0;
    bool repeat = false;
    // The condition is tested at the end, so the body has run once before it is first looked at. A
    // condition that cannot be evaluated ends the loop after the error.
    if (values_.Evaluate(at, statement.operation, value, kind)) {
        repeat = value != 0;
    } else if (CompareAsText(statement.operation, repeat, nullptr, nullptr) == TextCompare::None) {
        reports_.Error(at, "$LOOP: cannot evaluate expr");
        repeat = false;
    }
    LoopStack::Entry& entry = loops.entries[loops.top];
    if (!repeat) {
        --loops.top;
        return index;
    }
    // The entry counts the jumps back. With a limit of 1000, the jump is made for counts 1 to 999,
    // so the body runs at most 1000 times.
    ++entry.count;
    if (entry.count < MaxLoopIterations)
        return entry.start;
    reports_.Error(at, "MACRO: maximum loop iterations reached (1000)");
    return index;
}

} // namespace qor
