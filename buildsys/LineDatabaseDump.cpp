// Index pairs are shown by key (then address), whatever order they were added in and whether
// or not a search has sorted them yet.
#include "buildsys/LineDatabaseDump.h"

#include "common/Numbers.h"

#include <algorithm>

namespace qor {

namespace {

// Sorts a copy and leaves the index as it was. Equal keys are ordered by address, so the text does
// not depend on the order of loading: (7, 0x20) and (7, 0x10) come out with 0x10 first.
std::vector<PairArray::Pair> ByKey(const PairArray& index) {
    std::vector<PairArray::Pair> pairs = index.Pairs();
    std::sort(pairs.begin(), pairs.end(), [](const PairArray::Pair& a, const PairArray::Pair& b) {
        return a.key != b.key ? a.key < b.key : a.value < b.value;
    });
    return pairs;
}

// A negative value is shown as its unsigned 32-bit pattern.
std::string Hex(int32_t value) {
    return HexToString(static_cast<uint32_t>(value));
}

} // namespace

// Goes from addresses to listing index, files and modules. Files and modules keep the order in
// which they were added, so that order does show in the text.
std::string DumpLineDatabase(const LineDatabase& lines) {
    std::string out = "lines count " + Hex(lines.Count()) + "\n";
    for (int32_t address = 0; address < lines.Count(); ++address) {
        // Not null here, because the loop stays below Count().
        const LineDatabase::Entry* entry = lines.EntryAt(address);
        // Addresses that were only passed over when the entries grew are left out; the count in
        // the first line still covers them.
        if (entry->listingLine == 0 && entry->sourceLine == 0 && entry->file == nullptr)
            continue;
        out += "entry " + Hex(address) + " listing " + std::to_string(entry->listingLine) + " source " +
               std::to_string(entry->sourceLine) + " file " + (entry->file != nullptr ? entry->file->Name() : "-") +
               "\n";
    }
    for (const PairArray::Pair& pair : ByKey(lines.ListingIndex()))
        out += "listing " + std::to_string(pair.key) + " at " + Hex(pair.value) + "\n";
    for (const auto& file : lines.Files()) {
        out += "source " + file->Name() + " kind " + std::to_string(file->Kind()) + "\n";
        for (const AddressRange& range : file->Ranges())
            out += "  range " + Hex(range.start) + "-" + Hex(range.end) + "\n";
        for (const PairArray::Pair& pair : ByKey(file->Index()))
            out += "  line " + std::to_string(pair.key) + " at " + Hex(pair.value) + "\n";
    }
    for (const auto& module : lines.Modules()) {
        out += "module " + module->Name() + " count " + std::to_string(module->Count()) + "\n";
        for (int32_t address = 0; address < module->Count(); ++address) {
            if (module->Line(address) != 0)
                out += "  slot " + Hex(address) + " listing " + std::to_string(module->Line(address)) + "\n";
        }
    }
    return out;
}

} // namespace qor
