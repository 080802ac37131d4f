// Modules of a file met again that read one body, and modules of a file resumed whose listed
// lines are a window on the directory's records: every query answers as if each module had its
// own body. The oracle is the same program in a directory whose modules never share a body nor
// read a window (each carries a reserved word, which no query reads).
#include "asm/object/ProgramSymbolDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

// Fills two directories alike; only `sharing` may let modules read one body.
struct Twins {
    ProgramSymbolDirectory sharing;
    ProgramSymbolDirectory apart;
    int32_t nextLine = 0;

    struct Module {
        ProgramModuleRef shared;
        ProgramModuleRef own;
    };
    Module Add(const std::string& name, bool wyx = false, const std::string& program = "") {
        Module added{sharing.AddModule(name, nextLine, 0, false, wyx, program, wyx ? 0 : -1, wyx ? 0 : -1),
                     apart.AddModule(name, nextLine, 1, false, wyx, program, wyx ? 0 : -1, wyx ? 0 : -1)};
        EXPECT_EQ(added.shared.Index(), added.own.Index());
        return added;
    }
    void List(Module& module, int32_t sourceLine, int32_t address) {
        EXPECT_EQ(module.shared.AddListedLine(true, sourceLine, address),
                  module.own.AddListedLine(true, sourceLine, address));
        ++nextLine;
    }
    // A guarded header met again: its directive lines, without code.
    Module Header(const std::string& name = "/p/common.inc") {
        Module header = Add(name);
        List(header, 1, -1);
        List(header, 18, -1);
        List(header, 19, -1);
        return header;
    }
    struct Between {
        std::vector<Module> mains;
        std::vector<Module> headers;
    };
    // Count times: a line of code in the main file, then the header again.
    Between MainLinesBetweenHeaders(int32_t count) {
        Between between;
        for (int32_t i = 0; i < count; ++i) {
            between.mains.push_back(Add("/p/main.s"));
            List(between.mains.back(), i + 1, 0x20 + i);
            between.headers.push_back(Header());
        }
        return between;
    }

    // Every query of the two directories gives the same answers.
    void ExpectSameAnswers() const {
        ASSERT_EQ(sharing.GetModuleCount(), apart.GetModuleCount());
        for (int32_t i = 0; i < sharing.GetModuleCount(); ++i) {
            const ProgramModuleRef a = sharing.ModuleAt(i);
            const ProgramModuleRef b = apart.ModuleAt(i);
            EXPECT_EQ(sharing.GetSourceName(i), apart.GetSourceName(i)) << i;
            EXPECT_EQ(sharing.GetWyxProgramName(i), apart.GetWyxProgramName(i)) << i;
            EXPECT_EQ(a.FirstLineIndex(), b.FirstLineIndex()) << i;
            EXPECT_EQ(a.Module()->wyx, b.Module()->wyx) << i;
            EXPECT_EQ(a.Module()->caseSensitive, b.Module()->caseSensitive) << i;
            EXPECT_EQ(a.Module()->Symbols().size(), b.Module()->Symbols().size()) << i;
            const ModuleListedLines listedA = a.ListedLines();
            const ModuleListedLines listedB = b.ListedLines();
            for (const auto& [tableA, tableB] :
                 {std::pair{&*listedA, &*listedB},
                  std::pair{&a.Module()->UnlistedLines(), &b.Module()->UnlistedLines()}}) {
                ASSERT_EQ(tableA->Count(), tableB->Count()) << i;
                for (uint32_t r = 1; r <= tableA->Count(); ++r) {
                    EXPECT_EQ(tableA->At(r).firstKey, tableB->At(r).firstKey) << i << " " << r;
                    EXPECT_EQ(tableA->At(r).secondKey, tableB->At(r).secondKey) << i << " " << r;
                }
            }
        }
        for (int32_t line = -1; line <= nextLine + 1; ++line) {
            // What a query leaves alone stays as it was on both sides.
            std::string nameA = "unset", nameB = "unset";
            int32_t sourceA = -7, sourceB = -7;
            for (bool first : {false, true}) {
                sharing.SourceLineAt(nameA, line, sourceA, first);
                apart.SourceLineAt(nameB, line, sourceB, first);
                EXPECT_EQ(nameA, nameB) << line;
                EXPECT_EQ(sourceA, sourceB) << line;
            }
            int32_t atA = line, atB = line;
            bool wyxA = true, wyxB = true;
            EXPECT_EQ(sharing.AddressAtLine(atA, wyxA), apart.AddressAtLine(atB, wyxB)) << line;
            EXPECT_EQ(atA, atB) << line;
            EXPECT_EQ(wyxA, wyxB) << line;
            std::string programA = "unset", programB = "unset";
            EXPECT_EQ(sharing.WyxProgramAtLine(programA, line, ""), apart.WyxProgramAtLine(programB, line, ""));
            EXPECT_EQ(programA, programB) << line;
        }
        for (const char* name : {"/p/main.s", "/p/common.inc", "/p/other.inc", "/p/dsp.wyx"})
            for (int32_t source = 0; source <= 20; ++source)
                for (bool code : {false, true})
                    EXPECT_EQ(sharing.LineIndexOf(name, source, code), apart.LineIndexOf(name, source, code))
                        << name << " " << source;
        for (int32_t address = -1; address <= 0x60; ++address) {
            for (const char* program : {"", "DSP"}) {
                std::string nameA = "unset", nameB = "unset";
                int32_t sourceA = -7, sourceB = -7;
                EXPECT_EQ(sharing.FindSourceOfAddress(address, nameA, sourceA, program),
                          apart.FindSourceOfAddress(address, nameB, sourceB, program))
                    << address;
                EXPECT_EQ(nameA, nameB) << address;
                EXPECT_EQ(sourceA, sourceB) << address;
            }
        }
        for (const char* symbol : {"START", "HEAD", "dsp:coef", "AGAIN"}) {
            int32_t valueA = 0, valueB = 0, extraA = 0, extraB = 0;
            uint32_t kindA = 0, kindB = 0;
            std::string sourceA = "unset", sourceB = "unset";
            EXPECT_EQ(sharing.FindSymbol(symbol, valueA, kindA, sourceA, extraA, false),
                      apart.FindSymbol(symbol, valueB, kindB, sourceB, extraB, false))
                << symbol;
            EXPECT_EQ(sourceA, sourceB) << symbol;
            EXPECT_EQ(valueA, valueB) << symbol;
            EXPECT_EQ(kindA, kindB) << symbol;
            EXPECT_EQ(extraA, extraB) << symbol;
        }
    }
};

// A main file that includes a guarded header again and again: the header's modules after the
// first two (the first defines it, the rest skip it) read one body.
TEST(ProgramSymbolDirectorySharing, GuardedHeaderMetAgainReadsOneBody) {
    Twins twins;
    constexpr int32_t Includes = 50;
    for (int32_t i = 0; i < Includes; ++i) {
        Twins::Module main = twins.Add("/p/main.s");
        twins.List(main, 2 * i + 1, 0x10 + i); // the code between two includes
        twins.List(main, 2 * i + 2, -1);       // the $INCLUDE line
        twins.Header();
    }
    Twins::Module end = twins.Add("/p/main.s");
    twins.List(end, 2 * Includes + 1, -1);
    // The main file's first module and its last (still open) have a body each, its modules in
    // between read windows and one body, and every header module reads one body.
    EXPECT_EQ(twins.sharing.GetModuleCount(), 2 * Includes + 1);
    EXPECT_EQ(twins.sharing.GetBodyCount(), 4);
    EXPECT_EQ(twins.apart.GetBodyCount(), 2 * Includes + 1);
    twins.ExpectSameAnswers();
}

// A module that shares a body, or reads a window, and then changes (through the reference its
// listing still holds, or one asked for later) changes alone: a line, an address, a symbol, code
// without a listing line; the modules still sharing keep answering for their own lines.
TEST(ProgramSymbolDirectorySharing, ModuleChangedAfterSharingChangesAlone) {
    enum class Change { Line, Address, Symbol, Unlisted, Nothing };
    for (const Change change : {Change::Line, Change::Address, Change::Symbol, Change::Unlisted, Change::Nothing}) {
        for (bool main : {false, true}) {
            for (bool laterReference : {false, true}) {
                SCOPED_TRACE(static_cast<int>(change) * 4 + main * 2 + laterReference);
                Twins twins;
                Twins::Between between = twins.MainLinesBetweenHeaders(4);
                twins.Add("/p/main.s"); // the last header module is complete: it shares too
                const int32_t bodies = twins.sharing.GetBodyCount();
                EXPECT_LT(bodies, twins.apart.GetBodyCount());
                Twins::Module& changed = main ? between.mains[2] : between.headers[2];
                if (laterReference)
                    changed = {twins.sharing.ModuleAt(changed.shared.Index()),
                               twins.apart.ModuleAt(changed.own.Index())};
                // The main module lists source line 3; the header modules line 18.
                const int32_t listed = main ? 3 : 18;
                switch (change) {
                case Change::Line:
                    EXPECT_EQ(changed.shared.AddListedLine(true, 20, 0x50), changed.own.AddListedLine(true, 20, 0x50));
                    break;
                case Change::Address:
                    EXPECT_EQ(changed.shared.SetLineAddress(listed, 0x51), changed.own.SetLineAddress(listed, 0x51));
                    EXPECT_EQ(changed.shared.SetLineAddress(7, 0x52), changed.own.SetLineAddress(7, 0x52));
                    break;
                case Change::Symbol:
                    EXPECT_EQ(changed.shared.AddSymbol("HEAD", 5, 0x20, 1), changed.own.AddSymbol("HEAD", 5, 0x20, 1));
                    break;
                case Change::Unlisted:
                    EXPECT_EQ(changed.shared.AddAddressLine(true, 0x53, 18),
                              changed.own.AddAddressLine(true, 0x53, 18));
                    break;
                case Change::Nothing:
                    break;
                }
                EXPECT_EQ(twins.sharing.GetBodyCount(), bodies + (change == Change::Nothing ? 0 : 1));
                twins.ExpectSameAnswers();
            }
        }
    }
}

// The modules of a file resumed between two includes read windows on their listed lines (and
// one body), but for those holding more than listed lines in order: a symbol, another case,
// lines out of order, code placed again. One that lists what the module before listed reads its
// window; one that lists nothing keeps its body. A window read twice changes for one module alone.
TEST(ProgramSymbolDirectorySharing, FileResumedReadsWindowsOnItsLines) {
    enum class Segment { Plain, Again, Symbol, OtherCase, OutOfOrder, CodePlacedAgain, Empty };
    const struct {
        Segment segment;
        bool window;
    } cases[] = {
        {Segment::Plain, true},       {Segment::Again, true},      {Segment::Symbol, false},
        {Segment::Plain, true},       {Segment::OtherCase, false}, {Segment::Plain, true},
        {Segment::OutOfOrder, false}, {Segment::Plain, true},      {Segment::CodePlacedAgain, false},
        {Segment::Empty, false},      {Segment::Plain, true},
    };
    Twins twins;
    Twins::Module main = twins.Add("/p/main.s");
    twins.List(main, 1, 0x10);
    std::vector<Twins::Module> plain;
    int32_t line = 2;
    int32_t bodies = 2; // the main file's first module and the header's
    for (const auto& [segment, window] : cases) {
        twins.Header();
        if (segment == Segment::OtherCase) {
            main = {twins.sharing.AddModule("/p/main.s", twins.nextLine, 0, true, false, "", -1, -1),
                    twins.apart.AddModule("/p/main.s", twins.nextLine, 1, true, false, "", -1, -1)};
        } else {
            main = twins.Add("/p/main.s");
        }
        switch (segment) {
        case Segment::Again:
            twins.List(main, line - 2, 0x10 + line - 2);
            twins.List(main, line - 1, -1);
            break;
        case Segment::OutOfOrder:
            twins.List(main, line + 1, -1);
            twins.List(main, line, 0x10 + line);
            break;
        case Segment::CodePlacedAgain:
            twins.List(main, line, 0x30);
            twins.List(main, line + 1, 0x28);
            break;
        case Segment::Empty:
            break;
        case Segment::Symbol:
            EXPECT_EQ(main.shared.AddSymbol("START", 7, 0x20, 0), main.own.AddSymbol("START", 7, 0x20, 0));
            [[fallthrough]];
        default:
            twins.List(main, line, 0x10 + line);
            twins.List(main, line + 1, -1);
        }
        if (segment != Segment::Again)
            line += 2;
        if (segment == Segment::Plain)
            plain.push_back(main);
        // The file's first window keeps its body for all of them.
        bodies += !window || (segment == Segment::Plain && plain.size() == 1);
    }
    twins.Add("/p/main.s");
    EXPECT_EQ(twins.sharing.GetBodyCount(), bodies + 1);
    twins.ExpectSameAnswers();

    // The first window is read by the module that listed it again too.
    EXPECT_EQ(plain[0].shared.AddListedLine(true, 40, 0x60), plain[0].own.AddListedLine(true, 40, 0x60));
    EXPECT_EQ(plain[1].shared.SetLineAddress(7, 0x61), plain[1].own.SetLineAddress(7, 0x61));
    EXPECT_EQ(twins.sharing.GetBodyCount(), bodies + 3);
    twins.ExpectSameAnswers();
}

// Files resumed by turns (a file that includes another, which includes a third now and then):
// the windows of each file read its own body.
TEST(ProgramSymbolDirectorySharing, FilesResumedByTurnsReadTheirOwnBodies) {
    Twins twins;
    for (int32_t i = 0; i < 6; ++i) {
        for (const char* name : {"/p/main.s", "/p/other.inc"}) {
            Twins::Module module = twins.Add(name);
            twins.List(module, i + 1, i % 2 == 0 ? 0x30 + i : -1);
        }
        if (i % 3 == 2)
            twins.Header();
    }
    twins.Add("/p/main.s");
    // Each file's first module and the body its windows read, the header's, the last module's.
    EXPECT_EQ(twins.sharing.GetBodyCount(), 2 * 2 + 1 + 1);
    twins.ExpectSameAnswers();
}

// A module that shares while its listing goes on: the module of an embedded program begins in
// the middle of the file's lines.
TEST(ProgramSymbolDirectorySharing, LastHeaderGrowsAfterTheNextModuleBegan) {
    Twins twins;
    twins.MainLinesBetweenHeaders(3);
    Twins::Module last = twins.Header();
    // For the directory the header's module is complete once the program's begins: it shares.
    Twins::Module dsp = twins.Add("/p/dsp.wyx", true, "DSP");
    EXPECT_TRUE(dsp.shared.SetWyxImage(0x40, 4));
    EXPECT_TRUE(dsp.own.SetWyxImage(0x40, 4));
    EXPECT_EQ(dsp.shared.AddSymbol("COEF", 3, 0, 0), dsp.own.AddSymbol("COEF", 3, 0, 0));
    const int32_t bodies = twins.sharing.GetBodyCount();
    // The main file's first module, one for its windows, one for the four header modules, the
    // Wyx program.
    EXPECT_EQ(bodies, 4);
    twins.List(last, 20, 0x30);
    EXPECT_EQ(twins.sharing.GetBodyCount(), bodies + 1);
    twins.ExpectSameAnswers();
    int32_t address = 0;
    int32_t size = 0;
    ASSERT_TRUE(twins.sharing.FindWyxImage("dsp", address, size));
    EXPECT_EQ(address, 0x40);
    EXPECT_EQ(size, 4);
}

// Wyx modules of a file met again keep their own bodies, as do modules that differ in case,
// kind or lines; a header with no lines at all shares too.
TEST(ProgramSymbolDirectorySharing, OnlyModulesAlikeShare) {
    Twins twins;
    for (int32_t i = 0; i < 3; ++i) {
        Twins::Module dsp = twins.Add("/p/dsp.wyx", true, "DSP");
        twins.List(dsp, 1, -1);
        twins.Add("/p/main.s");
        twins.Add("/p/other.inc"); // lists nothing
    }
    ProgramModuleRef exact = twins.sharing.AddModule("/p/other.inc", twins.nextLine, 0, true, false, "", -1, -1);
    twins.apart.AddModule("/p/other.inc", twins.nextLine, 1, true, false, "", -1, -1);
    Twins::Module other = twins.Add("/p/other.inc");
    twins.List(other, 2, -1);
    twins.Add("/p/main.s");
    // Three Wyx bodies; the complete modules of main.s and other.inc without lines share one
    // body a file; the case-sensitive one and the one with a line have their own, as has the
    // last module, still open.
    EXPECT_EQ(twins.sharing.GetModuleCount(), 12);
    EXPECT_EQ(twins.sharing.GetBodyCount(), 3 + 2 + 3);
    EXPECT_TRUE(exact.Module()->caseSensitive);
    twins.ExpectSameAnswers();
}

// A cleared directory fills again from the start; a reference from before does nothing.
TEST(ProgramSymbolDirectorySharing, ClearAndRefill) {
    Twins twins;
    std::vector<Twins::Module> headers = twins.MainLinesBetweenHeaders(3).headers;
    twins.sharing.Clear();
    twins.apart.Clear();
    twins.nextLine = 0;
    EXPECT_EQ(twins.sharing.GetBodyCount(), 0);
    for (int32_t i = 0; i < 3; ++i) {
        Twins::Module main = twins.Add("/p/main.s");
        twins.List(main, i + 5, 0x30 + i);
        twins.Header("/p/other.inc");
    }
    twins.Add("/p/main.s");
    EXPECT_FALSE(headers[2].shared);
    EXPECT_FALSE(headers[2].shared.Module());
    EXPECT_FALSE(headers[2].shared.AddListedLine(true, 20, 0x40));
    EXPECT_FALSE(headers[2].shared.AddSymbol("AGAIN", 1, 0, 0));
    EXPECT_FALSE(headers[2].shared.HoldsLine(0));
    // The main file's first module, one for its windows, its last, and the header's.
    EXPECT_EQ(twins.sharing.GetBodyCount(), 4);
    twins.ExpectSameAnswers();
}

} // namespace
} // namespace qor
