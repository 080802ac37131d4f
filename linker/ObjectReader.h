// Reads one object file or text library into the link: a file record, the modules taken from
// it with their areas, data, fixups, symbols and debug lines. Format errors are reported with
// file and line and reject the rest of their module; reading always goes on to the end.
#pragma once
#include "linker/LinkContext.h"

#include <string_view>

namespace qor::kyvbind {

// Reader error codes, printed by name.
enum ReaderError : int {
    eNone = 0,
    eInvalidToken = 1,
    eWrongState = 2,
    eDuplicateSymbol = 3,
    eDupModule = 4,
    eSymbolMismatch = 5,
    eExpectedVariant = 6,
    eUnexpectedVariant = 7,
    eDupVariant = 8,
    eVariants = 9,
    eBadOption = 10,
    eByteOffset = 11,
    eSegMismatch = 12,
    eSegFlags = 13,
    eSegBaseMismatch = 14,
    eFixupType = 15,
};
const char* ReaderErrorName(int code);

struct ReadResult {
    bool opened = false; // false: not found, or loaded before
    bool loadedBefore = false;
    Module* modules = nullptr; // chained by nextInFile: linkfirst modules first, others in file order
};

// With `searchFolders` each library folder is tried (folder text + name), then the name alone.
// A file that cannot be opened is left to the caller to report: whether that fails the link
// depends on who named it.
ReadResult ReadObjectFile(LinkContext& ctx, bool searchFolders, std::string_view name);

// Largest area the reader accepts, in words: a bound on the memory one line can ask for.
inline constexpr uint32_t MaxAreaWords = 0x01000000;

} // namespace qor::kyvbind
