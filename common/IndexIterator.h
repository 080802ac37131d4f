// A random-access iterator that is a position in a container read by index: for containers whose
// elements do not lie one after another in memory (elements in blocks, texts packed with their
// lengths), so that the standard library's searches take steps of the index instead of walking.
#pragma once
#include <compare>
#include <cstddef>
#include <iterator>
#include <type_traits>

namespace qor {

// Reference is what the container's const operator[] gives: a reference to an element, or a value
// made for each read (then the iterator has no operator->).
template <typename Container, typename Value, typename Reference = const Value&>
class IndexIterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<std::is_reference_v<Reference>, std::add_pointer_t<Reference>, void>;
    using reference = Reference;

    IndexIterator() = default;
    IndexIterator(const Container* container, size_t index) : container_(container), index_(index) {}
    Reference operator*() const { return (*container_)[index_]; }
    pointer operator->() const requires std::is_reference_v<Reference> { return &**this; }
    Reference operator[](difference_type n) const { return *(*this + n); }
    IndexIterator& operator++() {
        ++index_;
        return *this;
    }
    IndexIterator operator++(int) {
        IndexIterator before = *this;
        ++index_;
        return before;
    }
    IndexIterator& operator--() {
        --index_;
        return *this;
    }
    IndexIterator operator--(int) {
        IndexIterator before = *this;
        --index_;
        return before;
    }
    IndexIterator& operator+=(difference_type n) {
        index_ = static_cast<size_t>(static_cast<difference_type>(index_) + n);
        return *this;
    }
    IndexIterator& operator-=(difference_type n) { return *this += -n; }
    friend IndexIterator operator+(IndexIterator it, difference_type n) { return it += n; }
    friend IndexIterator operator+(difference_type n, IndexIterator it) { return it += n; }
    friend IndexIterator operator-(IndexIterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const IndexIterator& a, const IndexIterator& b) {
        return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
    }
    friend bool operator==(const IndexIterator& a, const IndexIterator& b) { return a.index_ == b.index_; }
    friend auto operator<=>(const IndexIterator& a, const IndexIterator& b) { return a.index_ <=> b.index_; }

private:
    const Container* container_ = nullptr;
    size_t index_ = 0;
};

} // namespace qor
