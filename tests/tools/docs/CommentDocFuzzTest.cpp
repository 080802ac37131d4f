// Damaged sources and listings under the sanitizers: truncated, byte-flipped and spliced fixture
// lines must only ever give warnings, and the index built from what was collected must read back.
#include "tests/support/FixturePath.h"
#include "tests/support/MutationFuzz.h"
#include "tests/support/TestFiles.h"
#include "tools/docs/CommentDoc.h"
#include "tools/docs/LibraryIndexFile.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// Cuts at each line feed and leaves a carriage return in its line. A text ending in a line feed
// gives a last empty line, and an empty text gives one empty line, so the parser gets at least one
// line.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        lines.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return lines;
}

TEST(CommentDocFuzz, DamagedInputOnlyWarns) {
    std::vector<std::string> seeds;
    for (const char* name : {"doc/lib1.s", "doc/lib1.lst"}) {
        seeds.push_back(test::ReadFileBytes(test::FixturePath(name)));
    }
    test::MutationFuzzOptions options;
    options.seed = 105;
    options.iterations = 3000;
    options.maxLength = 4096;
    // Pieces of valid syntax, so that mutated input can get past the keyword checks into blocks,
    // structures and listings.
    options.dictionary = {";!",
                          ";!Group: ",
                          ";!Function: ",
                          "\tPUBLIC _",
                          "\tDECW\tXSPL",
                          ";\x1b"
                          "S(",
                          "structend",
                          " LFUNC R0=",
                          "! 1 error(s), 0 warning(s)",
                          "`\t",
                          "(",
                          ")",
                          "\\n"};
    size_t runs = test::RunMutationFuzz(seeds, options, [](std::string_view input) {
        const std::vector<std::string> lines = SplitLines(input);
        CommentDoc doc;
        std::vector<std::string> messages;
        // One document takes the same lines as source and then as listing, so the second parse
        // runs on whatever model the first left.
        doc.ParseSourceFile(messages, "f.s", lines);
        doc.ParseLibrarySource(messages, "f.lst", lines, 2, true);
        // rfind with position 0 tests only the start of the message.
        for (const std::string& message : messages)
            ASSERT_EQ(message.rfind("!W ", 0), 0u) << message;
        std::vector<LibraryIndexRecord> entries;
        std::string error;
        ASSERT_TRUE(ReadLibraryIndex(BuildLibraryIndex(doc.Model(), "f.lix"), entries, error)) << error;
        // Even a library without documentation has three entries.
        ASSERT_GE(entries.size(), 3u);
        // The text is not looked at; the call is there to walk the damaged model under the
        // sanitizers.
        doc.DumpModel();
    });
    EXPECT_GT(runs, options.iterations);
}

} // namespace
} // namespace qor
