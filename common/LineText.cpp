// Placing a line's text in the object or in a heap block.
#include "common/LineText.h"

#include <limits>
#include <new>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace qor {

void LineText::InitHeap(std::string_view text, void* attachment) {
    if (text.size() > std::numeric_limits<uint32_t>::max())
        throw std::length_error("a source line longer than 4 GiB");
    const size_t front = attachment ? sizeof attachment : 0;
    char* block = static_cast<char*>(::operator new(front + text.size() + 1));
    char* chars = block + front;
    if (attachment)
        std::memcpy(block, &attachment, sizeof attachment);
    if (!text.empty())
        std::memcpy(chars, text.data(), text.size());
    chars[text.size()] = '\0';
    const auto size = static_cast<uint32_t>(text.size());
    std::memcpy(bytes_, &chars, sizeof chars);
    std::memcpy(bytes_ + sizeof chars, &size, sizeof size);
    bytes_[InlineCapacity] = static_cast<char>(attachment ? HeapMark | AttachedMark : HeapMark);
}

void LineText::InitAttached(std::string_view text, void* attachment) {
    std::memcpy(bytes_, &attachment, sizeof attachment);
    if (!text.empty())
        std::memcpy(bytes_ + AttachedTextOffset, text.data(), text.size());
    bytes_[AttachedTextOffset + text.size()] = '\0';
    bytes_[InlineCapacity] = static_cast<char>(AttachedMark | text.size());
}

void LineText::Replace(std::string_view text, void* attachment) {
    // The new text is built before the old one goes: the text may be a part of it.
    LineText fresh;
    if (!attachment)
        fresh.Init(text);
    else if (text.size() <= AttachedInlineCapacity)
        fresh.InitAttached(text, attachment);
    else
        fresh.InitHeap(text, attachment);
    Release();
    std::memcpy(bytes_, fresh.bytes_, sizeof bytes_);
    fresh.SetInlineSize(0);
}

LineText::LineText(LineText&& other) {
    if (other.Attachment()) {
        Init(other.View());
        return;
    }
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.SetInlineSize(0);
}

LineText& LineText::operator=(LineText&& other) {
    if (this == &other)
        return *this;
    if (Attachment() || other.Attachment())
        return assign(other.View());
    Release();
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.SetInlineSize(0);
    return *this;
}

LineText& LineText::assign(std::string_view text) {
    Replace(text, Attachment());
    return *this;
}

void LineText::SetAttachment(void* attachment) {
    if (AttachedInline()) {
        if (attachment)
            std::memcpy(bytes_, &attachment, sizeof attachment);
        else
            Replace(View(), nullptr);
        return;
    }
    // A text in the object, or in a block made without the attachment's word, is placed anew.
    if (!(Mark() & AttachedMark)) {
        if (attachment)
            Replace(View(), attachment);
        return;
    }
    // A short text went to a block only to carry the attachment: without it, it comes back.
    if (!attachment && HeapSize() <= InlineCapacity) {
        Replace(View(), nullptr);
        return;
    }
    *AttachmentSlot() = attachment;
}

void LineText::Prepend(char c) {
    std::string joined;
    joined.reserve(size() + 1);
    joined += c;
    joined += View();
    assign(joined);
}

std::ostream& operator<<(std::ostream& out, const LineText& text) {
    return out << text.View();
}

} // namespace qor
