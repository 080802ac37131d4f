// Wyx programs included in Kyv sources: program names and NAME:symbol, the room an image
// takes (plain and compressed), the image in an absolute code image, the merged listing,
// diagnostics and counts, a missing Wyx file, and statements that include nothing.
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "support/KyvAssembly.h"

#include <gtest/gtest.h>

namespace qor::test {
namespace {

const std::string Folder = std::string(QOR_FIXTURES_DIR) + "/wyxinc/";
constexpr const char* WyxChip = "QORB620";

std::vector<std::string> ListingWith(const KyvAssembly& run, const std::string& text) {
    std::vector<std::string> found;
    for (const std::string& line : run.listing)
        if (line.find(text) != std::string_view::npos)
            found.emplace_back(line);
    return found;
}

TEST(WyxInclusion, ProgramNameAndSymbols) {
    // The base name names the program; a parameter renames it.
    const KyvAssembly plain =
        AssembleKyv({"\tORG\t100H", "\t$INCWYX five.wyx", "V1\tEQU\tFIVE:LAST", "V2\tEQU\tfive:second"},
                    KyvAssemblyOptions("plain.asm", WyxChip).In(Folder));
    EXPECT_EQ(plain.Symbol("V1"), 4);
    EXPECT_EQ(plain.Symbol("V2"), 2);
    EXPECT_EQ(plain.errors, 0) << plain.AllDiagnostics();

    const KyvAssembly named =
        AssembleKyv({"\tORG\t100H", "\t$INCWYX five.wyx,DSP1", "V1\tEQU\tDSP1:SECOND", "V2\tEQU\tFIVE:SECOND"},
                    KyvAssemblyOptions("named.asm", WyxChip).In(Folder));
    EXPECT_EQ(named.Symbol("V1"), 2);
    EXPECT_EQ(named.Symbol("V2"), std::nullopt);

    // A blank separates the name too; an invalid name is reported and the base name stays.
    const KyvAssembly blank = AssembleKyv({"\t$INCWYX five.wyx DSP2", "V1\tEQU\tDSP2:LAST"},
                                          KyvAssemblyOptions("blank.asm", WyxChip).In(Folder));
    EXPECT_EQ(blank.Symbol("V1"), 4);
    const KyvAssembly invalid = AssembleKyv({"\t$INCWYX five.wyx,2BAD", "V1\tEQU\tFIVE:LAST"},
                                            KyvAssemblyOptions("invalid.asm", WyxChip).In(Folder));
    EXPECT_EQ(invalid.Symbol("V1"), 4);
    EXPECT_EQ(invalid.Count("2BAD: Invalid symbol syntax"), 1) << invalid.AllDiagnostics();
}

TEST(WyxInclusion, ImageSizes) {
    struct Case {
        const char* file;
        int32_t words;
    } cases[] = {{"$INCWYX five.wyx", 8}, {"$INCWYX four.wyx", 6}};
    for (const Case& c : cases) {
        const std::string statement = std::string("\t") + c.file;
        const KyvAssembly run = AssembleKyv({"\tORG\t100H", statement.c_str(), "AFTER\tDW\t0"},
                                            KyvAssemblyOptions("sizes.asm", WyxChip).In(Folder));
        EXPECT_EQ(run.Symbol("AFTER"), 0x100 + c.words) << c.file;
        EXPECT_EQ(run.errors, 0) << run.AllDiagnostics();
    }
}

TEST(WyxInclusion, AbsoluteImageBytes) {
    // Five words 1..5 as three bytes each, low byte first, padded to 16 bytes.
    const KyvAssembly run = AssembleKyv({"\tORG\t100H", "\t$INCWYX five.wyx", "\tDW\t0"},
                                        KyvAssemblyOptions("image.asm", WyxChip).In(Folder));
    EXPECT_EQ(run.Word(0x100), 0x0001u);
    EXPECT_EQ(run.Word(0x101), 0x0200u);
    EXPECT_EQ(run.Word(0x102), 0x0000u);
    EXPECT_EQ(run.Word(0x103), 0x0003u);
    EXPECT_EQ(run.Word(0x104), 0x0400u);
    EXPECT_EQ(run.Word(0x105), 0x0000u);
    EXPECT_EQ(run.Word(0x106), 0x0005u);
    EXPECT_EQ(run.Word(0x107), 0x0000u);

    // A word already written where the image goes: one warning however many overlap.
    const KyvAssembly overlap = AssembleKyv({"\tORG\t100H", "\tDW\t1,2,3", "\tORG\t100H", "\t$INCWYX five.wyx"},
                                            KyvAssemblyOptions("overlap.asm", WyxChip).In(Folder));
    EXPECT_EQ(overlap.Count("Data overlap by Wyx code"), 1) << overlap.AllDiagnostics();
}

TEST(WyxInclusion, CompressedImage) {
    ProgramSymbolDirectory directory;
    const KyvAssembly run = AssembleKyv({"\tORG\t100H", "\t$INCWYXDEFLATE five.wyx", "AFTER\tDW\t0"},
                                        KyvAssemblyOptions("deflate.asm", WyxChip).In(Folder).Filling(directory));
    const std::vector<std::string> sizes =
        ListingWith(run, ">>>> Sizes in Kyv words - before deflate= 8, after deflate= ");
    ASSERT_EQ(sizes.size(), 1u);
    // The location counter moves on by the compressed size the sizes line names.
    const size_t at = sizes[0].find("after deflate= ") + 15;
    const int32_t compressed = std::stoi(sizes[0].substr(at));
    EXPECT_EQ(run.Symbol("AFTER"), 0x100 + compressed);
    // The program's listing lines start behind the sizes line.
    int32_t firstWyx = -1;
    for (size_t i = 0; i < run.listing.size() && firstWyx < 0; ++i)
        if (run.listing[i].starts_with(">") && !run.listing[i].starts_with(">>>>"))
            firstWyx = static_cast<int32_t>(i);
    std::string program;
    EXPECT_TRUE(directory.WyxProgramAtLine(program, firstWyx, ""));
    EXPECT_EQ(program, "FIVE");
    program.clear();
    directory.WyxProgramAtLine(program, firstWyx - 1, "");
    EXPECT_NE(program, "FIVE");
    // The absolute image holds the block, which begins with its magic.
    EXPECT_EQ(run.Word(0x100), 0x467Au);
    EXPECT_EQ(run.errors, 0) << run.AllDiagnostics();
}

TEST(WyxInclusion, ListingAndDiagnosticsMerged) {
    const KyvAssembly run = AssembleKyv({"\tORG\t100H", "\t$INCWYX faulty.wyx", "AFTER\tDW\t0"},
                                        KyvAssemblyOptions("faulty.asm", WyxChip).In(Folder));
    // The Wyx listing follows the statement, each line behind '>'; its totals line too.
    const std::vector<std::string> wyxLines = ListingWith(run, ">");
    ASSERT_FALSE(wyxLines.empty());
    EXPECT_EQ(ListingWith(run, ">!1 error(s) 1 warning(s)").size(), 1u);
    size_t statement = 0, firstWyx = 0;
    for (size_t i = 0; i < run.listing.size(); ++i) {
        if (run.listing[i].find("$INCWYX") != std::string::npos && !statement)
            statement = i;
        if (run.listing[i].starts_with(">") && !firstWyx)
            firstWyx = i;
    }
    EXPECT_EQ(firstWyx, statement + 1);
    // The Wyx diagnostics reach the Kyv lines, and the counts add up.
    EXPECT_EQ(run.Count("faulty.wyx(4)"), 1) << run.AllDiagnostics();
    EXPECT_EQ(run.Count("Argument overflow"), 1);
    EXPECT_EQ(run.errors, 1);
    EXPECT_EQ(run.warnings, 1);

    // NOLIST leaves the '>' lines out; an absolute assembly warns that it cannot be debugged.
    const KyvAssembly quiet =
        AssembleKyv({"\tORG\t100H", "\t$INCWYX five.wyx NOLIST"}, KyvAssemblyOptions("quiet.asm", WyxChip).In(Folder));
    EXPECT_TRUE(ListingWith(quiet, ">").empty());
    EXPECT_EQ(quiet.Count("Debugging of this Wyx program portion will not be possible"), 1);
}

TEST(WyxInclusion, MissingFileStopsTheAssembly) {
    const KyvAssembly run = AssembleKyv({"\tDW\t0", "\t$INCWYX nowhere.wyx", "NEVER\tDW\t0"},
                                        KyvAssemblyOptions("missing.asm", WyxChip).In(Folder));
    EXPECT_EQ(run.Count("NOWHERE.WYX: Cannot find include file, Kyv assembly stopped"), 1) << run.AllDiagnostics();
    EXPECT_EQ(run.LineWithText("NEVER\tDW\t0"), nullptr);
}

TEST(WyxInclusion, StatementsThatIncludeNothing) {
    // Without a file name: an error, and the next statement still gets its own program.
    const KyvAssembly bare = AssembleKyv({"\t$INCWYX", "\t$INCWYX five.wyx,DSP1", "V1\tEQU\tDSP1:LAST", "AFTER\tDW\t0"},
                                         KyvAssemblyOptions("bare.asm", WyxChip).In(Folder));
    EXPECT_EQ(bare.Count("$INCWYX: Wyx source file name is missing"), 1) << bare.AllDiagnostics();
    EXPECT_EQ(bare.Symbol("V1"), 4);
    EXPECT_EQ(bare.Symbol("AFTER"), 8);

    // A target without a Wyx core refuses it.
    const KyvAssembly noCore =
        AssembleKyv({"\t$INCWYX five.wyx", "AFTER\tDW\t0"}, KyvAssemblyOptions("nocore.asm", "QORA420").In(Folder));
    EXPECT_EQ(noCore.Count("Wyx dsp is not supported in this target configuration"), 1);
    EXPECT_EQ(noCore.Symbol("AFTER"), 0);

    // More than 64 programs: the 65th is refused, the 64 before it take their room.
    std::vector<std::string> texts(65, "\t$INCWYX four.wyx");
    texts.push_back("AFTER\tDW\t0");
    const KyvAssembly many = AssembleKyv(texts, KyvAssemblyOptions("many.asm", WyxChip).In(Folder));
    EXPECT_EQ(many.Count("more than 64 Wyx programs"), 1) << many.AllDiagnostics();
    EXPECT_EQ(many.Symbol("AFTER"), 64 * 6);
}

TEST(WyxInclusion, SignatureHashesNamesOnly) {
    // The base names of both files and the parameter, not the folders: DD $SIGNATURE shows it.
    const uint32_t signature = HashNameNoCase("sigSIGDSP1") & 0xFFFFFF;
    const KyvAssembly run =
        AssembleKyv({"\tORG\t100H", "\t$INCWYX sig.wyx,DSP1"}, KyvAssemblyOptions("sig.asm", WyxChip).In(Folder));
    EXPECT_EQ(run.Word(0x100), signature & 0xFFFF);
    EXPECT_EQ(run.Word(0x101) & 0xFF, signature >> 16);
}

TEST(WyxInclusion, RelocatableRecordsAndObjectLines) {
    ProgramSymbolDirectory directory;
    const KyvAssembly run =
        AssembleKyv({"\tDW\t7", "\t$INCWYX five.wyx", "AFTER\tDW\t0"},
                    KyvAssemblyOptions("reloc.s", WyxChip).In(Folder).Filling(directory).Configure([](Asm16Options& o) {
                        o.autoDebugRecords = true;
                    }));
    EXPECT_EQ(run.errors, 0) << run.AllDiagnostics();
    // The Wyx label records come over with the label's value; the line record after the image
    // names the address behind it.
    const std::vector<std::string> records = run.debugRecords;
    EXPECT_NE(std::find(records.begin(), records.end(), "1 .dbsym l LAST 4 kD"), records.end());
    EXPECT_NE(std::find(records.begin(), records.end(), "1 .dbline 0 9"), records.end());
    // The image words are data records of the text area, at three bytes per word from word 1.
    std::vector<std::string> object(run.objectLines.begin(), run.objectLines.end());
    EXPECT_NE(std::find(object.begin(), object.end(), "V 010002 000001"), object.end());
    EXPECT_NE(std::find(object.begin(), object.end(), "V 01000E 000005"), object.end());
    // The directory knows where the image lies.
    int32_t address = 0, size = 0;
    EXPECT_TRUE(directory.FindWyxImage("FIVE", address, size));
    EXPECT_EQ(address, 1);
    EXPECT_EQ(size, 8);

    // NOLIST (read as the program's name too) in a relocatable source warns nothing.
    const KyvAssembly quiet =
        AssembleKyv({"\t$INCWYX five.wyx NOLIST"}, KyvAssemblyOptions("quiet.s", WyxChip).In(Folder));
    EXPECT_TRUE(ListingWith(quiet, ">").empty());
    EXPECT_EQ(quiet.Count("Debugging of this Wyx program"), 0);
}

TEST(WyxInclusion, MacrosOfTheIncludedProgram) {
    // The included program expands its macros; its built-in values see the Kyv assembly.
    const KyvAssembly run = AssembleKyv({"\tORG\t100H", "\t$INCWYX macro.wyx,M1", "V1\tEQU\tM1:SECOND", "AFTER\tDW\t0"},
                                        KyvAssemblyOptions("macro.asm", WyxChip).In(Folder));
    EXPECT_EQ(run.errors, 0) << run.AllDiagnostics();
    EXPECT_EQ(run.Symbol("V1"), 1);
    EXPECT_EQ(run.Symbol("AFTER"), 0x100 + 5);
    EXPECT_EQ(run.Word(0x101), 0x0300u);
    EXPECT_EQ(ListingWith(run, ">M001\t000003").size(), 1u);
}

TEST(WyxInclusion, RecordOfAKyvSymbolTakesTheKyvClass) {
    // A Wyx name for a relocatable Kyv symbol: "ks" in the text area; in iram (which only a
    // QORCxxx target lets the statement reach) the record cannot be written.
    struct Case {
        const char* chip;
        const char* area;
        const char* record;
        int iramErrors;
    } cases[] = {{WyxChip, "", " .dbsym e PTR 0 ks", 0}, {"QORC210", "\t.area iram(RAM,REL)", " .dbsym e PTR 0 s", 1}};
    for (const Case& c : cases) {
        const KyvAssembly run =
            AssembleKyv({"KSYM\tDW\t1", c.area, "\t$INCWYX kref.wyx"},
                        KyvAssemblyOptions("kref.s", c.chip).In(Folder).Configure([](Asm16Options& o) {
                            o.autoDebugRecords = true;
                        }));
        int found = 0;
        for (const std::string& record : run.debugRecords)
            if (record.ends_with(c.record))
                ++found;
        EXPECT_EQ(found, 1) << c.chip;
        EXPECT_EQ(run.Count("Cannot reference IRAM Kyv symbol from Wyx program"), c.iramErrors) << run.AllDiagnostics();
    }
}

TEST(WyxInclusion, StatementRefusedByPassOneIsSkippedByPassTwo) {
    // Pass 1 refuses the inclusion in a constant area that pass 2 would take: pass 2 places
    // nothing for it, and the next statement still gets its own program.
    const KyvAssembly run = AssembleKyv({"\t.area const(ROM,REL)", "\t$INCWYX four.wyx,A", "\t.area text(ROM,REL)",
                                         "\t$INCWYX five.wyx,B", "V1\tEQU\tB:LAST"},
                                        KyvAssemblyOptions("refused.s", WyxChip).In(Folder));
    EXPECT_EQ(run.Count("$INCWYX not allowed outside CODE segment / text area"), 1) << run.AllDiagnostics();
    EXPECT_EQ(run.Symbol("V1"), 4);
    int wyxWords = 0;
    for (std::string_view line : run.objectLines)
        if (line.starts_with("V ") && line.size() - line.rfind(' ') == 7)
            ++wyxWords;
    EXPECT_EQ(wyxWords, 5);
}

} // namespace
} // namespace qor::test
