#pragma once
// What the editor's popups share: the room around their text, and the text itself decoded from
// the document's bytes as the editor decodes the line it came from.
#include "shell/editor/EditorTextCodec.h"

#include <wx/string.h>

#include <string>
#include <string_view>

namespace qor {

inline constexpr int PopupPadding = 4;

inline wxString PopupText(std::string_view bytes) {
    const std::string utf8 = BytesToEditorText(bytes);
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

} // namespace qor
