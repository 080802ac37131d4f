// Title and author of a PDF file; see PdfTitleAuthor.h.
#include "shell/menus/PdfTitleAuthor.h"

#include "common/Numbers.h"
#include "common/TextHelpers.h"
#include "platform/MappedFile.h"

namespace qor {

namespace {

constexpr size_t npos = std::string_view::npos;

// "<FEFF0041...>": units of four hexadecimal digits, each a printable ASCII character.
bool DecodeUtf16Hex(std::string_view hex, std::string& value) {
    if (hex.size() % 4 != 0 || hex.substr(0, 4) != "FEFF")
        return false;
    std::string text;
    for (size_t i = 4; i < hex.size(); i += 4) {
        int unit = 0;
        for (size_t k = 0; k < 4; ++k) {
            const int digit = HexDigitValue(hex[i + k]);
            if (digit < 0)
                return false;
            unit = unit * 16 + digit;
        }
        if (unit < 32 || unit > 126)
            return false;
        text.push_back(static_cast<char>(unit));
    }
    value = std::move(text);
    return true;
}

bool NameMatches(std::string_view dictionary, size_t at, std::string_view key) {
    if (dictionary.size() - at < key.size())
        return false;
    for (size_t i = 0; i < key.size(); ++i)
        if (AsciiToUpper(dictionary[at + i]) != AsciiToUpper(key[i]))
            return false;
    return true;
}

bool IsDelimiterOrBlank(char c) {
    return std::string_view("()<>[]{}/% \t\r\n\f").find(c) != npos || c == '\0';
}

// The value of the first "/key..." in the dictionary text that has one of the two string forms.
// The value is the object right behind the name: a string further on belongs to another key
// (a hexadecimal title followed by "/Author (...)" must not read as the author's text).
bool FindKey(std::string_view dictionary, std::string_view key, std::string& value) {
    for (size_t slash = dictionary.find('/'); slash != npos; slash = dictionary.find('/', slash + 1)) {
        const size_t name = slash + 1;
        if (!NameMatches(dictionary, name, key))
            continue;
        size_t at = name + key.size();
        while (at < dictionary.size() && !IsDelimiterOrBlank(dictionary[at]))
            ++at;
        while (at < dictionary.size() && std::string_view(" \t\r\n\f").find(dictionary[at]) != npos)
            ++at;
        if (at >= dictionary.size())
            return false;
        const std::string_view rest = dictionary.substr(at + 1);
        if (dictionary[at] == '(') {
            const size_t close = rest.find(')');
            if (close == npos)
                continue;
            const std::string_view inside = rest.substr(0, close);
            bool printable = true;
            for (char c : inside)
                printable = printable && static_cast<unsigned char>(c) >= 32;
            if (printable) {
                value.assign(inside);
                return true;
            }
        } else if (dictionary[at] == '<') {
            const size_t greater = rest.find('>');
            if (greater != npos && DecodeUtf16Hex(rest.substr(0, greater), value))
                return true;
        }
    }
    return false;
}

} // namespace

bool ReadPdfTitleAuthor(std::string_view bytes, std::string& title, std::string& author) {
    for (size_t start = bytes.find("<<"); start != npos; start = bytes.find("<<", start + 1)) {
        // The dictionary runs to the first '>' that is followed by another or ends the file.
        size_t end = start + 2;
        for (;; ++end) {
            end = bytes.find('>', end);
            if (end == npos)
                return false;
            if (end + 1 == bytes.size() || bytes[end + 1] == '>')
                break;
        }
        const std::string_view dictionary = bytes.substr(start + 2, end - start - 2);
        std::string foundAuthor, foundTitle;
        if (FindKey(dictionary, "Author", foundAuthor) && FindKey(dictionary, "Title", foundTitle)) {
            title = std::move(foundTitle);
            author = std::move(foundAuthor);
            return true;
        }
    }
    return false;
}

bool ReadPdfTitleAuthorFile(const std::string& path, std::string& title, std::string& author) {
    MappedFile file;
    return file.Open(path) && ReadPdfTitleAuthor(file.Bytes(), title, author);
}

} // namespace qor
