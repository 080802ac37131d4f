// Every read goes through one bounds-checked accessor over the file's bytes, so that no
// count, offset or length taken from the file can reach past its end.
#include "glyphkiln/TtfNameTable.h"

#include "common/Windows1252.h"

#include <cstdint>

namespace qor::glyphkiln {

namespace {

// Reads big-endian numbers from a view of the file, without copying it, so the bytes must outlive
// this object. Only Holds checks the bounds; the reading methods rely on it having been asked.
class BigEndianBytes {
public:
    explicit BigEndianBytes(std::string_view bytes) : bytes_(bytes) {}

    bool Holds(uint64_t offset, uint64_t length) const {
        // Subtracting instead of adding offset and length keeps a huge offset from wrapping round,
        // and the first test keeps the subtraction from going below 0. In 100 bytes, offset 98
        // holds a length of 2, offset 99 does not.
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }
    // Callers check Holds(offset, 2 or 4) first.
    uint16_t U16(size_t offset) const { return static_cast<uint16_t>(Byte(offset) << 8 | Byte(offset + 1)); }
    uint32_t U32(size_t offset) const { return static_cast<uint32_t>(U16(offset)) << 16 | U16(offset + 2); }
    uint8_t Byte(size_t offset) const { return static_cast<uint8_t>(bytes_[offset]); }

private:
    std::string_view bytes_;
};

enum Platform : uint16_t { Macintosh = 1, Windows = 3 };
constexpr uint16_t MacRomanEncoding = 0;
constexpr uint16_t WindowsUnicodeBmpEncoding = 1;
constexpr uint16_t FamilyNameId = 1;

// Searches the code page backwards, from character to code. It starts at 1, so no character turns
// into a zero byte, and one without a code becomes a question mark.
char Windows1252Of(char32_t character) {
    for (int code = 1; code < 256; ++code) {
        if (Windows1252ToUnicode(static_cast<uint8_t>(code)) == character) {
            return static_cast<char>(code);
        }
    }
    return '?';
}

std::string MacRomanName(const BigEndianBytes& bytes, size_t offset, size_t length) {
    std::string name;
    for (size_t i = 0; i < length && name.size() < MaxFamilyNameLength; ++i) {
        const uint8_t byte = bytes.Byte(offset + i);
        if (byte == 0) {
            break;
        }
        name += static_cast<char>(byte);
    }
    return name;
}

std::string WindowsUnicodeName(const BigEndianBytes& bytes, size_t offset, size_t length) {
    std::string name;
    // Units are two bytes, and i + 1 < length leaves an odd last byte unread: a length of 5 gives
    // two units.
    for (size_t i = 0; i + 1 < length && name.size() < MaxFamilyNameLength; i += 2) {
        const uint16_t unit = bytes.U16(offset + i);
        if (unit == 0) {
            break;
        }
        // A surrogate half stands for a character beyond any single-byte set.
        name += unit >= 0xD800 && unit <= 0xDFFF ? '?' : Windows1252Of(unit);
    }
    return name;
}

} // namespace

// Follows the file from its header through the table directory to the name table, then picks a
// family name from the records. A Macintosh name is returned as soon as it is met; a Windows name
// is only remembered and used when the records end without one.
std::optional<std::string> ReadTtfFamilyName(std::string_view file, std::string& error) {
    const BigEndianBytes bytes(file);
    // The 12 bytes cover the table count read below as well as the header's first four.
    if (!bytes.Holds(0, 12) || !((bytes.Byte(0) == 0 && bytes.Byte(1) == 1) || bytes.U16(2) == 0)) {
        error = "no font file: it has no TrueType header";
        return std::nullopt;
    }
    const uint16_t tableCount = bytes.U16(4);
    if (tableCount == 0) {
        error = "a TrueType file without tables";
        return std::nullopt;
    }
    std::optional<uint32_t> nameTable;
    for (uint16_t i = 0; i < tableCount; ++i) {
        // Records of 16 bytes follow the 12-byte header, so record 2 starts at 44. The tag is its
        // first four bytes and the table's offset lies 8 bytes in.
        const size_t record = 12 + size_t{16} * i;
        if (!bytes.Holds(record, 16)) {
            error = "its table directory is cut short";
            return std::nullopt;
        }
        if (file.substr(record, 4) == "name") {
            nameTable = bytes.U32(record + 8);
        }
    }
    // Six bytes are what the reads of the record count and the storage offset need.
    if (!nameTable || !bytes.Holds(*nameTable, 6)) {
        error = nameTable ? "its name table lies beyond its end" : "it has no name table";
        return std::nullopt;
    }
    const size_t table = *nameTable;
    const uint16_t recordCount = bytes.U16(table + 2);
    const size_t storage = table + bytes.U16(table + 4);
    // Checking all records at once lets the loop below read their fields without further tests;
    // the strings lie elsewhere and are checked one by one.
    if (!bytes.Holds(table + 6, uint64_t{12} * recordCount)) {
        error = "its name records are cut short";
        return std::nullopt;
    }
    std::optional<std::string> windowsName;
    for (uint16_t i = 0; i < recordCount; ++i) {
        const size_t record = table + 6 + size_t{12} * i;
        const uint16_t platform = bytes.U16(record);
        const uint16_t encoding = bytes.U16(record + 2);
        const uint16_t nameId = bytes.U16(record + 6);
        const uint16_t length = bytes.U16(record + 8);
        const size_t offset = storage + bytes.U16(record + 10);
        if (nameId != FamilyNameId || length == 0) {
            continue;
        }
        // Only family-name strings get this far. One that runs past the end refuses the whole
        // file, even when a Windows name was already found.
        if (!bytes.Holds(offset, length)) {
            error = "a name string lies beyond its end";
            return std::nullopt;
        }
        // A string starting with a zero byte would give an empty name, so it is passed over and
        // the search goes on.
        if (platform == Macintosh && encoding == MacRomanEncoding && bytes.Byte(offset) != 0) {
            return MacRomanName(bytes, offset, length);
        }
        // The first Windows name that is not empty stays; the loop continues because a Macintosh
        // record may still follow.
        if (platform == Windows && encoding == WindowsUnicodeBmpEncoding && !windowsName) {
            std::string name = WindowsUnicodeName(bytes, offset, length);
            if (!name.empty()) {
                windowsName = std::move(name);
            }
        }
    }
    if (!windowsName) {
        error = "it has no family name";
    }
    return windowsName;
}

} // namespace qor::glyphkiln
