#include "asm/object/DiagnosticLines.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace qor {

std::string DiagnosticLines::operator[](size_t index) const {
    std::string room;
    return std::string(Spell(index, room));
}

void DiagnosticLines::Add(std::string_view text) {
    entries_.emplace_back(Entry{NoForm, static_cast<int32_t>(texts_.Count())});
    texts_.Add(text);
}

uint32_t DiagnosticLines::AddNumbered(std::string_view head, int32_t number, std::string_view tail) {
    // Only the last few forms are looked at: a run of one warning may have other lines and a
    // warning or two of other kinds between its own, but the forms of a run seldom come back.
    const size_t forms = forms_.Count() / 2;
    size_t form = forms;
    for (size_t back = 1; back <= std::min(forms, RecentForms) && form == forms; ++back)
        if (forms_[2 * (forms - back)] == head && forms_[2 * (forms - back) + 1] == tail)
            form = forms - back;
    if (form == forms) {
        forms_.Add(head);
        forms_.Add(tail);
    }
    AddNumberedAgain(static_cast<uint32_t>(form), number);
    return static_cast<uint32_t>(form);
}

void DiagnosticLines::Set(size_t index, std::string_view text) {
    Entry& entry = entries_[index];
    if (entry.form == NoForm) {
        texts_.Set(static_cast<size_t>(entry.value), text);
        return;
    }
    entry = Entry{NoForm, static_cast<int32_t>(texts_.Count())};
    texts_.Add(text);
}

std::string_view DiagnosticLines::Spell(size_t index, std::string& room) const {
    const Entry& entry = entries_[index];
    if (entry.form == NoForm)
        return texts_[static_cast<size_t>(entry.value)];
    std::array<char, 16> digits;
    char* const end = std::to_chars(digits.data(), digits.data() + digits.size(), entry.value).ptr;
    room.assign(forms_[2 * size_t{entry.form}]).append(digits.data(), end).append(forms_[2 * size_t{entry.form} + 1]);
    return room;
}

} // namespace qor
