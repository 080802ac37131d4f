// The value column of a watch or symbol list: numbers in the five display formats, pointers
// with their page and what they point to, arrays and structures by where they lie. A value
// that cannot be read says so instead of showing a number that could pass for data.
#pragma once
#include "debugviews/WatchItems.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

// An item without a location (not parsed, not valid in this scope).
inline constexpr std::string_view WatchNoLocationText = "<NoAddress>";
// The target did not answer the read.
inline constexpr std::string_view WatchReadFailedText = "<read failed>";
// An array or structure whose location does not resolve to an address.
inline constexpr std::string_view WatchNoAddressText = "<no address>";

// The format an item shows in: its own or its nearest ancestor's, else the list's. The list's
// Unsigned Decimal means decimal by type there (unsigned types unsigned, others signed), while an
// item's own choice of it means unsigned.
WatchFormat EffectiveWatchFormat(const WatchItem& item, WatchFormat listFormat);

// Reads what the item's value needs (once until its mark is released) and formats it.
std::string WatchValueText(WatchItem& item, WatchEnvironment& env, WatchFormat listFormat);

} // namespace qor
