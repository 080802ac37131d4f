// Builds a library index file in memory: every distinct text is stored once in the string area,
// entries name their texts by offset, and the finished file comes out as one buffer, sorted by
// entry name so that a reader meets every parent before the entries below it.
#pragma once
#include "tools/docs/LibraryIndexFormat.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qor {

class LibraryIndexWriter {
public:
    LibraryIndexWriter();

    // The text's offset in the string area, stored the first time; an empty text is offset 0.
    uint32_t InternString(std::string_view text);
    // The texts (at most the first 127) as a counted list; 0 (no list) when there are none.
    uint32_t AddList(const std::vector<std::string>& texts);
    // Does nothing for an empty name or one that an entry has already; returns whether it added.
    bool AddEntry(std::string_view parent, LibraryEntryKind kind, uint32_t list, std::string_view name,
                  std::string_view text, std::string_view arguments, std::string_view asmArguments,
                  std::string_view description);
    bool AddEntryWithLines(std::string_view parent, LibraryEntryKind kind, std::string_view name, std::string_view text,
                           const std::vector<std::string>& lines);
    // The whole file: header, string area padded to a multiple of 4, entries sorted by name.
    std::string Finish();

private:
    struct Entry {
        uint32_t name, text, arguments, asmArguments, description, list, parent;
        LibraryEntryKind kind;
    };
    std::string_view TextAt(uint32_t offset) const;

    std::string area_;
    std::array<std::vector<uint32_t>, 997> buckets_;
    std::vector<Entry> entries_;
    std::unordered_set<std::string> entryNames_;
};

} // namespace qor
