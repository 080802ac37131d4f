// A report of the macro language in the Kyv assembler (whose substitution starts once the source
// has used the language) names the file and line of the statement
// it was made for: the substituted line, the IS statement, the $MACRO line, the macro body line
// written last, in the main source and in an included file; a report of a whole preprocessor
// call names the last line the call wrote.
#include "tests/support/ScratchFolder.h"

#include "support/KyvAssembly.h"
#include "support/ReportPlaces.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::test {
namespace {

TEST(MacroReportLocation, KyvReportsNameTheStatementTheyAreMadeFor) {
    struct Case {
        const char* what;
        std::vector<std::string> main;
        std::string included; // inc.asm
        std::string message;
        std::vector<std::string> places;
    };
    const std::vector<Case> cases = {
        {"undefined variable", {"%A\tIS\t1", "\tDW\t1", "\tDW\t%NONE"}, "", "MACRO: %NONE undefined", {"t.asm(3)"}},
        {"undefined variable in an included file",
         {"%A\tIS\t1", "$INCLUDE inc.asm", "; filler"},
         "; inc\n\tDW\t%NONE\n",
         "MACRO: %NONE undefined",
         {"inc.asm(2)"}},
        {"IS without a % name",
         {"; main", "X\tIS\t1"},
         "",
         "X: Macro variable names should start with %",
         {"t.asm(2)"}},
        {"IS in a macro expansion, at its call",
         {"$MACRO N", "X\tIS\t1", "$ENDMACRO", "; filler", "\tN"},
         "",
         "X: Macro variable names should start with %",
         {"t.asm(5)"}},
        {"$MACRO without a name", {"; main", "$MACRO", "$ENDMACRO"}, "", "$MACRO, macro name is missing", {"t.asm(2)"}},
        {"$MACRO without its $ENDMACRO",
         {"$MACRO Q", "\tDW\t1", "; last"},
         "",
         "$MACRO, no $ENDMACRO found",
         {"t.asm(3)"}},
        {"$DO without its $LOOP", {"; main", "$DO", "\tDW\t1"}, "", "MACRO: $DO, no matching $LOOP", {"t.asm(3)"}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::string folder = ScratchFolder("kyv-macro-report" + std::to_string(i));
        if (!c.included.empty())
            WriteFileBytes(folder + "inc.asm", c.included);
        const KyvAssembly run = AssembleKyv(c.main, KyvAssemblyOptions().In(folder).WithoutEnd());
        EXPECT_EQ(ReportPlaces(run.diagnostics, c.message), c.places) << run.AllDiagnostics();
    }
}

} // namespace
} // namespace qor::test
