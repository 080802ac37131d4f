/*
 * Turns language text into a vector of entries sorted by language and number, and finds texts in
 * it by binary search. Loading a file first loads the built-in texts, which remain if the file is
 * unusable and otherwise serve to check the printf conversions of the file's entries. Both sources
 * go through Parse, which appends to the table and sorts it, so the table is cleared before each
 * parse. Look-ups depend on that sorting.
 */
#include "portscribe/StringTable.h"

#include "common/BoundedFileRead.h"

#include <algorithm>
#include <cstdio>

namespace qor::portscribe {
namespace {

constexpr char16_t ByteOrderMark = 0xFEFF;

// The built-in texts, in the language file's own syntax.
constexpr std::string_view BuiltInStrings = "$0409: English\n"
                                            "501:Bad Configuration-Name\n"
                                            "502:Name is empty!\n"
                                            "503:Duplicate Configuration\n"
                                            "504:This Configuration already exist!\\nPress OK to replace existing "
                                            "configuration.\n"
                                            "505:Predefined Configuration\n"
                                            "506:You can not overwrite a predefined Configuration!\\nPlease choose a "
                                            "different Name.\n"
                                            "507:Delete Configuration?\n"
                                            "508:Are you sure to permanently delete Configuration %s?\\nClick YES to "
                                            "delete or NO to keep it.\n"
                                            "$0407: German\n";

// CR LF counts as two line ends; the empty line between them is skipped by Parse.
bool IsLineEnd(char16_t c) {
    return c == u'\r' || c == u'\n';
}

bool IsDecimal(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// The result 16 marks a character that is no hex digit, so callers test for a value below 16.
uint32_t HexValue(char16_t c) {
    if (IsDecimal(c))
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return 16;
}

// An entry's text: "\n" as CR LF, runs of two or more '%' as the version padded with blanks.
std::string EntryText(std::u16string_view text, std::string_view version) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        // This matches a backslash and the letter n as two characters; a backslash before anything
        // else is copied unchanged.
        if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'n') {
            out += u"\r\n";
            i += 2;
        } else if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] == u'%') {
            // The run's length is the width of the result: with version "1.2", four '%' give "1.2"
            // and one blank, while two give just "1.".
            size_t run = 0;
            while (i < text.size() && text[i] == u'%') {
                // Going through uint8_t keeps a version byte above 127 from being sign-extended.
                out += run < version.size() ? static_cast<char16_t>(static_cast<uint8_t>(version[run])) : u' ';
                ++run;
                ++i;
            }
        } else {
            // A single '%' ends up here unchanged, so conversions such as "%s" survive.
            out += text[i++];
        }
    }
    // Texts are 8-bit, as every text Portscribe shows.
    std::string narrow;
    // Codes up to 0xFF keep their value as one byte; higher ones become '?'.
    for (char16_t c : out)
        narrow += c > 0xFF ? '?' : static_cast<char>(c);
    return narrow;
}

// The printf conversions of a text, e.g. {"%s", "%5u"}; "%%" is none.
std::vector<std::string> Conversions(std::string_view text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        if (i + 1 < text.size() && text[i + 1] == '%') {
            ++i;
            continue;
        }
        // Skips flags, width, precision and length modifiers; the first character outside that set
        // is taken as the conversion letter.
        size_t end = i + 1;
        while (end < text.size() &&
               std::string_view("-+ #0123456789.*hlLqjzt").find(text[end]) != std::string_view::npos)
            ++end;
        // For "%5u" the scan stops at 'u', two past the '%', so three characters are taken. The
        // min covers a text that ends before its conversion letter.
        out.emplace_back(text.substr(i, std::min(end + 1, text.size()) - i));
        i = end;
    }
    return out;
}

} // namespace

void StringTable::Parse(std::u16string_view text, std::string_view version) {
    uint32_t language = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = at;
        while (end < text.size() && !IsLineEnd(text[end]))
            ++end;
        const std::u16string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty() || line[0] == u';')
            continue;
        if (line[0] == u'$') {
            uint32_t value = 0;
            size_t i = 1;
            // Keeps the low 16 bits, as the language fills the upper half of a key.
            for (; i < line.size() && HexValue(line[i]) < 16; ++i)
                value = (value << 4 | HexValue(line[i])) & 0xFFFF;
            // Without the colon the language becomes 0, which drops the entries up to the next
            // valid '$' line. Text after the colon, such as the language's name, is ignored.
            language = i < line.size() && line[i] == u':' ? value : 0;
            continue;
        }
        if (language == 0)
            continue;
        uint32_t number = 0;
        size_t i = 0;
        // Numbers wrap at 16 bits so that they cannot reach into the language half of the key:
        // 65537 becomes 1.
        for (; i < line.size() && IsDecimal(line[i]); ++i)
            number = (number * 10 + (line[i] - u'0')) & 0xFFFF;
        if (i == line.size() || line[i] != u':')
            continue;
        ++i;
        // Blanks and control characters before the text are dropped; an entry with nothing after
        // them is not stored.
        while (i < line.size() && line[i] <= 32)
            ++i;
        if (i == line.size())
            continue;
        // English 501 gets the key 0x040901F5.
        entries_.push_back({language << 16 | number, EntryText(line.substr(i), version)});
    }
    // A stable sort keeps entries with equal keys in file order, and lower_bound finds the first,
    // so the earlier duplicate wins.
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
}

void StringTable::LoadBuiltIn(std::string_view version) {
    entries_.clear();
    Parse(std::u16string(BuiltInStrings.begin(), BuiltInStrings.end()), version);
}

bool StringTable::LoadFromBytes(std::string_view bytes, std::string_view version) {
    LoadBuiltIn(version);
    // The size test comes first, which ensures that the two mark bytes exist. In little-endian
    // order they are FF FE, read as 0xFEFF.
    if (bytes.size() < MinFileBytes || bytes.size() > MaxFileBytes ||
        (static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8) != ByteOrderMark)
        return false;
    std::u16string text;
    // Starts behind the byte-order mark; an odd last byte is left out.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
    // The built-in texts are moved aside for comparison and not merged back, so a number the file
    // lacks is not found later.
    const std::vector<Entry> builtIn = std::move(entries_);
    entries_.clear();
    Parse(text, version);
    // The texts serve as printf formats with the arguments the built-in texts expect: a
    // translation with other conversions would read arguments that were never passed.
    for (Entry& entry : entries_) {
        // Looks for a built-in text in the entry's own language first, then for the English one:
        // German 501 (0x040701F5) has none and is compared with 0x040901F5.
        const auto original = std::lower_bound(builtIn.begin(), builtIn.end(), entry.key,
                                               [](const Entry& e, uint32_t key) { return e.key < key; });
        const uint32_t englishKey = English << 16 | (entry.key & 0xFFFF);
        const auto english = std::lower_bound(builtIn.begin(), builtIn.end(), englishKey,
                                              [](const Entry& e, uint32_t key) { return e.key < key; });
        const Entry* reference = original != builtIn.end() && original->key == entry.key  ? &*original
                                 : english != builtIn.end() && english->key == englishKey ? &*english
                                                                                          : nullptr;
        // A number without a built-in text expects no arguments, so any conversion in its text
        // rejects it.
        const std::vector<std::string> wanted =
            reference != nullptr ? Conversions(reference->text) : std::vector<std::string>{};
        // Order and spelling must match exactly: "%5s" in place of "%s" also brings the reference
        // text back.
        if (Conversions(entry.text) != wanted)
            entry.text = reference != nullptr ? reference->text : std::string();
    }
    // Emptied entries go, so their numbers read as missing; removal keeps the rest sorted.
    std::erase_if(entries_, [](const Entry& entry) { return entry.text.empty(); });
    return true;
}

bool StringTable::LoadLanguageStrings(const std::string& dataFolder, std::string_view version) {
    std::string path = dataFolder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    std::string bytes;
    std::string error;
    // One byte more than a usable file may have tells a file that is too large.
    if (!ReadWholeFile(path + "Portscribe.lng", MaxFileBytes + 1, bytes, error)) {
        LoadBuiltIn(version);
        return false;
    }
    return LoadFromBytes(bytes, version);
}

// Just the low 16 bits select the text, so 66037 finds 501, while the message for a missing text
// prints the number given.
std::string StringTable::LookupString(uint32_t number) const {
    const uint32_t key = English << 16 | (number & 0xFFFF);
    const auto found =
        std::lower_bound(entries_.begin(), entries_.end(), key, [](const Entry& e, uint32_t k) { return e.key < k; });
    if (found != entries_.end() && found->key == key)
        return found->text;
    // Room enough: "Err#", at most 11 characters for a 32-bit int, and the terminator.
    char missing[24];
    std::snprintf(missing, sizeof missing, "Err#%d", static_cast<int>(number));
    return missing;
}

} // namespace qor::portscribe
