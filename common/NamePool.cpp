// The name pool: its table of names and its block allocator.
#include "common/NamePool.h"
#include "common/TextHelpers.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace qor {
namespace {

constexpr size_t FirstCapacity = 64;
// The table's size stays within what a slot's 32-bit hash can index.
constexpr size_t MostSlots = size_t{1} << 31;
// Allocations look for room in this many of the newest blocks only: an older block keeps the
// little room it has left, and an allocation never walks a list that grows with the pool.
constexpr int SearchedBlocks = 4;

constexpr uint64_t EveryByte = 0x0101010101010101ull;

// Lower-cases the ASCII capitals among eight bytes at once; other bytes stay as they are.
uint64_t LowerAsciiWord(uint64_t word) {
    const uint64_t low7 = word & (0x7F * EveryByte);
    const uint64_t fromA = low7 + (0x80 - 'A') * EveryByte;     // bit 7 set where low7 >= 'A'
    const uint64_t pastZ = low7 + (0x80 - 'Z' - 1) * EveryByte; // bit 7 set where low7 > 'Z'
    const uint64_t capitals = fromA & ~pastZ & ~word & (0x80 * EveryByte);
    return word | (capitals >> 2);
}

// The 64-bit product folded onto itself: every input bit reaches every output bit.
uint64_t Mix(uint64_t a, uint64_t b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

uint64_t Load64(const char* at) {
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

uint64_t Load32(const char* at) {
    uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// The last one to eight bytes of a name as one word, from fixed-size loads that may overlap but
// together cover every byte: no load has a size known only at run time.
uint64_t TailWord(const char* text, size_t length) {
    if (length >= 8)
        return Load64(text + length - 8);
    if (length >= 4)
        return Load32(text) | Load32(text + length - 4) << 32;
    const auto byte = [&](size_t at) { return static_cast<uint64_t>(static_cast<unsigned char>(text[at])); };
    return length == 0 ? 0 : byte(0) << 16 | byte(length / 2) << 8 | byte(length - 1);
}

// A hash of the name's bytes taken eight at a time (lower-cased for the no-case mode), so that
// a name costs a few multiplications whatever its characters. The length goes in first, which
// keeps the overlapping last word from making two names of different lengths alike.
uint32_t HashName(std::string_view name, bool caseSensitive) {
    const auto fold = [caseSensitive](uint64_t word) { return caseSensitive ? word : LowerAsciiWord(word); };
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ name.size();
    size_t at = 0;
    for (; at + 8 < name.size(); at += 8)
        hash = Mix(hash ^ fold(Load64(name.data() + at)), 0xBF58476D1CE4E5B9ull);
    hash = Mix(hash ^ fold(TailWord(name.data() + at, name.size() - at)), 0x94D049BB133111EBull);
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

// A stored text against a name of the same length; stored texts of the no-case mode are lower
// case already.
bool SameName(const char* stored, std::string_view name, bool caseSensitive) {
    if (caseSensitive)
        return std::memcmp(stored, name.data(), name.size()) == 0;
    for (size_t i = 0; i < name.size(); ++i)
        if (stored[i] != AsciiToLower(name[i]))
            return false;
    return true;
}

} // namespace

NamePool::NamePool() = default;

NamePool::~NamePool() {
    FreeLarge();
    for (Block* list : {blocks_, spare_})
        while (list) {
            Block* next = list->next;
            std::free(list);
            list = next;
        }
    std::free(slots_);
}

void NamePool::FreeLarge() {
    while (large_) {
        Large* next = large_->next;
        std::free(large_);
        large_ = next;
    }
}

void NamePool::Reset() {
    if (slots_)
        std::memset(slots_, 0, capacity_ * sizeof(Slot));
    count_ = 0;
    // The used blocks go before the spare ones, newest first, so that they serve again in the
    // order they served before.
    Block** end = &blocks_;
    for (; *end; end = &(*end)->next) {
        std::memset((*end)->data, 0, BlockSize);
        (*end)->free = BlockSize;
    }
    *end = spare_;
    spare_ = blocks_;
    blocks_ = nullptr;
    FreeLarge();
}

void* NamePool::Alloc(size_t size) {
    if (size > SIZE_MAX - sizeof(Large) - Alignment)
        return nullptr;
    size = (size + Alignment - 1) & ~(Alignment - 1);

    if (size > BlockSize) {
        auto* large = static_cast<Large*>(std::calloc(1, sizeof(Large) + size));
        if (!large)
            return nullptr;
        large->next = large_;
        large->spare = 0;
        large_ = large;
        return large + 1;
    }
    return TakeFromBlocks(size);
}

void* NamePool::TakeFromBlocks(size_t size) {
    Block* block = blocks_;
    for (int searched = 0; block && block->free <= size; ++searched)
        block = searched + 1 < SearchedBlocks ? block->next : nullptr;
    if (!block) {
        if (spare_) {
            block = spare_;
            spare_ = block->next;
        } else {
            block = static_cast<Block*>(std::calloc(1, sizeof(Block)));
            if (!block)
                return nullptr;
            block->free = BlockSize;
        }
        block->next = blocks_;
        blocks_ = block;
    }
    block->free -= size;
    return block->data + block->free;
}

bool NamePool::Grow() {
    const size_t capacity = capacity_ ? capacity_ * 2 : FirstCapacity;
    if (capacity > MostSlots)
        return false;
    auto* slots = static_cast<Slot*>(std::calloc(capacity, sizeof(Slot)));
    if (!slots)
        return false;
    for (size_t i = 0; i < capacity_; ++i) {
        if (!slots_[i].text)
            continue;
        size_t to = slots_[i].hash & (capacity - 1);
        while (slots[to].text)
            to = (to + 1) & (capacity - 1);
        slots[to] = slots_[i];
    }
    std::free(slots_);
    slots_ = slots;
    capacity_ = capacity;
    return true;
}

const char* NamePool::Intern(std::string_view name, bool caseSensitive) {
    name = name.substr(0, name.find('\0'));
    if (name.size() > UINT32_MAX)
        return nullptr;
    const uint32_t hash = HashName(name, caseSensitive);
    const auto length = static_cast<uint32_t>(name.size());

    size_t at = hash & (capacity_ - 1);
    if (capacity_) {
        for (; slots_[at].text; at = (at + 1) & (capacity_ - 1)) {
            const Slot& slot = slots_[at];
            if (slot.hash == hash && slot.length == length && SameName(slot.text, name, caseSensitive))
                return slot.text;
        }
    }
    // A new name: the table grows first when it would pass three quarters full.
    if ((count_ + 1) * 4 > capacity_ * 3) {
        if (!Grow())
            return nullptr;
        at = hash & (capacity_ - 1);
        while (slots_[at].text)
            at = (at + 1) & (capacity_ - 1);
    }

    auto* text = static_cast<char*>(Alloc(name.size() + 1));
    if (!text)
        return nullptr;
    for (size_t i = 0; i < name.size(); ++i)
        text[i] = caseSensitive ? name[i] : AsciiToLower(name[i]);
    text[name.size()] = '\0';
    slots_[at] = Slot{text, hash, length};
    ++count_;
    return text;
}

size_t NamePool::BlockCount() const {
    size_t n = 0;
    for (const Block* list : {blocks_, spare_})
        for (const Block* b = list; b; b = b->next)
            ++n;
    return n;
}

size_t NamePool::LargeAllocationCount() const {
    size_t n = 0;
    for (const Large* l = large_; l; l = l->next)
        ++n;
    return n;
}

} // namespace qor
