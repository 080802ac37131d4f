// LFUNC declarations and their call wrappers: the published names, the declaration errors,
// the register-save check, the wrapper text and the wrapper object of a project build.
#include "asm/HeadlessBuildEnvironment.h"
#include "common/AsmSourcefile.h"
#include "support/KyvAssembly.h"
#include "support/KyvPartsRig.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include "asm/kyv/passes/KyvLfunc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qor::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Picks the lines the assembler generated for one source line, counted from 1. Lines starting with
// ";;;" are dropped because nested listings enter the expanded source as such comments and would
// upset an exact comparison.
Lines GeneratedCodeAt(const KyvAssembly& run, int32_t fileLine) {
    Lines lines;
    for (const AsmSourceLine& line : run.expanded)
        if (line.fileLine == fileLine && line.generated && line.text.rfind(";;;", 0) != 0)
            lines.push_back(line.text);
    return lines;
}

// Assembles the given lines as l.s and sends output to a scratch folder. No build environment is
// passed in, so tests that need a loaded project use AssembleKyvFile with their own environment
// instead.
KyvAssembly Declared(std::initializer_list<const char*> lines, const char* chip = "QORB740") {
    return AssembleKyv(std::vector<std::string>(lines.begin(), lines.end()),
                       KyvAssemblyOptions("l.s", chip).InFixtures("pre").BuildOutput(ScratchFolder()));
}

// An assembler after a run of an empty source; the test calls its wrapper writer itself.
struct WrapperWriter {
    // The rig must be declared before lfunc, since members are initialised in this order and lfunc
    // is taken from the rig's parts. The reference is bound before Build runs and is still used
    // afterwards, so Build must keep the same parts alive.
    KyvPartsRig rig;
    KyvLfunc& lfunc = *rig.Parts().lfunc;

    explicit WrapperWriter(const char* chip) : rig("l.s", chip) {
        // The folder is set before the build so that the wrapper object path derived from it is
        // already right when a test asks for it.
        rig.env.outputFolder = ScratchFolder();
        rig.Build({"\tEND"});
    }
};

TEST(Lfunc, DeclarationPublishesBothNames) {
    const KyvAssembly run = Declared({"L\tLFUNC\tR4=a, R5:R6=b {R4-R5,R7}", "\tRET", "\tENDFUNC"});
    // The decorated name lists parameter registers, then saved registers, each group after a '$'.
    // Pairs and ranges are written out: R5:R6 gives R5R6 and R4-R5 gives R4R5. The readable
    // prototype keeps the source notation but loses its blanks.
    EXPECT_EQ(GeneratedCodeAt(run, 1),
              (Lines{"\tPUBLIC\tL(R4=a,R5:R6=b{R4-R5,R7})", "_L$R4R5R6$R4R5R7:", "\tPUBLIC\t_L$R4R5R6$R4R5R7"}));
    // Without parameters and saved registers both groups are empty, which leaves the two '$' side
    // by side, and the prototype reads (void).
    const KyvAssembly bare = Declared({"V\tLFUNC", "\tRET", "\tENDFUNC"});
    EXPECT_EQ(GeneratedCodeAt(bare, 1), (Lines{"\tPUBLIC\tV(void)", "_V$$:", "\tPUBLIC\t_V$$"}));
    // NOASMLABEL drops the PUBLIC line with the readable prototype; the decorated label and its
    // PUBLIC remain.
    const KyvAssembly noLabel = Declared({"W\tLFUNC\tR1 NOASMLABEL", "\tRET", "\tENDFUNC"});
    EXPECT_EQ(GeneratedCodeAt(noLabel, 1), (Lines{"_W$R1$:", "\tPUBLIC\t_W$R1$"}));
}

TEST(Lfunc, DeclarationErrors) {
    struct Case {
        const char* declaration;
        const char* message;
    };
    const Case cases[] = {
        {"L\tLFUNC\tR1,R1", "LFUNC, R1: register already used as parameter"},
        {"L\tLFUNC\tR1=a,R1:R2=b", "LFUNC, R1:R2=b: register(s) already used as parameter"},
        {"L\tLFUNC\tR8", "LFUNC, R8: Invalid register"},
        {"L\tLFUNC\tR1:X", "LFUNC, R1:X: Invalid register pair"},
        {"L\tLFUNC\tR1 {R6-R4}", "LFUNC, R6-R4: Invalid register range"},
        {"\tLFUNC\tR1", "LFUNC, no label"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declaration);
        const KyvAssembly run = Declared({c.declaration, "\tRET", "\tENDFUNC"});
        EXPECT_EQ(run.Count(c.message), 1) << run.AllDiagnostics();
    }
    // A missing brace is reported without being counted as an error, so the declaration still goes
    // through.
    const KyvAssembly open = Declared({"L\tLFUNC\tR1 {R4", "\tRET", "\tENDFUNC"});
    EXPECT_EQ(open.Count("LFUNC: missing '}'"), 1);
    EXPECT_EQ(open.errors, 0);
}

TEST(Lfunc, UnsavedDeclaredRegisterIsWarnedAtEndfunc) {
    // R4 is declared as saved but gets popped without an earlier push, which is what the check at
    // ENDFUNC reports. Adding the PUSH silences it.
    const KyvAssembly run = Declared({"L\tLFUNC\tR1 {R4}", "\tXPOP\tR4", "\tRET", "\tENDFUNC"});
    EXPECT_EQ(run.Count("LFUNC: R4 may not be saved as declared"), 1);
    const KyvAssembly pushed = Declared({"L\tLFUNC\tR1 {R4}", "\tPUSH\tR4", "\tXPOP\tR4", "\tRET", "\tENDFUNC"});
    EXPECT_EQ(pushed.Count("may not be saved"), 0);
    const KyvAssembly quad =
        Declared({"L\tLFUNC\tR1 {R7,R0}", "\tQPUSH\tR6", "\tUMUL\tR0", "\tRET", "\tENDFUNC"}, "QORC242");
    EXPECT_EQ(quad.Count("may not be saved"), 0) << quad.AllDiagnostics();
}

// Builds a frame from parameter names and register numbers. The two lists need not be equally
// long: a parameter held in a register pair has one name and two numbers, as b does with R5 and R6
// in the first wrapper below.
WrapperFrame Frame(const char* name, std::initializer_list<const char*> names, std::initializer_list<int> registers) {
    WrapperFrame frame;
    frame.name = name;
    for (const char* text : names)
        frame.texts.Add(text);
    for (int r : registers)
        frame.numbers.Add(r);
    return frame;
}

TEST(Lfunc, WrapperText) {
    WrapperWriter run("QORB740");
    AsmSourcefile source;
    // Both wrappers go into one source, so the heading with the object file name has to appear
    // once, ahead of the first.
    run.lfunc.WriteWrapper(source, Frame("L", {"a", "b"}, {4, 5, 6}));
    run.lfunc.WriteWrapper(source, Frame("M", {"a", "b", "c"}, {1, 2, 3}));
    Lines texts;
    for (const AsmSourceLine& line : source.Lines())
        texts.push_back(line.text);
    // Parameters are loaded from offset 2 upwards through a base register. L leaves R1 free, so R1
    // holds BP. M takes R1 to R3 as parameters, so R3 is the base: it is loaded last, and the
    // address stays intact until the final LX overwrites it. XRET 3 matches the three words
    // loaded.
    EXPECT_EQ(texts, (Lines{"; wrapper object file: l_XW.o",
                            "L\tXFUNC\ta,b",
                            "\tLW\tR1,BP",
                            "\tLX\tR4,DP0+R1+2",
                            "\tLX\tR5,DP0+R1+3",
                            "\tLX\tR6,DP0+R1+4",
                            "\tLCALL\tL",
                            "\tXRET\t3",
                            "\tENDFUNC",
                            "\tEXTRN\tL",
                            "",
                            "M\tXFUNC\ta,b,c",
                            "\tLW\tR3,BP",
                            "\tLX\tR1,DP0+R3+2",
                            "\tLX\tR2,DP0+R3+3",
                            "\tLX\tR3,DP0+R3+4",
                            "\tLCALL\tM",
                            "\tXRET\t3",
                            "\tENDFUNC",
                            "\tEXTRN\tM",
                            ""}));
    EXPECT_EQ(run.lfunc.WrapperObjectPath(), run.rig.env.outputFolder + "l_XW.o");
}

TEST(Lfunc, WrapperWithoutXretCapability) {
    WrapperWriter run("QORB620");
    AsmSourcefile source;
    // With no names and no registers, the BP load and the LX lines disappear completely. On this
    // chip the return goes through the external __XRET, which is declared before the function and
    // reached by a jump with R7 set.
    run.lfunc.WriteWrapper(source, Frame("V", {}, {}));
    Lines texts;
    for (const AsmSourceLine& line : source.Lines())
        texts.push_back(line.text);
    EXPECT_EQ(texts, (Lines{"; wrapper object file: l_XW.o", "\tEXTRN\t__XRET", "V\tXFUNC\t", "\tLCALL\tV",
                            "\tLI\tR7,1+0", "\tLJMP\t__XRET", "\tENDFUNC", "\tEXTRN\tV", ""}));
}

TEST(Lfunc, ProjectBuildWritesOneWrapperObject) {
    HeadlessBuildEnvironment env;
    // Wrapper objects are written for a loaded project; the stand-alone test below runs the same
    // fixture without this setting and gets none.
    env.projectLoaded = true;
    const std::string output = ScratchFolder();
    const KyvAssembly run =
        AssembleKyvFile(KyvAssemblyOptions("two.s", "QORB740").InFixtures("csupport").BuildOutput(output).Using(env));
    EXPECT_EQ(run.Count("LFUNC, R1: register already used as parameter"), 1);
    EXPECT_EQ(run.Count("Internal error building wrapper"), 0) << run.AllDiagnostics();
    const std::string object = ReadFileBytes(output + "two_XW.o");
    // Calling rfind with position 0 tests for a prefix. Together with the next check it proves
    // that the file holds a single module header, although it defines wrappers for both L and M.
    EXPECT_EQ(object.rfind("XH\r\n", 0), 0u) << object;
    EXPECT_EQ(object.find("XH", 1), std::string::npos);
    EXPECT_NE(object.find("S _L Def0000\r\n"), std::string::npos);
    EXPECT_NE(object.find("S _M Def"), std::string::npos);
    EXPECT_EQ(object.find("_N"), std::string::npos);
    // The nested listing reaches the expanded source as comment lines.
    Lines listed;
    for (const std::string& text : run.Texts())
        if (text.rfind(";;;", 0) == 0)
            listed.push_back(text);
    // The search below needs some listed text, so an empty list ends the test here instead of
    // failing once per expected string.
    ASSERT_FALSE(listed.empty());
    std::string all;
    for (const std::string& line : listed)
        all += line + "\n";
    for (const char* expected : {"\tLW\tR1,BP", "\tLX\tR4,DP0+R1+2", "\tLX\tR5,DP0+R1+3", "\tLX\tR6,DP0+R1+4",
                                 "\tLCALL\tL", "\tXRET\t3", "M\tXFUNC\tx,y,z"})
        EXPECT_NE(all.find(expected), std::string::npos) << expected;
}

TEST(Lfunc, StandaloneAssemblyGetsNoWrapper) {
    HeadlessBuildEnvironment env;
    const std::string output = ScratchFolder();
    const KyvAssembly run =
        AssembleKyvFile(KyvAssemblyOptions("two.s", "QORB740").InFixtures("csupport").BuildOutput(output).Using(env));
    // The message comes once for the whole assembly, although the fixture holds more than one
    // function that gets a wrapper in a project build.
    EXPECT_EQ(run.Count("LFUNC: wrappers cannot be generated for stand-alone assemblies, please use 'Project'"), 1);
    EXPECT_FALSE(fs::exists(output + "two_XW.o"));
}

TEST(Lfunc, NoWrapperAndDollarLabelsAreSkipped) {
    const KyvAssembly run =
        Declared({"A\tLFUNC\tR1 NOWRAPPER", "\tRET", "\tENDFUNC", "B$1\tLFUNC\tR1", "\tRET", "\tENDFUNC"});
    // The stand-alone message appears when a wrapper is wanted but cannot be made. Its absence
    // therefore shows that neither NOWRAPPER nor a label containing '$' asks for one.
    EXPECT_EQ(run.Count("stand-alone"), 0);
    EXPECT_TRUE(run.wrapperObjectPath.empty());
}

TEST(Lfunc, LibraryBuildMakesOneModulePerChipClass) {
    HeadlessBuildEnvironment env;
    env.projectLoaded = true;
    const std::string output = ScratchFolder();
    const KyvAssembly run = AssembleKyvFile(
        KyvAssemblyOptions("two.s", "QOR_GENERIC").InFixtures("csupport").BuildOutput(output).Using(env));
    const std::vector<std::string>& library = run.wrapperLibrary;
    int starts = 0;
    for (const std::string& line : library)
        starts += line == ".start";
    // For the generic target the wrappers are collected as library text, where a ".start" line
    // opens a module, and no object file is written.
    EXPECT_EQ(starts, 2) << run.AllDiagnostics();
    EXPECT_FALSE(fs::exists(output + "two_XW.o"));
    // Building the modules assembles for specific chip classes in between, so the options must be
    // back at the generic target with no variant condition left when the run ends.
    EXPECT_TRUE(run.options.genericTarget);
    EXPECT_TRUE(run.options.variantCondition.empty());
}

} // namespace
} // namespace qor::test
