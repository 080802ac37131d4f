// The Wyx preprocessor: lays out the Wyx source line by line into the line array that the
// passes read, with included files, the taken branches of conditional blocks and the
// iterations of $DO loops, each line carrying its line marker (file, line number, flags).
// It runs the directives that steer it and defines EQU and SET symbols early, so that
// conditions can use them. The macro language it owns takes the statements that belong to it.
#pragma once
#include "asm/wyx/front/WyxSourceLocation.h"
#include "asm/wyx/passes/WyxMacroLanguage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

class BuildEnvironment;
class SequentialReadCache;
class WyxAssemblerLink;
class WyxDiagnostics;
class WyxIncluder;
class WyxSymbolTable;
struct WyxLineArray;
class PreprocessScope;
struct WyxPreprocessCall;
struct WyxStatement;

// What the preprocessor reads and writes of its run: the evaluator and state behind the link,
// the line array, the including assembly, the symbols and reporters, the build's environment
// and read cache, and what the including assembly gave the program (its name, source lines and
// defines) with the macro debug level that $DEBUG sets.
struct WyxPreprocessorParts {
    WyxAssemblerLink& link;
    WyxLineArray& lines;
    const WyxIncluder& includer;
    WyxSymbolTable& symbols;
    WyxDiagnostics& diagnostics;
    BuildEnvironment& environment;
    SequentialReadCache& readCache;
    std::string& programName;
    std::vector<std::string>& sourceLines;
    const std::vector<std::string>& defines;
    int32_t& macroDebugLevel;
};

class WyxPreprocessor {
public:
    explicit WyxPreprocessor(const WyxPreprocessorParts& parts);

    // Writes the line array from the source lines, each line with its file and line items.
    void Preprocess(const std::string& fileName);
    // The preprocessor over lines that carry their markers (macro bodies, the expand property),
    // attached to the scope of a running call.
    std::string PreprocessMacroLines(const std::vector<std::string>& lines, const std::string& passThrough,
                                     const std::string& arguments, PreprocessScope* scope, bool newScope);
    // Conditional blocks: collects the block that the statement open opens at input line
    // openIndex into collected (the taken branch as it is, the rest as comments) and returns
    // the index of its closing line (or the number of lines when it has none). The statement is
    // at the location: the problems of the block are reported there, as its lines are not yet
    // in the line array.
    size_t CollectConditionalBlock(const WyxSourceLocation& at, WyxPreprocessCall& call, const WyxStatement& open,
                                   const std::vector<std::string>& input, size_t openIndex,
                                   std::vector<std::string>& collected, bool openIsMacroLine);

    // The start of a run: no macros, $NOLIST IF off.
    void Clear();
    bool NoListConditionals() const { return noListConditionals_; }
    // Nested loops multiply their iterations; the line array must stay within memory.
    void SetLineLimit(size_t count) { maxOutputLines_ = count; }

private:
    // The location of the last line written, in the file being read: where a report of a whole
    // call goes (a call nested too deep, a source laid out too long, a $DO left open at its end,
    // a predefined symbol refused).
    WyxSourceLocation LastWrittenLine() const;
    // One (nested) run over input lines: the main source (file name given, no parent), an
    // include file, a taken conditional branch or a macro body. Gives the run's result
    // ("%nil%" unless a $RETURN or an ERROR of a macro body set one).
    std::string PreprocessLines(const std::vector<std::string>& input, const std::string& fileName,
                                const std::string& passThrough, WyxPreprocessCall* parent,
                                const std::string& argumentText, bool newScope);
    void DefinePredefinedSymbols(WyxPreprocessCall& call);
    // The statements of these are at the location, where they report.
    void LoopEnd(const WyxSourceLocation& at, WyxPreprocessCall& call, const WyxStatement& statement, size_t& i);
    // False when the file cannot be found: the assembly stops.
    bool IncludeFile(const WyxSourceLocation& at, WyxPreprocessCall& call, const std::string& line);
    bool OpeningCondition(const WyxSourceLocation& at, WyxPreprocessCall& call, const WyxStatement& statement,
                          bool macroLine);
    // The condition of a $ELSIF/$ELIF line (prepared statement text) as its 1.23 word: not 0
    // is true.
    int32_t ElsifCondition(const WyxSourceLocation& at, const std::string& statement, bool macroLine);
    bool TextCondition(const WyxSourceLocation& at, const std::string& condition, bool quotedTest, bool macroLine,
                       const std::string& notValue, bool& decided);

    WyxAssemblerLink& link_;
    WyxLineArray& lines_;
    WyxSymbolTable& symbols_;
    WyxDiagnostics& diagnostics_;
    BuildEnvironment& environment_;
    SequentialReadCache& readCache_;
    std::vector<std::string>& sourceLines_;
    const std::vector<std::string>& defines_;
    int32_t& macroDebugLevel_;
    WyxMacroLanguage macros_;
    size_t maxOutputLines_ = size_t{1} << 20;
    int32_t depth_ = 0;
    bool stopped_ = false;
    bool fileChanged_ = false;
    int32_t outputIndex_ = -1;
    bool noListConditionals_ = false;
    // The run that is laying out lines now (null outside the preprocessor).
    WyxPreprocessCall* currentCall_ = nullptr;
};

} // namespace qor
