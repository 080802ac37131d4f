// The preprocessor's own reports name the statement they are about: its file and line, however
// many lines come before it, inside a conditional block, or after an included file.
#include "support/KyvAssembly.h"

#include <gtest/gtest.h>

namespace qor::test {
namespace {

struct LocatedReport {
    const char* name;
    const char* file; // the source's name: ".s" makes it relocatable
    std::initializer_list<const char*> lines;
    const char* expected; // "(line): message" as the diagnostic line ends
};

TEST(KyvPreprocessor, ReportsNameTheStatementTheyAreAbout) {
    const LocatedReport cases[] = {
        {"EQU without label", "prog.asm", {"A\tEQU 1", "; note", "\tEQU 2"}, "prog.asm(3): No label for EQU"},
        {"SET without label", "prog.asm", {"", "", "", "\tSET 1"}, "prog.asm(4): No label for SET"},
        {"EQU redefined", "prog.asm", {"A\tEQU 1", "A\tEQU 2"}, "prog.asm(2): A: Symbol already defined"},
        {"SET of an EQU", "prog.asm", {"A\tEQU 1", "; note", "A\tSET 2"}, "prog.asm(3): A: Cannot modify symbol"},
        {"stray $ENDIF", "prog.asm", {"; note", "$ENDIF"}, "prog.asm(2): $endif : Missing $if/$ifdef/$ifndef"},
        {"unknown directive in a block",
         "prog.asm",
         {"$IF 1", "; note", "$BOGUS 1", "$ENDIF"},
         "prog.asm(3): $BOGUS: Invalid preprocessor directive"},
        {"missing include file",
         "prog.asm",
         {"; one", "; two", "$INCLUDE nothere.inc"},
         "prog.asm(3): NOTHERE.INC: Cannot find include file, Kyv assembly stopped"},
        {"XFUNC without XRET", "func.s", {"f\tXFUNC a", "\tRET", "\tENDFUNC"}, "func.s(3): XFUNC: no XRET found"},
    };
    for (const LocatedReport& c : cases) {
        SCOPED_TRACE(c.name);
        const KyvAssembly run = AssembleKyv(std::vector<std::string>(c.lines.begin(), c.lines.end()),
                                            KyvAssemblyOptions(c.file, "QORB740").InFixtures("pre"));
        EXPECT_EQ(run.Count(c.expected), 1) << run.AllDiagnostics();
    }
}

} // namespace
} // namespace qor::test
