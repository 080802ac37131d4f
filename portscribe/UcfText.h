// The .ucf file: one configuration record as 8-bit INI text. A section header, then one line of
// key, "=" and value per stored field of the key table; texts in double quotes with backslash
// escapes, so every UTF-16 unit of a name survives the 8-bit file.
#pragma once
#include "portscribe/ConfigRecord.h"

#include <string>
#include <string_view>

namespace qor::portscribe {

// The file's text (CR LF lines, a final empty line) with the section named sectionName.
std::string WriteUcfText(std::u16string_view sectionName, const ConfigRecord& record);

struct UcfReadResult {
    bool sectionSeen = false;
    ConfigRecord record;   // the keys of the last section
    std::string errorText; // empty when the text read without error
    unsigned errorLine = 0;
};
// Reads until the first error; see UcfReadResult.
UcfReadResult ReadUcfText(std::string_view text);

// The escaped form of a text as the file writes it, and back; unescaping stops at an unescaped
// double quote and tells where.
std::string EscapeUcfText(std::u16string_view text);
ConfigText UnescapeUcfText(std::string_view text, size_t* stoppedAt = nullptr);

// The section name a file path gives: its last component without the extension.
ConfigText UcfSectionName(std::string_view path);

} // namespace qor::portscribe
