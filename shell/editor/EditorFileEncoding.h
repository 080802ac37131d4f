// How the file of an editor holds its characters, and the conversion between the file's bytes
// and the control's UTF-8. A file is shown as what it is: a byte-order mark names its encoding,
// a file that is valid UTF-8 is UTF-8, and any other file is 8-bit, each byte its Latin-1
// character. Saving writes the same encoding back, so every byte of a file survives load, edit
// and save. An 8-bit file holds only 256 characters: what it cannot hold is reported, never
// replaced, so that the editor can ask before it saves.
#pragma once
#include <string>
#include <string_view>

namespace qor {

enum class EditorEncoding { EightBit, Utf8, Utf8Bom, Utf16Le, Utf16Be };

// The encoding of a file's bytes. Pure ASCII (and an empty file) is UTF-8.
EditorEncoding DetectEditorEncoding(std::string_view bytes);

// The file's bytes as control text, the byte-order mark left out; false for UTF-16 that does
// not decode (an odd length, a lone surrogate).
bool DecodeEditorFile(std::string_view bytes, EditorEncoding encoding, std::string& utf8);

// The control text as the file's bytes, with the byte-order mark the encoding has; false (and
// `bytes` unchanged) when the encoding cannot hold a character of the text, which only an 8-bit
// file cannot (characters above U+00FF).
bool EncodeEditorFile(std::string_view utf8, EditorEncoding encoding, std::string& bytes);

} // namespace qor
