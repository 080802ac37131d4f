// The jump fixer as the preprocessor offers it each line: whether it may take a line over at all
// (while it may not, a line no other feature acts on is copied without being offered), and the
// offer itself, true when it wrote the line in its long form. The run's steps answer, which a
// test may replace.
#pragma once

namespace qor {

class AsmSourceLine;
struct PreprocessStatement;

class KyvJumpFixer {
public:
    virtual ~KyvJumpFixer() = default;

    virtual bool FixesJumps() = 0;
    virtual bool FixJumpLine(const AsmSourceLine& line, const PreprocessStatement& statement) = 0;

protected:
    KyvJumpFixer() = default;
    KyvJumpFixer(const KyvJumpFixer&) = default;
    KyvJumpFixer& operator=(const KyvJumpFixer&) = default;
};

} // namespace qor
