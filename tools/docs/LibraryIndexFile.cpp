// The reading side of the library index format.
#include "tools/docs/LibraryIndexFile.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace qor {
namespace {

// Checks a library index file once and then reads entries from it in place. Open tests the header,
// the table bounds and the texts and lists of named entries, and it sets the count last, so a
// refused file has no entries. Entry and ListItems rely on those checks and return views into the
// caller's bytes. ReadLibraryIndex runs the same path, copies the views into records of their own
// and links each to a parent read before it.
uint32_t Get32(std::string_view data, size_t at) {
    uint32_t value = 0;
    // Starts at the highest byte, which comes last in the file: the bytes 10 01 00 00 (hex) give
    // 0x110.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(data[at + static_cast<size_t>(i)]);
    return value;
}

uint16_t Get16(std::string_view data, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(data[at]) | (static_cast<uint8_t>(data[at + 1]) << 8));
}

// The text fields of an entry, each an offset into the string area.
constexpr size_t TextFields[] = {lix::TextAt, lix::ArgumentsAt, lix::AsmArgumentsAt, lix::DescriptionAt, lix::ParentAt};

} // namespace

bool LibraryIndexFileView::Open(std::string_view data, std::string& error) {
    data_ = {};
    count_ = 0;
    tableOffset_ = 0;
    // The size test has to come first, since the comparisons after it read inside the 24 header
    // bytes.
    if (data.size() < lix::HeaderSize || std::memcmp(data.data(), lix::Magic, sizeof lix::Magic) != 0 ||
        Get16(data, lix::VersionAt) != lix::Version || Get16(data, lix::HeaderSizeAt) != lix::HeaderSize) {
        error = "Not a library index file";
        return false;
    }
    const uint32_t count = Get32(data, lix::EntryCountAt);
    const uint32_t tableOffset = Get32(data, lix::TableOffsetAt);
    // The offset is held against the size before the subtraction, which would wrap otherwise, and
    // dividing the room avoids a product that could overflow. With 100 bytes and a table at 36, 64
    // bytes are left and the count may be at most 2.
    if (tableOffset < lix::HeaderSize || tableOffset > data.size() ||
        count > (data.size() - tableOffset) / lix::EntrySize) {
        error = "The entry table lies outside the file";
        return false;
    }
    // Set ahead of the loop because CheckText and CheckList measure against these members.
    data_ = data;
    tableOffset_ = tableOffset;
    // Offsets outside the string area read as no text, as the format has it; a text or list that
    // starts inside the area but would run past its end is damage, and so is a list item outside
    // it. An entry whose name is no text is skipped unread. An area that ends in a zero byte (the
    // writer pads it so) ends every text in it.
    areaEndsTexts_ = data[tableOffset - 1] == '\0';
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = tableOffset + static_cast<size_t>(i) * lix::EntrySize;
        const uint32_t name = Get32(data, at + lix::NameAt);
        if (!IsText(name))
            continue;
        std::string damage = CheckText(name);
        // Once damage is found the remaining fields are not checked, so the error names the first
        // one.
        for (const size_t field : TextFields)
            if (damage.empty())
                damage = CheckText(Get32(data, at + field));
        if (damage.empty())
            damage = CheckList(Get32(data, at + lix::ListAt));
        if (!damage.empty()) {
            error = std::move(damage);
            data_ = {};
            tableOffset_ = 0;
            return false;
        }
    }
    count_ = count;
    return true;
}

std::string LibraryIndexFileView::CheckText(uint32_t offset) const {
    // The search for the zero byte stops at the table, so a zero found among the entries does not
    // count as the end of a text.
    if (!IsText(offset) || areaEndsTexts_ || std::memchr(data_.data() + offset, '\0', tableOffset_ - offset))
        return {};
    return "A text at offset " + std::to_string(offset) + " has no end inside the string area";
}

std::string LibraryIndexFileView::CheckList(uint32_t offset) const {
    // Offset 24 is the empty text and so means no list here, whereas IsText accepts it.
    if (offset <= lix::HeaderSize || offset >= tableOffset_)
        return {};
    // Counts the 32-bit words from the list to the table, the count word included. A list at 40
    // with the table at 60 has room 5 and may hold 4 items.
    const size_t room = (tableOffset_ - offset) / 4;
    const uint32_t count = room == 0 ? 0 : Get32(data_, offset);
    // The test for no room comes first, since room - 1 would wrap at zero. The stored count must
    // fit in full, even where it exceeds the items that are used.
    if (room == 0 || count > room - 1)
        return "A member list at offset " + std::to_string(offset) + " runs past the string area";
    const size_t kept = std::min<size_t>(count, lix::MaxListItems);
    for (size_t i = 0; i < kept; ++i) {
        const uint32_t item = Get32(data_, offset + 4 + i * 4);
        if (!IsText(item))
            return "A member of the list at offset " + std::to_string(offset) + " lies outside the string area";
        if (std::string damage = CheckText(item); !damage.empty())
            return damage;
    }
    return {};
}

std::string_view LibraryIndexFileView::Text(uint32_t offset) const {
    if (!IsText(offset))
        return {};
    // The view gets its length from the first zero byte, so the offset must be one that Open has
    // checked.
    return std::string_view(data_.data() + offset);
}

LibraryIndexEntryView LibraryIndexFileView::Entry(uint32_t index) const {
    LibraryIndexEntryView entry;
    if (index >= count_)
        return entry;
    const size_t at = tableOffset_ + static_cast<size_t>(index) * lix::EntrySize;
    entry.name = Text(Get32(data_, at + lix::NameAt));
    // Returns before the other fields are read, because Open does not check them when the name
    // lies outside the string area.
    if (entry.name.empty())
        return entry;
    entry.text = Text(Get32(data_, at + lix::TextAt));
    entry.arguments = Text(Get32(data_, at + lix::ArgumentsAt));
    entry.asmArguments = Text(Get32(data_, at + lix::AsmArgumentsAt));
    entry.description = Text(Get32(data_, at + lix::DescriptionAt));
    entry.parentName = Text(Get32(data_, at + lix::ParentAt));
    const uint16_t kind = Get16(data_, at + lix::KindAt);
    // A kind outside 1 to 8 reads as Function, so 0 and 9 both become 1.
    entry.kind = static_cast<LibraryEntryKind>(kind >= 1 && kind <= 8 ? kind : 1);
    const uint32_t list = Get32(data_, at + lix::ListAt);
    // Every offset that means no list becomes 0, which ListItems in turn answers with an empty
    // result.
    entry.list = list > lix::HeaderSize && list < tableOffset_ ? list : 0;
    return entry;
}

void LibraryIndexFileView::ListItems(uint32_t offset, std::vector<std::string_view>& items) const {
    items.clear();
    if (offset <= lix::HeaderSize || offset >= tableOffset_)
        return;
    // Reads the count without a bounds check of its own, so the offset should be the list of an
    // entry returned by Entry.
    const size_t kept = std::min<size_t>(Get32(data_, offset), lix::MaxListItems);
    for (size_t i = 0; i < kept; ++i)
        items.push_back(Text(Get32(data_, offset + 4 + i * 4)));
}

bool ReadLibraryIndex(std::string_view data, std::vector<LibraryIndexRecord>& entries, std::string& error) {
    LibraryIndexFileView file;
    if (!file.Open(data, error))
        return false;
    // The keys are views into the file's bytes, not into the records, so they stay valid while the
    // records are moved and the vector grows.
    std::unordered_map<std::string_view, int> byName;
    std::vector<std::string_view> items;
    for (uint32_t i = 0; i < file.Count(); ++i) {
        const LibraryIndexEntryView entry = file.Entry(i);
        if (entry.name.empty() || byName.count(entry.name) != 0)
            continue;
        LibraryIndexRecord record;
        record.name = entry.name;
        record.text = entry.text;
        record.arguments = entry.arguments;
        record.asmArguments = entry.asmArguments;
        record.description = entry.description;
        record.kind = entry.kind;
        file.ListItems(entry.list, items);
        record.list.assign(items.begin(), items.end());
        record.parentName = entry.parentName;
        // An entry's own name is added only after this lookup, so it can't become its own parent,
        // and a parent that comes later in the file leaves the index at -1.
        if (const auto parent = byName.find(entry.parentName); !entry.parentName.empty() && parent != byName.end())
            record.parent = parent->second;
        // The index counts what the caller already had in the vector: with 10 records there
        // before, the first one added is number 10.
        byName.emplace(entry.name, static_cast<int>(entries.size()));
        entries.push_back(std::move(record));
    }
    return true;
}

} // namespace qor
