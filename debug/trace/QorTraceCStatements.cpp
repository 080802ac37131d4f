// Trace statements of C projects: the compiler describes each one as an annotated global of the
// debug information, and the linked program already holds the run time's trace entries. Each
// call site gets its statement number in the data word before it and, for statements whose
// record length follows from the type, the entry variant of the value's type.
#include "debug/trace/QorTrace.h"

#include "buildsys/ProgramImage.h"
#include "common/Numbers.h"
#include "debug/info/DebugInfo.h"
#include "debug/info/DebugTypes.h"

namespace qor {

namespace {

constexpr uint16_t UnpatchedDataWord = 0xFFFF;

std::string TypeTextOf(const dbginfo::AnnotatedGlobal& global) {
    if (global.text == "$")
        return "$";
    if (global.text == "nil")
        return global.text;
    std::string code;
    dbginfo::FormatTypeCode(code, dbginfo::SkipConstTypes(global.type));
    return code;
}

// Which of the run time's entries a statement calls: 0 plain, 1 long, 2 const pointer, 3 both;
// text statements take 2.
uint32_t EntryVariant(std::string_view variable, std::string_view type) {
    if (variable == "nil" || type.empty())
        return 0;
    if (type == "$")
        return 2;
    uint32_t variant = (type.back() == 'l' || type.back() == 'L') ? 1 : 0;
    if (TraceTypeIsPointerToConst(type))
        variant += 2;
    return variant;
}

std::string Mismatch(uint32_t address, uint32_t expected, uint32_t read) {
    return "TRACE: adr= " + HexString4(address & 0xFFFF) + " expected= " + HexString4(expected & 0xFFFF) +
           " read= " + HexString4(read & 0xFFFF);
}

} // namespace

bool QorTrace::BuildTraceStatements(ProgramImage& image) {
    error_.clear();
    if (!program_.buildUsesTrace)
        return true;
    statements_.Clear();
    if (program_.debugInfo) {
        for (const dbginfo::AnnotatedGlobal& global : program_.debugInfo->AnnotatedGlobals())
            statements_.Add(global.fileName, global.line, global.text, TypeTextOf(global), global.format,
                            static_cast<uint32_t>(global.address), global.shortForm ? -1 : global.count);
    }
    statements_.RebuildIdHash();

    const int32_t limit = program_.cProject ? CStatementLimit : AssemblerStatementLimit;
    if (statements_.Count() > limit)
        Message("Too many trace entries: " + std::to_string(statements_.Count()) + " Maximum is " +
                std::to_string(limit) + "\nTrace output may be corrupted");

    const TraceSymbolRecord symbols = ReadTraceSymbols(program_.mapText);
    if (symbols.dataPage != MissingTraceSymbol)
        format_.dataPage = symbols.dataPage & 0xFFFF;
    // The map's five digits carry the FIFO's page in the high half; a FIFO in the data area lists
    // its address within the page only, and the library reaches it through the data page (__dp0h).
    if (symbols.fifo != MissingTraceSymbol)
        fifoAddress_ = symbols.fifo > 0xFFFF || symbols.dataPage == MissingTraceSymbol
                           ? symbols.fifo
                           : ((symbols.dataPage & 0xFFFF) << 16) | symbols.fifo;

    const uint16_t opcode = CallOpcode();
    const uint16_t mask = CallMask();
    // Statement numbers beyond the limit would not fit the data word; they stay unpatched.
    const int32_t patched = std::min(statements_.Count(), limit);
    for (int32_t i = 0; i < patched; ++i) {
        const TraceStatement& statement = statements_[i];
        const uint32_t a = statement.address;
        const uint16_t call = image.WordAt(a);
        if ((call & mask) != opcode) {
            error_ = Mismatch(a, opcode, call);
            return false;
        }
        uint16_t& data = image.WordAt(a - 1);
        if (statement.byteCount < 0) {
            const uint32_t target = (uint32_t{static_cast<uint16_t>(call & ~mask)} << 16) | image.WordAt(a + 1);
            if (!symbols.IsEntry(target)) {
                error_ = Mismatch(a + 1, symbols.entryC, image.WordAt(a + 1));
                return false;
            }
            if (data != UnpatchedDataWord) {
                error_ = Mismatch(a - 1, UnpatchedDataWord, data);
                return false;
            }
            image.WordAt(a + 1) = static_cast<uint16_t>(target + 2 * EntryVariant(statement.variable, statement.type));
            data = static_cast<uint16_t>(i);
        } else {
            const uint16_t expected = static_cast<uint16_t>((statement.byteCount & 0x7F) << 8);
            if (data != expected) {
                error_ = Mismatch(a - 1, expected, data);
                return false;
            }
            data = static_cast<uint16_t>((statement.byteCount << 8) | i);
        }
    }
    return true;
}

} // namespace qor
