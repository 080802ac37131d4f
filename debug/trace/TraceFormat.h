// How a trace record reads in the trace list: a value taken apart by the conversions of the
// statement's format text (bit fields, characters, notes, fixed-point and float numbers,
// pointers), or formatted by its type when the format has none, and the record's time.
#pragma once
#include "debug/trace/TraceStatementTable.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qor {

class ProgramImage;

// Pointer location kinds the map look-up distinguishes.
namespace TracePointerKind {
inline constexpr int ConstData = 2;
inline constexpr int Data = 4;
inline constexpr int Far = 11;
} // namespace TracePointerKind

struct TraceFormatContext {
    // The build pane's hexadecimal box.
    bool hexadecimal = false;
    // "__dp0h" of the map: the page of 16-bit data pointers.
    uint32_t dataPage = 0;
    // The program image the IDE holds, for the strings of %s; may be null.
    const ProgramImage* image = nullptr;
    // The text of the map symbol a pointer of the kind points into; false when none is found.
    std::function<bool(int kind, uint32_t address, std::string& text)> findPointedSymbol;
};

struct TraceEntryTexts {
    std::string text;
    std::string values;
    std::string format;
};

// The three column texts of a value line of the statement.
TraceEntryTexts FormatTraceEntry(const TraceStatement& statement, uint32_t value, const TraceFormatContext& context);

// One converted value: `width` is the conversion's W, `bits` the number of value bits it got,
// `precision` its P (0 without one).
std::string FormatTraceValue(char conversion, int width, uint32_t value, int bits, const TraceStatement& statement,
                             int precision, const TraceFormatContext& context);

// "<flush>" for -1, "...." for other negative times, "s.mmm" from a second on, ".mmm" below;
// always followed by four blanks.
std::string FormatTraceTime(int64_t milliseconds);

// Whether the type text is a pointer to const data: its last 'k' or 'p' is a 'k'.
bool TraceTypeIsPointerToConst(std::string_view type);

} // namespace qor
