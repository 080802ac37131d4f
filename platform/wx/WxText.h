// Our texts are single-byte strings; wx holds Unicode. Each byte 0x00-0xFF stands for the
// Latin-1 character of the same number, so a text survives the trip to a window and back.
#pragma once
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

} // namespace qor
