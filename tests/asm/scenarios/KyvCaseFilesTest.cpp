// The behaviour cases under tests/asm/cases/: each source names its kyvasm options and what the
// run must give in comment lines of its own (the format is in cases/README.md). One test runs
// kyvasm on every case file, so that a case is added by adding a file, and a failure names it.
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace qor::test {
namespace {

namespace fs = std::filesystem;

fs::path CasesFolder() {
    return fs::path(QOR_FIXTURES_DIR).parent_path() / "cases";
}

std::vector<std::string> ReadLines(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Words(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// "\t" in a listing or object line stands for a tab, the columns of those files. kyvasm -E
// prints a tab as "\t" itself, so an output line is compared as written.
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

// What a case file asks for, from its comment lines.
struct CaseFile {
    fs::path path;
    std::vector<std::string> args;
    // "(LINE): message", as a diagnostic names the case file's line.
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<std::string> listing;
    std::vector<std::string> object;
    std::vector<std::string> output;
    int status = -1;
    std::vector<std::string> problems;
};

// "LINE: message" becomes "(LINE): message".
std::string LocatedMessage(std::string_view value, CaseFile& c, std::string_view key) {
    const size_t colon = value.find(':');
    const std::string_view line = value.substr(0, colon);
    if (colon == std::string_view::npos || line.empty() ||
        !std::all_of(line.begin(), line.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); })) {
        c.problems.push_back(std::string(key) + " needs LINE: MESSAGE, not " + std::string(value));
        return {};
    }
    std::string_view message = value.substr(colon + 1);
    while (!message.empty() && message.front() == ' ')
        message.remove_prefix(1);
    return "(" + std::string(line) + "): " + std::string(message);
}

CaseFile ReadCase(const fs::path& path) {
    CaseFile c;
    c.path = path;
    for (const std::string& line : ReadLines(path)) {
        if (!line.starts_with("; "))
            continue;
        const std::string_view rest = std::string_view(line).substr(2);
        const size_t colon = rest.find(": ");
        if (colon == std::string_view::npos)
            continue;
        const std::string_view key = rest.substr(0, colon);
        const std::string_view value = rest.substr(colon + 2);
        if (key == "ARGS") {
            for (std::string& word : Words(value))
                c.args.push_back(std::move(word));
        } else if (key == "EXPECT-ERROR") {
            c.errors.push_back(LocatedMessage(value, c, key));
        } else if (key == "EXPECT-WARNING") {
            c.warnings.push_back(LocatedMessage(value, c, key));
        } else if (key == "EXPECT-LISTING") {
            c.listing.push_back(Unescaped(value));
        } else if (key == "EXPECT-OBJECT") {
            c.object.push_back(Unescaped(value));
        } else if (key == "EXPECT-OUTPUT") {
            c.output.emplace_back(value);
        } else if (key == "EXPECT-STATUS") {
            c.status = std::atoi(std::string(value).c_str());
        } else if (key.starts_with("EXPECT")) {
            c.problems.push_back("unknown key " + std::string(key));
        }
    }
    if (c.status < 0)
        c.status = c.errors.empty() ? 0 : 1;
    return c;
}

std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(CasesFolder())) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".s" || extension == ".asm"))
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The diagnostics of one kind ("!E", "!W" with its level) in the order kyvasm printed them,
// each as "(LINE): message" when it names the case file.
std::vector<std::string> Diagnostics(const std::vector<std::string>& output, char kind, const std::string& file) {
    std::vector<std::string> found;
    for (const std::string& line : output) {
        if (line.size() < 3 || line[0] != '!' || line[1] != kind)
            continue;
        const size_t at = line.find(file + "(");
        found.push_back(at == std::string::npos ? line : line.substr(at + file.size()));
    }
    return found;
}

void ExpectLinesIn(const std::vector<std::string>& expected, const std::vector<std::string>& lines,
                   std::string_view what) {
    for (const std::string& line : expected)
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
            << what << " lacks the line \"" << line << "\"";
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

class KyvCaseFiles : public ::testing::TestWithParam<std::string> {};

TEST_P(KyvCaseFiles, GiveWhatTheirCommentsExpect) {
    const CaseFile c = ReadCase(CasesFolder() / GetParam());
    for (const std::string& problem : c.problems)
        ADD_FAILURE() << GetParam() << ": " << problem;
    // Assembled in a copy: a source may write files beside itself.
    const fs::path work = fs::path(ScratchFolder("kyv_cases/" + GetParam())).parent_path();
    const fs::path source = work / GetParam();
    fs::copy_file(c.path, source, fs::copy_options::overwrite_existing);

    std::vector<std::string> argv = {KYVASM_PROGRAM};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.insert(argv.end(), {"-o", work.string(), source.string()});
    const ProgramResult run = RunProgram({argv, work.string(), {}});
    std::vector<std::string> output;
    {
        std::istringstream in(run.output);
        for (std::string line; std::getline(in, line);)
            output.push_back(line);
    }
    SCOPED_TRACE(GetParam() + " gave:\n" + run.output + run.errors);

    EXPECT_EQ(run.exitStatus, c.status);
    EXPECT_EQ(Diagnostics(output, 'E', GetParam()), c.errors);
    std::vector<std::string> warnings = Diagnostics(output, 'W', GetParam());
    EXPECT_EQ(warnings, c.warnings) << Joined(warnings);
    ExpectLinesIn(c.output, output, "the standard output");
    const std::string stem = source.stem().string();
    if (!c.listing.empty())
        ExpectLinesIn(c.listing, ReadLines(work / (stem + ".lis")), stem + ".lis");
    if (!c.object.empty())
        ExpectLinesIn(c.object, ReadLines(work / (stem + ".o")), stem + ".o");
}

INSTANTIATE_TEST_SUITE_P(Cases, KyvCaseFiles, ::testing::ValuesIn(CaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = fs::path(info.param).stem().string();
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace
} // namespace qor::test
