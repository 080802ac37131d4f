// Jump fixing of compiler output: a short jump that an earlier run of the same build found out
// of range is written, in the next run's preprocessing, as the equivalent sequence with the
// long jump or call. The statement's own line stays in the expanded source as a disabled line,
// so the listing still shows what was written.
#include "asm/kyv/passes/KyvPreprocessor.h"

#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KeywordTrie.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvJumpFixes.h"
#include "asm/kyv/front/KyvPreprocess.h"
#include "asm/kyv/passes/KyvPreprocessOutput.h"
#include "common/AsmSourcefile.h"

#include <array>

namespace qor {
namespace {

struct Inversion {
    int id;
    const char* inverse; // null: no inverse
};

constexpr std::array<Inversion, 13> Inversions = {{
    {79, "JNC"},
    {80, "JC"},
    {81, "JB"},
    {82, "JAE"},
    {83, "JNZ"},
    {84, "JZ"},
    {85, "JNS"},
    {86, "JS"},
    {77, "JRNZ"},
    {78, "JRZ"},
    {75, nullptr},
    {101, nullptr},
    {76, nullptr},
}};

constexpr int IdJrz = 77;
constexpr int IdJrnz = 78;
constexpr int IdSjmp = 75;
constexpr int IdScall = 101;
constexpr int IdDjnz = 76;

} // namespace

int KyvPreprocessor::JumpFix(const std::string& fileName, int32_t lineIndex, const PreprocessStatement& statement,
                             const AsmSourceLine& line) {
    if (!persistentJumpFixes_.Contains(fileName, lineIndex))
        return 0;

    const KeywordMatch operation = statement.operationKeyword;
    const Inversion* row = nullptr;
    if (operation.kind == KeywordKind::Instruction)
        for (const Inversion& candidate : Inversions)
            if (candidate.id == operation.code)
                row = &candidate;
    if (statement.text.empty() || !row) {
        reporter_.ReportError({output_.StatementLine(), reporter_.FileIndex(fileName)}, "Jump Fix internal error");
        return 0;
    }

    const int32_t number = lineIndex + 1;
    // The line is copied first: adding lines may move the array the reference points into.
    const AsmSourceLine source = line;
    AsmSourcefile& lines = expanded_;
    AsmSourceLine& own = lines.AddLine("$" + source.text);
    own.CopyAttributes(source);
    own.directive = true;
    output_.FollowLastLine();
    output_.SetStatementLine(output_.OutputIndex());

    reporter_.ReportMessage({output_.StatementLine(), reporter_.FileIndex(fileName)}, "Jump out of range fixed", 2);

    const auto generate = [this, &lines, number](const std::string& text) {
        AsmSourceLine& added = lines.AddLine(text);
        added.SetFile("", number);
        added.generated = true;
        output_.FollowLastLine();
    };
    std::string label = statement.label;
    if (!label.empty() && label.back() == ':')
        label.pop_back();
    if (!label.empty())
        generate(label);

    const std::string& operand1 = statement.operands[0];
    const std::string& operand2 = statement.operands[1];
    switch (row->id) {
    case IdSjmp:
        generate("\tLJMP\t" + operand1);
        break;
    case IdScall:
        generate("\tLCALL\t" + operand1);
        break;
    case IdDjnz:
        generate("\tDJNZ\t" + operand1 + ",$+2");
        generate("\tSJMP\t$+3");
        generate("\tLJMP\t" + operand2);
        break;
    case IdJrz:
    case IdJrnz:
        generate(std::string("\t") + row->inverse + "\t" + operand1 + ",$+3");
        generate("\tLJMP\t" + operand2);
        break;
    default:
        generate(std::string("\t") + row->inverse + "\t$+3");
        generate("\tLJMP\t" + operand1);
        break;
    }
    return 1;
}

// The preprocessor's jump-fix hook: a line whose jump the fixer rewrote is replaced by the
// rewritten lines.
} // namespace qor
