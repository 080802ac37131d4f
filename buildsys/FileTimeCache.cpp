// Names compare byte for byte: two spellings of one header are two entries, which costs a
// second scan but never a wrong answer.
#include "buildsys/FileTimeCache.h"

#include <chrono>

#include "common/TextHelpers.h"

#include <filesystem>
#include <functional>
#include <system_error>

namespace qor {

FileTimeCache::FileTimeCache() : buckets_(BucketCount) {}

// Each step shifts by four bits and folds the top four back in, so a result stays below 2^28. "ab"
// gives 0x0C200062; adding "c" makes 0xC2000683, whose top bits set, so 0xC0 is xored in and the
// top cleared: 0x02000643.
uint32_t FileTimeCache::HashOf(const std::string& name) {
    if (name.empty())
        return 0;
    uint32_t h = static_cast<uint32_t>(static_cast<unsigned char>(name[0])) << 17;
    for (size_t i = 1; i < name.size(); ++i) {
        h = (h << 4) + static_cast<unsigned char>(name[i]);
        if (h & 0xF0000000u)
            h = (h ^ ((h & 0xF0000000u) >> 24)) & 0x0FFFFFFFu;
    }
    return h;
}

FileTimeCache::Entry* FileTimeCache::Find(const std::string& name) {
    for (Entry* entry = Bucket(name).get(); entry; entry = entry->next.get())
        if (entry->name == name)
            return entry;
    return nullptr;
}

const FileTimeCache::Entry* FileTimeCache::Find(const std::string& name) const {
    return const_cast<FileTimeCache*>(this)->Find(name);
}

// Entries are allocated one by one, so the reference stays valid when the table grows, until
// Clear. For a known name only its own time changes; the youngest time, the flags and the lists
// stay as scanned.
FileTimeCache::Entry& FileTimeCache::Set(const std::string& name, int64_t time) {
    if (Entry* entry = Find(name)) {
        entry->ownTime = time;
        return *entry;
    }
    // The new entry is counted first: the 773rd name in 193 buckets grows the table to 772. This
    // must come before the slot is looked up, because Grow replaces the buckets.
    if (++entries_ > 4 * buckets_.size())
        Grow();
    std::unique_ptr<Entry>* slot = &Bucket(name);
    while (*slot)
        slot = &(*slot)->next;
    *slot = std::make_unique<Entry>();
    Entry& entry = **slot;
    entry.ownTime = time;
    entry.youngest = time;
    entry.name = name;
    return entry;
}

void FileTimeCache::RaiseYoungest(const std::string& name, int64_t time) {
    if (Entry* entry = Find(name); entry && time > entry->youngest)
        entry->youngest = time;
}

// A 0 can also be a recorded time; Find tells the two apart.
int64_t FileTimeCache::Youngest(const std::string& name) const {
    const Entry* entry = Find(name);
    return entry ? entry->youngest : 0;
}

int64_t FileTimeCache::OwnTime(const std::string& name) const {
    const Entry* entry = Find(name);
    return entry ? entry->ownTime : 0;
}

// The bucket count alone selects the hash: growth only multiplies it by four, so a grown table
// never has BucketCount buckets again.
size_t FileTimeCache::BucketIn(size_t buckets, const std::string& name) const {
    return buckets == BucketCount ? BucketOf(name) : std::hash<std::string>{}(name) % buckets;
}

void FileTimeCache::Grow() {
    std::vector<std::unique_ptr<Entry>> old(buckets_.size() * 4);
    // After the swap `old` holds the chains and `buckets_` the empty, larger table, so the end
    // pointers below must be taken after it.
    old.swap(buckets_);
    // Each chain moves in its order, appended at the end of its new chain.
    std::vector<std::unique_ptr<Entry>*> ends(buckets_.size());
    for (size_t i = 0; i < buckets_.size(); ++i)
        ends[i] = &buckets_[i];
    for (std::unique_ptr<Entry>& head : old) {
        while (head) {
            std::unique_ptr<Entry> entry = std::move(head);
            // Taking the rest of the chain leaves the entry's own link null, so it can end its new
            // chain.
            head = std::move(entry->next);
            const size_t bucket = BucketIn(buckets_.size(), entry->name);
            *ends[bucket] = std::move(entry);
            ends[bucket] = &(*ends[bucket])->next;
        }
    }
}

// The pointer survives later additions, but not Clear.
const FileTimeCache::Resolution* FileTimeCache::Resolved(const std::string& key) const {
    const auto found = resolved_.find(key);
    return found == resolved_.end() ? nullptr : &found->second;
}

// A folder that can't be read is remembered with the names read so far, perhaps none, and isn't
// tried again before Clear.
std::string FileTimeCache::FolderEntryIgnoringCase(const std::string& folder, const std::string& name) {
    auto [names, added] = folders_.try_emplace(folder);
    if (added) {
        std::error_code error;
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            std::string entry = it->path().filename().string();
            // With "Foo.h" and "foo.h" both under "FOO.H", the second insert fails and the name is
            // blanked, so neither is returned.
            auto [slot, fresh] = names->second.try_emplace(AsciiUpperCopy(entry), entry);
            if (!fresh)
                slot->second.clear();
        }
    }
    const auto found = names->second.find(AsciiUpperCopy(name));
    return found == names->second.end() ? std::string() : found->second;
}

// A missing file is remembered too: one created later stays missing until Clear. On false,
// `status` is left untouched.
bool FileTimeCache::Status(const std::string& fileSystemPath, FileStatus& status) {
    auto [slot, added] = statuses_.try_emplace(fileSystemPath);
    if (added) {
        FileStatus found;
        if (GetFileStatus(fileSystemPath, found)) {
            slot->second = found;
            if (found.kind != FileStatus::Kind::Folder) {
                const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count();
                // Reached only on the first look at a path, so each is listed once.
                if (found.modifiedTimeNs > now)
                    futureFiles_.push_back({fileSystemPath, found.modifiedTimeNs - now});
            }
        }
    }
    if (!slot->second)
        return false;
    status = *slot->second;
    return true;
}

void FileTimeCache::Clear() {
    statuses_.clear();
    futureFiles_.clear();
    resolved_.clear();
    folders_.clear();
    // Chains are unlinked one entry at a time: a long chain freed by recursion could exhaust
    // the stack.
    for (std::unique_ptr<Entry>& head : buckets_)
        while (head)
            head = std::move(head->next);
    // Going back to BucketCount buckets also brings back the ELF hash.
    buckets_.clear();
    buckets_.resize(BucketCount);
    entries_ = 0;
}

} // namespace qor
