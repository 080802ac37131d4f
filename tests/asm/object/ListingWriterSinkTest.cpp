// The listing writer with a sink: what it writes is exactly what it would hold without one, also
// where an expansion joins its invocation line as lines go on, and a fresh run starts the file
// again. Two writers are fed the same statements, one with a sink, and compared at every step.
#include "asm/kyv/output/KyvListing.h"
#include "asm/object/ListingWriter.h"
#include "common/OperatorBytes.h"
#include "common/ReplacingFile.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace qor::test {
namespace {

std::string CrLfJoined(const PackedLines& lines) {
    std::string joined;
    for (std::string_view line : lines)
        joined.append(line).append("\r\n");
    return joined;
}

struct SinkPair {
    ListingWriter held{KyvListingColumns};
    ListingWriter streamed{KyvListingColumns};
    ReplacingFile file;
    std::string path;

    explicit SinkPair(const std::string& name) : path(ScratchFolder(name) + "out.lis") {
        EXPECT_TRUE(file.Open(path));
        streamed.SetSink(&file);
        Clear();
    }
    // A fresh run, under $NOLIST MACRO.
    void Clear() {
        for (ListingWriter* writer : {&held, &streamed}) {
            writer->Clear();
            writer->SetCompactMacros(true);
        }
    }
    void List(std::string_view text, int32_t address, const ListedSource& source) {
        held.ListStatement(text, address, source, 0);
        streamed.ListStatement(text, address, source, 0);
        ASSERT_EQ(streamed.Count(), held.Count()) << text;
    }
    void Message(std::string_view message) {
        held.ListMessage(message, 0, DecodeOptionsAsm16(true));
        streamed.ListMessage(message, 0, DecodeOptionsAsm16(true));
        ASSERT_EQ(streamed.Count(), held.Count()) << message;
    }
    // A plain comment line.
    void Comment(int n) { List("\t\t; line " + std::to_string(n), -1, ListedSource{.ownText = "; line"}); }
    // A macro invocation with its expansion of two code lines: the first code line joins the
    // invocation line, also across a diagnostic of the invocation.
    void Expansion(int32_t address, bool diagnostic) {
        List("\t\tM1", -1, ListedSource{.directive = true, .hasMessages = diagnostic, .ownText = "$\tM1"});
        if (diagnostic)
            Message("!W1 ../src/prog.asm(1): Data overlap");
        const ListedSource code{.generated = true, .afterDirective = true, .ownText = "\tmov a,b"};
        List(WordLine(address, "mov a,b"), address, code);
        List(WordLine(address + 1, "nop"), address + 1, ListedSource{.generated = true, .ownText = "\tnop"});
    }
    static std::string WordLine(int32_t address, const char* text) {
        char head[16];
        std::snprintf(head, sizeof head, "%05X\t1234 \t", static_cast<unsigned>(address));
        return head + std::string(text);
    }
    // The file once the writer let go of it.
    std::string Written() {
        streamed.HandOnRest();
        EXPECT_EQ(streamed.Count(), held.Count());
        EXPECT_TRUE(file.Commit());
        return ReadFileBytes(path);
    }
};

// Invocations with and without a diagnostic, after a few plain lines, put a join at every place
// of a batch, its last line included.
TEST(ListingSink, JoinsAcrossBatchesWriteWhatTheWriterWouldHold) {
    bool joinedAtBatchEnd = false;
    for (int pad = 0; pad < 7; ++pad) {
        SinkPair pair("pad" + std::to_string(pad));
        for (int i = 0; i < pad; ++i)
            pair.Comment(i);
        for (int32_t k = 0; k < 4000; ++k)
            pair.Expansion(2 * k, k % 3 == 0);
        const PackedLines& held = pair.held.Lines();
        const std::string_view batchEnd = held[ListingWriter::SinkBatchLines - 1];
        joinedAtBatchEnd = joinedAtBatchEnd || (batchEnd.starts_with("M") && batchEnd.ends_with("\tM1"));
        EXPECT_GT(held.Count(), 2 * ListingWriter::SinkBatchLines);
        EXPECT_TRUE(pair.Written() == CrLfJoined(held)) << pad; // not EXPECT_EQ: 100 KB each
        EXPECT_EQ(pair.streamed.Lines().Count(), 0u) << pad;
    }
    EXPECT_TRUE(joinedAtBatchEnd);
}

// Jump fixing assembles again: the file then holds the last run only, also when lines of the
// first had gone out.
TEST(ListingSink, AFreshRunStartsTheFileAgain) {
    SinkPair pair("fresh");
    for (int i = 0; i < 5000; ++i)
        pair.Comment(i);
    pair.Clear();
    EXPECT_EQ(pair.streamed.Count(), 0);
    pair.Expansion(0, true);
    pair.Comment(1);
    EXPECT_EQ(pair.Written(), "M00000\tM1\r\n!W1 ../src/prog.asm(1): Data overlap\r\nM00001\t\r\n\t\t; line 1\r\n");
    EXPECT_EQ(CrLfJoined(pair.held.Lines()), ReadFileBytes(pair.path));
}

} // namespace
} // namespace qor::test
