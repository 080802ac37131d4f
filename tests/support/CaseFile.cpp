/*
 * Reads case files and checks tool output against them. ReadCaseFile splits the bytes with
 * OutputLines, then sorts each line: a key goes to keys, other text to the case's own lines or to
 * the section opened last. Mistakes in the case are collected in problems instead of failing at
 * once, so the caller has to look there. CaseFileNames and CaseFileTestName supply parameterised
 * tests, while the two Expect functions report missing lines as non-fatal failures.
 */
#include "tests/support/CaseFile.h"

#include "tests/support/CaseNames.h"
#include "tests/support/TestFiles.h"

#include <algorithm>
#include <sstream>

namespace qor::test {

namespace fs = std::filesystem;

namespace {

// The empty check is needed because all_of is true for an empty range, and ReadCaseFile passes ""
// for lines without the key form. A lower case letter, digit or blank makes the line ordinary
// text.
bool IsKeyName(std::string_view key) {
    return !key.empty() &&
           std::all_of(key.begin(), key.end(), [](char ch) { return (ch >= 'A' && ch <= 'Z') || ch == '-'; });
}

} // namespace

std::vector<std::string> CaseFile::Values(std::string_view key) const {
    std::vector<std::string> values;
    for (const CaseKey& k : keys)
        if (k.key == key)
            values.push_back(k.value);
    return values;
}

// Gives nullopt when the key is absent, unlike a key with an empty value. In a sectioned case FILE
// is not found here, since its lines become sections.
std::optional<std::string> CaseFile::First(std::string_view key) const {
    for (const CaseKey& k : keys)
        if (k.key == key)
            return k.value;
    return std::nullopt;
}

std::vector<std::string> ReadTextLines(const fs::path& path) {
    return OutputLines(ReadFileBytes(path));
}

CaseFile ReadCaseFile(const fs::path& path, const std::set<std::string>& known) {
    CaseFile c;
    c.path = path;
    c.lines = ReadTextLines(path);
    if (c.lines.empty())
        c.problems.push_back("cannot be read, or is empty");
    const bool sectioned = known.count("FILE") != 0;
    int number = 0;
    for (const std::string& line : c.lines) {
        ++number;
        // Chosen anew for each line, because a FILE line changes the target. The push_back into
        // sections may move the elements, so this reference must not be used after it.
        std::vector<std::string>& into = c.sections.empty() ? c.ownLines : c.sections.back().lines;
        // The first ": " ends the key, so "; TEXT: a: b" gives TEXT with the value "a: b". Since
        // the line starts with "; ", the colon is at index 2 or later and colon - 2 cannot wrap.
        const size_t colon = line.find(": ");
        const std::string_view key =
            line.starts_with("; ") && colon != std::string::npos ? std::string_view(line).substr(2, colon - 2) : "";
        if (!IsKeyName(key)) {
            into.push_back(line);
            continue;
        }
        const std::string value = line.substr(colon + 2);
        // An unknown key is reported but still stored below.
        if (known.count(std::string(key)) == 0)
            c.problems.push_back("line " + std::to_string(number) + ": unknown key " + std::string(key));
        if (sectioned && key == "FILE") {
            c.sections.push_back({value, {}});
            continue;
        }
        c.keys.push_back({number, std::string(key), value});
        // A file the case carries gets its lines as they are to be written, without the keys.
        if (c.sections.empty())
            into.push_back(line);
    }
    return c;
}

std::vector<std::string> Words(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Only the pair \t is replaced; any other backslash stays, and a doubled one does not protect the
// t: \\t becomes a backslash and a tab.
std::string Unescaped(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 't') {
            out += '\t';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::string> CaseFileNames(const fs::path& folder, const std::vector<std::string>& extensions) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && std::find(extensions.begin(), extensions.end(), extension) != extensions.end())
            names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order; sorting keeps the order of the tests stable.
    std::sort(names.begin(), names.end());
    return names;
}

// Names that differ only in punctuation collide: a-b.s and a_b.s both give a_b, and GoogleTest
// wants unique names.
std::string CaseFileTestName::operator()(const ::testing::TestParamInfo<std::string>& info) const {
    return CaseName(fs::path(info.param).stem().string());
}

void ExpectLinesIn(const std::vector<std::string>& expected, const std::vector<std::string>& lines,
                   std::string_view what) {
    for (const std::string& line : expected)
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
            << what << " lacks the line \"" << line << "\"";
}

void ExpectLinesInOrder(const std::vector<std::string>& expected, const std::vector<std::string>& lines,
                        std::string_view what) {
    // The search resumes behind each match, so a line expected twice must occur twice. With A, B
    // expected and B, A given, A matches last, B is not found after it, and the message says that
    // it came too early.
    auto from = lines.begin();
    for (const std::string& line : expected) {
        const auto found = std::find(from, lines.end(), line);
        if (found == lines.end()) {
            ADD_FAILURE() << what << " lacks the line \"" << line << "\""
                          << (std::find(lines.begin(), from, line) != from ? " after the lines expected before it"
                                                                           : "");
            // Stops at the first miss, as there is no position from which to judge the later
            // lines.
            return;
        }
        from = found + 1;
    }
}

std::vector<std::string> OutputLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final line end adds no empty line, but blank lines inside the text are kept.
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

} // namespace qor::test
