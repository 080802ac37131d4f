// The build-wide symbol table: reserved names, text libraries with variant modules, project
// objects with their wrapper companions and link-first mark, names with register sets, and the
// wrapper objects the link must add.
#include "buildsys/BuildDefines.h"
#include "buildsys/BuildLog.h"
#include "optimiser/BuildLineIf.h"
#include "optimiser/CProjectOptim.h"
#include "platform/MonotonicClock.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qor {
namespace {

// A text library module: ".start", the object's head, the module line and its records.
std::string Module(const std::string& moduleLine, const std::string& records) {
    // The records go in before the closing T record, so each symbol a caller passes stands ahead
    // of the module's first T. Each result is a complete .start to .end block, which lets a test
    // build a library of several modules by adding the strings together.
    return ".start\nXH\nH 01 areas 0001 global symbols\n" + moduleLine + "\nA text size 0001 flags 00\n" + records +
           "T 00 00 00 01\n.end\n";
}

// Keeps the texts that would update the build line, in order, so a test can compare them as a
// list. The second argument is dropped and cannot be checked through this class.
struct BuildLines : BuildLineIf {
    std::vector<std::string> lines;
    void UpdateBuildLine(const std::string& text, bool) override { lines.push_back(text); }
};

// Gives each test its own folder, log and symbol table. A test first writes its files and fills
// libraries, then calls Prepare, and only then ParseLibraries or LoadProjectObject, because
// Prepare is where the folders, the list and the result pointers are handed over.
class OptimSymbols : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::ScratchFolder();
        // The variant conditions in the library texts are evaluated against this value: BOARD==2
        // and BOARD>1 hold, BOARD==3 does not.
        defines.DefineText("BOARD", "2");
        // The two runtime libraries every build reads.
        Write("lib/libckyv.a", ".version 1000\n" + Module("M printf.s", "S _printf Def0000\nS _putc Ref0000\n"));
        // _main is referenced here and defined by neither runtime library, so it ends up as an
        // entry with a reference but no definer. This library also has no .version line, unlike
        // the other one, and both forms have to be read.
        Write("lib/libcrtkyv.a", Module("M crt.s", "S __start Def0000\nS _main Ref0000\n"));
    }

    // The name is relative to the scratch folder and is joined without a separator, so folder has
    // to end in one. Parent folders are made first because lib/ and obj/ do not exist in a new
    // scratch folder.
    void Write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(folder + name).parent_path());
        test::WriteFileBytes(folder + name, text);
    }

    // Log, error flag, build lines and link-first list are passed as pointers to the fixture's
    // members, so whatever a later call reports can be read there. A test may call this again to
    // start over with a new table.
    void Prepare(bool traceActive = false) {
        OptimBuildInputs inputs;
        inputs.log = &log;
        inputs.errorFlag = &failed;
        inputs.defines = &defines;
        inputs.targetFlags = TargetFlagHasLxs;
        inputs.traceActive = traceActive;
        inputs.projectFolder = folder;
        // One folder is relative and the other absolute. Objects are therefore reported as
        // obj/a.o, relative to the project folder, while a needed wrapper object comes back with
        // its full path.
        inputs.libraryFolders = {"obj/", folder + "lib/"};
        inputs.libraries = libraries;
        inputs.buildLines = &buildLines;
        inputs.linkFirst = &linkFirst;
        optim.PrepareBuild(inputs);
    }

    // An entry that is only referenced has an empty definer, so a missing entry needs a text of
    // its own: _main gives "" after the runtime libraries are read, and an unknown name gives
    // "(none)".
    std::string DefinerOf(const std::string& name) const {
        const LibrarySymbol* entry = optim.FindSymbol(name, false);
        return entry ? entry->definer : "(none)";
    }

    std::string folder;
    // Has to stay declared before log, which is constructed from it; members are initialised in
    // the order of their declaration.
    ManualClock clock;
    BuildLog log{nullptr, BuildListControlId, clock};
    // Set through the errorFlag pointer. Errors such as a doubled variant or a missing object turn
    // it on, while a warning about a second definition leaves it false.
    bool failed = false;
    BuildDefines defines;
    BuildLines buildLines;
    std::vector<std::string> libraries;
    std::vector<std::string> linkFirst;
    CProjectOptim optim;
};

TEST_F(OptimSymbols, PrepareBuildEntersTheReservedNamesAndTheTraceFifoOnlyWithoutTrace) {
    Prepare();
    for (const std::string& name : CProjectOptim::ReservedNames())
        EXPECT_EQ(DefinerOf(name), "<reserved>") << name;
    EXPECT_EQ(DefinerOf("___trace_fifo"), "<reserved>");
    // The second call must drop what the first one entered: ___trace_fifo was reserved a line ago
    // and has to be gone once tracing is active.
    Prepare(true);
    EXPECT_EQ(DefinerOf("___trace_fifo"), "(none)");
    EXPECT_TRUE(optim.ModulesLoaded());
    optim.FreeModules();
    EXPECT_FALSE(optim.ModulesLoaded());
    // Freeing the modules empties the reserved names out of the table too, not only what libraries
    // and objects added.
    EXPECT_EQ(DefinerOf("__heap_start"), "(none)");
}

TEST_F(OptimSymbols, LibrariesAreReadInOrderWithTheirDefinitionsAndReferences) {
    Write("lib/libdsp.a", Module("M fir.s", "S _fir Def0000\nS _printf Ref0000\n"));
    // Only the extra library is listed. The runtime libraries are read without being named, which
    // the definer of _printf below proves.
    libraries = {"libdsp.a"};
    Prepare();
    optim.ParseLibraries();
    EXPECT_EQ(buildLines.lines, std::vector<std::string>{"Parsing libraries..."});
    EXPECT_EQ(log.Lines(), std::vector<std::string>{});
    EXPECT_EQ(DefinerOf("_printf"), "libckyv.a:printf.s");
    EXPECT_EQ(DefinerOf("_fir"), "libdsp.a:fir.s");
    const LibrarySymbol* printf = optim.FindSymbol("_printf", false);
    ASSERT_NE(printf, nullptr);
    EXPECT_EQ(printf->area, "text");
    EXPECT_EQ(printf->referenceCount, 1);
    // A referrer is written without its .s, whereas a definer keeps it: the same module is
    // libdsp.a:fir here and libdsp.a:fir.s as the definer of _fir.
    EXPECT_EQ(printf->referrers, "libdsp.a:fir");
    EXPECT_TRUE(printf->fromLibrary);
    const LibrarySymbol* main = optim.FindSymbol("_main", false);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->definer, "");
    EXPECT_EQ(main->referenceCount, 1);
    EXPECT_FALSE(failed);
}

TEST_F(OptimSymbols, VariantModulesAreChosenByTheirConditions) {
    Write("lib/libvar.a",
          // A default before a matching variant: both taken, the second reported.
          Module("M first.s <default>", "S _first_default Def0000\n") +
              Module("M first.s BOARD==2", "S _first_board Def0000\n") +
              // Two matching variants: both read, the second reported; a later default skipped.
              Module("M second.s BOARD==2", "S _second_a Def0000\n") +
              Module("M second.s BOARD>1", "S _second_b Def0000\n") +
              Module("M second.s <DEFAULT>", "S _second_default Def0000\n") +
              // A variant that does not hold is skipped, the default then taken.
              Module("M third.s BOARD==3", "S _third_board Def0000\n") +
              Module("M third.s <default>", "S _third_default Def0000\n") +
              // A condition that cannot be evaluated.
              Module("M fourth.s BOARD==(", "S _fourth Def0000\n"));
    libraries = {"libvar.a"};
    Prepare();
    optim.ParseLibraries();
    // The third module adds no line, since skipping a variant that does not hold is silent. The
    // list is compared whole, so an extra message fails the test as well.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "!E libvar.a:first.s: Matching multiple Variants first.s",
                               "!E libvar.a:second.s: Matching multiple Variants second.s",
                               "!E libvar.a:fourth.s: Error parsing Variant Expression fourth.s",
                           }));
    EXPECT_TRUE(failed);
    // A reported double match does not take symbols back: both modules of first.s and both
    // matching ones of second.s stay in the table.
    for (const char* name : {"_first_default", "_first_board", "_second_a", "_second_b", "_third_default"})
        EXPECT_NE(DefinerOf(name), "(none)") << name;
    for (const char* name : {"_second_default", "_third_board", "_fourth"})
        EXPECT_EQ(DefinerOf(name), "(none)") << name;
}

// qoroptim reads its libraries as the build does, with the build symbols it is given.
TEST_F(OptimSymbols, QoroptimReadsItsLibrariesWithItsBuildSymbols) {
    // With BOARD=2 both conditions hold and the second match is an error, hence exit status 1.
    // With BOARD=3 only BOARD>1 holds, so the second run has to succeed on the same file.
    Write("libvar.a", Module("M first.s BOARD==2", "S _a Def0000\n") + Module("M first.s BOARD>1", "S _b Def0000\n"));
    test::WriteFileBytes(folder + "x.s", "\tPUBLIC\t_main\n");
    test::ProgramRequest request;
    request.workingFolder = folder;
    request.argv = {QOROPTIM_PROGRAM, "--lib", "libvar.a", "--define", "BOARD=2", "x.s"};
    test::ProgramResult run = test::RunProgram(request);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.errors, "!E libvar.a:first.s: Matching multiple Variants first.s\n");
    request.argv = {QOROPTIM_PROGRAM, "--lib", "libvar.a", "--define", "BOARD=3", "x.s"};
    run = test::RunProgram(request);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
}

TEST_F(OptimSymbols, MalformedLibrariesAreRejectedWithTheirMessage) {
    // Each library breaks in a different place: no .start before the module, no content at all, an
    // end of file before .end, and a module line without the object head in front of it. The last
    // name in the list has no file.
    Write("lib/libnostart.a", ".version 1000\nXH\nH 01\nM bad.s\nS _bad Def0000\n");
    Write("lib/libempty.a", "");
    Write("lib/libshort.a", ".start\nXH\nH 01\n");
    Write("lib/libnohead.a", ".start\nM x.s\n.end\n");
    libraries = {"libnostart.a", "libempty.a", "libshort.a", "libnohead.a", "libmissing.a"};
    Prepare();
    optim.ParseLibraries();
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "!E libnostart.a: Invalid library file format",
                               "!W libempty.a: Empty library file",
                               "!E libshort.a:: Passed end of file",
                               "!E libnohead.a:: Invalid object format",
                               "!E libmissing.a: File not found",
                           }));
    EXPECT_EQ(DefinerOf("_bad"), "(none)");
    // Bad libraries do not stop the reading of the others, so the runtime library's symbols are
    // still there.
    EXPECT_EQ(DefinerOf("_printf"), "libckyv.a:printf.s");
}

TEST_F(OptimSymbols, DisabledWarningsKeepTheErrors) {
    Write("lib/libempty.a", "");
    libraries = {"libempty.a", "libmissing.a"};
    optim.options.disableWarnings = 1;
    Prepare();
    optim.ParseLibraries();
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"!E libmissing.a: File not found"});
}

TEST_F(OptimSymbols, ProjectObjectsDefineNamesAndASecondDefinitionWarnsAndWins) {
    const std::string object = "XH\nH 01 areas 0001 global symbols\nM main.s\nA text size 0001 flags 00\n"
                               "S _main Def0000\nT 00 00 00 01\n";
    Write("obj/a.o", object);
    Write("obj/b.o", object);
    Prepare();
    optim.LoadProjectObject("a.o");
    // The second object is given by its full path and still appears as obj/b.o in the warning and
    // as the definer, so both ways of naming an object lead to one form.
    optim.LoadProjectObject(folder + "obj/b.o");
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"!W obj/b.o: '_main': Symbol already defined by 'obj/a.o'"});
    EXPECT_EQ(DefinerOf("_main"), "obj/b.o");
    EXPECT_FALSE(failed);
    EXPECT_TRUE(linkFirst.empty());
}

TEST_F(OptimSymbols, LinkFirstObjectsAndNeededWrapperObjectsReachTheLink) {
    Write("obj/start.o", "XH\nH 01 areas linkfirst\nM start.s\nS _reset Def0000\nT 00\n");
    Write("obj/foo.o", "XH\nH 01 areas\nM foo.s\nS _foo Def0000\nS _bar Ref0000\nS _baz Ref0000\nT 00\n");
    // _bar is defined ahead of the first T record and _baz after it. The test never loads this
    // object by name; it has to be found through foo.o, which refers to both names.
    Write("obj/foo_XW.o", "XH\nH 01 areas\nM foo_XW.s\nS _bar Def\nT 00\nS _baz Def\n");
    Prepare();
    optim.LoadProjectObject("start.o");
    optim.LoadProjectObject("foo.o");
    // The link-first list keeps the name as it was passed to LoadProjectObject, without the
    // folder.
    EXPECT_EQ(linkFirst, std::vector<std::string>{"start.o"});
    optim.SelectLibraryModules();
    // _baz is defined only after the wrapper's first T record, so it does not count.
    EXPECT_EQ(optim.NeededObjects(), std::vector<std::string>{folder + "obj/foo_XW.o"});
    optim.FreeModules();
    EXPECT_TRUE(optim.NeededObjects().empty());

    // After an error nothing is selected.
    Prepare();
    optim.LoadProjectObject("foo.o");
    // The missing file sets the error flag. foo.o alone made its wrapper needed above, so the
    // empty list below comes from the error and not from a lack of references.
    optim.LoadProjectObject("missing.o");
    EXPECT_TRUE(failed);
    optim.SelectLibraryModules();
    EXPECT_TRUE(optim.NeededObjects().empty());
}

TEST_F(OptimSymbols, RegisterSetNamesShareThePlainEntryAndCaseMatters) {
    Prepare();
    optim.AddSymbol("_f", "main", {}, false, {});
    optim.AddSymbol("_f$R1R2$R4", {}, "src/main.c", false, {});
    optim.AddSymbol("_f$R1R2$R4", {}, "src/util.c", false, {});
    // The same source refers to the name a second time: the count rises to 3, but main is listed
    // once among the referrers. The true passed here is what marks the entry as coming from a
    // library.
    optim.AddSymbol("_f$R1R2$R4", {}, "src/main.c", true, {});
    optim.AddSymbol("_F", "other", {}, false, {});
    // A wrapper made from a temporary library copy is no use of a name.
    optim.AddSymbol("_f", {}, "out/lib___tmp___.a_f_XW.s", false, {});

    const LibrarySymbol* variant = optim.FindSymbol("_f", true);
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(variant->name, "_f$R1R2$R4");
    EXPECT_EQ(variant->referenceCount, 3);
    EXPECT_EQ(variant->referrers, "main,util");
    EXPECT_TRUE(variant->fromLibrary);
    EXPECT_EQ(optim.FindSymbol("_f$R1R2$R4", false), variant);
    // Without the second argument the register set has to match exactly. With it, any set, or
    // none, leads to the entry that has one, and a name without such an entry falls back to its
    // plain one, as _F does.
    EXPECT_EQ(optim.FindSymbol("_f$R7$", false), nullptr);
    EXPECT_EQ(optim.FindSymbol("_f$R7$", true), variant);
    const LibrarySymbol* plain = optim.FindSymbol("_f", false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->definer, "main");
    // The uses went to the entry with the register set, and the temporary library copy is not
    // counted, so nothing is left for the plain name.
    EXPECT_EQ(plain->referenceCount, 0);
    EXPECT_EQ(DefinerOf("_F"), "other");
    EXPECT_EQ(optim.FindSymbol("_F", true)->name, "_F");
    EXPECT_EQ(optim.FindSymbol("_g", true), nullptr);
    EXPECT_TRUE(log.Lines().empty());
}

} // namespace
} // namespace qor
