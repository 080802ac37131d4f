// Header and record layouts (offsets from the start of the header or record, little-endian):
//   extended header: version 0, signature 2, help id 4, ex-style 8, style 12, count 16,
//                    x y cx cy 18..24, menu field 26
//   standard header: style 0, ex-style 4, count 8, x y cx cy 10..16, menu field 18
//   extended record: help id 0, ex-style 4, style 8, x y cx cy 12..18, id 20 (u32), class 24
//   standard record: style 0, ex-style 4, x y cx cy 8..14, id 16 (u16), class 18
// Behind the menu field: class and title fields, then with DS_SETFONT the point size, in an
// extended template weight, italic and character set, and the typeface. Behind a record's class
// field: the title field, a u16 count of creation-data bytes and those bytes. Headers and
// records begin at multiples of 4 from the template's start.
#include "platform/DialogTemplateReader.h"

#include "platform/DialogStyles.h"

namespace qor {

namespace {

// These sizes cover the fixed parts only; each is also the offset at which the first
// variable-length field starts.
constexpr size_t ExtendedHeaderSize = 26;
constexpr size_t StandardHeaderSize = 18;
constexpr size_t ExtendedRecordSize = 24;
constexpr size_t StandardRecordSize = 18;

// Rounds up to a multiple of 4: 29 becomes 32, while 32 stays 32.
size_t AlignTo4(size_t offset) {
    return (offset + 3) & ~size_t(3);
}

// Compares by subtraction because offset + length could wrap around; the first test keeps the
// subtraction itself from going below zero.
bool Fits(TemplateBytes bytes, size_t offset, size_t length) {
    return offset <= bytes.size() && bytes.size() - offset >= length;
}

std::string At(size_t offset) {
    return " at byte " + std::to_string(offset);
}

} // namespace

// Fills a local info and stores it only at the end, so every early return leaves info_ at its
// defaults and firstItem_ empty. A set firstItem_ therefore means that the whole header was read.
DialogTemplateReader::DialogTemplateReader(TemplateBytes bytes) : bytes_(bytes) {
    if (bytes.empty())
        return;
    DialogTemplateInfo info;
    // The signature test below reads bytes 2 and 3, so four bytes must exist before the layout is
    // even known.
    if (bytes.size() < 4) {
        error_ = "the template ends inside its header (" + std::to_string(bytes.size()) + " bytes)";
        return;
    }
    size_t offset;
    // In a standard header these two bytes are the upper half of the style, so the mark has to be
    // tested before any field is read.
    info.extended = TemplateU16(bytes, 2) == TemplateOrdinalMark;
    if (info.extended) {
        // Leaves error_ empty, so ReadDialogItems treats such a template as one without controls,
        // not as a failure.
        if (TemplateU16(bytes, 0) != 1)
            return;
        if (!Fits(bytes, 0, ExtendedHeaderSize)) {
            error_ = "the template ends inside its header (" + std::to_string(bytes.size()) + " bytes)";
            return;
        }
        info.helpId = TemplateU32(bytes, 4);
        info.exStyle = TemplateU32(bytes, 8);
        info.style = TemplateU32(bytes, 12);
        info.itemCount = TemplateU16(bytes, 16);
        info.x = TemplateU16(bytes, 18);
        info.y = TemplateU16(bytes, 20);
        info.cx = TemplateU16(bytes, 22);
        info.cy = TemplateU16(bytes, 24);
        offset = ExtendedHeaderSize;
    } else {
        if (!Fits(bytes, 0, StandardHeaderSize)) {
            error_ = "the template ends inside its header (" + std::to_string(bytes.size()) + " bytes)";
            return;
        }
        info.style = TemplateU32(bytes, 0);
        info.exStyle = TemplateU32(bytes, 4);
        info.itemCount = TemplateU16(bytes, 8);
        info.x = TemplateU16(bytes, 10);
        info.y = TemplateU16(bytes, 12);
        info.cx = TemplateU16(bytes, 14);
        info.cy = TemplateU16(bytes, 16);
        offset = StandardHeaderSize;
    }
    // The three fields lie in this order and have variable length, so each one's start is known
    // only after the one before it has been skipped. The start is saved first, for later decoding
    // and for the error message.
    for (auto [field, name] : {std::pair{&info.menu, "menu"}, {&info.windowClass, "class"}, {&info.title, "title"}}) {
        *field = offset;
        if (!SkipTemplateName(bytes, offset)) {
            error_ = std::string("the template's ") + name + " field" + At(*field) + " runs past its end";
            return;
        }
    }
    // DS_SHELLFONT (0x48) contains the DS_SETFONT bit (0x40), so templates with that style take
    // this branch too.
    if (info.style & dlg::DS_SETFONT) {
        // Six bytes are the point size (2), weight (2), italic (1) and character set (1); a
        // standard template has the point size alone.
        size_t fontSize = info.extended ? 6 : 2;
        if (!Fits(bytes, offset, fontSize)) {
            error_ = "the template ends inside its font" + At(offset);
            return;
        }
        info.pointSize = TemplateU16(bytes, offset);
        if (info.extended) {
            info.weight = TemplateU16(bytes, offset + 2);
            info.italic = bytes[offset + 4];
            info.charset = bytes[offset + 5];
        }
        offset += fontSize;
        info.typeface = offset;
        if (!SkipTemplateName(bytes, offset)) {
            error_ = "the template's typeface" + At(*info.typeface) + " runs past its end";
            return;
        }
    }
    info_ = info;
    // May lie past the last byte when nothing follows the header: one that ends at byte 30 gives
    // 32. Parse checks the offset before reading there.
    firstItem_ = AlignTo4(offset);
}

// Needs no test of firstItem_, as typeface is set only when a complete header with a font was
// stored.
std::string DialogTemplateReader::FaceNameText() const {
    return info_.typeface ? TemplateText(bytes_, *info_.typeface) : std::string();
}

// After a failed header the title offset is still 0 and would decode the header's own bytes as
// text, hence the test of firstItem_. The class and menu texts follow the same rule.
std::string DialogTemplateReader::CaptionText() const {
    return firstItem_ ? TemplateText(bytes_, info_.title) : std::string();
}

std::string DialogTemplateReader::ClassText() const {
    return firstItem_ ? TemplateText(bytes_, info_.windowClass) : std::string();
}

std::string DialogTemplateReader::MenuText() const {
    return firstItem_ ? TemplateText(bytes_, info_.menu) : std::string();
}

DialogItemCursor::DialogItemCursor(const DialogTemplateReader& reader)
    : bytes_(reader.Bytes()), extended_(reader.Info().extended), offset_(reader.FirstItem()) {}

// Decodes the record at the cursor without moving it. `item` and `end` are written only on
// success, and `end` is the unaligned offset just behind the record's last byte.
bool DialogItemCursor::Parse(DialogItem& item, size_t& end) {
    if (!offset_) {
        error_ = "the template has no control records";
        return false;
    }
    const size_t at = *offset_;
    const size_t fixed = extended_ ? ExtendedRecordSize : StandardRecordSize;
    if (!Fits(bytes_, at, fixed)) {
        error_ = "the control record" + At(at) + " runs past the end of the template (" +
                 std::to_string(bytes_.size()) + " bytes)";
        return false;
    }
    DialogItem r;
    r.bytes = bytes_;
    if (extended_) {
        r.helpId = TemplateU32(bytes_, at);
        r.exStyle = TemplateU32(bytes_, at + 4);
        r.style = TemplateU32(bytes_, at + 8);
        r.x = TemplateU16(bytes_, at + 12);
        r.y = TemplateU16(bytes_, at + 14);
        r.cx = TemplateU16(bytes_, at + 16);
        r.cy = TemplateU16(bytes_, at + 18);
        r.id = TemplateU32(bytes_, at + 20);
    } else {
        r.style = TemplateU32(bytes_, at);
        r.exStyle = TemplateU32(bytes_, at + 4);
        r.x = TemplateU16(bytes_, at + 8);
        r.y = TemplateU16(bytes_, at + 10);
        r.cx = TemplateU16(bytes_, at + 12);
        r.cy = TemplateU16(bytes_, at + 14);
        r.id = TemplateU16(bytes_, at + 16);
    }
    // From here on the lengths vary, so each field is located by skipping the one before it.
    size_t offset = at + fixed;
    r.classField = offset;
    if (!SkipTemplateName(bytes_, offset)) {
        error_ = "the class of the control record" + At(at) + " runs past the end of the template";
        return false;
    }
    r.titleField = offset;
    if (!SkipTemplateName(bytes_, offset)) {
        error_ = "the title of the control record" + At(at) + " runs past the end of the template";
        return false;
    }
    if (!Fits(bytes_, offset, 2)) {
        error_ = "the control record" + At(at) + " ends before its creation-data size";
        return false;
    }
    r.creationDataSize = TemplateU16(bytes_, offset);
    // The count does not include its own two bytes: with the count at byte 40 and a value of 6,
    // the data is bytes 42 to 47 and the record ends at 48.
    offset += 2;
    // Without data creationData stays empty, so a record with none differs from one whose data has
    // an offset.
    if (r.creationDataSize > 0) {
        if (!Fits(bytes_, offset, r.creationDataSize)) {
            error_ = "the creation data of the control record" + At(at) + " runs past the end of the template";
            return false;
        }
        r.creationData = offset;
        offset += r.creationDataSize;
    }
    item = r;
    end = offset;
    return true;
}

// Drops the end offset, so repeated calls give the same record until Next moves on.
bool DialogItemCursor::Read(DialogItem& item) {
    size_t end;
    return Parse(item, end);
}

// Parses the record again instead of relying on an earlier Read, so records can be skipped unread.
// On failure the cursor stays where it is.
bool DialogItemCursor::Next() {
    DialogItem item;
    size_t end;
    if (!Parse(item, end))
        return false;
    offset_ = AlignTo4(end);
    return true;
}

std::optional<std::vector<DialogItem>> ReadDialogItems(const DialogTemplateReader& reader, std::string& error) {
    if (!reader.Error().empty()) {
        error = reader.Error();
        return std::nullopt;
    }
    std::vector<DialogItem> items;
    // No error and no first item means empty bytes or an unsupported extended version; the result
    // is an empty list, not a failure.
    if (!reader.FirstItem())
        return items;
    const uint16_t count = reader.Info().itemCount;
    DialogItemCursor cursor(reader);
    for (uint16_t i = 0; i < count; ++i) {
        DialogItem item;
        // Read must come before Next, which would otherwise move past the record before it is
        // copied. The message counts from 1, so a failure at i = 1 of 5 reads "control 2 of 5".
        if (!cursor.Read(item) || !cursor.Next()) {
            error = "control " + std::to_string(i + 1) + " of " + std::to_string(count) + ": " + cursor.Error();
            return std::nullopt;
        }
        items.push_back(item);
    }
    // The offset is set here, because the cursor began at an existing first item and Next only
    // replaces it with another value.
    const size_t end = *cursor.Offset();
    // `end` is already aligned, so padding behind the last record is not counted as extra, and
    // missing padding is accepted too. With a last record ending at byte 61, `end` is 64: a total
    // size of 61 to 64 passes, while 66 reports 2 bytes.
    if (end < reader.Bytes().size()) {
        error = std::to_string(reader.Bytes().size() - end) + " bytes follow the last of the " + std::to_string(count) +
                " controls";
        return std::nullopt;
    }
    return items;
}

} // namespace qor
