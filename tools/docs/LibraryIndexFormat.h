// The layout of a library index file (".lix"), shared by its writer and its readers. All numbers
// are little-endian and all offsets count from the start of the file. A 24-byte header is
// followed by the string area (zero-terminated texts and counted lists; offset 24 is the empty
// text) and the table of 32-byte entries sorted by name.
#pragma once
#include <cstddef>
#include <cstdint>

namespace qor {

enum class LibraryEntryKind : uint16_t {
    Function = 1,
    Group = 3,
    Structure = 4,
    Symbol = 5,
    DocumentationPage = 6,
    PseudoPage = 7,
    Enumeration = 8,
};

namespace lix {

inline constexpr char Magic[4] = {'L', 'i', 'b', 'X'};
inline constexpr uint16_t Version = 0x0110;
inline constexpr uint32_t HeaderSize = 24;

// Header fields.
inline constexpr size_t VersionAt = 4;
inline constexpr size_t HeaderSizeAt = 6;
inline constexpr size_t EntryCountAt = 8;
inline constexpr size_t TableOffsetAt = 12;
inline constexpr size_t AreaLengthAt = 16;

// Entry fields.
inline constexpr uint32_t EntrySize = 32;
inline constexpr size_t NameAt = 0;
inline constexpr size_t TextAt = 4;
inline constexpr size_t ArgumentsAt = 8;
inline constexpr size_t AsmArgumentsAt = 12;
inline constexpr size_t DescriptionAt = 16;
inline constexpr size_t KindAt = 20;
inline constexpr size_t ListAt = 24;
inline constexpr size_t ParentAt = 28;

// A counted list holds 1 to this many text offsets and starts on a multiple of 4.
inline constexpr size_t MaxListItems = 127;

} // namespace lix
} // namespace qor
