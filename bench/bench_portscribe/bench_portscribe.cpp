// Portscribe descriptor-table benchmark: the largest configuration a record can ask for (16 MIDI
// ports each way, audio at every rate at both speeds, the RPC interface) is built into a
// descriptor set, written as the table's text and converted back into its words, as every
// export does. The best of several wall times of each step is printed beside the time to
// collect the bytes of both configurations alone, the least any export has to do.
#include "bench/BenchTiming.h"
#include "platform/ConsolePrompt.h"
#include "portscribe/DescriptorSetBuilder.h"
#include "portscribe/DescriptorTable.h"
#include "portscribe/DescriptorTextConverter.h"
#include "portscribe/StandardDescriptors.h"

#include <cstdio>
#include <iostream>

namespace {

constexpr int kRuns = 50;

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

int main() {
    using namespace qor::portscribe;
    const ConfigRecord record = LargestRecord();
    qor::ConsolePrompt prompt(std::cerr);
    std::unique_ptr<DescriptorSet> set;
    const double build = qor::bench::BestOfMilliseconds(kRuns, [&] { set = BuildDescriptorSet(record, prompt); });
    if (set == nullptr)
        return 1;
    std::string text;
    const double write = qor::bench::BestOfMilliseconds(kRuns, [&] {
        TextBuffer buffer;
        WriteDescriptorTable(*set, buffer);
        text = buffer.Text();
    });
    ConvertedBlock block;
    const double convert = qor::bench::BestOfMilliseconds(kRuns, [&] { block = ConvertDescriptorText(text); });
    if (block.Failed()) {
        std::fprintf(stderr, "%s", block.errorText.c_str());
        return 1;
    }
    size_t collected = 0;
    const double collect = qor::bench::BestOfMilliseconds(kRuns, [&] {
        ByteBuffer bytes;
        CollectBytes(bytes, *set->FullSpeedDevice()->Configuration());
        CollectBytes(bytes, *set->HighSpeedDevice()->Configuration());
        collected = bytes.Length();
    });
    std::printf("largest table: %zu text bytes, %zu words; configurations %zu bytes\n", text.size(),
                block.bytes.size() / 2, collected);
    std::printf("build set      %8.3f ms\n", build);
    std::printf("write table    %8.3f ms\n", write);
    std::printf("convert text   %8.3f ms\n", convert);
    std::printf("total          %8.3f ms\n", build + write + convert);
    std::printf("CollectBytes   %8.3f ms  (both configurations alone)\n", collect);
    return 0;
}
