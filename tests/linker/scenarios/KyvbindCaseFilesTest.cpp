// The behaviour cases under tests/linker/cases/: each file carries the sources of one link (the
// assembler sources are assembled by kyvasm first), the kyvbind arguments and what the link must
// give, in comment lines of its own (the format is in cases/README.md). One test links every case,
// so that a case is added by adding a file, and a failure names it. Intel HEX images are read
// back by objdump, not by anything of ours.
#include "tests/support/CaseFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qor::test {
namespace {

namespace fs = std::filesystem;

fs::path CasesFolder() {
    return fs::path(QOR_FIXTURES_DIR).parent_path() / "cases";
}

const std::set<std::string> Keys = {"FILE",           "ASM-ARGS",      "ARGS",           "EXPECT-OUTPUT",
                                    "EXPECT-STATUS",  "EXPECT-SYMBOL", "EXPECT-WORDS",   "EXPECT-LINE",
                                    "EXPECT-NO-LINE", "EXPECT-LOG",    "EXPECT-NO-FILE", "EXPECT-SAME-IMAGE"};

// The chip the sources are assembled for unless ASM-ARGS says otherwise.
const char* const DefaultAssemblerArguments = "-t QORB620";

bool IsSource(const std::string& name) {
    const std::string extension = fs::path(name).extension().string();
    return extension == ".s" || extension == ".asm";
}

// The case's own lines are a source when they hold more than comments.
bool HoldsStatements(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] != ';')
            return true;
    }
    return false;
}

std::string Text(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::optional<uint32_t> Hex(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
    return static_cast<uint32_t>(std::stoul(text, nullptr, 16));
}

// The bytes of an Intel HEX file by address, as objdump reads them.
std::map<uint32_t, uint8_t> HexFileBytes(const fs::path& path) {
    const ProgramResult dump = RunProgram({{"objdump", "-s", "-b", "ihex", path.string()}, {}, {}});
    EXPECT_EQ(dump.exitStatus, 0) << "objdump -s " << path << ": " << dump.errors;
    std::map<uint32_t, uint8_t> bytes;
    for (const std::string& line : OutputLines(dump.output)) {
        // " 0800 cfd00304 cad148d0 3412cad1           ......H.4..."
        const size_t end = line.find(' ', 1);
        if (line.empty() || line[0] != ' ' || end == std::string::npos)
            continue;
        const std::optional<uint32_t> address = Hex(line.substr(1, end - 1));
        if (!address)
            continue;
        std::string digits;
        for (const char ch : line.substr(end + 1, 35))
            if (ch != ' ')
                digits += ch;
        for (size_t i = 0; i + 1 < digits.size(); i += 2)
            bytes[*address + static_cast<uint32_t>(i / 2)] = static_cast<uint8_t>(*Hex(digits.substr(i, 2)));
    }
    return bytes;
}

// The bytes of an image file by address: a binary's from its first byte, an Intel HEX file's by
// the addresses of its records.
std::map<uint32_t, uint8_t> ImageBytes(const fs::path& image) {
    if (image.extension() == ".hex")
        return HexFileBytes(image);
    std::map<uint32_t, uint8_t> bytes;
    const std::string content = ReadFileBytes(image);
    for (size_t i = 0; i < content.size(); ++i)
        bytes[static_cast<uint32_t>(i)] = static_cast<uint8_t>(content[i]);
    return bytes;
}

// "FILE FILE": two image files hold the same words at the same addresses, and no others.
void ExpectSameImage(const fs::path& work, const std::string& value) {
    const std::vector<std::string> files = Words(value);
    if (files.size() != 2) {
        ADD_FAILURE() << "EXPECT-SAME-IMAGE needs two files, not " << value;
        return;
    }
    const std::map<uint32_t, uint8_t> first = ImageBytes(work / files[0]);
    const std::map<uint32_t, uint8_t> second = ImageBytes(work / files[1]);
    EXPECT_FALSE(first.empty()) << files[0] << " holds nothing";
    EXPECT_EQ(first.size(), second.size()) << files[0] << " and " << files[1] << " differ in size";
    for (auto a = first.begin(), b = second.begin(); a != first.end() && b != second.end(); ++a, ++b) {
        if (a->first != b->first || a->second != b->second) {
            ADD_FAILURE() << files[0] << " and " << files[1] << " differ from byte address " << std::hex
                          << std::min(a->first, b->first) << " on";
            return;
        }
    }
}

// "FILE ADDR: WORD...": the words at a word address of an image file; a binary counts from its
// first word, an Intel HEX file by the byte addresses of its records (twice the word address).
void ExpectWords(const fs::path& work, const std::string& value) {
    const size_t colon = value.find(':');
    const std::vector<std::string> place = Words(value.substr(0, colon));
    const std::optional<uint32_t> address = place.size() == 2 ? Hex(place[1]) : std::nullopt;
    if (colon == std::string::npos || !address) {
        ADD_FAILURE() << "EXPECT-WORDS needs FILE ADDR: WORD..., not " << value;
        return;
    }
    const std::map<uint32_t, uint8_t> bytes = ImageBytes(work / place[0]);
    uint32_t at = *address;
    for (const std::string& word : Words(value.substr(colon + 1))) {
        const std::optional<uint32_t> expected = Hex(word);
        const auto low = bytes.find(2 * at);
        const auto high = bytes.find(2 * at + 1);
        if (!expected) {
            ADD_FAILURE() << "EXPECT-WORDS: " << word << " is not a hex word";
        } else if (low == bytes.end() || high == bytes.end()) {
            ADD_FAILURE() << place[0] << " has no word at " << std::hex << at;
        } else {
            EXPECT_EQ(static_cast<uint32_t>(low->second | high->second << 8), *expected)
                << place[0] << " at " << std::hex << at;
        }
        ++at;
    }
}

// The one file of the link with the extension, or none.
std::optional<fs::path> OnlyFile(const fs::path& work, const std::string& extension, const std::string& key) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(work))
        if (entry.path().extension() == extension)
            found.push_back(entry.path());
    if (found.size() == 1)
        return found[0];
    ADD_FAILURE() << key << " reads the one " << extension << " file of the link; there are " << found.size();
    return std::nullopt;
}

// The lines of the .link log without the time stamps of its progress lines ("[ 0.01] ").
std::vector<std::string> LogLines(const fs::path& log) {
    std::vector<std::string> lines = ReadTextLines(log);
    for (std::string& line : lines)
        if (line.starts_with("[") && line.size() > 8 && line.compare(6, 2, "] ") == 0)
            line.erase(0, 8);
    return lines;
}

// "FILE: LINE", a line the file holds or lacks.
std::optional<std::pair<std::string, std::string>> FileAndLine(const std::string& key, const std::string& value) {
    const size_t colon = value.find(": ");
    if (colon != std::string::npos)
        return std::pair{value.substr(0, colon), Unescaped(value.substr(colon + 2))};
    ADD_FAILURE() << key << " needs FILE: LINE, not " << value;
    return std::nullopt;
}

// "NAME ADDR": the map's row of a global symbol, "   %05X  %s".
void ExpectSymbol(const fs::path& work, const std::string& value) {
    const std::vector<std::string> words = Words(value);
    const std::optional<uint32_t> address = words.size() == 2 ? Hex(words[1]) : std::nullopt;
    if (!address) {
        ADD_FAILURE() << "EXPECT-SYMBOL needs NAME ADDR, not " << value;
        return;
    }
    const std::optional<fs::path> map = OnlyFile(work, ".mp", "EXPECT-SYMBOL");
    if (!map)
        return;
    for (const std::string& line : ReadTextLines(*map)) {
        const std::vector<std::string> row = Words(line);
        if (row.size() == 2 && row[1] == words[0] && Hex(row[0])) {
            EXPECT_EQ(*Hex(row[0]), *address) << map->filename() << " lists " << words[0] << " at " << row[0];
            return;
        }
    }
    ADD_FAILURE() << map->filename() << " lists no symbol " << words[0];
}

class KyvbindCaseFiles : public ::testing::TestWithParam<std::string> {};

TEST_P(KyvbindCaseFiles, GiveWhatTheirCommentsExpect) {
    const CaseFile c = ReadCaseFile(CasesFolder() / GetParam(), Keys);
    for (const std::string& problem : c.problems)
        ADD_FAILURE() << GetParam() << ": " << problem;
    if (!c.problems.empty())
        return;
    const fs::path work = fs::path(ScratchFolder("kyvbind_cases/" + GetParam())).parent_path();

    std::vector<CaseSection> files = c.sections;
    if (HoldsStatements(c.ownLines))
        files.insert(files.begin(), CaseSection{"main.s", c.ownLines});
    const std::vector<std::string> assemblerArguments = Words(c.First("ASM-ARGS").value_or(DefaultAssemblerArguments));
    for (const CaseSection& file : files) {
        fs::create_directories((work / file.name).parent_path());
        WriteFileBytes(work / file.name, Text(file.lines));
        if (!IsSource(file.name))
            continue;
        std::vector<std::string> argv = {KYVASM_PROGRAM};
        argv.insert(argv.end(), assemblerArguments.begin(), assemblerArguments.end());
        argv.insert(argv.end(), {"-o", work.string(), (work / file.name).string()});
        const ProgramResult assembly = RunProgram({argv, work.string(), {}});
        ASSERT_EQ(assembly.exitStatus, 0) << file.name << " does not assemble:\n" << assembly.output;
    }

    std::vector<std::string> argv = {KYVBIND_PROGRAM};
    for (const std::string& arguments : c.Values("ARGS"))
        for (std::string& word : Words(arguments))
            argv.push_back(std::move(word));
    const ProgramResult run = RunProgram({argv, work.string(), {}});
    SCOPED_TRACE(GetParam() + " gave:\n" + run.output);

    const std::vector<std::string> output = c.Values("EXPECT-OUTPUT");
    const std::optional<std::string> status = c.First("EXPECT-STATUS");
    EXPECT_EQ(run.exitStatus, status ? std::stoi(*status) : output.empty() ? 0 : 1);
    EXPECT_EQ(OutputLines(run.output), output);
    for (const std::string& value : c.Values("EXPECT-SYMBOL"))
        ExpectSymbol(work, value);
    for (const std::string& value : c.Values("EXPECT-WORDS"))
        ExpectWords(work, value);
    for (const std::string& value : c.Values("EXPECT-SAME-IMAGE"))
        ExpectSameImage(work, value);
    for (const std::string& value : c.Values("EXPECT-LINE"))
        if (const auto wanted = FileAndLine("EXPECT-LINE", value))
            ExpectLinesIn({wanted->second}, ReadTextLines(work / wanted->first), wanted->first);
    for (const std::string& value : c.Values("EXPECT-NO-LINE")) {
        if (const auto unwanted = FileAndLine("EXPECT-NO-LINE", value)) {
            const std::vector<std::string> lines = ReadTextLines(work / unwanted->first);
            EXPECT_TRUE(std::find(lines.begin(), lines.end(), unwanted->second) == lines.end())
                << unwanted->first << " holds \"" << unwanted->second << "\"";
        }
    }
    if (const std::vector<std::string> log = c.Values("EXPECT-LOG"); !log.empty())
        if (const std::optional<fs::path> file = OnlyFile(work, ".link", "EXPECT-LOG"))
            ExpectLinesIn(log, LogLines(*file), file->filename().string());
    for (const std::string& name : c.Values("EXPECT-NO-FILE"))
        EXPECT_FALSE(fs::exists(work / name)) << name << " was written";
}

INSTANTIATE_TEST_SUITE_P(Cases, KyvbindCaseFiles, ::testing::ValuesIn(CaseFileNames(CasesFolder(), {".s"})),
                         CaseFileTestName());

} // namespace
} // namespace qor::test
