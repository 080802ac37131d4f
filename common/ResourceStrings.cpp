// The string table lives in resources/strings.inc as a list of QOR_STRING(id, text)
// entries, turned into a sorted array here; the order is checked while compiling, so a
// look-up is a binary search and a duplicate id cannot slip in.
#include "common/ResourceStrings.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>

namespace qor {
namespace {

struct ResourceString {
    uint32_t id;
    const char* text;
};

constexpr ResourceString StringTable[] = {
#define QOR_STRING(id, text) {id, text},
#include "resources/strings.inc"
#undef QOR_STRING
};

constexpr bool IdsAscending() {
    for (std::size_t i = 1; i < std::size(StringTable); ++i) {
        if (StringTable[i - 1].id >= StringTable[i].id)
            return false;
    }
    return true;
}
static_assert(IdsAscending(), "resources/strings.inc: ids must be unique and in ascending order");

} // namespace

bool LoadResString(uint32_t id, std::string& out) {
    auto entry = std::lower_bound(std::begin(StringTable), std::end(StringTable), id,
                                  [](const ResourceString& s, uint32_t wanted) { return s.id < wanted; });
    if (entry != std::end(StringTable) && entry->id == id) {
        out = entry->text;
        return true;
    }
    out = "No String for " + std::to_string(id);
    return false;
}

namespace {

int FormatInto(char* buffer, size_t size, const char* format, va_list arguments) {
    const int length = std::vsnprintf(buffer, size, format, arguments);
    if (length < 0 || length >= static_cast<int>(size)) {
        buffer[0] = '\0';
        return -1;
    }
    return length;
}

} // namespace

int FormatToBuffer128(char (&buffer)[128], const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int length = FormatInto(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return length;
}

int FormatToBuffer(char (&buffer)[1024], const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int length = FormatInto(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return length;
}

} // namespace qor
