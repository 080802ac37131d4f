// Which source line, listing line and source file belong to each Kyv code address, and the
// listing lines of the Wyx programs. The debug-file loader fills the source side from the LINE
// records, the line-table reader of the linked listing fills the listing side; run control, the
// call stack and the listing queries read it. The main frame owns one for its whole run.
#pragma once
#include "buildsys/PairArray.h"
#include "buildsys/WyxLineTable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class LineDatabase;

// [start, end) of Kyv code addresses.
struct AddressRange {
    int32_t start;
    int32_t end;
};

class LineSourceFile {
public:
    // The kind every file of the debug file gets.
    static constexpr int DebugFileKind = 5;

    LineSourceFile(std::string name, int kind, LineDatabase* owner)
        : name_(std::move(name)), kind_(kind), owner_(owner) {}

    const std::string& Name() const { return name_; }
    int Kind() const { return kind_; }
    // Points the address's entry at this file with the source line (1-based as in the debug
    // file), widens the file's ranges and indexes the line. False without an owning database
    // or for an address the database refuses.
    bool AddLine(int32_t address, int32_t sourceLine);

    // In address order and disjoint.
    const std::vector<AddressRange>& Ranges() const { return ranges_; }
    PairArray& Index() { return index_; }
    const PairArray& Index() const { return index_; }

private:
    void MergeRange(int32_t address);

    std::string name_;
    int kind_;
    LineDatabase* owner_;
    std::vector<AddressRange> ranges_;
    PairArray index_; // (source line, address)
};

class LineDatabase {
public:
    // Code addresses above this are refused, so that a damaged debug file cannot make the
    // entries grow without bound.
    static constexpr int32_t MaxAddress = 0xFFFFF;

    struct Entry {
        int32_t listingLine = 0;
        int32_t sourceLine = 0;
        LineSourceFile* file = nullptr;
    };

    LineDatabase();
    LineDatabase(const LineDatabase&) = delete;
    LineDatabase& operator=(const LineDatabase&) = delete;

    // Forgets every file, module and line; the entries' room is kept for the next load.
    void Clear();

    // Exact name match, else a new file appended.
    LineSourceFile& FindOrAddFile(std::string_view name, int kind);
    // False for an address below 1 or above MaxAddress.
    bool SetListingLine(int32_t address, int32_t line);
    // Exact name match, else a new empty table appended.
    WyxLineTable& FindOrAddModule(std::string_view name);
    // Ignoring case; null when none.
    WyxLineTable* FindModule(std::string_view name) const;

    // The entry of an address, grown (new entries zero) to cover it; null when the address is
    // refused. Used by the files as they add lines.
    Entry* EntryForWriting(int32_t address);
    // Null for an address no record reached.
    const Entry* EntryAt(int32_t address) const;
    // The highest address set plus one.
    int32_t Count() const { return count_; }
    PairArray& ListingIndex() { return listingIndex_; }
    const PairArray& ListingIndex() const { return listingIndex_; }
    const std::vector<std::unique_ptr<LineSourceFile>>& Files() const { return files_; }
    const std::vector<std::unique_ptr<WyxLineTable>>& Modules() const { return modules_; }

private:
    std::vector<Entry> entries_; // size is the capacity: 1024, doubled as needed
    int32_t count_ = 0;
    PairArray listingIndex_; // (listing line, address)
    std::vector<std::unique_ptr<LineSourceFile>> files_;
    std::vector<std::unique_ptr<WyxLineTable>> modules_;
};

} // namespace qor
