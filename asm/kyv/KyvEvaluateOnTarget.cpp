/*
 * Evaluates one expression as a source for the given target would see it, by building an empty
 * source first and then using the parts of that same assembler. The build must come before the
 * evaluation, since it defines the predefined symbols. Relocation and message are read from the
 * evaluator and lexer afterwards.
 */
#include "asm/kyv/KyvEvaluateOnTarget.h"

#include "asm/base/BuildEnvironment.h"
#include "asm/kyv/CAsm16.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvStatementFields.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "common/SequentialFiles.h"

namespace qor {

KyvEvaluation EvaluateOnTarget(BuildEnvironment& environment, const TargetProfile& target, bool genericTarget,
                               const std::string& expression, bool oldSyntax) {
    ProgramSymbolDirectory directory;
    SequentialReadCache cache;
    CAsm16 assembler(environment, directory, target, environment.optionWord, cache);
    assembler.options.genericTarget = genericTarget;
    assembler.LoadKeywordTables();
    // An empty assembly defines what every source starts with: registers and ROM entries.
    AsmSourcefile empty;
    assembler.Build(empty);

    KyvAssemblerParts& parts = assembler.Parts();
    KyvDiagnostics& reporter = *parts.reporter;
    KyvExpressionEvaluator& evaluator = *parts.evaluator;
    KyvStatementLexer& lexer = *parts.lexer;
    // Lines reported by the empty build lie below this count and are skipped when the reports are
    // copied.
    const size_t reportsBefore = reporter.Lines().Count();
    evaluator.SetOldSyntax(oldSyntax);
    std::string statement;
    // The expression is wrapped in a DW statement so that the lexer treats it as an operand;
    // OperandText then takes it out again.
    lexer.ScanLine(statement, " DW " + expression, false, false);

    KyvEvaluation evaluation;
    evaluation.evaluated =
        evaluator.Evaluate(KyvSourceLocation{}, kyv::OperandText(statement), evaluation.value, evaluation.kind, false);
    for (size_t i = reportsBefore; i < reporter.Lines().Count(); ++i)
        evaluation.reports.emplace_back(reporter.Lines()[i]);
    evaluation.relocationName = evaluator.RelocationName();
    evaluation.relocationKind = evaluator.RelocationKind();
    evaluation.statementMessage = lexer.StatementMessage();
    return evaluation;
}

} // namespace qor
