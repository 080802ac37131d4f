/*
 * Turns description text into sections and keys in a single pass over the lines, and looks them up
 * by a linear search. Each key goes to the section opened last, so a header must come before its
 * keys. Parsing stops at the first bad line, and the sections read up to there stay in the file
 * object.
 */
#include "programmer/TdfFile.h"

#include "common/BoundedFileRead.h"
#include "common/Paths.h"
#include "common/TextHelpers.h"
#include "programmer/DriverOption.h"

namespace qor {

const TdfKey* TdfSection::Find(std::string_view key) const {
    for (const TdfKey& k : keys) {
        if (StrEqualNoCase(k.key, key))
            return &k;
    }
    return nullptr;
}

std::optional<std::string> TdfSection::Value(std::string_view key) const {
    const TdfKey* k = Find(key);
    if (!k)
        return std::nullopt;
    return k->value;
}

const TdfSection* TdfFile::Find(std::string_view name) const {
    for (const TdfSection& section : sections) {
        if (StrEqualNoCase(section.name, name))
            return &section;
    }
    return nullptr;
}

bool ParseTdfText(std::string_view text, TdfFile& file, TdfSyntaxError& error) {
    file.sections.clear();
    size_t number = 0;
    size_t start = 0;
    // Captures the line counter by reference, so the error carries the line being read at the
    // moment of failure.
    auto fail = [&](const std::string& reason) {
        error = {number, reason};
        return false;
    };
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view raw = text.substr(start, end - start);
        start = end + 1;
        ++number;
        // The limit applies before the comment is cut off, so comment text counts too. A line of
        // 4095 characters may have a carriage return as its 4096th.
        if (raw.size() > TdfMaxLineLength + 1 || (raw.size() == TdfMaxLineLength + 1 && raw.back() != '\r'))
            return fail("the line is longer than 4095 characters");
        // Cutting at the first ';' means that neither a value nor a section name can contain one.
        std::string_view line = raw.substr(0, raw.find(';'));
        line = TrimDriverText(line);
        if (line.empty())
            continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            if (close == std::string_view::npos)
                return fail("'[' without ']'");
            file.sections.push_back({std::string(line.substr(1, close - 1)), number, {}});
            continue;
        }
        // Only the first '=' separates, so "a = b=c" gives the key "a" and the value "b=c".
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return fail("neither a [section] nor a key = value line");
        if (file.sections.empty())
            return fail("a key before the first section");
        std::string_view key = line.substr(0, equals);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
            key.remove_suffix(1);
        std::string_view value = line.substr(equals + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        file.sections.back().keys.push_back({std::string(key), std::string(value), number});
    }
    if (file.sections.empty()) {
        number = 0;
        return fail("no section");
    }
    return true;
}

bool ReadTdfFile(const std::string& path, TdfFile& file, TdfSyntaxError& error) {
    file.name = PathFileName(path);
    std::string contents, reason;
    if (!ReadWholeFile(path, TdfMaxFileBytes, contents, reason)) {
        error = {0, reason};
        return false;
    }
    return ParseTdfText(contents, file, error);
}

} // namespace qor
