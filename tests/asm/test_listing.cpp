// The Kyv listing: line forms, $NOLIST, macro expansions (full and compact), diagnostics
// under their statement, compiler-output mode, and the rule that listing line n is the
// program symbol directory's global line n.
#include "support/ScriptedAsm16.h"

#include "asm/kyv/KyvListing.h"

#include <gtest/gtest.h>

namespace qor::test {
namespace {

// One statement of a scripted source: its text and flags, and what pass 2 lists for it.
struct Statement {
    const char* source;
    const char* listed;
    int32_t address = -1;
    bool generated = false;
    bool directive = false;
    bool conditional = false;
    const char* pass1Error = nullptr;
    const char* pass2Error = nullptr;
};

// Steps that expand the statements as given and list what the test says for them.
class ListingSteps : public KyvRunSteps {
public:
    using KyvRunSteps::KyvRunSteps;

    std::vector<Statement> statements;
    bool nolist = false;
    bool compact = false;
    int32_t debugLevel = 0;

    void Preprocess(AsmSourcefile&, const std::string& fileName) override {
        // Expanded lines carry the number of the line that invoked them.
        int32_t number = 0;
        for (const Statement& s : statements) {
            AsmSourceLine& line = Assembler().ExpandedLines().AddLine(s.source);
            if (!s.generated)
                ++number;
            line.SetFile(fileName, number);
            line.generated = s.generated;
            line.directive = s.directive;
            line.conditional = s.conditional;
        }
    }
    int Pass1Line(int32_t index) override {
        const Statement& s = statements[static_cast<size_t>(index)];
        if (s.pass1Error)
            Assembler().ReportError(s.pass1Error);
        return 0;
    }
    void Pass2Line(int32_t index) override {
        CAsm16& a = Assembler();
        if (index == 0) {
            a.ListingWriter().OpenModule(a.ExpandedLines()[0].FileName());
            a.ListingWriter().SetOff(nolist);
            a.ListingWriter().SetCompactMacros(compact);
            a.SetMacroDebugLevel(debugLevel);
        }
        const Statement& s = statements[static_cast<size_t>(index)];
        if (s.pass2Error)
            a.ReportError(s.pass2Error);
        a.ListLine(s.listed, s.address);
    }
};

struct ListingBench {
    AsmBench bench;
    std::unique_ptr<CAsm16> a = bench.MakePlain("prog.asm");
    ListingSteps& steps = Install<ListingSteps>(*a);

    std::vector<std::string> Run(std::vector<Statement> statements) {
        steps.statements = std::move(statements);
        AsmSourcefile source;
        a->Build(source);
        return {a->Listing().begin(), a->Listing().end()};
    }
};

TEST(Listing, StatementsAndTheirDiagnostics) {
    ListingBench b;
    const auto listing = b.Run({
        {"; hello", "\t\t; hello"},
        {"\tnop", "00000\t0000 \tnop", 0, false, false, false, "early"},
        {"$LIST", "\t\t$LIST", -1, false, true},
        {";\tskipped", "\t\t;\tskipped", -1, false, false, true},
        {"\tEND", "\t\t\tEND"},
    });
    EXPECT_EQ(listing,
              (std::vector<std::string>{"Kyv", "\t\t; hello", "00000\t0000 \tnop", "!E ../src/prog.asm(2): early",
                                        "\t\tLIST", "\t\t\tskipped", "\t\t\tEND", "!1 error(s) 0 warning(s)"}));
}

TEST(Listing, NolistKeepsStatementsWithDiagnosticsAndTheirCode) {
    ListingBench b;
    b.steps.nolist = true;
    const auto listing = b.Run({
        {"\tnop", "00000\t0000 \tnop", 0},
        {"\tbad", "00001\t0000 \tbad", 1, false, false, false, nullptr, "oops"},
        {"\tEND", "\t\t\tEND"},
    });
    // The totals line is no statement with diagnostics either.
    EXPECT_EQ(listing, (std::vector<std::string>{"Kyv", "00001\t0000 \tbad", "!E ../src/prog.asm(2): oops"}));
    std::string name;
    int32_t line = 0;
    EXPECT_EQ(b.bench.directory.FindSourceOfAddress(0, name, line, ""), -1);
    EXPECT_EQ(name, "/work/src/prog.asm");
    EXPECT_EQ(line, 0);
    EXPECT_EQ(b.bench.directory.FindSourceOfAddress(1, name, line, ""), 1);
}

// The invocation of a macro M1 (a directive line listed with two tabs) and its expansion.
std::vector<Statement> Expansion() {
    return {
        {"$\tM1", "\t\t$\tM1", -1, false, true}, {"\tmov a,b", "00000\t1234 \tmov a,b", 0, true},
        {"\tnop", "00001\t0000 \tnop", 1, true}, {"; body comment", "\t\t; body comment", -1, true},
        {"%x = 1", "\t\t%x = 1", -1, true},      {"\tERROR 'stop'", "\t\t\tERROR 'stop'", -1, true},
        {"\tlabel:", "\t\tlabel:", -1, true},    {"\tEND", "\t\t\tEND"},
    };
}

TEST(Listing, MacroExpansionInFull) {
    ListingBench b;
    const auto listing = b.Run(Expansion());
    EXPECT_EQ(listing, (std::vector<std::string>{"Kyv", "\t\t\tM1", "M00000\t1234 \tmov a,b", "M00001\t0000 \tnop",
                                                 "M\t\t; body comment", "M\t\tlabel:", "\t\t\tEND",
                                                 "!0 error(s) 0 warning(s)"}));
}

TEST(Listing, CompactMacroExpansion) {
    ListingBench b;
    b.steps.compact = true;
    auto statements = Expansion();
    statements[0].listed = "\t\tM1"; // the invocation line as pass 2 lists a directive
    const auto listing = b.Run(statements);
    // The first location joins the invocation line; a line without code is dropped.
    EXPECT_EQ(listing, (std::vector<std::string>{"Kyv", "M00000\tM1", "M00001\t", "M\t\t; body comment", "\t\t\tEND",
                                                 "!0 error(s) 0 warning(s)"}));
    // The joined line carries the expansion's first address.
    std::string name;
    int32_t line = 0;
    EXPECT_EQ(b.bench.directory.FindSourceOfAddress(0, name, line, ""), 1);
    EXPECT_EQ(line, 0);
}

TEST(Listing, MacroDebugListsEverything) {
    ListingBench b;
    b.steps.compact = true;
    b.steps.debugLevel = 1;
    const auto listing = b.Run(Expansion());
    EXPECT_EQ(listing.size(), 10u);
    EXPECT_EQ(listing[5], "M\t\t%x = 1");
    EXPECT_EQ(listing[6], "M\t\t\tERROR 'stop'");
}

TEST(Listing, ErrorStatementOfAMacroBodyListsItsMessageOnly) {
    ListingBench b;
    const auto listing = b.Run({
        {"$\tM1", "\t\t$\tM1", -1, false, true},
        {"\tERROR 'stop'", "\t\t\tERROR 'stop'", -1, true, false, false, nullptr, "stop"},
        {"\tERROR 'quiet'", "\t\t\tERROR 'quiet'", -1, true},
        {"\tEND", "\t\t\tEND"},
    });
    // With its message the statement is listed; without one it is not.
    EXPECT_EQ(listing,
              (std::vector<std::string>{"Kyv", "\t\t\tM1", "M\t\t\tERROR 'stop'", "!E ../src/prog.asm(1): stop",
                                        "\t\t\tEND", "!1 error(s) 0 warning(s)"}));
}

TEST(Listing, CompilerOutputNamesListingLines) {
    ListingBench b;
    b.a->options.compilerOutput = true;
    const auto listing = b.Run({
        {"; c", "\t\t; c"},
        {"\tbad", "00000\t0000 \tbad", 0, false, false, false, "first", "second"},
        {"\tEND", "\t\t\tEND"},
    });
    EXPECT_EQ(listing, (std::vector<std::string>{"Kyv", "\t\t; c", "00000\t0000 \tbad\t; ERROR: first", "first",
                                                 "second", "\t\t\tEND", "!2 error(s) 0 warning(s)"}));
    const std::vector<std::string> diagnostics(b.a->Diagnostics().begin(), b.a->Diagnostics().end());
    EXPECT_EQ(diagnostics, (std::vector<std::string>{"!E /work/out/prog.lis(3): first",
                                                     "!E /work/out/prog.lis(3): second", "2 error(s) 0 warning(s)"}));
}

TEST(Listing, ListingLineIsDirectoryLine) {
    ListingBench b;
    const auto listing = b.Run({
        {"\tnop", "00000\t0000 \tnop", 0, false, false, false, "e1"},
        {"\tnop", "00001\t0000 \tnop", 1},
        {"\tEND", "\t\t\tEND"},
    });
    // Every listing line from the first statement on is a directory line of the same number.
    for (int32_t n = 1; n + 1 < static_cast<int32_t>(listing.size()); ++n) {
        std::string name;
        int32_t line = 0;
        b.bench.directory.SourceLineAt(name, n, line, false);
        EXPECT_EQ(name, "/work/src/prog.asm") << n;
    }
    EXPECT_EQ(b.bench.directory.LineIndexOf("/work/src/prog.asm", 1, true), 3);
    EXPECT_EQ(listing[3], "00001\t0000 \tnop");
    std::string name;
    int32_t line = 0;
    EXPECT_EQ(b.bench.directory.FindSourceOfAddress(0, name, line, ""), 1);
    EXPECT_EQ(listing[1], "00000\t0000 \tnop");
}

} // namespace
} // namespace qor::test
