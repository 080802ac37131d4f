/*
 * Checks the debug records an assembly produces, each a text line that starts with an area number.
 * With autoDebugRecords the assembler derives them from the labels and functions of the source;
 * with compilerOutput it passes on the .db statements found there, some of them rewritten. Most
 * tests look for single records, while the compiler test compares the whole list, so order and
 * extra records matter there too.
 */
#include "support/KyvAssembly.h"

#include <gtest/gtest.h>

namespace qor::test {
namespace {

std::vector<std::string> Records(const KyvAssembly& run) {
    return run.debugRecords;
}

// Compares whole records, so the area number and the spacing must match as well.
bool Has(const std::vector<std::string>& records, const std::string& record) {
    return std::find(records.begin(), records.end(), record) != records.end();
}

// In A[size:count] a DB value counts 1 and a DD value 2: six DB values give A[6:6], three DD
// values A[6:3]. A single value such as ONE has no array part.
TEST(Asm16DebugRecords, DataLabelCarriesItsMeasuredSize) {
    const KyvAssembly run = AssembleKyv(
        {"TAB\tDB 1,2,3,4,5,6", "LONGS\tDD 1,2,3", "ONE\tDW 7", "\t.area\tiram(RAM,REL,CON)", "R\tDS 2",
         "\t.area\ttext", "X\tEQU 5", "CODE\tNOP"},
        KyvAssemblyOptions("data.s").InFixtures("pre").Configure([](Asm16Options& o) { o.autoDebugRecords = true; }));
    const std::vector<std::string> records = Records(run);
    // Area 1 is text (after the initial cst).
    EXPECT_TRUE(Has(records, "1 .dbsym e TAB TAB A[6:6]kc")) << ::testing::PrintToString(records);
    EXPECT_TRUE(Has(records, "1 .dbsym e LONGS LONGS A[6:3]kl")) << ::testing::PrintToString(records);
    EXPECT_TRUE(Has(records, "1 .dbsym e ONE ONE ks")) << ::testing::PrintToString(records);
    EXPECT_TRUE(Has(records, "2 .dbsym e R R A[2:2]ws")) << ::testing::PrintToString(records);
    EXPECT_TRUE(Has(records, "1 .dbsym e X X ks")) << ::testing::PrintToString(records);
    EXPECT_TRUE(Has(records, "1 .dbsym e CODE CODE $")) << ::testing::PrintToString(records);
}

TEST(Asm16DebugRecords, AbsoluteAssemblyAndIdata) {
    const KyvAssembly run = AssembleKyv(
        {"W\tDW 1,2", "N\tNOP", "\tSEGMENT IDATA", "I\tDS 2", "I2\tDS 1", "\tSEGMENT CODE"},
        KyvAssemblyOptions("data.asm").InFixtures("pre").Configure([](Asm16Options& o) { o.autoDebugRecords = true; }));
    const std::vector<std::string> records = Records(run);
    EXPECT_TRUE(Has(records, "0 .dbsym e W W A[2:2]ks")) << ::testing::PrintToString(records);
    // The spaces around the name keep the search to label I; a record for I2 would not match.
    for (const std::string& record : records)
        EXPECT_EQ(record.find(" I I "), std::string::npos) << record;
}

// Inside main the symbol x is qualified as @main;x, while y, which follows the .dbend of the
// function, keeps its plain name. The first .dbend closes only the struct. The zz of .dbline is no
// number and becomes 0, and .dbbogus leaves a diagnostic but no record.
TEST(Asm16DebugRecords, CompilerFunctionQualifiesItsSymbols) {
    const KyvAssembly run = AssembleKyv(
        {"\t.dbfile\tC:\\src\\main.c", "\t.dbfunc e main _main fV", "\t.dbsym s x ;x I", "\t.dbline zz",
         "\t.dbstruct 0 4 point", "\t.dbfield 2 y I", "\t.dbend", "\t.dbend", "\t.dbsym s y ;y I", "\t.dbbogus"},
        KyvAssemblyOptions("c.s").InFixtures("pre").Configure([](Asm16Options& o) { o.compilerOutput = true; }));
    const std::vector<std::string> records = Records(run);
    EXPECT_EQ(records, (std::vector<std::string>{"1 .dbfile C:\\src\\main.c", "1 .dbfunc e main _main fV",
                                                 "1 .dbsym s x @main;x I", "1 .dbline 0 0", "1 .dbstruct 0 4 point",
                                                 "1 .dbfield 2 y I", "1 .dbend 0", "1 .dbend 0", "1 .dbsym s y ;y I"}));
    EXPECT_EQ(run.Count("Unrecognized statement"), 1);
}

TEST(Asm16DebugRecords, FunctionRecords) {
    const KyvAssembly run = AssembleKyv(
        {"F\tXFUNC a:L,b", "\tLOCAL t", "\tXRET", "\tENDFUNC I", "g\tLFUNC R1:R2=len:L,R3 NOWRAPPER", "\tRET",
         "\tENDFUNC"},
        KyvAssemblyOptions("func.s").InFixtures("pre").Configure([](Asm16Options& o) { o.autoDebugRecords = true; }));
    const std::vector<std::string> records = Records(run);
    EXPECT_TRUE(Has(records, "1 .dbfunc e F 0 fI")) << ::testing::PrintToString(records);
    EXPECT_TRUE(Has(records, "1 .dbline FFFFFFFF 0"));
    EXPECT_TRUE(Has(records, "1 .dbsym l a 2 L")) << ::testing::PrintToString(records);
    EXPECT_TRUE(Has(records, "1 .dbsym l b 4 s"));
    EXPECT_TRUE(Has(records, "1 .dbsym l t -1 s"));
    EXPECT_TRUE(Has(records, "1 .dbline FFFFFFFE 1"));
    EXPECT_TRUE(Has(records, "1 .dbline 0 1"));
    EXPECT_TRUE(Has(records, "1 .dbfunc e g$$ 1 fV")) << ::testing::PrintToString(records);
    EXPECT_TRUE(Has(records, "1 .dbsym l len@R1R2 2 L")) << ::testing::PrintToString(records);
    EXPECT_TRUE(Has(records, "1 .dbsym l noname@R3 3 i")) << ::testing::PrintToString(records);
}

} // namespace
} // namespace qor::test
