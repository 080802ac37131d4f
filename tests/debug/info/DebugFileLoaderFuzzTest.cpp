// Debug files come from disk and may be damaged: mutated record sequences must load into the
// database and the line database without a crash, a leak or undefined behaviour.
#include "buildsys/LineDatabase.h"
#include "debug/info/DebugInfo.h"
#include "debug/info/DebugRecord.h"

#include "tests/support/MutationFuzz.h"

#include <gtest/gtest.h>

#include <string>

namespace qor {
namespace {

// The database and the line database outlive the single inputs, so a damaged record also meets
// whatever state earlier inputs left behind. The fixed seed makes a failing run repeatable.
TEST(DebugFileLoaderFuzz, MutatedRecordSequencesAreSafe) {
    DebugInfo info;
    LineDatabase lines;
    test::MutationFuzzOptions options;
    options.seed = 0xDB6F;
    options.iterations = 20000;
    options.maxLength = 768;
    options.dictionary = {"FILE ",     "FILEPATH ", "FUNC ",     "FUNCEND ", "DEFGLOBAL ", "DEFSTATIC ", "BLOCK ",
                          "BLOCKEND ", "LINE ",     "DEFLOCAL ", "STRUCT ",  "UNION ",     "FIELD ",     "WYXNAME ",
                          "KYV ",      "KYVLIST ",  "END",       "\n",       " ",          "\t",         ":",
                          "|",         "@",         "%",         "FFFFFFFF", "0400",       "A[2:2]",     "w"};
    const std::vector<std::string> seeds = {
        "FILE src|main.s\nDEFGLOBAL main 0403 $\nLINE 8 0403\nLINE 9 0405\n",
        "FILE src|filter.wyx\nFUNC FILTER: 0408 fv\nDEFLOCAL START 0 $\nLINE 3 0408\nFUNCEND 0410\n",
        "FUNC main 0400 fI\nBLOCK 0400\nDEFLOCAL x -2 I\nBLOCKEND 0402\nFUNCEND 0403\n",
        "STRUCT 2 tagP\nFIELD 0 a I\nFIELD 1 b pS[tagP]\nEND\nDEFSTATIC s 0100 I@main\n",
        "WYXNAME ALGO 0200\nFILEPATH /p/a.s\nLINE 1 0200\nFUNCEND 0201\n"};
    size_t calls = test::RunMutationFuzz(seeds, options, [&](std::string_view text) {
        // Looked up anew for each input because the Clear below may come between two inputs, and a
        // reference kept across it could not be relied on.
        LineSourceFile& file = lines.FindOrAddFile("/p/src/main.c", LineSourceFile::DebugFileKind);
        size_t start = 0;
        // With <= the piece after the last newline is parsed too, even when it is empty: "END\n"
        // gives the records "END" and "", and an empty input still gives one empty record.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            DebugRecord record;
            record.Parse(text.substr(start, end - start));
            // A LINE record holds the line first and the address second, while AddLine takes the
            // address first. The casts let a number such as FFFFFFFF arrive as -1, which AddLine
            // has to cope with.
            if (record.Code() == DebugCode::Line)
                file.AddLine(static_cast<int32_t>(record.SecondNumber()), static_cast<int32_t>(record.FirstNumber()));
            info.ParseRecord(record);
            start = end + 1;
        }
        (void)lines.ListingIndex();
        (void)file.Index().Pairs();
        // Only lengths that divide by 32, zero included, finish and clear the databases. In
        // between, records pile up on unfinished types and open functions.
        if (text.size() % 32 == 0) {
            info.FinishTypes();
            info.Clear();
            lines.Clear();
        }
    });
    // The callback must have run once for each seed and once for each mutation, so a run that
    // stopped early cannot pass.
    EXPECT_EQ(calls, seeds.size() + options.iterations);
    info.FinishTypes();
}

} // namespace
} // namespace qor
