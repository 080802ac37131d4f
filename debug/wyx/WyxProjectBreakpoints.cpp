// The store's breakpoints to and from the project file's records.
#include "debug/wyx/WyxProjectBreakpoints.h"

#include "common/Numbers.h"
#include "debug/wyx/WyxBreakpointStore.h"

namespace qor::wyx {

// Converts breakpoints between the store and project records, one record at a time on loading and
// all programs at once on saving. In both directions the record's savedWord field carries the
// listing line, not a program word. An unknown program gives false with an empty message, while a
// skipped record also explains itself.
bool AddProjectWyxBreakpoint(WyxBreakpointStore& store, const qor::WyxBreakpoint& record, std::string& message) {
    message.clear();
    WyxProgram* program = store.FindProgram(record.program);
    if (program == nullptr)
        return false;
    if (record.address == UnknownValueSigned || record.line == UnknownValueSigned ||
        record.savedWord == UnknownValueSigned) {
        message = "[WYXBREAKPOINTS]: a breakpoint of " + record.program +
                  " is skipped: its address, source line or listing line is missing";
        return false;
    }
    // The list is completed before the store is touched, so a rejected name leaves no partial
    // breakpoint behind.
    StringList files;
    for (const std::string& file : record.files) {
        if (!files.Append(file)) {
            message = "[WYXBREAKPOINTS]: a breakpoint of " + record.program + " is skipped: a file name is too long";
            return false;
        }
    }
    program->AddBreakpoint(files, record.line, record.savedWord, record.address);
    return true;
}

// Records come out in program order, then by ascending address.
std::vector<qor::WyxBreakpoint> ProjectWyxBreakpoints(const WyxBreakpointStore& store) {
    std::vector<qor::WyxBreakpoint> records;
    for (const auto& program : store.Programs()) {
        for (const WyxBreakpoint& breakpoint : program->Breakpoints()) {
            qor::WyxBreakpoint& record = records.emplace_back();
            record.program = program->Name();
            record.files = breakpoint.files.Items();
            record.address = breakpoint.address;
            record.line = breakpoint.sourceLine;
            record.savedWord = breakpoint.listingLine;
        }
    }
    return records;
}

} // namespace qor::wyx
