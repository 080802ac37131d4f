// The diagnostic lines of an assembly, in the order they were reported. A long run warns of one
// thing on line after line (code placed over code), each diagnostic the same text around another
// line number: such a line is kept as its number and a head and tail that it shares with the
// lines before it (8 bytes instead of some 50), and spelt out only when it is read.
#pragma once
#include "asm/object/PackedLines.h"
#include "common/BlockArray.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class DiagnosticLines {
public:
    // Reads each line into a room of its own: a line read is valid until the iterator moves.
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        Iterator() = default;
        Iterator(const DiagnosticLines* lines, size_t index) : lines_(lines), index_(index) {}
        std::string_view operator*() const { return lines_->Spell(index_, room_); }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++index_;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.index_ == b.index_; }

    private:
        const DiagnosticLines* lines_ = nullptr;
        size_t index_ = 0;
        mutable std::string room_;
    };

    // Not a form: the line is a text of its own.
    static constexpr uint32_t NoForm = UINT32_MAX;

    size_t Count() const { return entries_.size(); }
    bool Empty() const { return entries_.size() == 0; }
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, entries_.size()); }
    // A line spelt out.
    std::string operator[](size_t index) const;
    std::string Last() const { return (*this)[Count() - 1]; }
    std::vector<std::string> ToStrings() const { return {begin(), end()}; }

    void Add(std::string_view text);
    // Adds the line head, number (in decimal), tail. Gives the form the line shares with others
    // of that head and tail, for AddNumberedAgain.
    uint32_t AddNumbered(std::string_view head, int32_t number, std::string_view tail);
    // Adds a line of a form that AddNumbered gave since the last Reset: the number between that
    // head and tail, without comparing them again.
    void AddNumberedAgain(uint32_t form, int32_t number) { entries_.emplace_back(Entry{form, number}); }
    // Replaces a line.
    void Set(size_t index, std::string_view text);
    void DropLast() { entries_.pop_back(); }
    void Reset() { *this = DiagnosticLines{}; }

private:
    // A line: a text of texts_ (form NoForm, value its index), or the number value between the
    // head and tail of a form.
    struct Entry {
        uint32_t form;
        int32_t value;
    };
    // How many of the latest forms a numbered line may share.
    static constexpr size_t RecentForms = 4;

    // The line at the index, spelt out into room when it is kept as a number.
    std::string_view Spell(size_t index, std::string& room) const;

    PackedLines texts_;
    // The head of form k is line 2k, its tail line 2k + 1.
    PackedLines forms_;
    BlockArray<Entry, 1024, 16384> entries_;
};

} // namespace qor
