/*
 * Keeps one entry per code address in an array indexed by the address, beside indexes that lead
 * from a line back to its addresses. A source file records a line through its owning database: it
 * gets the address's entry, points it at itself, then widens its own address ranges and its index.
 * Listing lines take the same way into the entries but go to the database's own index. Entries
 * hold plain pointers to files that the database owns, so both must be forgotten together.
 */
#include "buildsys/LineDatabase.h"

#include "common/TextHelpers.h"

#include <algorithm>

namespace qor {

namespace {

constexpr size_t FirstEntryCount = 1024;

} // namespace

// ---- LineSourceFile ---------------------------------------------------------------------------

bool LineSourceFile::AddLine(int32_t address, int32_t sourceLine) {
    if (owner_ == nullptr)
        return false;
    LineDatabase::Entry* entry = owner_->EntryForWriting(address);
    if (entry == nullptr)
        return false;
    entry->file = this;
    entry->sourceLine = sourceLine;
    MergeRange(address);
    index_.Add(sourceLine, address);
    return true;
}

void LineSourceFile::MergeRange(int32_t address) {
    // An address one past a range's end still joins it: the word between is the second word
    // of a two-word instruction, which has no line of its own.
    auto at = ranges_.begin();
    // Stops at the first range the address can join or precede. With [0x10, 0x11) present, 0x12
    // joins and gives [0x10, 0x13), while 0x13 starts a range of its own.
    while (at != ranges_.end() && address > at->end + 1)
        ++at;
    if (at == ranges_.end() || address < at->start) {
        at = ranges_.insert(at, AddressRange{address, address + 1});
    } else {
        // Only ever widen, so that a line recorded again inside a range keeps the addresses
        // behind it.
        at->end = std::max(at->end, address + 1);
    }
    // The widened range may now touch its successor: adding 0x12 to [0x10, 0x11) and [0x13, 0x14)
    // leaves [0x10, 0x14). One successor is enough to check, because an end grows by at most two
    // addresses at a time.
    auto next = at + 1;
    if (next != ranges_.end() && next->start <= at->end) {
        at->end = std::max(at->end, next->end);
        ranges_.erase(next);
    }
}

// ---- LineDatabase -----------------------------------------------------------------------------

LineDatabase::LineDatabase() : entries_(FirstEntryCount) {}

// Ends the life of every file and module, so references from FindOrAddFile, FindOrAddModule and
// FindModule must not be used afterwards.
void LineDatabase::Clear() {
    std::fill(entries_.begin(), entries_.end(), Entry{});
    count_ = 0;
    listingIndex_.Clear();
    files_.clear();
    modules_.clear();
}

// Files are held by unique_ptr so that this reference and the pointers in the entries survive
// growth of the list. A file already known keeps its first kind.
LineSourceFile& LineDatabase::FindOrAddFile(std::string_view name, int kind) {
    for (const auto& file : files_) {
        if (file->Name() == name)
            return *file;
    }
    files_.push_back(std::make_unique<LineSourceFile>(std::string(name), kind, this));
    return *files_.back();
}

LineDatabase::Entry* LineDatabase::EntryForWriting(int32_t address) {
    if (address < 0 || address > MaxAddress)
        return nullptr;
    size_t index = static_cast<size_t>(address);
    if (index >= entries_.size()) {
        // Address 1024 is the first to need more room and doubles it to 2048; address 5000 takes
        // it to 8192. Growing moves the entries, so a pointer from an earlier call is good only
        // until the next one.
        size_t size = std::max(entries_.size(), FirstEntryCount);
        while (size <= index)
            size *= 2;
        entries_.resize(size);
    }
    count_ = std::max(count_, address + 1);
    return &entries_[index];
}

const LineDatabase::Entry* LineDatabase::EntryAt(int32_t address) const {
    if (address < 0 || address >= count_)
        return nullptr;
    return &entries_[static_cast<size_t>(address)];
}

bool LineDatabase::SetListingLine(int32_t address, int32_t line) {
    // Tested before EntryForWriting, which would accept address 0 and raise the count for it.
    if (address < 1)
        return false;
    Entry* entry = EntryForWriting(address);
    if (entry == nullptr)
        return false;
    entry->listingLine = line;
    listingIndex_.Add(line, address);
    return true;
}

WyxLineTable& LineDatabase::FindOrAddModule(std::string_view name) {
    for (const auto& module : modules_) {
        if (module->Name() == name)
            return *module;
    }
    modules_.push_back(std::make_unique<WyxLineTable>(std::string(name)));
    return *modules_.back();
}

// Modules are added by exact name, so two may differ only in case; the one added first is then
// found.
WyxLineTable* LineDatabase::FindModule(std::string_view name) const {
    for (const auto& module : modules_) {
        if (StrEqualNoCase(module->Name(), name))
            return module.get();
    }
    return nullptr;
}

} // namespace qor
