// Trace instrumentation of assembler projects: the statements are the "_2A" symbols of the
// program symbol directory, their call sites placeholder jumps. The driver is copied behind the
// image and every call site becomes a call of it, the statement number in the word before.
#include "debug/trace/QorTrace.h"

#include "asm/object/ProgramSymbolDirectory.h"
#include "buildsys/ProgramImage.h"
#include "common/Numbers.h"
#include "debug/trace/TraceDriver.h"
#include "debug/trace/TracePanesIf.h"

namespace qor {

namespace {

constexpr std::string_view StatementPrefix = "_2A";

bool IsStatementSymbol(const ProgramSymbol& symbol) {
    return symbol.name.starts_with(StatementPrefix);
}

// '_' and two hex digits stand for the character of that code; a '_' with fewer than two
// characters behind it ends the name.
std::string DecodeStatementName(std::string_view name) {
    // For example, "_2Aa_2Es_2012" becomes "*a.s 12".
    std::string text;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '_') {
            text += name[i];
            continue;
        }
        // "ab_4" therefore gives "ab".
        if (i + 2 >= name.size())
            break;
        const int high = HexDigitValue(name[i + 1]);
        const int low = HexDigitValue(name[i + 2]);
        // Without two hex digits behind it the '_' is an ordinary character, and the characters
        // after it are handled in their turn.
        if (high < 0 || low < 0) {
            text += name[i];
            continue;
        }
        text += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return text;
}

// The next blank-separated field; character 31 inside it stands for a blank.
std::string NextField(std::string_view& text) {
    // Two blanks in a row give an empty field, and so does an exhausted text, so missing fields
    // come out empty.
    const size_t end = text.find(' ');
    std::string field(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Replaced after the split, so that a blank inside a file name does not end the field.
    for (char& c : field)
        if (c == 31)
            c = ' ';
    return field;
}

std::string LjmpNotFound(uint32_t address) {
    return "TRACE: LJMP not found at address " + HexString4(address) +
           "\nDo you have a break there? If yes, please remove it and reload.";
}

} // namespace

// False also when there is no symbol directory; InstrumentTrace relies on this before it uses the
// pointer.
bool QorTrace::HasTraceStatements() const {
    if (!program_.symbols)
        return false;
    for (int32_t m = 0; m < program_.symbols->GetModuleCount(); ++m) {
        const ProgramModule* module = program_.symbols->ModuleAt(m).Module();
        for (const ProgramSymbol& symbol : module->Symbols())
            if (IsStatementSymbol(symbol))
                return true;
    }
    return false;
}

// Overwrites two words, the call opcode and the 16-bit target. The low three bits of the far call
// opcode, which hold the upper part of the target, stay 0; that fits because the driver must end
// within the first 65536 words.
bool QorTrace::PatchAssemblerSite(ProgramImage& image, uint32_t address, uint16_t target) {
    if (image.WordAt(address) != PlaceholderJump) {
        Message(LjmpNotFound(address));
        return false;
    }
    image.WordAt(address) = CallOpcode();
    image.WordAt(address + 1) = target;
    return true;
}

// Each entry begins with a line break, so the list can follow directly on a message's colon.
std::string QorTrace::StatementList(int32_t from) const {
    std::string list;
    for (int32_t i = from; i < statements_.Count(); ++i)
        list += "\n" + std::string(statements_[i].file) + "(" + std::to_string(statements_[i].line + 1) + ")";
    return list;
}

// Works in the order the data needs: append the driver, settle the FIFO address, collect the
// statements, then patch their sites. The driver and size checks come before the image is touched;
// a false from the patching steps leaves the driver and the sites already patched in the image.
bool QorTrace::InstrumentTrace(ProgramImage& image) {
    // The state of an earlier program is reset before the early return, so a program without
    // statements ends up with no driver and a hidden tab.
    driverLoaded_ = false;
    panes_.SetTraceDriverLoaded(false, 0);
    fifoAddress_ = 0xFFFF;
    panes_.ShowWatchPaneTraceTab(false);
    if (!HasTraceStatements())
        return true;

    std::optional<std::vector<uint16_t>> driver = program_.cpu ? LoadTraceDriver(*program_.cpu) : std::nullopt;
    // The FifoPage word is written below, so the driver must be long enough to contain it.
    if (!driver || driver->size() <= TraceDriverWord::FifoPage) {
        Message("TRACE: Cannot find matching \"traceAreloc\" (Qorlan internal error)");
        return false;
    }
    const int32_t driverAddress = image.Length();
    const int32_t driverSize = static_cast<int32_t>(driver->size());
    // An end at exactly 65536 is allowed: behind 65000 image words a driver of 536 words fits, one
    // of 537 does not. The sum is made in 64 bits so that it cannot overflow.
    if (int64_t{driverAddress} + driverSize > MaxProgramWords) {
        Message("TRACE: Program memory overflow, cannot trace");
        return false;
    }

    // Where the FIFO is: the program's own, else the one the build placed.
    uint32_t fifo = 0xFFFF;
    int32_t value = 0;
    uint32_t kind = 0;
    std::string sourceName;
    int32_t extra = 0;
    if (program_.symbols->FindSymbol("__trace_fifo", value, kind, sourceName, extra, false))
        fifo = static_cast<uint32_t>(value);
    else if (program_.buildFifoAddress)
        fifo = *program_.buildFifoAddress;
    // The driver holds the FIFO address relative to its own start, modulo 65536. With the driver
    // at 0x1200 and the FIFO at 0x0400 the offset is 0xF200; adding the start again below gives
    // 0x0400.
    const uint16_t offset = static_cast<uint16_t>((fifo & 0xFFFF) - static_cast<uint32_t>(driverAddress));
    const uint16_t page = static_cast<uint16_t>(fifo >> 16);
    (*driver)[TraceDriverWord::FifoOffset] = offset;
    (*driver)[TraceDriverWord::FifoPage] = page;

    // The image must grow before the driver's words are stored behind its old end.
    image.SetSize(driverAddress + driverSize);
    for (int32_t i = 0; i < driverSize; ++i)
        image.WordAt(static_cast<uint32_t>(driverAddress + i)) = (*driver)[static_cast<size_t>(i)];
    driverAddress_ = static_cast<uint32_t>(driverAddress);
    driverLoaded_ = true;
    panes_.SetTraceDriverLoaded(true, driverAddress_);
    panes_.ShowWatchPaneTraceTab(true);
    fifoAddress_ = (uint32_t{page} << 16) | ((driverAddress_ + offset) & 0xFFFF);

    // Needs the FIFO address set just above, and does nothing unless a target is ready.
    WriteControlBit(FifoEnableWatchPane, IsEnableChecked());
    statements_.Clear();
    // Queued lines name their statement by number, and these numbers are about to be given to the
    // new program's statements.
    ClearCapture();

    for (int32_t m = 0; m < program_.symbols->GetModuleCount(); ++m) {
        const ProgramModule* module = program_.symbols->ModuleAt(m).Module();
        for (const ProgramSymbol& symbol : module->Symbols()) {
            if (!IsStatementSymbol(symbol))
                continue;
            const std::string decoded = DecodeStatementName(symbol.name);
            std::string_view rest(decoded);
            rest.remove_prefix(rest.empty() ? 0 : 1);
            const std::string file = NextField(rest);
            const int32_t line = LeadingDecimalClamped(NextField(rest)) - 1;
            const std::string variable = NextField(rest);
            const int32_t count = LeadingDecimalClamped(NextField(rest));
            statements_.Add(file, line, variable, "", rest, static_cast<uint32_t>(symbol.value), count);
        }
    }
    statements_.RebuildIdHash();

    // The statement number travels in the low six bits of the patch word: statements beyond
    // would be taken for others, so they stay unpatched.
    const int32_t patched = std::min(statements_.Count(), AssemblerStatementLimit);
    for (int32_t i = 0; i < patched; ++i) {
        const TraceStatement& statement = statements_[i];
        // Checked before the data word is written, so that the word in front of an unexpected
        // instruction stays as it is.
        if (image.WordAt(statement.address) != PlaceholderJump) {
            Message(LjmpNotFound(statement.address));
            return false;
        }
        // The high byte is the value's byte count. The low byte is the record's statement byte,
        // whose bit 0x40 PutByte reads as the short form. Statement 5 with 2 bytes gives 0x0245.
        image.WordAt(statement.address - 1) =
            static_cast<uint16_t>(((statement.byteCount & 0x7F) << 8) | 0x40 | static_cast<uint16_t>(i));
        PatchAssemblerSite(image, statement.address, static_cast<uint16_t>(driverAddress_));
    }
    // Just a warning: the first 64 statements are patched and the result is still true.
    if (statements_.Count() > AssemblerStatementLimit)
        Message("TRACE: Too many trace statements: " + std::to_string(statements_.Count()) + " Maximum is " +
                std::to_string(AssemblerStatementLimit) +
                "\nThese statements are not traced:" + StatementList(AssemblerStatementLimit));

    // This symbol is optional. Where it exists it must mark a placeholder too, and its call goes
    // to the driver's start plus 2 instead of the start used by the statements.
    if (program_.symbols->FindSymbol("___trace_baselevel_call", value, kind, sourceName, extra, false) &&
        !PatchAssemblerSite(image, static_cast<uint32_t>(value), static_cast<uint16_t>(driverAddress_ + 2)))
        return false;
    return true;
}

} // namespace qor
