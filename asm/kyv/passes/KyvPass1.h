// Pass 1 of the Kyv assembler: every line of the expanded source once, in order. It defines
// the symbols a line introduces and advances the location counter by exactly the words pass 2
// will emit for it (the instruction sizes are shared, KyvStatementSize.cpp); an instruction that
// pass 1 had to size long is marked so pass 2 encodes it long as well.
#pragma once
#include "asm/kyv/front/KyvPreprocess.h"
#include "asm/kyv/front/KyvSourceLocation.h"
#include "asm/kyv/front/KyvStatementFields.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct KyvChipState;
struct KyvModuleSwitches;
struct KyvPassPosition;
class KeywordTrie;
struct Asm16Options;
class KyvDiagnostics;
class AsmSourcefile;
class KyvStatementLexer;
class KyvExpressionEvaluator;
class KyvSymbolTable;
class KyvDebugRecords;
class AsmSourceLine;
struct Asm16Instruction;
class KyvCodeImage;
class KyvEncoder;
class KyvWordEmitter;
class KyvSegments;
class KyvSegmentsHost;
class KyvWyxInclusion;
class EmbeddedFileList;
struct KyvPassParts;
struct KyvRunParts;
struct TraceFifoState;

class KyvPass1 {
public:
    KyvPass1(const KyvRunParts& parts, const KyvPassParts& passParts);

    // Pass 1 runs once after each preprocessing: its state starts with the preprocessor's.
    void Reset();
    // The start of the pass, once the source is preprocessed: the counters of the segments,
    // the XDATA symbols of the chip and, in a relocatable run, the first area.
    void Begin();
    // Defines and sizes one statement; nonzero when it takes its long form.
    int Statement(int32_t lineIndex);
    // Whether this run's pass 1 found the line to be its own words (kyv::SplitSourceWords),
    // in the case mode still in force: in another the scan would give other fields.
    bool IsOwnWords(int32_t lineIndex) const;
    // .area of compiler output (a debug directive line of pass 1).
    void Area(const std::string& rawText);

    // The parameters and locals of the open XFUNC as this pass entered them.
    const LocalVariableTable& Locals() const { return locals_; }
    // Enters a local variable of the open XFUNC; returns its size in words. The preprocessor
    // enters them for the expansions of its body, each pass again for its statements, the
    // encoder substitutes them.
    int32_t EnterLocalVariable(const std::string& name, const std::string& type, int32_t offset);

private:
    void DefineLabel(std::string label, std::string_view mnemonic, const std::string& operandText,
                     const std::string& rawText);
    void Equ(const std::string& label, const std::string& operand1, const std::string& operand2);
    void Org(const std::string& label, const std::string& operand1);
    void Public(const std::string& label, const std::string& operandText);
    void Extrn(const std::string& label, const std::string& operandText);
    void Symbol(const std::string& label, const AsmSourceLine& line);
    void Ds(const std::string& operand1);
    void Db(const std::string& operandText);
    void DataWords(bool doubleWords, int32_t operandCount, int32_t fileLine);
    void End();
    void Xfunc(const std::string& label, bool isXfunc, const AsmSourceLine& line);
    void Lfunc(const AsmSourceLine& line);
    void Local(const AsmSourceLine& line);
    void Endfunc(const AsmSourceLine& line);
    void Fatal(const AsmSourceLine& line);
    void Align(const std::string& operand1, const std::string& operand2);
    void NoteWords(int32_t lineIndex, bool words);
    // The records of the statement's mnemonic on the chip class (empty when it is none).
    using InstructionForms = std::span<const Asm16Instruction* const>;
    // Sizes the instruction of the statement being read.
    int Instruction(std::string_view mnemonic, InstructionForms forms, int32_t fileLine);
    // The statements of the line being read that are not instructions, read from their fields as
    // strings; true when the line was one. Those that define or declare symbols (their label is no
    // location) and the dot directives come before the label; those that take room or switch
    // segments, areas and functions after it.
    bool SymbolDirective(int code, bool dot, const AsmSourceLine& line);
    bool LocationDirective(int code, const AsmSourceLine& line);
    void Embed(const std::string& scannedText);
    void IncludeWyx(const std::string& word, const AsmSourceLine& line);
    void CheckCCall(std::string_view mnemonic);
    // The debug directives of compiler output.
    void DotDirective(const AsmSourceLine& line);

    KyvChipState& chip_;
    KyvModuleSwitches& switches_;
    KyvPassPosition& position_;
    const KeywordTrie& keywords_;
    Asm16Options& options_;
    KyvDiagnostics& reporter_;
    AsmSourcefile& expanded_;
    KyvStatementLexer& lexer_;
    KyvExpressionEvaluator& evaluator_;
    KyvSymbolTable& symbols_;
    KyvDebugRecords& debugRecords_;
    KyvSegments& segments_;
    KyvSegmentsHost& segmentSwitch_;
    KyvWordEmitter& output_;
    KyvEncoder& encoder_;
    KyvWyxInclusion& wyx_;
    EmbeddedFileList& embedded_;
    LocalVariableTable& locals_;
    const TraceFifoState& traceFifo_;
    std::string fileName_;
    // Where the statement being read is: its reports name it, whatever the run reads meanwhile.
    // The file index is set where a line names its file and holds for the lines after it.
    KyvSourceLocation at_;
    // The statement being read, kept from line to line for its buffers.
    kyv::ScannedStatement statement_;
    // The operation of the statement upper-cased, where the assembly keeps case.
    std::string upperOperation_;
    // Which lines read so far are their own words, and the case mode they were read in.
    std::vector<bool> words_;
    bool wordsKeepCase_ = false;
};

} // namespace qor
