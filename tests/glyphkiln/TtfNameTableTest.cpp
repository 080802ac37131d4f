// The family name of a font file: real files against FreeType's reading, the Windows-only
// fixture, hand-made name tables for the choice of record, and refusals of cut or forged
// tables without a read past their end.
#include "glyphkiln/TtfNameTable.h"
#include "tests/support/FixturePath.h"
#include "tests/support/MutationFuzz.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qor::glyphkiln {
namespace {

// Checks the family name reader on font files from disk and on small fonts built here byte by
// byte. Put16, Put32 and Utf16Be write big-endian values, FontWithNames assembles them into a font
// with a single name table, and ReadExact hands the bytes to the reader in a heap buffer of their
// own size. The forged cases overwrite fixed offsets of such a font, so those offsets and the
// layout in FontWithNames must change together. For installed fonts FreeType gives the second
// opinion.
const std::string DejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

// The name table's family as FreeType reads it from the file.
std::string FreeTypeFamily(const std::string& path) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string family;
    if (FT_Init_FreeType(&library) == 0) {
        if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
            // The name may be null, which a std::string cannot be assigned from. It belongs to the
            // face, so it is copied before the face is released.
            family = face->family_name != nullptr ? face->family_name : "";
            FT_Done_Face(face);
        }
        // The library goes last, after the face that was opened from it. A failure at either step
        // leaves the family empty.
        FT_Done_FreeType(library);
    }
    return family;
}

// The bytes in a buffer of exactly their size, so that the sanitizer sees a read past them.
std::optional<std::string> ReadExact(std::string_view bytes, std::string& error) {
    // Empty input still allocates one byte, but the view passed on has length 0, so that byte is
    // outside what the reader may touch.
    const std::unique_ptr<char[]> exact(new char[bytes.size() + (bytes.empty() ? 1 : 0)]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    return ReadTtfFamilyName(std::string_view(exact.get(), bytes.size()), error);
}

// One entry for the made-up name table. The text holds raw bytes as they go into the file, so
// Windows records need Utf16Be first, while Macintosh ones take plain text. The name id defaults
// to 1, the family name.
struct NameRecord {
    uint16_t platform = 0;
    uint16_t encoding = 0;
    uint16_t nameId = 1;
    std::string text;
};

// Appends the low 16 bits, high byte first as font files store them: 0x0102 becomes the bytes 01
// 02. Higher bits are dropped without notice, so larger values need Put32.
void Put16(std::string& out, unsigned value) {
    out += static_cast<char>(value >> 8 & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

void Put32(std::string& out, uint32_t value) {
    Put16(out, value >> 16);
    Put16(out, value & 0xFFFF);
}

// Writes code units, not characters: "Win" becomes 00 57 00 69 00 6E, and a character outside the
// basic plane would take two units.
std::string Utf16Be(std::u16string_view text) {
    std::string out;
    for (const char16_t unit : text) {
        Put16(out, unit);
    }
    return out;
}

// A file of one table, "name", holding the records.
std::string FontWithNames(const std::vector<NameRecord>& records) {
    std::string font;
    Put32(font, 0x00010000);
    Put16(font, 1);
    Put16(font, 16);
    Put16(font, 0);
    Put16(font, 0);
    font += "name";
    Put32(font, 0);
    Put32(font, 28);
    // The table's length is not known yet. Its place, byte 24, is remembered and filled in once
    // the table is built; the table itself starts at byte 28, after the 12-byte header and one
    // 16-byte directory record.
    const uint32_t lengthAt = static_cast<uint32_t>(font.size());
    Put32(font, 0);
    std::string table;
    Put16(table, 0);
    Put16(table, static_cast<unsigned>(records.size()));
    // Offset of the strings from the start of the table: a 6-byte header and 12 bytes for each
    // record, so 30 for two records.
    Put16(table, static_cast<unsigned>(6 + 12 * records.size()));
    std::string storage;
    for (const NameRecord& record : records) {
        Put16(table, record.platform);
        Put16(table, record.encoding);
        Put16(table, 0);
        Put16(table, record.nameId);
        Put16(table, static_cast<unsigned>(record.text.size()));
        // The string's offset is the storage size before its text is appended: with "Bold" and
        // "Good" the offsets are 0 and 4. Swapping this with the next step would point each record
        // past its own text.
        Put16(table, static_cast<unsigned>(storage.size()));
        storage += record.text;
    }
    table += storage;
    std::string length;
    Put32(length, static_cast<uint32_t>(table.size()));
    // Four bytes replace four, so the offsets around them stay valid.
    font.replace(lengthAt, 4, length);
    return font + table;
}

TEST(TtfNameTable, InstalledFontsAgreeWithFreeType) {
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSansMono.ttf", "DejaVuSerif.ttf", "DejaVuSans-Bold.ttf"}) {
        const std::string path = DejaVuFolder + file;
        std::string error;
        const std::optional<std::string> family = ReadTtfFamilyName(qor::test::ReadFileBytes(path), error);
        ASSERT_TRUE(family) << file << ": " << error;
        EXPECT_EQ(*family, FreeTypeFamily(path)) << file;
    }
    std::string error;
    // One name is also spelled out, since FreeTypeFamily returns an empty text on failure and
    // agreement alone could then hide two empty results.
    EXPECT_EQ(ReadTtfFamilyName(qor::test::ReadFileBytes(DejaVuFolder + "DejaVuSans.ttf"), error), "DejaVu Sans");
}

TEST(TtfNameTable, WindowsRecordsAloneGiveTheFamily) {
    const std::string path = qor::test::FixturePath("windows-names-only.ttf");
    std::string error;
    EXPECT_EQ(ReadTtfFamilyName(qor::test::ReadFileBytes(path), error), "DejaVu Sans") << error;
}

TEST(TtfNameTable, ChoiceOfRecord) {
    struct Case {
        const char* what;
        std::vector<NameRecord> records;
        std::optional<std::string> family;
    };
    // The explicit length is needed because a plain literal would end at its leading zero and give
    // an empty string.
    const std::string macZero = std::string("\0Zero", 5);
    const std::vector<Case> cases = {
        {"Macintosh before Windows although later",
         {{3, 1, 1, Utf16Be(u"Win Name")}, {1, 0, 1, "Mac Name"}},
         "Mac Name"},
        {"a Macintosh record starting with a zero byte is passed over",
         {{1, 0, 1, macZero}, {3, 1, 1, Utf16Be(u"Win Name")}},
         "Win Name"},
        {"a Macintosh name ends at a zero byte", {{1, 0, 1, std::string("Cut\0Off", 7)}}, "Cut"},
        {"other name ids and empty records do not count",
         {{1, 0, 2, "Style"}, {1, 0, 1, ""}, {3, 1, 4, Utf16Be(u"Full")}, {3, 1, 1, Utf16Be(u"Family")}},
         "Family"},
        {"Windows text made windows-1252", {{3, 1, 1, Utf16Be(u"Caf\u00e9 \u20ac \u4e00")}}, "Caf\xe9 \x80 ?"},
        {"Windows name ends at a zero unit", {{3, 1, 1, Utf16Be(std::u16string(u"Ab\0c", 4))}}, "Ab"},
        {"a long name is cut to the face field", {{1, 0, 1, std::string(150, 'n')}}, std::string(99, 'n')},
        {"no family record", {{1, 0, 4, "Full Name"}}, std::nullopt},
        {"symbol-encoded Windows records are no Unicode text", {{3, 0, 1, Utf16Be(u"Sym")}}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(ReadExact(FontWithNames(c.records), error), c.family) << c.what << ": " << error;
    }
}

TEST(TtfNameTable, ForgedOrCutFilesAreRefused) {
    // The family record second, so that the first record is read past.
    const std::string good = FontWithNames({{1, 0, 2, "Bold"}, {1, 0, 1, "Good"}});
    // Overwrites bytes in place and keeps the file's length. With two records, the second one
    // starts at byte 46, so its string length is at 54 and its string offset at 56; the table
    // count is at 4 and the name record count at 30.
    auto with = [&](size_t at, std::string bytes) {
        std::string forged = good;
        forged.replace(at, bytes.size(), bytes);
        return forged;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // Each forged number just has to exceed the 66-byte file or its 38-byte name table. Nine
    // directory records would need 12 + 9 * 16 = 156 bytes, and five name records 6 + 5 * 12 = 66
    // bytes of table.
    const std::vector<Case> cases = {
        {"empty", "", "no font file"},
        {"an OpenType CFF header", with(0, "OTTO"), "no font file"},
        {"no tables", with(4, std::string("\0\0", 2)), "without tables"},
        {"more table records than bytes", with(4, std::string("\0\x09", 2)), "table directory"},
        {"no name table", with(12, "head"), "no name table"},
        {"name table beyond the end", with(20, std::string("\0\x01\0\0", 4)), "beyond its end"},
        {"more name records than bytes", with(30, std::string("\0\x05", 2)), "name records"},
        {"string offset beyond the end", with(56, std::string("\x7f\0", 2)), "beyond its end"},
        {"string length beyond the end", with(54, std::string("\0\x50", 2)), "beyond its end"},
    };
    std::string error;
    // The unchanged font must be readable, or the refusals below could come from a mistake in the
    // font and not from the forged bytes.
    ASSERT_EQ(ReadExact(good, error), "Good");
    for (const Case& c : cases) {
        // Without this a message from the case before could satisfy the search for the reason.
        error.clear();
        EXPECT_EQ(ReadExact(c.bytes, error), std::nullopt) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(TtfNameTable, EveryCutOfARealFileIsReadOrRefused) {
    const std::string font = qor::test::ReadFileBytes(qor::test::FixturePath("windows-names-only.ttf"));
    ASSERT_FALSE(font.empty());
    // The upper bound is included, so the whole file is read as well as its cuts.
    for (size_t length = 0; length <= font.size(); ++length) {
        std::string error;
        const std::optional<std::string> family = ReadExact(std::string_view(font).substr(0, length), error);
        // A cut behind the name table may still give the family, so both outcomes are allowed, but
        // a name that is returned must be complete.
        if (family) {
            EXPECT_EQ(*family, "DejaVu Sans") << length;
        }
    }
}

TEST(TtfNameTable, MutatedTablesNeverReadPastTheEnd) {
    qor::test::MutationFuzzOptions options;
    options.seed = 115;
    options.iterations = 20000;
    // Entries with zero bytes carry their length, as a plain literal would end at the first zero.
    options.dictionary = {"name", std::string("\0\x01", 2), std::string("\xff\xff", 2), std::string("\0\0\0\0", 4)};
    const std::vector<std::string> seeds = {
        FontWithNames({{1, 0, 1, "Mac"}, {3, 1, 1, Utf16Be(u"Win")}}),
        FontWithNames({{3, 1, 1, Utf16Be(u"Only Windows")}}),
    };
    qor::test::RunMutationFuzz(seeds, options, [](std::string_view bytes) {
        std::string error;
        const std::optional<std::string> family = ReadExact(bytes, error);
        // The mutated bytes have no known right answer, so just the contract is checked: a name
        // within the length limit, or a refusal that says why.
        if (family) {
            EXPECT_LE(family->size(), MaxFamilyNameLength);
        } else {
            EXPECT_FALSE(error.empty());
        }
    });
}

} // namespace
} // namespace qor::glyphkiln
