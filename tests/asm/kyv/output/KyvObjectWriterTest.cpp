// The object text of a relocatable module: the header between the passes, the data records of
// pass 2 in both forms, and the external references added at the end.
#include "asm/kyv/KyvRunSteps.h"
#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "support/KyvPartsRig.h"

#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/front/KyvWordEmitter.h"
#include "asm/kyv/output/KyvCodeImage.h"
#include "asm/kyv/output/KyvObjectWriter.h"
#include "asm/kyv/output/KyvWordOutput.h"
#include "asm/kyv/passes/KyvDebugRecords.h"
#include "asm/object/ObjectRecord.h"
#include "common/UnknownValue.h"

#include <gtest/gtest.h>

namespace qor::test {
namespace {

// Runs small relocatable modules through both passes and compares the object text record by
// record. In pass 1 a statement defines symbols, publics, externals and areas, and its words
// advance the area counter; the header built between the passes takes names and sizes from that,
// and pass 2 appends the data records. ObjectBench scripts this and runs CloseArea on the END
// line, which saves the open area's counter so that the header can state its size. Enter and
// SetAreaOrigin prepare areas for the header. BreakHeader overwrites the header's second line,
// which must already exist, so that finishing the object fails.
void BreakHeader(KyvAssemblerParts& s) {
    s.objectWriter->Text().Set(1, "X 02");
}
// Works on the open area, so Enter has to come first; with no area open the index would not name
// an entry. The origin is later subtracted from the counter to give the size.
void SetAreaOrigin(KyvAssemblerParts& s, int32_t origin) {
    s.segments->Areas()[static_cast<size_t>(s.segments->OpenAreaIndex())].lowestOrigin = origin;
}
// Leaves whichever area is open, saving its counter, and opens the named one, which is added to
// the area list if it is new. The defaults describe an ordinary relocatable ROM area.
void Enter(KyvAssemblerParts& s, const std::string& area, const std::string& areaClass = "ROM",
           const std::string& attribute = "REL") {
    s.steps->SwitchSegment(s.segments->OpenArea(), SegmentTarget{-1, area, areaClass, attribute});
}
// What END does in an area: the area's counter is kept and no area stays open.
void CloseArea(KyvAssemblerParts& s) {
    // Class and attribute are carried over from the open area, so the name is all that changes.
    s.steps->SwitchSegment(s.segments->OpenArea(),
                           SegmentTarget{-1, "", s.segments->OpenArea().areaClass, s.segments->OpenArea().attribute});
}

// Scripted passes; the object writer and segments are the real ones.
struct ObjectBench {
    // Stands before rig because the rig's constructor needs it, and is shared so that Build can
    // set the passes later.
    std::shared_ptr<KyvPassScript> script = std::make_shared<KyvPassScript>();
    KyvPartsRig rig;
    KyvAssemblerParts& p = rig.Parts();

    explicit ObjectBench(const std::string& name = "demo.s") : rig(name, "QOR_GENERIC", script) {}
    // Runs both passes over one statement (scripted) and the END line.
    std::vector<std::string> Build(const std::function<void(KyvAssemblerParts&)>& statement) {
        // The END line must close the area in both passes: in pass 1 this is what hands the final
        // counter to the header.
        const auto step = [statement](KyvAssemblerParts& s, int32_t index) {
            if (index == 0)
                statement(s);
            else
                CloseArea(s);
        };
        // Both passes run the same step, so a statement has to ask InPass1 itself before defining
        // names, or it would define them twice.
        script->pass1 = step;
        script->pass2 = step;
        rig.Build({"\tstatement", "\tEND"});
        // Copied after the run, so the lines include whatever finishing the object added or
        // changed.
        return {p.objectWriter->Text().begin(), p.objectWriter->Text().end()};
    }
};

// The module of the worked example: public _main at word 0 of "text", the words 0x1234 and a
// reference to the external _putc.
void DemoModule(ObjectBench& b) {
    // The address is given as unknown because the record's value comes from the symbol table,
    // where the next line defines the name.
    b.p.objectWriter->Publics().Add("_main", 0, static_cast<int32_t>(UnknownValue));
    // Area 1 is text; its number is shifted into the upper flag bits beside the area-relative
    // mark.
    b.p.symbolTable->DefineUnchecked("_main", 0, SymbolFlag::AreaRelative | (1u << SymbolFlag::AreaIndexShift));
    // An external takes two steps: the symbol flag that lets an expression refer to it and the
    // entry in the writer's list that can be numbered.
    b.p.symbolTable->DefineUnchecked("_putc", 0, SymbolFlag::External);
    b.p.objectWriter->Externals().Add("_putc");
}

TEST(ObjectFile, WorkedExampleInVRecords) {
    ObjectBench b;
    const auto lines = b.Build([&b](KyvAssemblerParts& s) {
        // Names are defined in pass 1 only, in time for the header. The words below are placed in
        // both passes, since pass 1 counts them and pass 2 writes them.
        if (InPass1(s))
            DemoModule(b);
        PlaceWord(s, 0x1234);
        PlaceWord(s, 0, "_putc", WordFlag::External);
    });
    // Sizes count words but V addresses count bytes: two words give size 0002, and the second one
    // stands at byte 2 of area 01. The two global symbols are _main and _putc, and RW0000 refers
    // to external number 0.
    EXPECT_EQ(lines, (std::vector<std::string>{"XH", "H 02 areas 0002 global symbols", "M demo.s", "S _putc Ref0000",
                                               "A cst size 0000 flags 80", "A text size 0002 flags 00",
                                               "S _main Def0000", "V 010000 1234", "V 010002 0000 RW0000"}));
    EXPECT_EQ(b.p.reporter->ErrorCount(), 0);
}

TEST(ObjectFile, WorkedExampleInTuRecords) {
    ObjectBench b;
    // Selects the T/U form and must be set before Build, as the records are written during the
    // run.
    b.p.data.options.objectRecordFormat = 1;
    const auto lines = b.Build([&b](KyvAssemblerParts& s) {
        if (InPass1(s))
            DemoModule(b);
        PlaceWord(s, 0x1234);
        PlaceWord(s, 0, "_putc", WordFlag::External);
    });
    // Seven header lines as in the V form, then a T and U pair for each of the two words.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(
        std::vector<std::string>(lines.begin() + 7, lines.end()),
        (std::vector<std::string>{"T 00 00 12 34", "U 00 00 00 01", "T 00 02 00 00", "U 00 00 00 01 57 02 00 00"}));
}

TEST(ObjectFile, RelocationFieldsAndScales) {
    // Area-relative words refer to the area of "target" (area 1, text).
    struct Case {
        // The bits beside External choose the relocation letters and the scale suffix; the local
        // reference uses the same bits with External removed.
        uint32_t flags;
        const char* external; // V relocation of an external reference
        const char* local;    // V relocation of an area-relative reference
        // The T/U entry does not show the kind of reference: the first five cases differ in V but
        // share one entry here, and only a scale adds to it.
        const char* u;        // U relocation entry of the external reference
    } cases[] = {
        {WordFlag::External, " RW0000", " AW0001", " 57 02 00 00"},
        {WordFlag::External | 0x1000, " SW0000", " BW0001", " 57 02 00 00"},
        {WordFlag::External | 0x2000, " RD0000", " AD0001", " 57 02 00 00"},
        {WordFlag::External | 0x4000, " RB0000", " AB0001", " 57 02 00 00"},
        {WordFlag::External | 0x6000, " RL0000", " AL0001", " 57 02 00 00"},
        {WordFlag::External | 0x0300, " RW0000 *03", " AW0001 *03", " 57 02 00 00 *03"},
        {WordFlag::External | 0x8000, " RW0000 *S", " AW0001 *S", " 57 02 00 00 *80"},
        {WordFlag::External | 0x9000, " RW0000 *O", " AW0001 *O", " 57 02 00 00 *80"},
    };
    for (const Case& c : cases) {
        for (int format : {0, 1}) {
            ObjectBench b;
            b.p.data.options.objectRecordFormat = format;
            const auto lines = b.Build([&c](KyvAssemblerParts& s) {
                if (InPass1(s)) {
                    s.symbolTable->DefineUnchecked("_ext", 0, SymbolFlag::External);
                    s.objectWriter->Externals().Add("_ext");
                    // Placing target in area 1 is what makes the local relocations end in 0001,
                    // while the external's 0000 is its own number.
                    s.symbolTable->DefineUnchecked("target", 0,
                                                   SymbolFlag::AreaRelative | (1u << SymbolFlag::AreaIndexShift));
                }
                PlaceWord(s, 0, "_ext", c.flags);
                // Clearing External keeps kind and scale, so both words of a case differ only in
                // what they refer to.
                PlaceWord(s, 0, "target", c.flags & ~WordFlag::External);
            });
            // The mask picks the scale bits: 0x0300, 0x8000 and 0x9000 hit it, while 0x1000 to
            // 0x6000 do not. One scaled word is enough to put the star on the first line.
            const bool scaled = (c.flags & 0x8F00) != 0;
            EXPECT_EQ(lines[0], scaled ? "XH *" : "XH") << c.flags;
            // V needs one line per word, so the external word is second to last. T/U needs two, so
            // the U line of the first word is third from the end.
            if (format == 0) {
                EXPECT_EQ(lines[lines.size() - 2], std::string("V 010000 0000") + c.external) << c.flags;
                EXPECT_EQ(lines.back(), std::string("V 010002 0000") + c.local) << c.flags;
            } else {
                EXPECT_EQ(lines[lines.size() - 3], std::string("U 00 00 00 01") + c.u) << c.flags;
            }
        }
    }
}

TEST(ObjectFile, WordsWithoutRelocation) {
    ObjectBench b;
    const auto lines = b.Build([](KyvAssemblerParts& s) {
        if (InPass1(s))
            s.symbolTable->DefineUnchecked("k", 5, SymbolFlag::Absolute);
        PlaceWord(s, 5, "k", 0);                               // absolute: nothing to relocate
        PlaceWord(s, 7, "k", WordFlag::NoRelocation | 0x0300); // a scale alone still marks the object
    });
    // The star comes from the second word's 0x0300, although NoRelocation keeps any suffix off its
    // record.
    EXPECT_EQ(lines[0], "XH *");
    EXPECT_EQ(lines[lines.size() - 2], "V 010000 0005");
    EXPECT_EQ(lines.back(), "V 010002 0007");
}

TEST(ObjectFile, ExternalsAreNumberedByUse) {
    ObjectBench b;
    const auto lines = b.Build([](KyvAssemblerParts& s) {
        if (InPass1(s)) {
            // The order of declaration is deliberately unlike the order of use below, and _never
            // is not used at all.
            for (const char* name : {"_never", "_b", "_a"}) {
                s.symbolTable->DefineUnchecked(name, 0, SymbolFlag::External);
                s.objectWriter->Externals().Add(name);
            }
        }
        PlaceWord(s, 0, "_a", WordFlag::External);
        PlaceWord(s, 0, "_b", WordFlag::External);
        PlaceWord(s, 0, "_a", WordFlag::External);
        // Never declared: it is reported as an error, yet its word is still written, with number
        // 0000.
        PlaceWord(s, 0, "_unknown", WordFlag::External);
    });
    // Two symbols, not three: an external without a use gets neither a number nor a record.
    EXPECT_EQ(lines[1], "H 02 areas 0002 global symbols");
    // _a is used first and becomes 0, _b becomes 1, and the second use of _a finds 0 again.
    EXPECT_EQ(lines[3], "S _a Ref0000");
    EXPECT_EQ(lines[4], "S _b Ref0000");
    EXPECT_EQ(lines[5], "A cst size 0000 flags 80");
    const std::vector<std::string> data(lines.end() - 4, lines.end());
    EXPECT_EQ(data, (std::vector<std::string>{"V 010000 0000 RW0000", "V 010002 0000 RW0001", "V 010004 0000 RW0000",
                                              "V 010006 0000 RW0000"}));
    ASSERT_EQ(b.p.reporter->ErrorCount(), 1);
    EXPECT_NE(b.p.reporter->Lines()[0].find("_unknown: Unsupported expression with external"), std::string::npos);
}

TEST(ObjectFile, HighAddressesAndAliasing) {
    ObjectBench b;
    const auto lines = b.Build([](KyvAssemblerParts& s) {
        if (InPass1(s))
            return;
        // Records hold byte addresses, twice the word address: 0x7FFF gives FFFE in four digits,
        // 0x8000 gives 010000 in six, and 0x7FFFFF gives FFFFFE, the last that fits.
        s.words->EmitWord(KyvSourceLocation{}, 0x7FFF, 1, "", 0);
        s.words->EmitWord(KyvSourceLocation{}, 0x8000, 2, "", 0);
        s.words->EmitWord(KyvSourceLocation{}, 0x7FFFFF, 3, "", 0);
        s.words->EmitWord(KyvSourceLocation{}, 0x800000, 4, "", 0); // six digits of byte address hold no more
        s.words->EmitWord(KyvSourceLocation{}, -1, 5, "", 0);
    });
    const std::vector<std::string> data(lines.end() - 3, lines.end());
    EXPECT_EQ(data, (std::vector<std::string>{"V 01FFFE 0001", "V 01010000 0002", "V 01FFFFFE 0003"}));
    // The errors belong to 0x800000, which would need byte address 0x1000000, and to -1. Neither
    // leaves a record, so the three good ones end the text.
    EXPECT_EQ(b.p.reporter->ErrorCount(), 2);

    // The T/U form cannot hold a word address of 0x8000 or more: an error, never a low address.
    ObjectBench tu;
    tu.p.data.options.objectRecordFormat = 1;
    const auto tuLines = tu.Build([](KyvAssemblerParts& s) {
        if (InPass1(s))
            return;
        // The T address has two bytes: 0x7FFF doubles to FFFE and fits, while 0x8000 doubles to
        // 0x10000 and does not.
        s.words->EmitWord(KyvSourceLocation{}, 0x7FFF, 1, "", 0);
        s.words->EmitWord(KyvSourceLocation{}, 0x8000, 2, "", 0);
    });
    EXPECT_EQ(tuLines[tuLines.size() - 2], "T FF FE 00 01");
    // The text ends with the first word's U line, so the refused word left neither half of a pair.
    EXPECT_EQ(tuLines.back(), "U 00 00 00 01");
    ASSERT_EQ(tu.p.reporter->ErrorCount(), 1);
    EXPECT_NE(tu.p.reporter->Lines()[0].find("Word address 00008000 beyond the T record range"), std::string::npos);
}

TEST(ObjectFile, AreaRecords) {
    struct Case {
        const char* name;
        const char* areaClass;
        const char* attribute;
        // The value of the counter when END closes the area; with an origin it is the end address
        // and not the size.
        int32_t words;
        int32_t origin; // -1: no ORG
        const char* record;
        const char* error; // expected error text, or null
    } cases[] = {
        {"data", "RAM", "REL", 3, -1, "A data size 0003 flags 20", nullptr},
        {"fixd", "ROM", "REL", 0xFBFF, -1, "A fixd size FBFF flags 00", nullptr},
        {"fixd", "ROM", "REL", 0xFC00, -1, "A fixd size 0000FC00 flags 00", "Segment Overflow in fixd(0000FC00 Words)"},
        {"const", "ROM", "REL", 0xFC00, -1, "A const size 0000FC00 flags 00",
         "Segment Overflow in const(0000FC00 Words), use CONSTUPPER"},
        {"cnsth", "ROM", "REL", 0xFC00, -1, "A cnsth size 0000FC00 flags 00",
         "Segment Overflow in cnsth(0000FC00 Words), use CONSTUPPER"},
        {"cnstu", "ROM", "REL", 0xFC00, -1, "A cnstu size 0000FC00 flags 00", nullptr},
        {"vect", "ROM", "ABS", 0x110, 0x100, "A vect size 0010 flags 00 org 0100", nullptr},
    };
    for (const Case& c : cases) {
        ObjectBench b;
        const auto lines = b.Build([&c](KyvAssemblerParts& s) {
            if (!InPass1(s))
                return;
            // Enter has to come first: it loads the new area's counter and makes it the open one,
            // so an origin or counter set earlier would go to text.
            Enter(s, c.name, c.areaClass, c.attribute);
            if (c.origin >= 0)
                SetAreaOrigin(s, c.origin);
            s.segments->LocationCounter() = c.words;
        });
        ASSERT_GE(lines.size(), 6u);
        // Index 5 follows XH, H, M, cst and text, as no symbols are declared. FBFF words pass and
        // FC00 is an overflow, except in cnstu, where the size still widens to eight digits. For
        // vect the size is 0x110 - 0x100 = 0x10, with the origin written after it.
        EXPECT_EQ(lines[5], c.record) << c.name;
        if (c.error) {
            ASSERT_EQ(b.p.reporter->ErrorCount(), 1) << c.name;
            // A substring search, because the diagnostic also carries a prefix before this text.
            EXPECT_NE(b.p.reporter->Lines()[0].find(c.error), std::string::npos) << b.p.reporter->Lines()[0];
        } else {
            EXPECT_EQ(b.p.reporter->ErrorCount(), 0) << c.name;
        }
    }
}

TEST(ObjectFile, PublicsFollowTheirArea) {
    ObjectBench b;
    // _table lives in area 3 of 5 (idata).
    b.p.data.options.variantCondition = "_TARGET_IC==C2??";
    const auto lines = b.Build([](KyvAssemblerParts& s) {
        if (!InPass1(s))
            return;
        // cst is area 0 and text area 1, so these become 2, 3 and 4, which makes five areas in the
        // header.
        for (const char* area : {"data", "idata", "const"})
            Enter(s, area);
        s.objectWriter->Publics().Add("_table", 0, static_cast<int32_t>(UnknownValue));
        // The word address 0x9000 is written as byte address 12000, one digit wider than the usual
        // four.
        s.symbolTable->DefineUnchecked("_table", 0x9000, SymbolFlag::AreaRelative | (3u << SymbolFlag::AreaIndexShift));
        // Stays undefined: the name is reported, but it is still counted and listed under cst with
        // address 0.
        s.objectWriter->Publics().Add("_missing", 0, static_cast<int32_t>(UnknownValue));
        s.objectWriter->Publics().Add("_outside", 0, static_cast<int32_t>(UnknownValue));
        s.symbolTable->DefineUnchecked("_outside", 0, SymbolFlag::External);
        s.objectWriter->Publics().Add("_abs", 0, static_cast<int32_t>(UnknownValue));
        // An absolute code label belongs to area 0 whatever its area bits say.
        s.symbolTable->DefineUnchecked("_abs", 0x10, 0x21u | (2u << SymbolFlag::AreaIndexShift));
        // The leading number is the area whose symbols the record goes with, here idata. In the
        // output the colon, backslash and space of the path are replaced by other characters, and
        // the .i ending becomes .c.
        s.debugRecords->AddAsWritten("3 .dbfile C:\\src\\a b.i");
        s.debugRecords->AddAsWritten("4 .dbline 12 0 1 2");
        // Read when the header is written, which is why pass 1 has to set it; it adds the last
        // word of the H line.
        s.data.switches.linkFirst = true;
    });
    EXPECT_EQ(lines,
              (std::vector<std::string>{"XH", "H 05 areas 0004 global symbols linkfirst", "M demo.s _TARGET_IC==C2??",
                                        "A cst size 0000 flags 80", "S _missing Def0000", "S _outside Def0000",
                                        "S _abs Def0020", "A text size 0000 flags 00", "A data size 0000 flags 00",
                                        "A idata size 0000 flags 00", "dbfile C*|src|a?b.c   ", "S _table Def12000",
                                        "A const size 0000 flags 00", "dbline 12 0 1 2"}));
    ASSERT_EQ(b.p.reporter->ErrorCount(), 2);
    EXPECT_NE(b.p.reporter->Lines()[0].find("_missing: Undefined Symbol"), std::string::npos);
    EXPECT_NE(b.p.reporter->Lines()[1].find("_outside: Cannot declare public an external symbol"), std::string::npos);
}

TEST(ObjectFile, DebugLinesOfAFunction) {
    ObjectBench b;
    const auto lines = b.Build([](KyvAssemblerParts& s) {
        if (!InPass1(s))
            return;
        // The debug records name _f and LIMIT, and the output shows their values 4 and 9 instead.
        s.symbolTable->DefineUnchecked("_f", 4, SymbolFlag::AreaRelative | (1u << SymbolFlag::AreaIndexShift));
        s.symbolTable->DefineUnchecked("LIMIT", 9, SymbolFlag::Absolute);
        for (const char* record :
             {"1 .dbfunc e f _f 0 fI", "1 .dbline FFFFFFFF 0", "1 .dbline 3 0", "1 .dbsym r x 16 I",
              "1 .dbsym s lim LIMIT I", "1 .dbsym s gone nowhere I", "1 .dbend", "1 .dbsym s g _f I",
              "1 .dbstruct 0 4 .1", "1 .dbfield 0 a I", "1 .dbend", "1 .unknown 1 2 3 4"})
            s.debugRecords->AddAsWritten(record);
    });
    // The debug lines begin after XH, H, M, cst and text.
    const std::vector<std::string> debug(lines.begin() + 5, lines.end());
    // Within the function the symbols move ahead of the next line record, although dbline 3 was
    // added first. The register symbol's 16 is written in hex as 10, and the absolute LIMIT turns
    // its symbol into kind l with a percent sign. The symbol with the undefined name, the
    // function's own dbend and the unknown record leave no line; the dbend at the end closes the
    // struct.
    EXPECT_EQ(debug, (std::vector<std::string>{"dbfunc e f 4 0", "dbline FFFFFFFF 0  ", "dbsym r x 10 I",
                                               "dbsym l %lim 9 I", "dbline 3 0  ", "dbsym s g 4 I", "dbstruct 4 .1",
                                               "dbfield 0 a I ", "dbend    "}));
}

TEST(ObjectFile, FinishObjectNeedsTheHeader) {
    ObjectBench b;
    const auto lines = b.Build([](KyvAssemblerParts& s) {
        // The header does not exist until pass 1 is over, so it can be broken only in pass 2,
        // before the object is finished.
        if (InPass1(s))
            return;
        BreakHeader(s);
    });
    ASSERT_EQ(b.p.reporter->ErrorCount(), 1);
    EXPECT_NE(b.p.reporter->Lines()[0].find("Invalid Object File Format X 02"), std::string::npos);
}

TEST(ObjectFile, AbsoluteAssemblyWritesNoObject) {
    ObjectBench b("prog.asm");
    const auto lines = b.Build([](KyvAssemblerParts& s) { PlaceWord(s, 0x1234); });
    // An absolute source yields no object text at all, not even a header; its word goes to the
    // image instead.
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(b.p.image->Word(0), 0x1234u);
}

} // namespace
} // namespace qor::test
