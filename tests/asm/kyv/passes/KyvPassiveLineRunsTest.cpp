// The expanded source keeps passive lines apart from its line array (SkippedLineRuns): the
// lines of skipped branches, the statements that opened their blocks, a re-included guarded
// header whole. Every reader must see what it sees when every line stays in the array, as it
// does while jumps are fixed: the expanded lines in order with their flags, names and numbers,
// the listing, the diagnostics, the program symbol directory's modules, the image, the object
// and the debug records.
#include "asm/kyv/KyvAssemblerParts.h"
#include "common/AsmSourcefile.h"
#include "support/ScriptedAsm16.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::test {
namespace {

// The trailing slash belongs to the value, which is handed to options.sourceFolder as it is.
const std::string PassiveRunFixtures = std::string(QOR_FIXTURES_DIR) + "/skipped/";

// The assembler's own steps, but every line goes to the line array as it does while jumps are
// fixed: the run that keeps no line apart.
class EveryLineInTheArray : public KyvRunSteps {
public:
    using KyvRunSteps::KyvRunSteps;
    // This answer is the only step that differs from KyvRunSteps, so a difference between the two
    // runs of a case comes from where the lines are kept.
    bool FixesJumps() override { return true; }
};

// What the readers of one assembly see.
struct Seen {
    std::vector<std::string> lines; // every expanded line: number, origin, flags, name, text
    std::vector<std::string> modules;
    KyvAssembly results;
    // Lines in the array alone, without those kept apart. It is the one field that is meant to
    // differ between the two ways of running; the others must match.
    size_t arrayLines = 0;
};

// Each mode sets at most one option, and Plain sets neither. Failure texts show the mode as its
// number, from 0 for Plain to 2 for DebugRecords.
enum class Mode { Plain, CompilerOutput, DebugRecords };

// Assembles the lines once and copies out what each reader gets. The result holds its own text and
// counts, because the assembler and the directory in the bench are gone when the function returns.
// With everyLine set, the run becomes the reference that the normal one is compared with.
Seen AssembleLines(const std::string& name, const std::vector<const char*>& lines, Mode mode, bool everyLine) {
    AsmBench bench("QORC210");
    std::unique_ptr<CAsm16> a = bench.MakePlain(name);
    a->options.sourceFolder = PassiveRunFixtures;
    a->options.compilerOutput = mode == Mode::CompilerOutput;
    a->options.autoDebugRecords = mode == Mode::DebugRecords;
    // The steps must be in place before Build, which expands the source and decides there where
    // each line goes.
    if (everyLine)
        Install<EveryLineInTheArray>(*a);
    // Only the scripted lines are added here. What they include is looked up through the source
    // folder set above.
    AsmSourcefile source;
    for (const char* line : lines)
        source.AddLine(line);
    a->Build(source);

    Seen seen;
    const AsmSourcefile& expanded = a->Parts().data.lines;
    seen.arrayLines = expanded.Count();
    // Unlike Count, this walk also gives the lines kept apart, each at its place in the expanded
    // order. Every line becomes one string with its numbers, flag letters, file name and text, so
    // a single wrong flag or number makes the comparison fail. A line without flags has two spaces
    // before the bracket.
    for (const AsmSourceLine& line : expanded.Lines())
        seen.lines.push_back(std::to_string(line.fileLine) + " " + std::to_string(line.originLine) + " " +
                             (line.generated ? "G" : "") + (line.directive ? "D" : "") + (line.conditional ? "C" : "") +
                             (line.longForm ? "L" : "") + " [" + line.FileName() + "] " + line.text.str());
    // A module becomes its source name, the index of its first line and then its key pairs, as in
    // "from 12: 3=0 4=1". The first line index matters here, as it would shift if lines kept apart
    // were not counted.
    for (int32_t i = 0; i < bench.directory.GetModuleCount(); ++i) {
        const ProgramModuleRef ref = bench.directory.ModuleAt(i);
        const ProgramModule* module = ref.Module();
        std::string text = module->SourceName() + " from " + std::to_string(ref.FirstLineIndex()) + ":";
        const ModuleListedLines listed = ref.ListedLines();
        // Records are numbered from 1, so the loop includes Count itself.
        for (uint32_t r = 1; r <= listed->Count(); ++r) {
            const ModuleLineTable::Record& record = listed->At(r);
            text += " " + std::to_string(record.firstKey) + "=" + std::to_string(record.secondKey);
        }
        seen.modules.push_back(text);
    }
    seen.results = ResultsOf(*a);
    return seen;
}

TEST(KyvPassiveLineRuns, EveryReaderSeesWhatItSeesWithEveryLineInTheArray) {
    // The text in what only labels failures. The name is the source's file name, and prog.s is
    // used for the relocatable case.
    struct Case {
        const char* what;
        const char* name;
        std::vector<const char*> lines;
    };
    // Each case has to skip something, or the strict comparison of array sizes below fails. The
    // cases put skipped lines next to places where positions are easily lost: errors, macros,
    // nested or failing includes, and the end of the source. In "blocks one after another" the
    // only EQU of A is itself skipped, so $IFDEF A goes to its $ELSE and three skipped stretches
    // lie close together.
    const std::vector<Case> cases = {
        {"a guarded header included again",
         "prog.asm",
         {"$INCLUDE \"guard.inc\"", "$INCLUDE \"guard.inc\"", "\tNOP", "$INCLUDE \"guard.inc\"",
          "$INCLUDE \"guard.inc\"", "\tEND"}},
        {"the same, relocatable (END lists the area's end)",
         "prog.s",
         {"$INCLUDE \"guard.inc\"", "\tNOP", "$INCLUDE \"guard.inc\"", "$INCLUDE \"guard.inc\"", "\tEND"}},
        {"includes inside a skipped branch",
         "prog.asm",
         {"\tNOP", "$IF 0", "$INCLUDE \"guard.inc\"", "$INCLUDE \"nowhere.inc\"", "A\tEQU\t1", "$ELSE",
          "$INCLUDE \"sub.inc\"", "$ENDIF", "$IF 0", "$INCLUDE \"guard.inc\"", "B\tEQU\t1", "C\tEQU\t1", "$ENDIF",
          "\tNOP", "\tEND"}},
        {"nested includes ending in skipped blocks",
         "prog.asm",
         {"$INCLUDE \"nest.inc\"", "$INCLUDE \"nest.inc\"", "\tNOP", "$INCLUDE \"nest.inc\"", "\tEND"}},
        {"headers whose first line is a directive",
         "prog.asm",
         {"$INCLUDE \"first.inc\"", "\tNOP", "$INCLUDE \"directive.inc\"", "$INCLUDE \"first.inc\"",
          "$INCLUDE \"directive.inc\"", "\tEND"}},
        {"errors right after skipped branches",
         "prog.asm",
         {"$INCLUDE \"guard.inc\"",
          "$INCLUDE \"guard.inc\"",
          "\tLJMP\tNOWHERE",
          "$IF 0",
          "\tNOP",
          "\tNOP",
          "\tNOP",
          "$ENDIF",
          "\tLJMP\tNOWHERE2",
          "$IF 0",
          "\tNOP",
          "\tNOP",
          "\tNOP",
          "$ENDIF",
          "$ENDIF",
          "$INCLUDE \"guard.inc\"",
          "\tBOGUS\t1",
          "$IF 0",
          "\tNOP",
          "\tNOP",
          "\tNOP",
          "$ENDIF",
          "\tEND"}},
        {"blocks one after another",
         "prog.asm",
         {"$IF 0", "A\tEQU\t1", "B\tEQU\t2", "C\tEQU\t3", "$ENDIF", "$IF 0", "D\tEQU\t4", "E\tEQU\t5", "F\tEQU\t6",
          "$ENDIF", "$IFDEF A", "G\tEQU\t7", "H\tEQU\t8", "I\tEQU\t9", "$ELSE", "\tNOP", "$ENDIF", "\tEND"}},
        {"a header included by a macro as its last line",
         "prog.asm",
         {"$MACRO GUARDED", "$INCLUDE \"guard.inc\"", "$ENDMACRO", "$INCLUDE \"guard.inc\"", "\tGUARDED",
          "\tLJMP\tNOWHERE", "\tGUARDED", "\tGUARDED", "\tEND"}},
        {"includes in taken branches, one the branch's last line",
         "prog.asm",
         {"$INCLUDE \"guard.inc\"", "$IF 1", "$INCLUDE \"guard.inc\"", "$ENDIF", "$IFDEF GUARD_DONE",
          "$INCLUDE \"guard.inc\"", "A\tEQU\t1", "$ENDIF", "\tEND"}},
        {"a header included again on the source's last line",
         "prog.asm",
         {"$INCLUDE \"guard.inc\"", "A\tEQU\t1", "$INCLUDE \"guard.inc\""}},
        {"include statements written in other forms",
         "prog.asm",
         {"$INCLUDE \"guard.inc\"", "$INCLUDE \"guard.inc\" ; again", "$include (\"guard.inc\")",
          "$INCLUDE (\"guard.inc\"", "A\tEQU\t1", "\tEND"}},
        {"a header that includes itself inside its guard",
         "prog.asm",
         {"$INCLUDE \"self.inc\"", "A\tEQU\t1", "$INCLUDE \"self.inc\"", "\tEND"}},
        {"includes nested too deep",
         "prog.asm",
         {"$INCLUDE \"guard.inc\"", "$INCLUDE \"guard.inc\"", "$INCLUDE \"loop.inc\"", "$INCLUDE \"guard.inc\"",
          "\tEND"}},
        {"a $DO left open after a skipped branch at the end",
         "prog.asm",
         {"$INCLUDE \"guard.inc\"", "$DO", "$IF 0", "\tNOP", "\tNOP", "\tNOP", "$ENDIF"}},
    };
    for (const Case& c : cases)
        for (const Mode mode : {Mode::Plain, Mode::CompilerOutput, Mode::DebugRecords}) {
            const std::string what = std::string(c.what) + " (mode " + std::to_string(static_cast<int>(mode)) + ")";
            // The two runs differ only in the last argument, so neither result is written down
            // here: the run with every line in the array supplies what is expected.
            const Seen runs = AssembleLines(c.name, c.lines, mode, false);
            const Seen every = AssembleLines(c.name, c.lines, mode, true);
            // Strictly fewer lines proves that the normal run really kept some apart. Without this
            // check the comparisons below would also pass if both runs worked the same way.
            EXPECT_LT(runs.arrayLines, every.arrayLines) << what;
            EXPECT_EQ(runs.lines, every.lines) << what;
            EXPECT_EQ(runs.results.listing, every.results.listing) << what;
            // Diagnostics name places in the source, so the cases with errors after skipped
            // branches depend on the line numbers staying right across them.
            EXPECT_EQ(runs.results.diagnostics, every.results.diagnostics) << what;
            EXPECT_EQ(runs.results.totalsLine, every.results.totalsLine) << what;
            EXPECT_EQ(runs.modules, every.modules) << what;
            EXPECT_EQ(runs.results.image, every.results.image) << what;
            EXPECT_EQ(runs.results.objectLines, every.results.objectLines) << what;
            EXPECT_EQ(runs.results.debugRecords, every.results.debugRecords) << what;
        }
}

// A guarded header included again leaves nothing in the array: neither its lines nor the
// statement that included it, whether that statement names its file (after an include) or not.
TEST(KyvPassiveLineRuns, AHeaderIncludedAgainLeavesNoLineInTheArray) {
    // The second include comes after an ordinary statement and the third directly after another
    // include, which covers both forms of the statement.
    const Seen again = AssembleLines("prog.asm",
                                     {"$INCLUDE \"guard.inc\"", "A\tEQU\t1", "$INCLUDE \"guard.inc\"",
                                      "$INCLUDE \"guard.inc\"", "B\tEQU\t1", "\tEND"},
                                     Mode::Plain, false);
    // The same source without the two repeated includes gives the count to expect. A single line
    // left behind by either of them would make the other count larger.
    const Seen once =
        AssembleLines("prog.asm", {"$INCLUDE \"guard.inc\"", "A\tEQU\t1", "B\tEQU\t1", "\tEND"}, Mode::Plain, false);
    EXPECT_EQ(again.arrayLines, once.arrayLines);
}

} // namespace
} // namespace qor::test
