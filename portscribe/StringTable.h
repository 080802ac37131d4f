// Portscribe's table of message strings by language: read at start-up from the language file
// "Portscribe.lng" of the installation's data folder (UTF-16 little endian with its byte-order
// mark, "$LLLL:" lines opening a language's block, "nnn:text" entries) or, without a usable
// file, from the built-in English texts. Look-ups resolve in the English block.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor::portscribe {

class StringTable {
public:
    static constexpr size_t MinFileBytes = 151;
    static constexpr size_t MaxFileBytes = 49999;
    static constexpr uint32_t English = 0x0409;

    // Reads "Portscribe.lng" in the folder when its size and byte-order mark fit, else the
    // built-in texts. Runs of two or more '%' become the version text. True when the file was
    // used.
    bool LoadLanguageStrings(const std::string& dataFolder, std::string_view version);
    // The same from the bytes of a language file; false (and the built-in texts) when they are
    // not usable.
    bool LoadFromBytes(std::string_view bytes, std::string_view version);

    // The text of the number in the English block, else "Err#<number>".
    std::string LookupString(uint32_t number) const;

private:
    struct Entry {
        uint32_t key; // language << 16 | number
        std::string text;
    };

    void Parse(std::u16string_view text, std::string_view version);
    void LoadBuiltIn(std::string_view version);

    std::vector<Entry> entries_; // sorted by key
};

} // namespace qor::portscribe
