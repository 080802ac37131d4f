// Reads dialog templates in the two binary layouts of our compiled dialog resources: the
// standard one (a header and 18-byte control records) and the extended one (signature 0xFFFF,
// version 1, 24-byte control records with help ids and 32-bit control ids). The reader keeps
// a view of the bytes, which stay owned by the resource table; it copies nothing. Every offset,
// length and count is checked against the bytes: a template that does not fit reports why.
#pragma once
#include "platform/DialogTemplateText.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qor {

struct DialogTemplateInfo {
    bool extended = false;
    uint32_t helpId = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    uint16_t itemCount = 0;
    uint16_t x = 0, y = 0, cx = 0, cy = 0; // dialog units
    // Offsets of the three name fields.
    size_t menu = 0, windowClass = 0, title = 0;
    // Read only with DS_SETFONT; weight, italic and character set only in an extended template.
    uint16_t pointSize = 0;
    uint16_t weight = 0;
    uint8_t italic = 0;
    uint8_t charset = 0;
    std::optional<size_t> typeface;
};

class DialogTemplateReader {
public:
    // Empty bytes, or an extended signature with a version other than 1, leave every value 0
    // and no first item, without an error; bytes that end inside the header give an error.
    explicit DialogTemplateReader(TemplateBytes bytes);

    TemplateBytes Bytes() const { return bytes_; }
    const DialogTemplateInfo& Info() const { return info_; }
    std::optional<size_t> FirstItem() const { return firstItem_; }
    // Why the header could not be read; empty when it could.
    const std::string& Error() const { return error_; }

    std::string FaceNameText() const;
    std::string CaptionText() const;
    std::string ClassText() const;
    std::string MenuText() const;

private:
    TemplateBytes bytes_;
    DialogTemplateInfo info_;
    std::optional<size_t> firstItem_;
    std::string error_;
};

// One control record.
struct DialogItem {
    TemplateBytes bytes;
    uint32_t helpId = 0; // 0 in a standard template
    uint32_t id = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    uint16_t x = 0, y = 0, cx = 0, cy = 0; // dialog units
    size_t classField = 0;
    size_t titleField = 0;
    std::optional<size_t> creationData;
    uint16_t creationDataSize = 0;

    std::string ClassText() const { return TemplateText(bytes, classField); }
    std::string TitleText() const { return TemplateText(bytes, titleField); }
    // The class as an ordinal (0x80 button ... 0x85 combo box), when the template names it so.
    std::optional<uint16_t> ClassOrdinal() const { return TemplateOrdinal(bytes, classField); }
};

// Walks the control records of one template, from the reader's first item.
class DialogItemCursor {
public:
    explicit DialogItemCursor(const DialogTemplateReader& reader);

    // The offset of the record at the cursor; nothing when the template has no records.
    std::optional<size_t> Offset() const { return offset_; }
    // Fills `item` from the record at the cursor; false with Error() when it does not fit.
    bool Read(DialogItem& item);
    // Moves past the record (its fixed part, class, title, creation data) to the next multiple
    // of 4 from the template's start; false with Error() when the record does not fit.
    bool Next();
    const std::string& Error() const { return error_; }

private:
    bool Parse(DialogItem& item, size_t& end);

    TemplateBytes bytes_;
    bool extended_ = false;
    std::optional<size_t> offset_;
    std::string error_;
};

// Every control record the header counts, in template order. Nothing, with `error` set, when
// the header is unreadable, a record runs past the end or bytes follow the last record.
std::optional<std::vector<DialogItem>> ReadDialogItems(const DialogTemplateReader& reader, std::string& error);

} // namespace qor
