// The lines of the text relocatable object file (docs/formats/object-file.md), each built
// from its fields. The writer of the assembler composes its object text from these; keeping
// the exact spelling in one place lets a reader's tests share it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

// Bits of the flag word that pass 2 gives with every emitted word.
namespace WordFlag {
inline constexpr uint32_t NoRelocation = 0x1;
inline constexpr uint32_t External = 0x4;
inline constexpr uint32_t ScaleMask = 0x0F00;       // multiply by (n + 1)
inline constexpr uint32_t AlternativeKind = 0x1000; // negated reference (S/B); with FarPart: the low word
inline constexpr uint32_t WidthMask = 0x6000;       // W, D, B, L
inline constexpr int WidthShift = 13;
inline constexpr uint32_t FarPart = 0x8000; // a half of a far address (*S high word, *O low word)
} // namespace WordFlag

namespace ObjectRecord {

// Sizes and S definition values in this many digits until they need more.
inline constexpr uint32_t LargeAreaSize = 0xFC00;
// The largest word address of a V record (six hex digits of byte address) and of a T record.
inline constexpr uint32_t VAddressLimit = 0x800000;
inline constexpr uint32_t TAddressLimit = 0x8000;
// Flag values of the A record.
inline constexpr uint32_t AreaFlagsRam = 0x20;
inline constexpr uint32_t AreaFlagsConstant = 0x80;

std::string Header(uint32_t areaCount, uint32_t globalSymbolCount);
// The source name with every blank as '?', and the variant condition when there is one.
std::string Module(std::string_view sourceName, std::string_view variant);
std::string Reference(std::string_view name);
// value is the symbol's word address.
std::string Definition(std::string_view name, uint32_t wordAddress);
// origin < 0: no "org" part.
std::string Area(std::string_view name, uint32_t sizeWords, uint32_t flags, int32_t origin);

// The width letter of a relocation: W, D, B or L.
char WidthLetter(uint32_t flags);
// " *O", " *S", " *0n" or empty.
std::string VScale(uint32_t flags);
// " *" and the scale byte (flags bits 8-11 and 15), or empty.
std::string UScale(uint32_t flags);
// wordAddress must be below VAddressLimit.
std::string VData(uint32_t areaIndex, uint32_t wordAddress, uint32_t word);
// " R" / " S" (external) or " A" / " B" (area-relative), the width letter and the index.
std::string VRelocation(bool external, uint32_t flags, uint32_t index);
// wordAddress must be below TAddressLimit.
std::string TData(uint32_t wordAddress, uint32_t word);
std::string UArea(uint32_t areaIndex);
// The U record with its relocation entry (code 0x17 area-relative, 0x57 external).
std::string URelocated(uint32_t areaIndex, bool external, uint32_t index, uint32_t flags);

} // namespace ObjectRecord
} // namespace qor
