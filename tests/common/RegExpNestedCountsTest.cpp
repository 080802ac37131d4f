// Counted groups inside counted groups, where every copy of a group must be the group as
// written. Python's re module shares this part of the language (groups, literals, ?, +, and
// the counted forms with a minimum of 1 or more), so random nested patterns are run through both
// and the match and group positions compared. Without python3 the comparison is skipped.
#include "common/RegExp.h"
#include "common/RegExpResult.h"
#include "tests/common/RegExpDescribe.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qor {
namespace {

// Group positions as "b-e" each (0 = the whole match, "-" for a group that took no part), or
// "none", or "compile: <error>".
std::string ours(const std::string& pattern, const std::string& text) {
    RegExp re;
    if (!re.Compile(pattern.data(), pattern.data() + pattern.size(), false))
        return std::string("compile: ") + re.getLastError();
    RegExpResult r;
    const bool ok = r.Evaluate(re.getProgram(), text.data(), nullptr, text.data() + text.size());
    return test::DescribeMatch(r, ok, text.data());
}

TEST(RegExpNestedCounts, EveryCopyIsTheGroupAsWritten) {
    struct Case {
        const char* pattern;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"^((a){1,}){2}$", "a", "none"},
        {"^((a){1,}){2}$", "aa", "0-2 1-2 1-2"},
        {"^((a){1,}){2}$", "aaaa", "0-4 3-4 3-4"},
        {"^(x(ab){1,}y){2}$", "xabyxy", "none"},
        {"^(x(ab){1,}y){2}$", "xabyxababy", "0-10 4-10 7-9"},
        {"((ab){2}){2}", "abababab", "0-8 4-8 6-8"},
        {"((ab){2}){2}", "ababab", "none"},
        {"^((a){2,3}b){2}$", "aabaaab", "0-7 3-7 5-6"},
        {"^((a){2,3}b){2}$", "aabab", "none"},
        {"^(((a){2}b){2}c){2}$", "aabaabcaabaabc", "0-14 7-14 10-13 11-12"},
        {"^((a){0,2}b){3}$", "babaab", "0-6 3-6 4-5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ours(c.pattern, c.text), c.expected) << "/" << c.pattern << "/ on \"" << c.text << "\"";
}

// A random pattern over a few letters: groups nest up to three deep and most pieces are
// counted. An atom that can match the empty string is never repeated without an upper bound:
// the two languages differ there (this one refuses such a loop).
class PatternMaker {
public:
    explicit PatternMaker(unsigned seed) : rng_(seed) {}

    std::string pattern() { return sequence(0).text; }

    // An empty text matches no pattern here, so the texts have at least one character.
    std::string text() {
        std::string out;
        const int length = 1 + pick(12);
        for (int k = 0; k < length; ++k)
            out += "abxy"[pick(4)];
        return out;
    }

private:
    struct Part {
        std::string text;
        bool canBeEmpty;
    };

    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

    Part sequence(int depth) {
        Part out{"", true};
        const int pieces = 1 + pick(depth == 0 ? 3 : 2);
        for (int k = 0; k < pieces; ++k) {
            const Part p = piece(depth);
            out.text += p.text;
            out.canBeEmpty = out.canBeEmpty && p.canBeEmpty;
        }
        return out;
    }

    Part piece(int depth) {
        Part atom{std::string(1, "abxy"[pick(4)]), false};
        if (depth < 3 && pick(3) != 0) {
            atom = sequence(depth + 1);
            atom.text = "(" + atom.text + ")";
        }
        const int n = 1 + pick(2);
        const std::string upTo = "{" + std::to_string(n) + "," + std::to_string(n + pick(2)) + "}";
        switch (pick(atom.canBeEmpty ? 4 : 7)) {
        case 0:
            return atom;
        case 1:
            return {atom.text + "?", true};
        case 2:
            return {atom.text + "{" + std::to_string(n) + "}", atom.canBeEmpty};
        case 3:
            return {atom.text + upTo, atom.canBeEmpty};
        case 4:
            return {atom.text + "+", false};
        default:
            return {atom.text + "{" + std::to_string(n) + ",}", false};
        }
    }

    std::mt19937 rng_;
};

// Reads lines "P<tab>pattern" and "T<tab>text" and answers each text with the positions of the
// first match of the pattern before it, in the form ours() gives.
constexpr const char* PythonSide = R"(import re, sys
out = open(sys.argv[2], 'w')
for line in open(sys.argv[1]).read().split('\n'):
    if not line:
        continue
    kind, value = line.split('\t', 1)
    if kind == 'P':
        program = re.compile(value)
        continue
    m = program.search(value)
    if not m:
        out.write('none\n')
        continue
    spans = []
    for i in range(program.groups + 1):
        b, e = m.span(i)
        spans.append('-' if b < 0 else '%d-%d' % (b, e))
    out.write(' '.join(spans) + '\n')
)";

// Runs python3 with the arguments; false when it cannot be started or does not exit with 0.
bool runPython(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"python3"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    qor::test::ProgramRequest request;
    request.argv = std::move(argv);
    return qor::test::RunProgram(request).exitStatus == 0;
}

TEST(RegExpNestedCounts, AgreesWithPythonOnRandomNestedPatterns) {
    namespace fs = std::filesystem;
    const fs::path folder = qor::test::ScratchFolder();
    const fs::path script = folder / "side.py";
    const fs::path input = folder / "cases.txt";
    const fs::path output = folder / "python.txt";
    std::ofstream(script) << PythonSide;
    if (!runPython({"-c", "import re"}))
        GTEST_SKIP() << "python3 is not available";

    struct Probe {
        std::string pattern;
        std::string text;
        std::string result;
    };
    std::vector<Probe> probes;
    PatternMaker maker(20251213);
    std::ostringstream cases;
    int nested = 0;
    for (int i = 0; i < 400; ++i) {
        const std::string pattern = maker.pattern();
        if (pattern.find(")") != std::string::npos && pattern.find('{') != std::string::npos)
            ++nested;
        cases << "P\t" << pattern << "\n";
        for (int t = 0; t < 8; ++t) {
            const std::string text = maker.text();
            cases << "T\t" << text << "\n";
            probes.push_back({pattern, text, ours(pattern, text)});
        }
    }
    ASSERT_GT(nested, 200);
    {
        std::ofstream file(input);
        file << cases.str();
        ASSERT_TRUE(file.good());
    }
    ASSERT_TRUE(runPython({script.string(), input.string(), output.string()}));

    std::ifstream answers(output);
    std::string theirs;
    int matched = 0;
    for (const Probe& probe : probes) {
        ASSERT_TRUE(std::getline(answers, theirs)) << "python gave fewer answers than asked";
        if (theirs != "none")
            ++matched;
        EXPECT_EQ(probe.result, theirs) << "/" << probe.pattern << "/ on \"" << probe.text << "\"";
    }
    // The comparison means something only when a fair share of the texts match.
    EXPECT_GT(matched, 300);
    fs::remove_all(folder);
}

} // namespace
} // namespace qor
