// An array that grows at its end without ever moving what it holds: its elements live in blocks
// of doubling size (first, first, 2 first, 4 first, ...), so that growing copies nothing, a
// reference to an element stays valid while the element lives, and no old and new copy of a
// large array are ever held at once. Tables that gain an entry per source line use it. With a
// largest block, blocks stop doubling at that size, so the room left unused at the end stays
// below one block instead of up to the size of all that is held. An array read once from its
// front can give back the blocks it has read (ReleaseBefore), so that what it held and what was
// made from it are not both held whole.
#pragma once
#include "common/IndexIterator.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace qor {

template <typename T, size_t FirstBlock, size_t LargestBlock = 0>
class BlockArray {
    static_assert(std::has_single_bit(FirstBlock), "the first block holds a power of two of elements");
    static_assert(LargestBlock == 0 || (std::has_single_bit(LargestBlock) && LargestBlock >= FirstBlock),
                  "the largest block is a power of two no smaller than the first");

public:
    // Random access, so that a search of the standard library over the elements takes steps of
    // the array's index instead of walking it.
    using ConstIterator = IndexIterator<BlockArray, T>;

    BlockArray() = default;
    BlockArray(const BlockArray&) = delete;
    BlockArray& operator=(const BlockArray&) = delete;
    BlockArray(BlockArray&& other) noexcept
        : blocks_(std::exchange(other.blocks_, {})), size_(std::exchange(other.size_, 0)),
          next_(std::exchange(other.next_, nullptr)), blockEnd_(std::exchange(other.blockEnd_, nullptr)),
          released_(std::exchange(other.released_, 0)) {}
    BlockArray& operator=(BlockArray&& other) noexcept {
        if (this != &other) {
            Release();
            blocks_ = std::exchange(other.blocks_, {});
            size_ = std::exchange(other.size_, 0);
            next_ = std::exchange(other.next_, nullptr);
            blockEnd_ = std::exchange(other.blockEnd_, nullptr);
            released_ = std::exchange(other.released_, 0);
        }
        return *this;
    }
    ~BlockArray() { Release(); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The blocks hold the elements before the start of the next block.
    size_t capacity() const { return BlockStart(blocks_.size()); }

    T& operator[](size_t index) { return blocks_[BlockOf(index)][index - BlockStart(BlockOf(index))]; }
    const T& operator[](size_t index) const { return blocks_[BlockOf(index)][index - BlockStart(BlockOf(index))]; }
    T& back() { return (*this)[size_ - 1]; }
    const T& back() const { return (*this)[size_ - 1]; }
    ConstIterator begin() const { return ConstIterator(this, 0); }
    ConstIterator end() const { return ConstIterator(this, size_); }

    // Blocks for count elements; the capacity doubles until it holds them.
    void reserve(size_t count) {
        while (capacity() < count)
            AddBlock();
    }
    template <typename... Args>
    T& emplace_back(Args&&... args) {
        if (next_ == blockEnd_)
            FindRoom();
        T* place = next_;
        ::new (static_cast<void*>(place)) T(std::forward<Args>(args)...);
        ++next_;
        ++size_;
        return *place;
    }
    void pop_back() {
        --size_;
        (*this)[size_].~T();
        next_ = blockEnd_ = nullptr; // found again by the next append
    }
    // Drops the elements, block by block; the blocks stay for the next ones, unless some were
    // released: then none stay.
    void clear() {
        DestroyElements();
        size_ = 0;
        next_ = blockEnd_ = nullptr;
        if (released_ != 0)
            FreeBlocks();
    }
    // Frees the blocks that hold only elements before index, destroying those elements. Nothing
    // reads, pops or replaces them afterwards; appending goes on as before. Returns the end of
    // the next block, the least index before which releasing would free more.
    size_t ReleaseBefore(size_t index) {
        index = std::min(index, size_);
        while (BlockStart(released_ + 1) <= index) { // a block ending there or before was added
            std::destroy_n(blocks_[released_], BlockSize(released_));
            std::allocator<T>().deallocate(blocks_[released_], BlockSize(released_));
            blocks_[released_] = nullptr;
            ++released_;
        }
        return BlockStart(released_ + 1);
    }

private:
    // Block 0 holds [0, first), block b >= 1 holds [first << (b - 1), first << b) up to the
    // block that begins at the largest size; from there on each block holds the largest size.
    static constexpr bool Capped = LargestBlock != 0;
    // The block that begins at the largest size.
    static constexpr size_t FirstLargest = Capped ? static_cast<size_t>(std::bit_width(LargestBlock / FirstBlock)) : 0;

    static size_t BlockOf(size_t index) {
        if (Capped && index >= LargestBlock)
            return FirstLargest - 1 + index / LargestBlock;
        return static_cast<size_t>(std::bit_width(index / FirstBlock));
    }
    static size_t BlockStart(size_t block) {
        if (Capped && block >= FirstLargest)
            return (block - FirstLargest + 1) * LargestBlock;
        return block == 0 ? 0 : FirstBlock << (block - 1);
    }
    static size_t BlockSize(size_t block) {
        if (Capped && block >= FirstLargest)
            return LargestBlock;
        return block == 0 ? FirstBlock : FirstBlock << (block - 1);
    }

    // Points the append cursor at the place of element size_, adding a block when all are full.
    void FindRoom() {
        if (size_ == capacity())
            AddBlock();
        const size_t block = BlockOf(size_);
        next_ = blocks_[block] + (size_ - BlockStart(block));
        blockEnd_ = blocks_[block] + BlockSize(block);
    }
    void AddBlock() {
        const size_t block = blocks_.size();
        blocks_.reserve(block + 1);
        blocks_.push_back(std::allocator<T>().allocate(BlockSize(block)));
    }
    void Release() {
        DestroyElements();
        size_ = 0;
        next_ = blockEnd_ = nullptr;
        FreeBlocks();
    }
    // The elements of the blocks not released.
    void DestroyElements() {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            size_t left = size_ - std::min(size_, BlockStart(released_));
            for (size_t block = released_; left != 0; ++block) {
                const size_t count = std::min(left, BlockSize(block));
                std::destroy_n(blocks_[block], count);
                left -= count;
            }
        }
    }
    void FreeBlocks() {
        for (size_t block = released_; block < blocks_.size(); ++block)
            std::allocator<T>().deallocate(blocks_[block], BlockSize(block));
        blocks_.clear();
        released_ = 0;
    }

    std::vector<T*> blocks_;
    size_t size_ = 0;
    // Where the next append goes and where its block ends: an append only compares and steps
    // them, instead of finding its block from the index. Both are null (equal) until an append
    // finds them again.
    T* next_ = nullptr;
    T* blockEnd_ = nullptr;
    // The blocks before this one were released; their pointers are null.
    size_t released_ = 0;
};

} // namespace qor
