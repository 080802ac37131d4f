// Items, numbers, paths and history entries of project-file lines.
#include "project/ProjectFileItems.h"

#include "common/Numbers.h"
#include "common/TextHelpers.h"

namespace qor {

namespace {

// "&amp;" has to stay last: undoing it earlier would turn the stored "&amp;com;" first into
// "&com;" and then into a comma, though the user's text was "&com;".
constexpr std::pair<const char*, char> Escapes[] = {{"&com;", ','}, {"&str;", '"'}, {"&amp;", '&'}};

// Each search resumes behind the text just inserted, so a replacement is not itself searched
// again. `what` must not be empty, since an empty text is found at every position.
std::string ReplaceAll(std::string text, std::string_view what, std::string_view with) {
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + with.size()))
        text.replace(pos, what.size(), with);
    return text;
}

} // namespace

std::string ItemReader::NextText() {
    return NextSemicolonItem(line_, pos_);
}

// The item is cut out before its escapes are undone; the other way round, a "%3B" in a title would
// become a ';' and end the item early.
std::string ItemReader::NextUserText() {
    return UnescapeItemText(NextText());
}

int32_t ItemReader::NextNumber(int32_t defaultValue) {
    return NextSemicolonValue(line_, pos_, defaultValue);
}

int32_t ItemReader::NextHex(int32_t defaultValue) {
    std::string item = NextText();
    // A line with fewer items than asked for also lands here, because an item past the end reads
    // as empty.
    if (item.empty())
        return defaultValue;
    if (item[0] == '-') {
        int32_t magnitude = 0;
        if (!TryParseHex(std::string_view(item).substr(1), magnitude))
            return UnknownValueSigned;
        // Negated as unsigned, where wrapping is defined: "-1" gives 0xFFFFFFFF, which is -1
        // again, and a magnitude of 80000000 does not overflow.
        return static_cast<int32_t>(0u - static_cast<uint32_t>(magnitude));
    }
    return ReadHexLine(item);
}

int32_t ReadHexLine(std::string_view line) {
    return static_cast<int32_t>(ParseHex(line));
}

std::string FormatHex(int32_t value) {
    return HexToString(static_cast<uint32_t>(value));
}

std::string FormatDecimal(int32_t value) {
    return IntToString(value);
}

// The separator goes before every item but the first, so an empty list gives an empty line.
std::string JoinDecimalItems(const std::vector<int32_t>& values) {
    std::string line;
    for (size_t i = 0; i < values.size(); ++i)
        line += (i ? ";" : "") + FormatDecimal(values[i]);
    return line;
}

std::string JoinHexItems(const std::vector<int32_t>& values) {
    std::string line;
    for (size_t i = 0; i < values.size(); ++i)
        line += (i ? ";" : "") + FormatHex(values[i]);
    return line;
}

std::string ProjectFilePath(std::string_view path, std::string_view baseFolder, const PathExpander& expand) {
    std::string relative = PathMakeRelative(path, baseFolder, expand);
    // The base folder itself: an empty text would read as no path at all, and in a list it
    // ends the list.
    if (relative.empty() && !path.empty())
        return ".";
    for (char& c : relative)
        if (c == '/')
            c = '\\';
    return relative;
}

std::string PathFromProjectFile(std::string_view text, std::string_view baseFolder, const PathExpander& expand) {
    return PathMakeAbsolute(baseFolder, text, expand);
}

namespace {

// The character the item escape at `at` stands for, or 0 when none starts there. "%5B" counts
// only at the start of the item, where a '[' would make the line a section header.
char ItemEscapeAt(std::string_view text, size_t at) {
    // `at` must not lie beyond the end, or the unsigned subtraction would wrap; both callers stay
    // inside the text.
    if (text.size() - at < 3 || text[at] != '%')
        return 0;
    const char first = text[at + 1];
    // Lower-case digits count too, so "%3b" reads as ';' and EscapeItemText has to protect it as
    // well.
    const char second = AsciiToUpper(text[at + 2]);
    if (first == '2' && second == '5')
        return '%';
    if (first == '3' && second == 'B')
        return ';';
    if (first == '5' && second == 'B' && at == 0)
        return '[';
    return 0;
}

} // namespace

// Example: "a;b%3B" becomes "a%3Bb%253B", while "100%" stays as it is. Using ItemEscapeAt here as
// well as in UnescapeItemText keeps both directions agreed on what an escape is.
std::string EscapeItemText(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ';')
            escaped += "%3B";
        else if (text[i] == '[' && i == 0)
            escaped += "%5B";
        else if (ItemEscapeAt(text, i) != 0)
            escaped += "%25";
        else
            escaped += text[i];
    }
    return escaped;
}

std::string UnescapeItemText(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (const char c = ItemEscapeAt(text, i); c != 0) {
            plain += c;
            // With the loop's own step this passes all three characters, so a decoded '%' is not
            // read again: "%253B" gives "%3B", not ';'.
            i += 2;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

// Works character by character, so the '&' of an escape just written is not escaped again.
std::string EscapeHistoryText(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (c == '&')
            escaped += "&amp;";
        else if (c == ',')
            escaped += "&com;";
        else if (c == '"')
            escaped += "&str;";
        else
            escaped += c;
    }
    return escaped;
}

std::string UnescapeHistoryText(std::string_view text) {
    std::string plain(text);
    for (const auto& [escape, character] : Escapes)
        plain = ReplaceAll(std::move(plain), escape, std::string(1, character));
    return plain;
}

// Example: the text a,b with the numbers 3 and 0 gives "a&com;b",3,0 including the quotes.
std::string FormatHistoryEntry(std::string_view text, const std::vector<uint32_t>& numbers) {
    std::string line = "\"" + EscapeHistoryText(text) + "\"";
    for (uint32_t number : numbers)
        line += "," + std::to_string(number);
    return line;
}

HistoryEntryText ParseHistoryEntry(std::string_view line, size_t numberCount) {
    HistoryEntryText entry;
    // The first comma ends the text, since commas inside it are stored as "&com;". Without a comma
    // the whole line is text and no numbers follow.
    size_t comma = line.find(',');
    std::string quoted(line.substr(0, comma));
    std::string text;
    // Drops the enclosing quotes before unescaping; quotes belonging to the text are still "&str;"
    // at this point and survive.
    for (char c : quoted)
        if (c != '"')
            text += c;
    entry.text = UnescapeHistoryText(text);

    size_t pos = comma;
    // Each round needs a comma at `pos`, so reading ends at the first character that is neither
    // digit nor comma. An empty number counts as 0: ",3,,12" gives 3, 0 and 12. Values beyond 32
    // bits wrap.
    while (pos != std::string_view::npos && pos < line.size() && line[pos] == ',') {
        ++pos;
        uint32_t value = 0;
        while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9')
            value = value * 10u + static_cast<uint32_t>(line[pos++] - '0');
        if (entry.numbers.size() < numberCount)
            entry.numbers.push_back(value);
    }
    return entry;
}

} // namespace qor
