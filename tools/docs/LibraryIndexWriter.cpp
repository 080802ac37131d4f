// The string area and entry table of a library index file.
#include "tools/docs/LibraryIndexWriter.h"

#include "common/StringHash.h"
#include "common/TextHelpers.h"

#include <algorithm>
#include <cstring>

namespace qor {
namespace {

// Collects texts, lists and entries in memory and writes them out as one index file. Texts and
// lists go into a growing string area, and entries hold offsets into it that count from the area's
// start. Finish sorts the entries and adds the header size to their offsets, which makes them file
// offsets. A list must be added before the entry that uses it, as the entry takes the offset
// AddList returned.
void Put16(std::string& out, uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void Put32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

void PadTo4(std::string& area) {
    while (area.size() % 4 != 0)
        area += '\0';
}

} // namespace

// The area begins with one zero byte, so that offset 0 is the empty text and can also stand for no
// list and no parent.
LibraryIndexWriter::LibraryIndexWriter() : area_(1, '\0') {
    area_.reserve(512);
}

std::string_view LibraryIndexWriter::TextAt(uint32_t offset) const {
    // The view points into the area and is good only until the next append, which may move the
    // storage.
    return std::string_view(area_.data() + offset);
}

uint32_t LibraryIndexWriter::InternString(std::string_view text) {
    // A text with a zero byte in it would read back shorter; the index stores it up to there.
    text = text.substr(0, text.find('\0'));
    if (text.empty())
        return 0;
    // The bucket only narrows the search; the stored text itself is compared, so texts that share
    // a bucket stay apart.
    std::vector<uint32_t>& bucket = buckets_[StringHash(text, static_cast<uint32_t>(buckets_.size()))];
    for (uint32_t offset : bucket)
        if (TextAt(offset) == text)
            return offset;
    // The first text starts at 1, after the initial zero byte. If it is "abc", it takes four bytes
    // with its end, and the next text starts at 5.
    const auto offset = static_cast<uint32_t>(area_.size());
    area_.append(text);
    area_ += '\0';
    bucket.push_back(offset);
    return offset;
}

uint32_t LibraryIndexWriter::AddList(const std::vector<std::string>& texts) {
    if (texts.empty())
        return 0;
    const size_t count = std::min(texts.size(), lix::MaxListItems);
    // All texts are interned before the list is begun, since a new text is appended to the same
    // area and would land between the list's numbers.
    std::vector<uint32_t> offsets;
    // List items get the header size here already, because Finish copies the area as it stands and
    // adjusts only the fields of entries.
    for (size_t i = 0; i < count; ++i)
        offsets.push_back(InternString(texts[i]) + lix::HeaderSize);
    // Aligning within the area also aligns the list in the file, as the 24-byte header is itself a
    // multiple of 4.
    PadTo4(area_);
    const auto list = static_cast<uint32_t>(area_.size());
    Put32(area_, static_cast<uint32_t>(count));
    for (uint32_t offset : offsets)
        Put32(area_, offset);
    return list;
}

bool LibraryIndexWriter::AddEntry(std::string_view parent, LibraryEntryKind kind, uint32_t list, std::string_view name,
                                  std::string_view text, std::string_view arguments, std::string_view asmArguments,
                                  std::string_view description) {
    // Tested before anything is interned, so a refused entry leaves no texts behind in the area.
    if (name.empty() || entryNames_.count(std::string(name)) != 0)
        return false;
    Entry entry{};
    entry.parent = InternString(parent);
    entry.name = InternString(name);
    entry.text = InternString(text);
    entry.arguments = InternString(arguments);
    entry.asmArguments = InternString(asmArguments);
    entry.description = InternString(description);
    entry.list = list;
    entry.kind = kind;
    entries_.push_back(entry);
    entryNames_.insert(std::string(name));
    return true;
}

bool LibraryIndexWriter::AddEntryWithLines(std::string_view parent, LibraryEntryKind kind, std::string_view name,
                                           std::string_view text, const std::vector<std::string>& lines) {
    return AddEntry(parent, kind, 0, name, text, {}, {}, JoinStrings(lines, "\n"));
}

std::string LibraryIndexWriter::Finish() {
    // A name sorts before longer names that begin with it, so "dsp" precedes "dsp_fir" and a
    // parent that is a prefix is read first.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [&](const Entry& a, const Entry& b) { return TextAt(a.name) < TextAt(b.name); });
    const auto areaLength = static_cast<uint32_t>(area_.size());
    std::string file;
    file.reserve(lix::HeaderSize + areaLength + 4 + entries_.size() * lix::EntrySize);
    file.append(lix::Magic, sizeof lix::Magic);
    Put16(file, lix::Version);
    Put16(file, lix::HeaderSize);
    Put32(file, static_cast<uint32_t>(entries_.size()));
    // Rounds the area up to a multiple of 4, which has to agree with the padding added below: a
    // length of 30 becomes 32 and puts the table at 56. The length field after it keeps the
    // unpadded 30.
    Put32(file, lix::HeaderSize + ((areaLength + 3) & ~3u));
    Put32(file, areaLength);
    Put32(file, 0);
    file += area_;
    PadTo4(file);
    for (const Entry& entry : entries_) {
        // The order must match the field offsets of the format: five texts at 0 to 16, the kind at
        // 20 with two filler bytes, the list at 24 and the parent at 28.
        for (uint32_t offset : {entry.name, entry.text, entry.arguments, entry.asmArguments, entry.description})
            Put32(file, offset + lix::HeaderSize);
        Put16(file, static_cast<uint16_t>(entry.kind));
        Put16(file, 0);
        // No list, 0, is written as 24, which the reader takes as none.
        Put32(file, entry.list + lix::HeaderSize);
        Put32(file, entry.parent + lix::HeaderSize);
    }
    return file;
}

} // namespace qor
