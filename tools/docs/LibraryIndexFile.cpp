// The reading side of the library index format.
#include "tools/docs/LibraryIndexFile.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace qor {
namespace {

uint32_t Get32(std::string_view data, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(data[at + static_cast<size_t>(i)]);
    return value;
}

uint16_t Get16(std::string_view data, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(data[at]) | (static_cast<uint8_t>(data[at + 1]) << 8));
}

// Offsets outside the string area read as no text, as the format has it; a text or list that
// starts inside the area but would run past its end is damage, and so is a list item outside
// it: the first such finding is kept and the file refused.
class AreaReader {
public:
    AreaReader(std::string_view data, uint32_t tableOffset) : data_(data), end_(tableOffset) {}

    bool IsText(uint32_t offset) const { return offset >= lix::HeaderSize && offset < end_; }
    std::string Text(uint32_t offset) {
        if (!IsText(offset))
            return std::string();
        const std::string_view rest = data_.substr(offset, end_ - offset);
        const size_t length = rest.find('\0');
        if (length == std::string_view::npos) {
            Fail("A text at offset " + std::to_string(offset) + " has no end inside the string area");
            return std::string();
        }
        return std::string(rest.substr(0, length));
    }
    std::vector<std::string> List(uint32_t offset) {
        std::vector<std::string> items;
        if (offset <= lix::HeaderSize || offset >= end_)
            return items;
        const size_t room = (end_ - offset) / 4;
        const uint32_t count = room == 0 ? 0 : Get32(data_, offset);
        if (room == 0 || count > room - 1) {
            Fail("A member list at offset " + std::to_string(offset) + " runs past the string area");
            return items;
        }
        const size_t kept = std::min<size_t>(count, lix::MaxListItems);
        for (size_t i = 0; i < kept; ++i) {
            const uint32_t item = Get32(data_, offset + 4 + i * 4);
            if (!IsText(item)) {
                Fail("A member of the list at offset " + std::to_string(offset) + " lies outside the string area");
                return {};
            }
            items.push_back(Text(item));
        }
        return items;
    }
    const std::string& Error() const { return error_; }

private:
    void Fail(std::string text) {
        if (error_.empty())
            error_ = std::move(text);
    }

    std::string_view data_;
    uint32_t end_;
    std::string error_;
};

} // namespace

bool ReadLibraryIndex(std::string_view data, std::vector<LibraryIndexRecord>& entries, std::string& error) {
    if (data.size() < lix::HeaderSize || std::memcmp(data.data(), lix::Magic, sizeof lix::Magic) != 0 ||
        Get16(data, lix::VersionAt) != lix::Version || Get16(data, lix::HeaderSizeAt) != lix::HeaderSize) {
        error = "Not a library index file";
        return false;
    }
    const uint32_t count = Get32(data, lix::EntryCountAt);
    const uint32_t tableOffset = Get32(data, lix::TableOffsetAt);
    if (tableOffset < lix::HeaderSize || tableOffset > data.size() ||
        count > (data.size() - tableOffset) / lix::EntrySize) {
        error = "The entry table lies outside the file";
        return false;
    }
    AreaReader area(data, tableOffset);
    const size_t first = entries.size();
    std::unordered_map<std::string, int> byName;
    for (uint32_t i = 0; i < count && area.Error().empty(); ++i) {
        const size_t at = tableOffset + static_cast<size_t>(i) * lix::EntrySize;
        const uint32_t nameOffset = Get32(data, at + lix::NameAt);
        if (!area.IsText(nameOffset))
            continue;
        LibraryIndexRecord record;
        record.name = area.Text(nameOffset);
        if (record.name.empty() || byName.count(record.name) != 0)
            continue;
        record.text = area.Text(Get32(data, at + lix::TextAt));
        record.arguments = area.Text(Get32(data, at + lix::ArgumentsAt));
        record.asmArguments = area.Text(Get32(data, at + lix::AsmArgumentsAt));
        record.description = area.Text(Get32(data, at + lix::DescriptionAt));
        const uint16_t kind = Get16(data, at + lix::KindAt);
        record.kind = static_cast<LibraryEntryKind>(kind >= 1 && kind <= 8 ? kind : 1);
        record.list = area.List(Get32(data, at + lix::ListAt));
        record.parentName = area.Text(Get32(data, at + lix::ParentAt));
        if (const auto parent = byName.find(record.parentName); !record.parentName.empty() && parent != byName.end())
            record.parent = parent->second;
        byName.emplace(record.name, static_cast<int>(entries.size()));
        entries.push_back(std::move(record));
    }
    if (!area.Error().empty()) {
        error = area.Error();
        entries.resize(first);
        return false;
    }
    return true;
}

} // namespace qor
