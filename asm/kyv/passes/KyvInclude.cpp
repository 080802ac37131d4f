// $INCLUDE: the named file is found (KyvIncludeFiles: once per folder and name in a run) and
// preprocessed by a nested call in the includer's scope. A file found nowhere stops the
// assembly: nothing after it could be assembled correctly.
#include "asm/kyv/passes/KyvPreprocessor.h"

#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "common/AsmSourcefile.h"
#include "common/Paths.h"

namespace qor {

bool KyvPreprocessor::IncludeFile(const KyvSourceLocation& at, const PreprocessStatement& statement,
                                  const AsmSourceLine& line, const std::string& passThrough, PreprocessScope& scope) {
    // The name keeps its case: lex the raw line again with case kept.
    const bool savedCase = switches_.keepCase;
    switches_.keepCase = true;
    std::string scanned;
    lexer_.ScanLine(scanned, line.text, false, true);
    switches_.keepCase = savedCase;
    PreprocessStatement raw;
    SplitForDispatch(scanned, raw);
    std::string cleaned;
    for (char c : raw.operation) {
        if (c == '(' || c == ')' || c == '"' || c == '\'')
            continue;
        cleaned += c == '/' ? '\\' : c;
    }

    const KyvIncludeFiles::Found* found = includeFiles_.Find(cleaned, PathDirectory(fileName_), options_.sourceFolder);
    if (!found) {
        reporter_.ReportError(at, statement.operation + ": Cannot find include file, Kyv assembly stopped");
        --depth_;
        stopped_ = true;
        return false;
    }

    const size_t level = static_cast<size_t>(depth_);
    if (includeLines_.size() <= level)
        includeLines_.resize(level + 1);
    if (!includeLines_[level])
        includeLines_[level] = std::make_unique<AsmSourcefile>();
    AsmSourcefile& included = *includeLines_[level];
    included.RemoveAll();
    found->file->Read(included);
    const std::string includer = fileName_;
    std::string nested;
    PreprocessLines(nested, included, found->path, passThrough, std::string(), &scope, false);
    foldArmed_ = foldAtReturn_;
    ReturnToIncluder(includer);
    return true;
}

} // namespace qor
