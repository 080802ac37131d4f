// Items, numbers, paths and history entries of project-file lines.
#include "project/ProjectFileItems.h"

#include "common/Numbers.h"

namespace qor {

namespace {

constexpr std::pair<const char*, char> Escapes[] = {{"&com;", ','}, {"&str;", '"'}, {"&amp;", '&'}};

std::string ReplaceAll(std::string text, std::string_view what, std::string_view with) {
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + with.size()))
        text.replace(pos, what.size(), with);
    return text;
}

} // namespace

std::string ItemReader::NextText() {
    return NextSemicolonItem(line_, pos_);
}

int32_t ItemReader::NextNumber(int32_t defaultValue) {
    return NextSemicolonValue(line_, pos_, defaultValue);
}

int32_t ItemReader::NextHex(int32_t defaultValue) {
    std::string item = NextText();
    if (item.empty())
        return defaultValue;
    if (item[0] == '-') {
        int32_t magnitude = 0;
        if (!TryParseHex(std::string_view(item).substr(1), magnitude))
            return UnknownValueSigned;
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
    for (char& c : relative)
        if (c == '/')
            c = '\\';
    return relative;
}

std::string PathFromProjectFile(std::string_view text, std::string_view baseFolder, const PathExpander& expand) {
    return PathMakeAbsolute(baseFolder, text, expand);
}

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

std::string FormatHistoryEntry(std::string_view text, const std::vector<uint32_t>& numbers) {
    std::string line = "\"" + EscapeHistoryText(text) + "\"";
    for (uint32_t number : numbers)
        line += "," + std::to_string(number);
    return line;
}

HistoryEntryText ParseHistoryEntry(std::string_view line, size_t numberCount) {
    HistoryEntryText entry;
    size_t comma = line.find(',');
    std::string quoted(line.substr(0, comma));
    std::string text;
    for (char c : quoted)
        if (c != '"')
            text += c;
    entry.text = UnescapeHistoryText(text);

    size_t pos = comma;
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
