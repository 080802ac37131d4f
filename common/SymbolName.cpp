/*
 * Turns a path into an identifier: "img/2x-logo.v2.png" gives "_2x_logo", while a name that is
 * empty or starts with '.' gives the empty text.
 */
#include "common/SymbolName.h"

#include "common/TextHelpers.h"

namespace qor {

std::string SymbolFromFileName(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    std::string symbol;
    symbol.reserve(name.size() + 1);
    if (!name.empty() && IsAsciiDigit(name.front()))
        symbol += '_';
    for (char c : name)
        symbol += IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_' ? c : '_';
    return symbol;
}

} // namespace qor
