// The link's memory pool. A link is one short run: every record is taken zeroed from this pool
// and nothing is given back before the process ends, so records are plain structures joined by
// pointers and never destroyed one by one. The counts are reported at the end of the log.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace qor::kyvbind {

class LinkPool {
public:
    static constexpr size_t BlockBytes = 65536;
    static constexpr size_t BlockHeader = 8;     // the part of a block that is never handed out
    static constexpr size_t LargeRequest = 8192; // above this a request gets a block of its own

    // Zeroed memory of at least `bytes`, aligned for any record (8 bytes).
    void* Alloc(size_t bytes);

    // A new zeroed record. Records must never need a destructor: the pool does not run any.
    template <class T>
    T* New() {
        static_assert(std::is_trivially_destructible_v<T>, "pool records are never destroyed");
        return new (Alloc(sizeof(T))) T{};
    }
    template <class T>
    T* NewArray(size_t count) {
        static_assert(std::is_trivially_destructible_v<T> && std::is_trivially_default_constructible_v<T>);
        if (count > (SIZE_MAX / 2) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(Alloc(count * sizeof(T)));
    }
    char* CopyText(const char* text, size_t length);

    uint32_t Allocations() const { return allocations_; }
    uint32_t HeapBytes() const { return heapBytes_; }

private:
    std::vector<std::unique_ptr<unsigned char[]>> blocks_;
    unsigned char* current_ = nullptr;
    size_t remaining_ = 0; // free bytes of the current block, handed out from its end downwards
    uint32_t allocations_ = 0;
    uint32_t heapBytes_ = 0;
};

} // namespace qor::kyvbind
