// The display formats of a watched value, shared by the watch and symbol lists, the hover tip
// and qordbg-dump: one rule for how a scalar's bits read as a number in each format.
#pragma once
#include "debug/info/DebugTypes.h"

#include <cstdint>
#include <string>

namespace qor {

// The display formats of a list and of an item; Default inherits. The numbers are also the
// format kinds an expression's '#' suffix names (1 signed, 2 unsigned, 3 hex, 4 float).
enum class WatchFormat : int { Default = 0, SignedDecimal = 1, UnsignedDecimal = 2, Hex = 3, Float = 4 };

// The format an expression's '#' suffix asks for; Default for none or an unknown kind.
WatchFormat WatchFormatOfKind(int formatKind);

// A number of `byteWidth` bytes in a resolved format (never Default); `signBits` is the width
// signed decimal extends the sign from, and a bit field has no float form.
std::string FormatWatchNumber(uint32_t value, uint32_t byteWidth, uint32_t signBits, WatchFormat format, bool bitfield);

// The word read for a scalar or bit field of `type` in a resolved format: a bit field is taken
// out of its word first and signs extend from its width; other values from their size.
std::string FormatWatchScalar(uint32_t word, const dbginfo::BaseType& type, WatchFormat format);

} // namespace qor
