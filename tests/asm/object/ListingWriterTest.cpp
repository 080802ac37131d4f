// The listing writer: line forms, $NOLIST, macro expansions (full and compact), diagnostics
// under their statement, and the rule that listing line n is the program symbol directory's
// global line n. Compiler output, which names errors by their listing line, is seen through
// the whole Kyv assembler, in its frame's tests.
#include "asm/object/ListingWriter.h"
#include "asm/kyv/output/KyvListing.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "common/OperatorBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::test {
namespace {

// One statement line as pass 2 composes it for the writer: the source line's text and flags,
// what is listed for it and the diagnostic the line carries, as its reporter wrote it. A line
// without source text belongs to no source line (the totals line).
struct Statement {
    const char* source;
    const char* listed;
    int32_t address = -1;
    bool generated = false;
    bool directive = false;
    bool conditional = false;
    const char* diagnostic = nullptr;
};

constexpr const char* SourceName = "/work/src/prog.asm";

// A Kyv listing fed as pass 2 feeds it: the head line, then the module and switches of the
// source, then its statements.
struct ListingRun {
    ProgramSymbolDirectory directory;
    ListingWriter writer{KyvListingColumns};
    bool nolist = false;
    bool compact = false;
    int32_t debugLevel = 0;

    std::vector<std::string> Run(const std::vector<Statement>& statements) {
        writer.ListStatement("Kyv", -1, ListedSource{}, debugLevel);
        writer.SetModule(directory.AddModule(SourceName, writer.Count(), 0, false, false, "", -1, -1));
        writer.SetOff(nolist);
        writer.SetCompactMacros(compact);
        // Expanded lines carry the number of the line that invoked them.
        int32_t number = 0;
        for (size_t i = 0; i < statements.size(); ++i) {
            const Statement& s = statements[i];
            if (!s.source) {
                writer.ListStatement(s.listed, s.address, ListedSource{}, debugLevel);
                continue;
            }
            if (!s.generated)
                ++number;
            const ListedSource source{
                .generated = s.generated,
                .directive = s.directive,
                .conditional = s.conditional,
                .hasMessages = s.diagnostic != nullptr,
                .afterDirective = i > 0 && statements[i - 1].directive,
                .tableLine = number - 1,
                .ownText = s.source,
            };
            writer.ListStatement(s.listed, s.address, source, debugLevel);
            if (s.diagnostic)
                writer.ListMessage(s.diagnostic, number - 1, DecodeOptionsAsm16(true));
        }
        return {writer.Lines().begin(), writer.Lines().end()};
    }
};

TEST(Listing, StatementsAndTheirDiagnostics) {
    ListingRun b;
    const auto listing = b.Run({
        {"; hello", "\t\t; hello"},
        {"\tnop", "00000\t0000 \tnop", 0, false, false, false, "!E ../src/prog.asm(2): early"},
        {"$LIST", "\t\t$LIST", -1, false, true},
        {";\tskipped", "\t\t;\tskipped", -1, false, false, true},
        {"\tEND", "\t\t\tEND"},
        {nullptr, "!1 error(s) 0 warning(s)"},
    });
    EXPECT_EQ(listing,
              (std::vector<std::string>{"Kyv", "\t\t; hello", "00000\t0000 \tnop", "!E ../src/prog.asm(2): early",
                                        "\t\tLIST", "\t\t\tskipped", "\t\t\tEND", "!1 error(s) 0 warning(s)"}));
}

// A diagnostic is listed decoded wherever its operator code or string lies, and a plain one
// as it stands.
TEST(Listing, DiagnosticsDecodedWhereverTheirCodesLie) {
    const struct {
        std::string message;
        std::string listed;
    } cases[] = {
        {"!W1 ../src/prog.asm(12): Data overlap", "!W1 ../src/prog.asm(12): Data overlap"},
        {"\xC0 shift", "<< shift"},
        {"!E a(1): x \xCC y", "!E a(1): x %% y"},
        {"!E ../src/prog.asm(3): 1 \xC1 2", "!E ../src/prog.asm(3): 1 >> 2"},
        {"!E ../src/prog.asm(3): '414243'", "!E ../src/prog.asm(3): 'ABC'"},
        {"'41' now", "'A' now"},
        {"!E prog(3): \xC4", "!E prog(3): !="},
        {"ab\xC0 cdefghij", "ab<< cdefghij"},
        {"", ""},
    };
    for (const auto& c : cases) {
        ListingWriter writer{KyvListingColumns};
        writer.ListMessage(c.message, 0, DecodeOptionsAsm16(true));
        EXPECT_EQ(writer.Lines().Last(), c.listed) << c.message;
    }
}

TEST(Listing, NolistKeepsStatementsWithDiagnosticsAndTheirCode) {
    ListingRun b;
    b.nolist = true;
    const auto listing = b.Run({
        {"\tnop", "00000\t0000 \tnop", 0},
        {"\tbad", "00001\t0000 \tbad", 1, false, false, false, "!E ../src/prog.asm(2): oops"},
        {"\tEND", "\t\t\tEND"},
        {nullptr, "!1 error(s) 0 warning(s)"},
    });
    // The totals line is no statement with diagnostics either.
    EXPECT_EQ(listing, (std::vector<std::string>{"Kyv", "00001\t0000 \tbad", "!E ../src/prog.asm(2): oops"}));
    std::string name;
    int32_t line = 0;
    EXPECT_EQ(b.directory.FindSourceOfAddress(0, name, line, ""), -1);
    EXPECT_EQ(name, SourceName);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(b.directory.FindSourceOfAddress(1, name, line, ""), 1);
}

// The invocation of a macro M1 (a directive line listed with two tabs) and its expansion.
std::vector<Statement> Expansion() {
    return {
        {"$\tM1", "\t\t$\tM1", -1, false, true}, {"\tmov a,b", "00000\t1234 \tmov a,b", 0, true},
        {"\tnop", "00001\t0000 \tnop", 1, true}, {"; body comment", "\t\t; body comment", -1, true},
        {"%x = 1", "\t\t%x = 1", -1, true},      {"\tERROR 'stop'", "\t\t\tERROR 'stop'", -1, true},
        {"\tlabel:", "\t\tlabel:", -1, true},    {"\tEND", "\t\t\tEND"},
        {nullptr, "!0 error(s) 0 warning(s)"},
    };
}

TEST(Listing, MacroExpansionInFull) {
    ListingRun b;
    const auto listing = b.Run(Expansion());
    EXPECT_EQ(listing, (std::vector<std::string>{"Kyv", "\t\t\tM1", "M00000\t1234 \tmov a,b", "M00001\t0000 \tnop",
                                                 "M\t\t; body comment", "M\t\tlabel:", "\t\t\tEND",
                                                 "!0 error(s) 0 warning(s)"}));
}

TEST(Listing, CompactMacroExpansion) {
    ListingRun b;
    b.compact = true;
    auto statements = Expansion();
    statements[0].listed = "\t\tM1"; // the invocation line as pass 2 lists a directive
    const auto listing = b.Run(statements);
    // The first location joins the invocation line; a line without code is dropped.
    EXPECT_EQ(listing, (std::vector<std::string>{"Kyv", "M00000\tM1", "M00001\t", "M\t\t; body comment", "\t\t\tEND",
                                                 "!0 error(s) 0 warning(s)"}));
    // The joined line carries the expansion's first address.
    std::string name;
    int32_t line = 0;
    EXPECT_EQ(b.directory.FindSourceOfAddress(0, name, line, ""), 1);
    EXPECT_EQ(line, 0);
}

TEST(Listing, MacroDebugListsEverything) {
    ListingRun b;
    b.compact = true;
    b.debugLevel = 1;
    const auto listing = b.Run(Expansion());
    EXPECT_EQ(listing.size(), 10u);
    EXPECT_EQ(listing[5], "M\t\t%x = 1");
    EXPECT_EQ(listing[6], "M\t\t\tERROR 'stop'");
}

TEST(Listing, ErrorStatementOfAMacroBodyListsItsMessageOnly) {
    ListingRun b;
    const auto listing = b.Run({
        {"$\tM1", "\t\t$\tM1", -1, false, true},
        {"\tERROR 'stop'", "\t\t\tERROR 'stop'", -1, true, false, false, "!E ../src/prog.asm(1): stop"},
        {"\tERROR 'quiet'", "\t\t\tERROR 'quiet'", -1, true},
        {"\tEND", "\t\t\tEND"},
        {nullptr, "!1 error(s) 0 warning(s)"},
    });
    // With its message the statement is listed; without one it is not.
    EXPECT_EQ(listing,
              (std::vector<std::string>{"Kyv", "\t\t\tM1", "M\t\t\tERROR 'stop'", "!E ../src/prog.asm(1): stop",
                                        "\t\t\tEND", "!1 error(s) 0 warning(s)"}));
}

TEST(Listing, ListingLineIsDirectoryLine) {
    ListingRun b;
    const auto listing = b.Run({
        {"\tnop", "00000\t0000 \tnop", 0, false, false, false, "!E ../src/prog.asm(1): e1"},
        {"\tnop", "00001\t0000 \tnop", 1},
        {"\tEND", "\t\t\tEND"},
        {nullptr, "!1 error(s) 0 warning(s)"},
    });
    // Every listing line from the first statement on is a directory line of the same number.
    for (int32_t n = 1; n + 1 < static_cast<int32_t>(listing.size()); ++n) {
        std::string name;
        int32_t line = 0;
        b.directory.SourceLineAt(name, n, line, false);
        EXPECT_EQ(name, SourceName) << n;
    }
    EXPECT_EQ(b.directory.LineIndexOf(SourceName, 1, true), 3);
    EXPECT_EQ(listing[3], "00001\t0000 \tnop");
    std::string name;
    int32_t line = 0;
    EXPECT_EQ(b.directory.FindSourceOfAddress(0, name, line, ""), 1);
    EXPECT_EQ(listing[1], "00000\t0000 \tnop");
}

} // namespace
} // namespace qor::test
