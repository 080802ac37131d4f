// Portscribe descriptor-table benchmark: the largest configuration a record can ask for (16 MIDI
// ports each way, audio at every rate at both speeds, the RPC interface) is built into a
// descriptor set, written as the table's text and converted back into its words, as every
// export does. Fifty runs of each step (--runs R; quick mode: one): the fastest and median wall
// times and the memory each added to the process, beside the time to collect the bytes of both
// configurations alone, the least any export has to do (no other tool writes these tables).
#include "bench/support/BenchHarness.h"
#include "platform/ConsolePrompt.h"
#include "portscribe/DescriptorSetBuilder.h"
#include "portscribe/DescriptorTable.h"
#include "portscribe/DescriptorTextConverter.h"
#include "portscribe/StandardDescriptors.h"

#include <cstdio>
#include <iostream>

namespace {

qor::portscribe::ConfigRecord LargestRecord() {
    using namespace qor::portscribe;
    ConfigRecord record;
    record.ChipID = 0xCA01;
    record.VendorID = 0x1234;
    record.ProductID = 0x5678;
    record.HsProductID = 0x5679;
    record.VendorString = u"Kelvo Audio";
    record.ProductString = u"Studio Box with a long product name";
    record.EnableSerno = 1;
    record.FeatInMute = record.FeatOutMute = record.FeatOutTone = record.FeatOutVolume = 1;
    record.AudioLoRate = 0x007;
    record.AudioLoIn = record.AudioLoOut = 2;
    record.AudioLoBits = 24;
    record.AudioHiRate = 0x1B7;
    record.AudioHiIn = record.AudioHiOut = 8;
    record.AudioHiBits = 24;
    record.AudioHiInName.fill(u"Input");
    record.AudioHiOutName.fill(u"Output");
    record.MidiInChn = record.MidiOutChn = 16;
    record.MidiInName.fill(u"Port");
    record.MidiOutName.fill(u"Port");
    record.BulkType = 1;
    record.SymbolName = u"UsbDescriptorInfo";
    return record;
}

} // namespace

int main(int argc, char** argv) {
    using namespace qor::portscribe;
    const qor::bench::BenchOptions options = qor::bench::ReadBenchOptions(argc, argv, 50);
    if (argc > 1) {
        std::fprintf(stderr, "usage: bench_portscribe [--quick] [--runs R]\n");
        return 2;
    }
    const ConfigRecord record = LargestRecord();
    qor::ConsolePrompt prompt(std::cerr);
    std::unique_ptr<DescriptorSet> set;
    const qor::bench::Series build = qor::bench::MeasureWork("build set", options.runs, [&] {
        set = BuildDescriptorSet(record, prompt);
        return set != nullptr;
    });
    if (set == nullptr)
        return 1;
    std::string text;
    const qor::bench::Series write = qor::bench::MeasureWork("write table", options.runs, [&] {
        TextBuffer buffer;
        WriteDescriptorTable(*set, buffer);
        text = buffer.Text();
        return !text.empty();
    });
    ConvertedBlock block;
    const qor::bench::Series convert = qor::bench::MeasureWork("convert text", options.runs, [&] {
        block = ConvertDescriptorText(text);
        return !block.Failed();
    });
    if (block.Failed())
        std::fprintf(stderr, "%s", block.errorText.c_str());
    size_t collected = 0;
    const qor::bench::Series collect = qor::bench::MeasureWork("CollectBytes (both configurations)", options.runs, [&] {
        ByteBuffer bytes;
        CollectBytes(bytes, *set->FullSpeedDevice()->Configuration());
        CollectBytes(bytes, *set->HighSpeedDevice()->Configuration());
        collected = bytes.Length();
        return collected > 0;
    });
    std::printf("largest table: %zu text bytes, %zu words; configurations %zu bytes\n", text.size(),
                block.bytes.size() / 2, collected);
    qor::bench::PrintSeriesHeader();
    for (const qor::bench::Series* series : {&build, &write, &convert, &collect})
        qor::bench::PrintSeries(*series);
    std::printf("  build + write + convert, fastest: %.3f ms\n", build.Min() + write.Min() + convert.Min());
    qor::bench::Goals goals(options);
    goals.Require(build.ok && write.ok && convert.ok && collect.ok, "every step makes its result");
    return goals.ExitCode();
}
