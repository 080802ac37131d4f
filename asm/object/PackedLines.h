// Lines of text kept in one growing character buffer, each line an offset and a length. The
// listing and the object text of a large source run to hundreds of thousands of lines; one
// heap string per line made adding them the costliest part of writing the listing.
#pragma once
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class PackedLines {
public:
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        Iterator() = default;
        Iterator(const PackedLines* lines, size_t index) : lines_(lines), index_(index) {}
        std::string_view operator*() const { return (*lines_)[index_]; }
        std::string_view operator[](difference_type n) const {
            return (*lines_)[static_cast<size_t>(static_cast<difference_type>(index_) + n)];
        }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++index_;
            return before;
        }
        Iterator& operator--() {
            --index_;
            return *this;
        }
        Iterator operator--(int) {
            Iterator before = *this;
            --index_;
            return before;
        }
        Iterator& operator+=(difference_type n) {
            index_ = static_cast<size_t>(static_cast<difference_type>(index_) + n);
            return *this;
        }
        Iterator& operator-=(difference_type n) { return *this += -n; }
        friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
        friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
        friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b) {
            return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.index_ == b.index_; }
        friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.index_ <=> b.index_; }

    private:
        const PackedLines* lines_ = nullptr;
        size_t index_ = 0;
    };

    size_t Count() const { return spans_.size(); }
    bool Empty() const { return spans_.empty(); }
    // Const: assigning to a line read this way would change a copy only; Set changes the line.
    const std::string_view operator[](size_t index) const {
        const Span& span = spans_[index];
        return std::string_view(text_.data() + span.offset, span.length);
    }
    const std::string_view Last() const { return (*this)[spans_.size() - 1]; }
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, spans_.size()); }

    // The text may be a line of this store.
    void Add(std::string_view text);
    // Replaces a line; a longer text goes to the end of the buffer, a shorter one stays in place.
    void Set(size_t index, std::string_view text);
    // Reserves room for n lines of about the given mean length (never shrinks).
    void SetCapacity(size_t n, size_t meanLength = 32);
    // Drops every line; the room stays.
    void Reset();
    std::vector<std::string> ToStrings() const { return {begin(), end()}; }

private:
    struct Span {
        size_t offset;
        size_t length;
    };
    // Appends the text to the buffer (copied first when it lies in the buffer) and returns its offset.
    size_t Append(std::string_view text);

    std::string text_;
    std::vector<Span> spans_;
};

} // namespace qor
