// Our texts are single-byte strings; wx holds Unicode. Each byte 0x00-0xFF stands for the
// Latin-1 character of the same number, so a text survives the trip to a window and back.
#pragma once
#include "common/Windows1252.h"

#include <string>
#include <string_view>
#include <wx/string.h>

namespace qor {

inline wxString ToWx(std::string_view text) {
    return wxString(text.data(), wxConvISO8859_1, text.size());
}

// Characters above 0xFF (typed by the user) have no single-byte form and become '?'.
inline std::string FromWx(const wxString& text) {
    std::string out;
    out.reserve(text.length());
    for (wxUniChar c : text) {
        unsigned long code = c.GetValue();
        out += code <= 0xFF ? static_cast<char>(code) : '?';
    }
    return out;
}

// Pages whose bytes are windows-1252 characters (the documentation pages) are shown and copied
// as such: 0x80 is the euro sign, 0xE9 stays "é".
inline wxString ToWxWindows1252(std::string_view text) {
    wxString out;
    out.reserve(text.size());
    for (char c : text)
        out += wxUniChar(static_cast<wxUint32>(Windows1252ToUnicode(static_cast<uint8_t>(c))));
    return out;
}

// A file filter ("text|pattern|...||") in the file dialogs' own form (no final "||").
inline wxString DialogFilter(std::string_view filter) {
    while (!filter.empty() && filter.back() == '|')
        filter.remove_suffix(1);
    return ToWx(filter);
}

} // namespace qor
