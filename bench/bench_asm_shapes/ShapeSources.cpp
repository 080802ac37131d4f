// Each shape is written line by line into one text per file. Relocatable shapes are ".s"
// sources (the assemble step assembles those relocatably); their code is split between two
// areas, as one area holds only 64K words. The twins for GNU as keep each shape's line count
// and its kind of line; their code is split between two sections where the Kyv code is.
#include "ShapeSources.h"

#include "common/SequentialFiles.h"

#include <array>
#include <cstdlib>
#include <iostream>
#include <string>

namespace qor::bench {
namespace {

namespace fs = std::filesystem;

class SourceText {
public:
    void Add(const std::string& line) {
        text_ += line;
        text_ += '\n';
        ++lines_;
    }
    int64_t Lines() const { return lines_; }
    // Writes the text to path and empties it; a failed write ends the benchmark.
    void Save(const fs::path& path) {
        if (!ReplaceFileContents(path.string(), text_)) {
            std::cerr << "bench_asm_shapes: cannot write " << path.string() << "\n";
            std::exit(1);
        }
        text_.clear();
    }

private:
    std::string text_;
    int64_t lines_ = 0;
};

std::string N(int64_t value) {
    return std::to_string(value);
}

// The main source's name and line count once it is written.
ShapeSource Finish(SourceText& text, const fs::path& folder, const char* name, int64_t includedLines = 0) {
    ShapeSource source{folder / name, text.Lines() + includedLines};
    text.Save(source.main);
    return source;
}

// Relocatable code: the first half of the items in the area text (SEGMENT CODE), the second in
// txth (SEGMENT CODEHIGH).
void AreaFor(SourceText& text, int64_t item, int64_t items) {
    if (item == 0)
        text.Add("\tSEGMENT\tCODE");
    else if (item == items / 2)
        text.Add("\tSEGMENT\tCODEHIGH");
}

ShapeSource Labels(const fs::path& folder, int64_t lines) {
    SourceText text;
    text.Add("\tORG\t0x10");
    for (int64_t i = 0; i < lines; ++i)
        text.Add("L" + N(i) + "\tLCALL\tL" + N(i * 7919 % lines));
    text.Add("\tRET");
    return Finish(text, folder, "labels.asm");
}

ShapeSource PublicAfterLabel(const fs::path& folder, int64_t lines) {
    SourceText text;
    text.Add("\tORG\t0x10");
    for (int64_t i = 0; i < lines / 2; ++i) {
        text.Add("P" + N(i) + "\tCLC");
        text.Add("\tPUBLIC\tP" + N(i));
    }
    return Finish(text, folder, "public.asm");
}

ShapeSource Externals(const fs::path& folder, int64_t lines) {
    SourceText text;
    const int64_t names = lines / 2;
    for (int64_t i = 0; i < names; ++i) {
        AreaFor(text, i, names);
        text.Add("\tEXTRN\tX" + N(i));
        text.Add("\tLCALL\tX" + N(i));
    }
    return Finish(text, folder, "extrn.s");
}

ShapeSource Functions(const fs::path& folder, int64_t lines) {
    SourceText text;
    const int64_t functions = lines / 6;
    for (int64_t i = 0; i < functions; ++i) {
        AreaFor(text, i, functions);
        text.Add("F" + N(i) + "\tXFUNC\ta:i,b:L");
        text.Add("\tLOCAL\tc:i");
        text.Add("\tLXS\tR1,b");
        text.Add("\tLXS\tR2,c");
        text.Add("\tXRET\t0");
        text.Add("\tENDFUNC");
    }
    return Finish(text, folder, "funcs.s");
}

ShapeSource Includes(const fs::path& folder, int64_t lines) {
    constexpr int64_t LinesPerFile = 20;
    SourceText text;
    SourceText included;
    text.Add("\tORG\t0x10");
    for (int64_t i = 0; i < lines / LinesPerFile; ++i) {
        const std::string name = "inc" + N(i) + ".inc";
        for (int64_t j = 0; j < LinesPerFile - 1; ++j)
            included.Add("I" + N(i) + "_" + N(j) + "\tEQU\t" + N(j));
        included.Add("\tCLC");
        included.Save(folder / name);
        text.Add("$INCLUDE \"" + name + "\"");
    }
    return Finish(text, folder, "includes.asm", included.Lines());
}

// Every JZ reaches its label only as a long jump: jump fixing rewrites all of them.
ShapeSource JumpsOutOfRange(const fs::path& folder, int64_t lines) {
    SourceText text;
    const int64_t jumps = lines / 2;
    text.Add("\t.area\ttext(ROM,REL)");
    for (int64_t i = 0; i < jumps; ++i)
        text.Add("\tJZ\tT" + N(jumps - 1 - i));
    for (int64_t i = 0; i < jumps; ++i)
        text.Add("T" + N(i) + "\tCLC");
    return Finish(text, folder, "jumpfix.s");
}

// The export file is named relative to the source's folder.
ShapeSource CExports(const fs::path& folder, int64_t lines) {
    SourceText text;
    text.Add("\tORG\t0x10");
    text.Add("\tCEXPORTFILE\texports.h");
    for (int64_t i = 0; i < lines / 2; ++i) {
        text.Add("E" + N(i) + "\tEQU\t" + N(i));
        text.Add("\tCEXPORT\tE" + N(i));
    }
    return Finish(text, folder, "cexport.asm");
}

// One header included again and again, each time skipped whole by its guard after the first.
ShapeSource Header(const fs::path& folder, int64_t lines) {
    SourceText header;
    header.Add("$IFNDEF\tHEADER_DONE");
    header.Add("HEADER_DONE\tEQU\t1");
    for (int j = 0; j < 16; ++j)
        header.Add("H" + N(j) + "\tEQU\t" + N(j));
    header.Add("$ENDIF");
    const int64_t headerLines = header.Lines();
    header.Save(folder / "common.inc");
    SourceText text;
    text.Add("\tORG\t0x10");
    for (int64_t i = 0; i < lines / 2; ++i) {
        text.Add("$INCLUDE \"common.inc\"");
        text.Add("\tCLC");
    }
    return Finish(text, folder, "header.asm", headerLines * (lines / 2));
}

ShapeSource Macros(const fs::path& folder, int64_t lines) {
    SourceText text;
    text.Add("$MACRO PAIR");
    text.Add("\tLI\tR1,%1");
    text.Add("\tADD\tR1,R2");
    text.Add("$ENDMACRO");
    text.Add("\tORG\t0x10");
    for (int64_t i = 0; i < lines; ++i)
        text.Add("\tPAIR\t" + N(i % 1000));
    return Finish(text, folder, "macros.asm");
}

// The twins for GNU as.

void SectionFor(SourceText& text, int64_t item, int64_t items) {
    if (item == 0)
        text.Add("\t.text");
    else if (item == items / 2)
        text.Add("\t.section\t.text.high,\"ax\"");
}

ShapeSource GasLabels(const fs::path& folder, int64_t lines) {
    SourceText text;
    text.Add("\t.text");
    for (int64_t i = 0; i < lines; ++i)
        text.Add("L" + N(i) + ":\tcall\tL" + N(i * 7919 % lines));
    text.Add("\tret");
    return Finish(text, folder, "labels.s");
}

ShapeSource GasPublicAfterLabel(const fs::path& folder, int64_t lines) {
    SourceText text;
    text.Add("\t.text");
    for (int64_t i = 0; i < lines / 2; ++i) {
        text.Add("P" + N(i) + ":\tclc");
        text.Add("\t.globl\tP" + N(i));
    }
    return Finish(text, folder, "public.s");
}

ShapeSource GasExternals(const fs::path& folder, int64_t lines) {
    SourceText text;
    const int64_t names = lines / 2;
    for (int64_t i = 0; i < names; ++i) {
        SectionFor(text, i, names);
        text.Add("\t.extern\tX" + N(i));
        text.Add("\tcall\tX" + N(i));
    }
    return Finish(text, folder, "extrn.s");
}

// An exported function with a frame, a stacked argument and a local loaded, and its return.
ShapeSource GasFunctions(const fs::path& folder, int64_t lines) {
    SourceText text;
    const int64_t functions = lines / 6;
    for (int64_t i = 0; i < functions; ++i) {
        SectionFor(text, i, functions);
        text.Add("\t.globl\tF" + N(i));
        text.Add("F" + N(i) + ":\tpushq\t%rbp");
        text.Add("\tmovq\t16(%rsp), %rax");
        text.Add("\tmovq\t-8(%rbp), %rdx");
        text.Add("\tpopq\t%rbp");
        text.Add("\tret");
    }
    return Finish(text, folder, "funcs.s");
}

ShapeSource GasIncludes(const fs::path& folder, int64_t lines) {
    constexpr int64_t LinesPerFile = 20;
    SourceText text;
    SourceText included;
    text.Add("\t.text");
    for (int64_t i = 0; i < lines / LinesPerFile; ++i) {
        const std::string name = "inc" + N(i) + ".inc";
        for (int64_t j = 0; j < LinesPerFile - 1; ++j)
            included.Add("\t.equ\tI" + N(i) + "_" + N(j) + ", " + N(j));
        included.Add("\tclc");
        included.Save(folder / name);
        text.Add("\t.include \"" + name + "\"");
    }
    return Finish(text, folder, "includes.s", included.Lines());
}

ShapeSource GasHeader(const fs::path& folder, int64_t lines) {
    SourceText header;
    header.Add("\t.ifndef\tHEADER_DONE");
    header.Add("\t.equ\tHEADER_DONE, 1");
    for (int j = 0; j < 16; ++j)
        header.Add("\t.equ\tH" + N(j) + ", " + N(j));
    header.Add("\t.endif");
    const int64_t headerLines = header.Lines();
    header.Save(folder / "common.inc");
    SourceText text;
    text.Add("\t.text");
    for (int64_t i = 0; i < lines / 2; ++i) {
        text.Add("\t.include \"common.inc\"");
        text.Add("\tclc");
    }
    return Finish(text, folder, "header.s", headerLines * (lines / 2));
}

ShapeSource GasMacros(const fs::path& folder, int64_t lines) {
    SourceText text;
    text.Add("\t.macro PAIR v");
    text.Add("\tmovl\t$\\v, %ecx");
    text.Add("\taddl\t%ecx, %edx");
    text.Add("\t.endm");
    text.Add("\t.text");
    for (int64_t i = 0; i < lines; ++i)
        text.Add("\tPAIR\t" + N(i % 1000));
    return Finish(text, folder, "macros.s");
}

// The assembler relaxes each jump to its long form, as jump fixing does.
ShapeSource GasJumpsOutOfRange(const fs::path& folder, int64_t lines) {
    SourceText text;
    const int64_t jumps = lines / 2;
    text.Add("\t.text");
    for (int64_t i = 0; i < jumps; ++i)
        text.Add("\tjz\tT" + N(jumps - 1 - i));
    for (int64_t i = 0; i < jumps; ++i)
        text.Add("T" + N(i) + ":\tclc");
    return Finish(text, folder, "jumpfix.s");
}

// Each exported constant goes to the object's symbol table, the nearest GNU as has to an export
// file.
ShapeSource GasCExports(const fs::path& folder, int64_t lines) {
    SourceText text;
    text.Add("\t.text");
    for (int64_t i = 0; i < lines / 2; ++i) {
        text.Add("\t.equ\tE" + N(i) + ", " + N(i));
        text.Add("\t.globl\tE" + N(i));
    }
    return Finish(text, folder, "cexport.s");
}

constexpr std::array ShapeTable{
    Shape{"labels", "a label on every line, each line calling a label before or after it", 60000, false, 3, 0, Labels,
          GasLabels},
    Shape{"public", "a PUBLIC declaration after each label", 100000, false, 3, 0, PublicAfterLabel,
          GasPublicAfterLabel},
    Shape{"extrn", "relocatable: an EXTRN name per two lines, each called once", 20000, false, 3, 0, Externals,
          GasExternals},
    Shape{"funcs", "relocatable: XFUNC functions of a LOCAL, two loads and XRET", 30000, false, 3, 0, Functions,
          GasFunctions},
    Shape{"includes", "an include file of 20 lines per main source line", 40000, false, 2, 1.2, Includes, GasIncludes},
    Shape{"header", "one guarded header included on every other line", 10000, false, 2, 1.2, Header, GasHeader},
    Shape{"macros", "a two-line macro called on every line", 40000, false, 3, 0, Macros, GasMacros},
    Shape{"jumpfix", "compiler output whose every short jump is out of range", 6000, true, 3, 0, JumpsOutOfRange,
          GasJumpsOutOfRange},
    Shape{"cexport", "CEXPORT of one symbol per statement into one export file", 60000, false, 3, 0, CExports,
          GasCExports},
};

} // namespace

std::span<const Shape> Shapes() {
    return ShapeTable;
}

} // namespace qor::bench
