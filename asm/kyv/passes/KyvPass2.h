// Pass 2 of the Kyv assembler, line by line: each statement is split again, in the order pass
// 1 saw it (read from a copy of the line's text where pass 1 found the line to be its own words,
// scanned again otherwise), and emits its words, object records and listing lines; labels go to the
// program symbol directory. Instructions go to the encoder; the statements that are
// not instructions are handled here.
#pragma once
#include "asm/kyv/front/KyvSourceLocation.h"
#include "asm/kyv/front/KyvStatementFields.h"
#include "common/ReplacingFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct KyvChipState;
struct KyvModuleSwitches;
struct KyvPassPosition;
struct Asm16Options;
class KyvDiagnostics;
class AsmSourcefile;
class KyvStatementLexer;
class KyvExpressionEvaluator;
class KyvSymbolTable;
class AsmSourceLine;
class EmbeddedFileList;
class KeywordTrie;
class KyvEncoder;
class KyvPass1;
class KyvSegments;
class KyvSegmentsHost;
class KyvWordEmitter;
class KyvWyxInclusion;
struct KyvPassParts;
struct KyvRunInputs;
struct KyvRunParts;
struct LocalVariableTable;

// The state pass 2 keeps from line to line; a fresh run starts from the default.
struct Pass2State {
    std::vector<std::string> areaStack;
    bool xdataPageZero = true;
    // The C export file, held open from its CEXPORTFILE to the end of the pass, and the lines
    // that a failed write has not added to it yet.
    AppendingFile cExport;
    std::string cExportPending;
    // The compiler-output mode word as the build set it, before any $JUMPFIX of the source.
    std::optional<int32_t> buildJumpFix;
};

class KyvPass2 {
public:
    KyvPass2(const KyvRunParts& parts, const KyvPassParts& passParts, KyvPass1& pass1);

    // Emits the words, object records and listing lines of one statement (the first line
    // starts the pass).
    void Line(int32_t lineIndex);
    // After the last line: the C export file is closed.
    void End();

private:
    void Begin();
    void DirectiveLine(const std::string& scanned, const std::string& word, const std::string& parameter,
                       const AsmSourceLine& line);
    void Dot(std::string_view operation, const AsmSourceLine& line);
    void EquSet(int code, const std::string& label, const std::string& operand, const std::string& text);
    void Statement(int code, const std::string& scanned, const std::string& operand1, const std::string& operand2,
                   const AsmSourceLine& line);
    void Ds(const std::string& operand, const std::string& text);
    void Org(const std::string& operand, const std::string& text);
    void Db(const std::string& scanned, const std::string& text);
    void Data(bool doubleWords, const std::string& scanned, const std::string& text);
    void Fatal(const AsmSourceLine& line);
    void Align(const std::string& operand1, const std::string& operand2);
    void CExportFile(const std::string& operand, const std::string& text);
    void CExport(const std::string& scanned, const std::string& text);
    // Adds a label of the current module to the program symbol directory when it is defined.
    void AddDirectoryLabel(std::string_view name, const AsmSourceLine& line);

    KyvChipState& chip_;
    KyvModuleSwitches& switches_;
    KyvPassPosition& position_;
    KyvRunInputs& inputs_;
    const KeywordTrie& keywords_;
    Asm16Options& options_;
    KyvDiagnostics& reporter_;
    AsmSourcefile& expanded_;
    KyvStatementLexer& lexer_;
    KyvExpressionEvaluator& evaluator_;
    KyvSymbolTable& symbols_;
    KyvSegments& segments_;
    KyvSegmentsHost& segmentSwitch_;
    KyvWordEmitter& words_;
    // The buffer the listing lines of data words are composed in.
    std::string& listingBuffer_;
    KyvEncoder& encoder_;
    KyvWyxInclusion& wyx_;
    EmbeddedFileList& embedded_;
    LocalVariableTable& locals_;
    KyvPass1& pass1_;
    Pass2State state_;
    // Where the statement being read is: its reports name it. The file index is set where a line
    // names its file and holds for the lines after it.
    KyvSourceLocation at_;
    // The statement being read, kept from line to line for its buffers.
    kyv::ScannedStatement statement_;
    // The operation of a statement pass 1 sized long, with the long form's suffix.
    std::string longOperation_;
    // The line's text as the encoder and the fields read it. Notes attached to the line move a
    // short text out of the line object, and notes dropped move it back, so nothing may point
    // into the line itself while its statement can still report.
    std::string lineText_;
};

} // namespace qor
