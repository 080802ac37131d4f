// The name pool and its block allocator.
#include "common/NamePool.h"
#include "common/TextHelpers.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace qor {
namespace {

// Orders a stored text against a name as strcmp does (bytes unsigned), or ignoring ASCII case.
int CompareNames(const char* stored, std::string_view name, bool caseSensitive) {
    size_t i = 0;
    for (;; ++i) {
        unsigned char a = static_cast<unsigned char>(stored[i]);
        unsigned char b = i < name.size() ? static_cast<unsigned char>(name[i]) : 0;
        if (!caseSensitive) {
            a = static_cast<unsigned char>(AsciiToLower(static_cast<char>(a)));
            b = static_cast<unsigned char>(AsciiToLower(static_cast<char>(b)));
        }
        if (a != b)
            return a < b ? -1 : 1;
        if (a == 0)
            return 0;
    }
}

} // namespace

NamePool::NamePool() = default;

NamePool::~NamePool() {
    FreeLarge();
    while (blocks_) {
        Block* next = blocks_->next;
        std::free(blocks_);
        blocks_ = next;
    }
}

void NamePool::FreeLarge() {
    while (large_) {
        Large* next = large_->next;
        std::free(large_);
        large_ = next;
    }
}

void NamePool::Reset() {
    buckets_.fill(nullptr);
    for (Block* b = blocks_; b; b = b->next) {
        std::memset(b->data, 0, BlockSize);
        b->free = BlockSize;
    }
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

    Block* block = blocks_;
    while (block && block->free <= size)
        block = block->next;
    if (!block) {
        block = static_cast<Block*>(std::calloc(1, sizeof(Block)));
        if (!block)
            return nullptr;
        block->free = BlockSize;
        block->next = blocks_;
        blocks_ = block;
    }
    block->free -= size;
    return block->data + block->free;
}

const char* NamePool::Intern(std::string_view name, bool caseSensitive) {
    name = name.substr(0, name.find('\0'));
    const uint32_t bucket = caseSensitive ? SymbolHash(name) : SymbolHashNoCase(name);

    Entry** link = &buckets_[bucket];
    while (*link) {
        const int order = CompareNames((*link)->Text(), name, caseSensitive);
        if (order == 0)
            return (*link)->Text();
        if (order > 0)
            break;
        link = &(*link)->next;
    }

    auto* entry = static_cast<Entry*>(Alloc(sizeof(Entry) + name.size() + 1));
    if (!entry)
        return nullptr;
    char* text = entry->Text();
    for (size_t i = 0; i < name.size(); ++i)
        text[i] = caseSensitive ? name[i] : AsciiToLower(name[i]);
    text[name.size()] = '\0';
    entry->next = *link;
    *link = entry;
    return text;
}

size_t NamePool::BlockCount() const {
    size_t n = 0;
    for (const Block* b = blocks_; b; b = b->next)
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
