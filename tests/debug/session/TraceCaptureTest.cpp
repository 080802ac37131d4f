// Trace capture: records reassembled from the bytes the target sends, the FIFO read after a
// stop, the formatting of values, the drain of the queued lines into a list, and a run of the
// simulated target that streams records and leaves more in its FIFO.
#include "debug/link/RunStopwatch.h"
#include "debug/session/BreakStreamDecoder.h"
#include "debug/session/LinkBreakSource.h"
#include "debug/trace/TraceFormat.h"
#include "platform/MonotonicClock.h"
#include "tests/debug/support/HaltedTargetOnKyvSim.h"
#include "tests/debug/support/RecordingTargetAccess.h"
#include "tests/debug/support/TraceRig.h"

#include <gtest/gtest.h>

#include <future>

namespace qor {
namespace {

using test::CTraceRig;
using StatementSetup = CTraceRig::StatementSetup;

// The header words follow this address: +2 is the ring index of the first unread byte and +3 the
// number of unread bytes. The ring itself starts at +4 and holds 512 bytes, two to a word.
constexpr uint32_t Fifo = 0x10300; // the map's "___trace_fifo"

// Every byte of one call carries the same time, so a record split over two calls can show which
// byte's time it keeps. The default of 5 is the ".005" the drain test reads back.
void PutBytes(QorTrace& trace, std::initializer_list<uint8_t> bytes, int64_t time = 5) {
    for (uint8_t byte : bytes)
        trace.PutByte(byte, time);
}

// ---- record reassembly -----------------------------------------------------------------------

TEST(TraceCapture, RecordsCompleteAtTheirLength) {
    // Each entry gives variable, type, byte count and format, and its position is the number that
    // opens a record on the wire. Here record 0 carries four value bytes, record 1 carries one,
    // and record 2 carries a length byte and that many characters.
    CTraceRig rig;
    ASSERT_TRUE(rig.Load({{"big", "L", -1, "v=%d"}, {"c", "C", 1, "%c"}, {"$", "", -1, "text"}}));
    // The number and three of the four value bytes: the record is still open, so nothing may be
    // queued.
    PutBytes(rig.trace, {0x00, 0x11, 0x22, 0x33});
    EXPECT_TRUE(rig.trace.QueuedLines().empty());
    // The missing byte comes with a later time. Values arrive low byte first, so 11 22 33 44
    // becomes 0x44332211.
    PutBytes(rig.trace, {0x44}, 9);
    ASSERT_EQ(rig.trace.QueuedLines().size(), 1u);
    const TraceLine& big = rig.trace.QueuedLines()[0];
    EXPECT_EQ(big.statement, 0);
    EXPECT_EQ(big.value, 0x44332211u);
    EXPECT_EQ(big.time, 5); // the time of the first byte
    EXPECT_EQ(rig.panes.calls, std::vector<std::string>{"StartDrainTimer"});

    // A number beyond the table is dropped and the next byte starts a record.
    PutBytes(rig.trace, {0x05, 0x01, 0x41});
    // Only the 05 is discarded, as the table ends at 2. Then 01 41 reads as record 1 with value
    // 0x41. Had the decoder skipped a value byte as well, it would have lost step with the stream.
    ASSERT_EQ(rig.trace.QueuedLines().size(), 2u);
    EXPECT_EQ(rig.trace.QueuedLines()[1].value, 0x41u);

    // A text record of 255 characters is taken whole.
    rig.trace.PutByte(0x02, 7);
    // The length byte at its highest value, so the whole record is 257 bytes long.
    rig.trace.PutByte(0xFF, 7);
    for (int i = 0; i < 255; ++i)
        rig.trace.PutByte(static_cast<uint8_t>('a' + i % 26), 7);
    ASSERT_EQ(rig.trace.QueuedLines().size(), 3u);
    const TraceLine& text = rig.trace.QueuedLines()[2];
    EXPECT_TRUE(text.isText);
    ASSERT_EQ(text.text.size(), 255u);
    EXPECT_EQ(text.text.substr(0, 3), "abc");
    // The last character has index 254, and 254 % 26 is 20, a 'u'.
    EXPECT_EQ(text.text.back(), 'a' + 254 % 26);
}

TEST(TraceCapture, HoldDisabledStatementsAndTheQueueLimit) {
    CTraceRig rig;
    ASSERT_TRUE(rig.Load({{"a", "C", 1, "%d"}, {"b", "C", 1, "%d"}}));
    // Held records are still taken from the stream, but not queued, so the decoder is at a record
    // boundary when the hold ends.
    rig.trace.OnHoldCheckBuildPane(true);
    PutBytes(rig.trace, {0x00, 0x01});
    EXPECT_TRUE(rig.trace.QueuedLines().empty());
    rig.trace.OnHoldCheckBuildPane(false);
    rig.trace.SetEntryEnabled(1, false);
    // The disabled statement's value byte must be consumed too. Otherwise its second 01 would be
    // taken for the number of the next record and the 00 02 behind it would be misread.
    PutBytes(rig.trace, {0x01, 0x01, 0x00, 0x02});
    ASSERT_EQ(rig.trace.QueuedLines().size(), 1u);
    EXPECT_EQ(rig.trace.QueuedLines()[0].value, 2u);

    // One line is already waiting, so this loop brings the queue to one above the limit. A
    // long-form record is still accepted while the queue holds exactly the limit, and refused
    // after that.
    for (size_t i = 1; i <= QorTrace::LongFormQueueLimit; ++i)
        PutBytes(rig.trace, {0x00, 0x03});
    EXPECT_EQ(rig.trace.QueuedLines().size(), QorTrace::LongFormQueueLimit + 1);
    EXPECT_EQ(rig.trace.RefusedRecords(), 0u);
    PutBytes(rig.trace, {0x00, 0x04});
    EXPECT_EQ(rig.trace.QueuedLines().size(), QorTrace::LongFormQueueLimit + 1);
    // A refused record leaves the queue as it is and is counted; the drain later reports the count
    // in the list.
    EXPECT_EQ(rig.trace.RefusedRecords(), 1u);
}

TEST(TraceCapture, ShortFormRecordsOfAssemblerPrograms) {
    // Short-form records come from a statement placed at a code address, so the image needs a word
    // there before InstrumentTrace can accept it.
    test::TraceRig rig;
    rig.AddStatement("main.s 1 r0 2 %x", 0x10);
    ProgramImage image;
    image.SetSize(0x20);
    image.WordAt(0x10) = 0xD0CE;
    ASSERT_TRUE(rig.trace.InstrumentTrace(image));
    // The value word follows the first byte, low byte first: 34 12 gives 0x1234.
    PutBytes(rig.trace, {0x40, 0x34, 0x12});
    ASSERT_EQ(rig.trace.QueuedLines().size(), 1u);
    EXPECT_EQ(rig.trace.QueuedLines()[0].value, 0x1234u);
    for (size_t i = 1; i < QorTrace::ShortFormQueueLimit + 5; ++i)
        PutBytes(rig.trace, {0x40, 0x01, 0x00});
    // With the record above, limit + 5 were sent. Unlike the long form, this queue stops at
    // exactly its limit.
    EXPECT_EQ(rig.trace.QueuedLines().size(), QorTrace::ShortFormQueueLimit);
    // The queue is full at this point, so finding it empty at the end shows both that the waiting
    // lines are gone and that the held record was not added.
    rig.trace.OnHoldCheckWatchPane(true);
    TraceListModel list;
    rig.trace.ClearList(list);
    PutBytes(rig.trace, {0x40, 0x01, 0x00});
    EXPECT_TRUE(rig.trace.QueuedLines().empty());
}

// ---- the FIFO --------------------------------------------------------------------------------

struct FifoRig : CTraceRig {
    test::RecordingTargetAccess target;
    FifoRig() {
        // One statement with three value bytes, so a complete record takes four bytes of the ring.
        EXPECT_TRUE(Load({{"v", "I", 3, "%x"}}));
        // The tests poll as after a stop, so the target has to be halted and tracing enabled
        // before PollFifo is called.
        target.SetRunState(ITargetAccess::RunStateHalted);
        trace.SetTarget(&target);
        trace.OnBuildPaneEnableCheck(true);
        trace.OnHoldCheckBuildPane(false);
    }
    // Even indexes are the low half of a word and odd ones the high half; the other half is kept.
    // Index 511, for example, is the high byte of the word at 0x10403.
    void SetRingByte(uint32_t index, uint8_t byte) {
        const uint32_t address = Fifo + 4 + index / 2;
        const uint16_t word = target.Memory(address);
        target.SetMemory(address, index % 2 ? static_cast<uint16_t>((word & 0xFF) | (byte << 8))
                                            : static_cast<uint16_t>((word & 0xFF00) | byte));
    }
    // Reads are left out, so a test can compare just what was changed in the target.
    std::vector<std::string> Writes() const {
        std::vector<std::string> writes;
        for (const std::string& call : target.Calls())
            if (call.starts_with("WriteMemoryWord"))
                writes.push_back(call);
        return writes;
    }
};

TEST(TraceCapture, FifoHeaderOutOfRangeIsLeftAlone) {
    // The two counts just outside the usable range: nothing unread, and one byte more than the
    // ring holds. Neither may be read or cleared.
    for (uint16_t unread : {uint16_t{0}, uint16_t{513}}) {
        FifoRig rig;
        // Setting up the rig may already have written to the target, so only writes beyond this
        // count belong to the poll.
        const size_t before = rig.Writes().size();
        rig.target.SetMemory(Fifo + 2, 4);
        rig.target.SetMemory(Fifo + 3, unread);
        rig.trace.PollFifo();
        EXPECT_EQ(rig.Writes().size(), before) << unread;
        EXPECT_TRUE(rig.trace.QueuedLines().empty()) << unread;
    }
}

TEST(TraceCapture, FifoRingWrapsAndTheHeaderIsClearedLast) {
    FifoRig rig;
    rig.target.SetMemory(Fifo + 1, 7);
    // Reading starts two bytes before the end of the ring, so the four unread bytes sit at 510,
    // 511, 0 and 1. Joined in that order they are record 0 with value 0x030201.
    rig.target.SetMemory(Fifo + 2, 510);
    rig.target.SetMemory(Fifo + 3, 4);
    rig.SetRingByte(510, 0x00);
    rig.SetRingByte(511, 0x01);
    rig.SetRingByte(0, 0x02);
    rig.SetRingByte(1, 0x03);
    const size_t before = rig.Writes().size();
    rig.trace.PollFifo();
    ASSERT_EQ(rig.trace.QueuedLines().size(), 1u);
    EXPECT_EQ(rig.trace.QueuedLines()[0].value, 0x030201u);
    // Bytes from the FIFO have no arrival time, so their lines carry this marker instead of a
    // clock value.
    EXPECT_EQ(rig.trace.QueuedLines()[0].time, TraceTimeFromFifo);
    const std::vector<std::string> writes = rig.Writes();
    // The unread count is zeroed first, then the read index, then the word at +1. The comparison
    // is exact, so a changed order or an extra write fails here.
    EXPECT_EQ(std::vector<std::string>(writes.begin() + static_cast<std::ptrdiff_t>(before), writes.end()),
              (std::vector<std::string>{"WriteMemoryWord 10303 0000", "WriteMemoryWord 10302 0000",
                                        "WriteMemoryWord 10301 0000"}));
    // Nothing is read while the enable box is off.
    rig.trace.OnBuildPaneEnableCheck(false);
    rig.target.SetMemory(Fifo + 3, 4);
    rig.trace.PollFifo();
    EXPECT_EQ(rig.trace.QueuedLines().size(), 1u);
}

// ---- formatting ------------------------------------------------------------------------------

TraceStatement Statement(std::string_view type, int32_t count, std::string_view format,
                         std::string_view variable = "v") {
    TraceStatement s;
    s.file = "main.c";
    s.variable = variable;
    s.type = type;
    s.format = format;
    s.byteCount = count;
    // The address lies in page 3, which the formatter uses to complete 16-bit pointers: "pkC" with
    // 0x0200 gives 30200, and the symbol search tries 0x30040 for 0x40.
    s.address = 0x30100;
    return s;
}

TEST(TraceCapture, FormatTable) {
    struct Case {
        const char* type;
        int count;
        const char* format;
        uint32_t value;
        bool hex;
        const char* text;
        // The converted values alone, joined by ", ", while text also has the literal characters
        // and conversions has the bare specifiers. "t=%.2u" on 1005 gives "t=10.05", "10.05" and
        // "%.2u".
        const char* values;
        const char* conversions;
    };
    const Case cases[] = {
        {"I", -1, "%4x%4x", 0xABCD, false, "AB", "A, B", "%4x%4x"},
        {"I", -1, "%-4b", 0x000F, false, "1111", "1111", "%-4b"},
        {"I", -1, "%c", 0x0041, false, "{00}", "{00}", "%c"},
        {"C", 1, "%c", 0x41, false, "A", "A", "%c"},
        {"I", -1, "%N", 60, false, "{3C} C4", "{3C} C4", "%N"},
        {"I", -1, "%N", 130, false, "{82}", "{82}", "%N"},
        {"I", -1, "t=%.2u", 1005, false, "t=10.05", "10.05", "%.2u"},
        {"I", -1, "%.2d", 0xFC13, false, "-10.05", "-10.05", "%.2d"},
        {"I", -1, "%d", 0xFFFF, false, "-1", "-1", "%d"},
        {"I", -1, "%8d/%8u", 0xFF05, false, "-1/5", "-1, 5", "%8d%8u"},
        {"I", -1, "%3:0u %0:3u", 0x000D, false, "13 11", "13, 11", "%3:0u%0:3u"},
        {"I", -1, "%F", 0x4000, false, "0.50000", "0.50000", "%F"},
        {"X", 4, "%.2f", 0x3FC00000, false, "1.50", "1.50", "%.2f"},
        {"I", -1, "%8x%8x%4x", 0x1234, false, "1234???", "12, 34, ???", "%8x%8x%4x"},
        {"I", -1, "100%% %q", 1, false, "100% %q", "", ""},
        {"I", -1, "a%d%", 1, false, "a1", "1", "%d%"},
        {"I", -1, "%v|", 3, false, "|", "", "%v"},
        {"I", -1, "%o", 8, false, "", "", "%o"},
        {"I", -1, "%-6o", 8, false, "10", "10", "%-6o"},
        {"L", -1, "%x", 0x56781234, false, "12345678", "12345678", "%x"},
        {"pC", -1, "%p", 0x0200, false, "120200", "120200", "%p"},
        {"pkC", -1, "%p", 0x0200, false, "30200", "30200", "%p"},
        // Without a conversion the type decides.
        {"S", -1, "s=", 0x12, true, "s=", "0012", ""},
        {"C", -1, "", 0x41, true, "", "41", ""},
        {"L", -1, "", 0x44332211, true, "", "22114433", ""},
        {"I", -1, "", 0x1234, true, "", "I: 1234 (4660)", ""},
        {"I", -1, "", 0x1234, false, "", "4660", ""},
        {"", -1, "", 1, false, "", "<not supported>", ""},
        {"pC", -1, "", 0x0200, false, "", "0012:0200", ""},
        {"", 3, "", 0x123456, true, "", "123456", ""},
        {"", 132, "", 0x12345678, false, "", "1234:5678", ""},
        {"", 5, "", 0x1F, true, "", "05: 1F (31)", ""},
    };
    TraceFormatContext context;
    // The page for "pC" pointers, which makes 0x0200 print as 120200, or as 0012:0200 without a
    // conversion.
    context.dataPage = 0x12;
    for (const Case& c : cases) {
        context.hexadecimal = c.hex;
        const TraceEntryTexts texts = FormatTraceEntry(Statement(c.type, c.count, c.format), c.value, context);
        EXPECT_EQ(texts.text, c.text) << c.format << " on " << c.value;
        EXPECT_EQ(texts.values, c.values) << c.format << " on " << c.value;
        EXPECT_EQ(texts.format, c.conversions) << c.format << " on " << c.value;
    }
    // A "nil" statement shows its format text alone.
    const TraceEntryTexts nil = FormatTraceEntry(Statement("nil", -1, "here %d", "nil"), 5, context);
    // The %d stays unconverted, since there is no value to put in.
    EXPECT_EQ(nil.text, "here %d");
    EXPECT_EQ(nil.values, "");
}

TEST(TraceCapture, PointersFindTheirSymbolAndStrings) {
    ProgramImage image;
    image.SetSize(0x20);
    // Strings are packed two characters to a word, the first in the low byte, and the zero word
    // ends them.
    image.WordAt(0x10) = 'H' | ('i' << 8);
    image.WordAt(0x11) = 0;
    TraceFormatContext context;
    context.image = &image;
    std::vector<std::pair<int, uint32_t>> asked;
    // Records each question, so the test can check the order of the attempts as well as the
    // result; only 0x30040 has a symbol.
    context.findPointedSymbol = [&](int kind, uint32_t address, std::string& text) {
        asked.emplace_back(kind, address);
        if (address != 0x30040)
            return false;
        text = "table[2]";
        return true;
    };
    // Both symbol lookups fail, at 0x10 and then 0x30010, so the text is read from the image at
    // 0x10.
    EXPECT_EQ(FormatTraceEntry(Statement("I", -1, "%16s"), 0x10, context).values, "\"Hi\"");
    // A data pointer not found as it is is tried in the statement's page.
    EXPECT_EQ(FormatTraceEntry(Statement("I", -1, "%16p"), 0x40, context).values, "0040 (table[2])");
    EXPECT_EQ(asked, (std::vector<std::pair<int, uint32_t>>{{TracePointerKind::Data, 0x10},
                                                            {TracePointerKind::Data, 0x30010},
                                                            {TracePointerKind::Data, 0x40},
                                                            {TracePointerKind::Data, 0x30040}}));
}

TEST(TraceCapture, TimeTexts) {
    // Negative times are markers, not durations. The others are milliseconds shown as seconds,
    // with no zero before the point.
    EXPECT_EQ(FormatTraceTime(-1), "<flush>    ");
    EXPECT_EQ(FormatTraceTime(-2), "....    ");
    EXPECT_EQ(FormatTraceTime(0), ".000    ");
    EXPECT_EQ(FormatTraceTime(999), ".999    ");
    EXPECT_EQ(FormatTraceTime(61234), "61.234    ");
}

// ---- the drain -------------------------------------------------------------------------------

TEST(TraceCapture, DrainAddsAtMost501RowsATick) {
    CTraceRig rig;
    // The format "x=" opens a row and leaves its value to a separate column. The leading '+' of
    // the second format appends its text to the row before it.
    ASSERT_TRUE(rig.Load({{"x", "C", 1, "x="}, {"more", "C", 1, "+%d"}}));
    for (int i = 0; i < 1200; ++i) {
        PutBytes(rig.trace, {0x00, static_cast<uint8_t>(i)});
        if (i % 100 == 0)
            PutBytes(rig.trace, {0x01, 0x07}); // continues the row: not counted
    }
    TraceListModel list;
    std::vector<int> rows;
    // A tick returns false once it finds nothing to add. The 1200 rows need three ticks, 501 + 501
    // + 198, and the 12 continuation lines do not count towards them.
    while (rig.trace.OnTimer(list))
        rows.push_back(list.RowCount());
    EXPECT_EQ(rows, (std::vector<int>{501, 1002, 1200}));
    EXPECT_TRUE(rig.trace.QueuedLines().empty());
    // Row 0 was continued by the record with value 7, which row 1 was not.
    EXPECT_EQ(rig.trace.GetDispInfo(list, 0, 3), "x=7");
    EXPECT_EQ(rig.trace.GetDispInfo(list, 1, 3), "x=");
    EXPECT_EQ(rig.trace.GetDispInfo(list, 1, 4), "1");
    EXPECT_EQ(rig.trace.GetDispInfo(list, 1, 0), "main.c(1)");
    EXPECT_EQ(rig.trace.GetDispInfo(list, 1, 1), ".005    ");
    EXPECT_EQ(rig.trace.GetDispInfo(list, 1, 2), "x");
    EXPECT_EQ(rig.trace.GetDispInfo(list, 1, 5), "");
    EXPECT_EQ(rig.trace.GetDispInfo(list, 1, 6), "");
    std::string path;
    int32_t line = 0;
    ASSERT_TRUE(rig.trace.RowSource(list, 1, path, line));
    EXPECT_EQ(path, "/project/main.c");
    // Source lines count from 0 here, while the location column shows the same line as 1.
    EXPECT_EQ(line, 0);
}

TEST(TraceCapture, TheListKeeps10000RowsAndReusesTheirRecords) {
    CTraceRig rig;
    ASSERT_TRUE(rig.Load({{"x", "C", 1, "%u"}}));
    TraceListModel list;
    auto drain = [&] {
        while (rig.trace.OnTimer(list)) {
        }
    };
    for (int i = 0; i < 10000; ++i)
        PutBytes(rig.trace, {0x00, static_cast<uint8_t>(i)});
    drain();
    ASSERT_EQ(list.RowCount(), 10000);
    // When the list is full, the oldest row makes way and its record is used again for the new
    // last row. What was row 1, with value 1, then moves up to row 0.
    const uint32_t firstRecord = list.RecordOf(0);
    PutBytes(rig.trace, {0x00, 0xEE});
    drain();
    EXPECT_EQ(list.RowCount(), 10000);
    EXPECT_EQ(list.RecordOf(9999), firstRecord);
    EXPECT_EQ(rig.trace.GetDispInfo(list, 0, 4), "1");
    EXPECT_EQ(rig.trace.GetDispInfo(list, 9999, 4), "238");

    // Refused records are told once in the list.
    for (size_t i = 0; i < QorTrace::LongFormQueueLimit + 3; ++i)
        PutBytes(rig.trace, {0x00, 0x01});
    drain();
    // The queue was empty and takes limit + 1 lines, so 2 of the limit + 3 records were refused.
    EXPECT_EQ(rig.trace.GetDispInfo(list, 9999, 3), "Trace: 2 records dropped because too many lines were waiting");
    EXPECT_EQ(rig.trace.GetDispInfo(list, 9999, 0), "<no location>");
    EXPECT_EQ(rig.trace.GetDispInfo(list, 9999, 2), "<nil>");
    // A second drain must not repeat the message or replace it, so the count has been used up by
    // the first.
    drain();
    EXPECT_EQ(rig.trace.GetDispInfo(list, 9999, 3), "Trace: 2 records dropped because too many lines were waiting");
    rig.trace.ClearList(list);
    EXPECT_EQ(list.RowCount(), 0);
}

// ---- end to end ------------------------------------------------------------------------------

// The simulated target streams 49920 records while it runs, and leaves two more in its FIFO when
// it stops: every one arrives, in order, the FIFO's last.
TEST(TraceCapture, RecordsStreamedWhileRunningThenTheFifoAfterTheStop) {
    test::HaltedTarget target("QORA420");
    ASSERT_TRUE(target.ok);
    CTraceRig rig;
    ASSERT_TRUE(rig.Load({{"v", "C", 1, "%u"}, {"w", "C", 1, "%u"}}));
    rig.trace.SetTarget(&target.Access());
    rig.trace.OnBuildPaneEnableCheck(true);
    // The FIFO has to be set up before the program is started, as the target leaves its last
    // records there.
    ASSERT_TRUE(rig.trace.InitFifo(true));
    EXPECT_TRUE(rig.Messages().empty());

    std::string pattern = "set-trace-repeat C3"; // 195 times 256 records
    // Every record is statement 0 with its own position as value, so line i must hold i % 256 and
    // a lost or doubled byte shows up at once.
    for (int i = 0; i < 256; ++i) {
        char record[8];
        std::snprintf(record, sizeof record, " 00 %02X", i);
        pattern += record;
    }
    ASSERT_EQ(target.Ask(pattern), "ok");
    ASSERT_EQ(target.Ask("set-trace-fifo 10300 00 05 01 AA"), "ok");

    MonotonicClock clock;
    LinkBreakSource source(target.Link());
    // The decoder separates trace bytes from the break reply and hands each one, with its arrival
    // time, straight to the record reassembly.
    BreakStreamDecoder decoder(
        source, clock, [&](uint8_t byte, double stamp) { rig.trace.PutByte(byte, static_cast<int64_t>(stamp)); });
    ASSERT_TRUE(target.Link().Commands().Go(0x100));
    // Any state other than halted will do; it tells the trace that the target is running until the
    // stop has been seen.
    target.Access().SetRunState(ITargetAccess::RunStateHalted - 1);
    // The halt is asked while the stream is read: kyvsim answers it only once the records it is
    // still sending have gone out.
    std::future<std::string> halted = std::async(std::launch::async, [&target] { return target.Ask("halt"); });
    // This thread has to keep reading while the other one waits for the answer to "halt". Asking
    // from here would block for good, because the answer comes only after the streamed records
    // have been sent.
    ASSERT_EQ(decoder.WaitKyvBreakOrAbort([] { return false; }, 120000), BreakStreamDecoder::Wait::Stopped);
    ASSERT_EQ(halted.get(), "ok");
    // The state goes back to halted before the poll, as the FIFO is read only after a stop.
    target.Access().SetRunState(ITargetAccess::RunStateHalted);
    rig.trace.PollFifo();

    const std::deque<TraceLine>& lines = rig.trace.QueuedLines();
    ASSERT_EQ(lines.size(), 195u * 256 + 2);
    for (size_t i = 0; i < 195u * 256; ++i) {
        ASSERT_EQ(lines[i].statement, 0) << i;
        ASSERT_EQ(lines[i].value, i % 256) << i;
        // A streamed record has a real time, never the negative marker of a FIFO line, so this
        // also proves which way it came.
        ASSERT_GE(lines[i].time, 0) << i;
    }
    EXPECT_EQ(lines[195 * 256].value, 5u);
    EXPECT_EQ(lines[195 * 256 + 1].statement, 1);
    EXPECT_EQ(lines[195 * 256 + 1].value, 0xAAu);
    EXPECT_EQ(lines.back().time, TraceTimeFromFifo);
    EXPECT_EQ(rig.trace.RefusedRecords(), 0u);

    TraceListModel list;
    while (rig.trace.OnTimer(list)) {
    }
    // Of the 49922 lines only the newest 10000 stay, so the last row is the FIFO's second record,
    // 0xAA, shown as 170.
    EXPECT_EQ(list.RowCount(), 10000);
    EXPECT_EQ(rig.trace.GetDispInfo(list, 9999, 1), "<flush>    ");
    EXPECT_EQ(rig.trace.GetDispInfo(list, 9999, 4), "170");
}

} // namespace
} // namespace qor
