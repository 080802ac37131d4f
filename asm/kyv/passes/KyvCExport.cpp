// The C export file of an absolute assembly: CEXPORTFILE names it and creates it empty (through
// a temporary file, so a failure leaves the previous file as it was), each CEXPORT adds
// "#define name value" lines at its end, through the file held open until the pass ends. A write
// that fails takes off what it added: the file never holds half a line.
#include "asm/kyv/passes/KyvPass2.h"

#include "asm/base/SymbolHashMap.h"
#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KyvChipState.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvStatementFields.h"
#include "asm/kyv/front/KyvWordEmitter.h"
#include "common/AsmSourcefile.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/ReplacingFile.h"
#include "common/SequentialFiles.h"

namespace qor {

void KyvPass2::CExportFile(const std::string& operand, const std::string& text) {
    // The lexer turns a quoted name into its hex-pair form; the file is the name inside the
    // quotes.
    std::string written = operand;
    if (IsQuotedLiteral(operand) && !QuotedHexToBytes(operand, written))
        written.clear();
    if (switches_.relocatable || chip_.rejectsCSupport) {
        reporter_.ReportError(at_, "CEXPORTFILE requires absolute addresses and C support");
    } else if (written.empty()) {
        reporter_.ReportError(at_, "Missing argument");
    } else if (state_.cExport.IsOpen()) {
        reporter_.ReportError(at_, "File already opened");
    } else {
        const std::string name = PathIsAbsolute(written) ? written : options_.sourceFolder + written;
        const std::string path = PathToFileSystem(name);
        // A zero byte would cut the name short at the file system: that file is not the one
        // named. The message shows it as \0.
        const bool zeroByte = name.find('\0') != std::string::npos;
        if (zeroByte || !ReplaceFileContents(path, std::string_view()) || !state_.cExport.Open(path)) {
            std::string shown;
            for (char c : name)
                shown += c == '\0' ? std::string("\\0") : std::string(1, c);
            reporter_.ReportError(at_, shown + ": Cannot create file");
        } else {
            state_.cExportPending.clear();
        }
    }
    words_.ListText(at_, text);
}

void KyvPass2::CExport(const std::string& scanned, const std::string& text) {
    const std::string all = kyv::OperandText(scanned);
    if (all.empty())
        reporter_.ReportError(at_, "Missing argument");
    std::string_view rest = all;
    bool written = false;
    while (!all.empty()) {
        std::string operand;
        const bool more = rest.find(',') != std::string_view::npos;
        rest = kyv::NextOperand(rest, operand);
        int32_t value = 0;
        uint32_t flags = 1;
        if (!evaluator_.EvaluateScanned(at_, operand, value, flags)) {
            reporter_.ReportError(at_, operand + ": Argument does not resolve to value");
        } else if (!state_.cExport.IsOpen()) {
            reporter_.ReportError(at_, "Cannot write to file");
        } else {
            state_.cExportPending += "#define " + operand + " " + IntToString(value) + "\n";
            written = true;
        }
        if (!more)
            break;
    }
    // The statement's lines go to the end of the file at once, so that the file is whole after
    // each statement, and lines a failed write could not add go with the next statement's.
    // Writing the whole file again for each statement cost time in the square of their count.
    if (written) {
        if (state_.cExport.Append(state_.cExportPending))
            state_.cExportPending.clear();
        else
            reporter_.ReportError(at_, "Cannot write to file");
    }
    words_.ListText(at_, text);
}

void KyvPass2::End() {
    if (!state_.cExport.Close())
        reporter_.ReportError(at_, "Cannot write to file");
}

} // namespace qor
