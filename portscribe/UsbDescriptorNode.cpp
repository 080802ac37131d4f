/*
 * Builds a tree of USB descriptors and turns it into bytes or an annotated dump. AppendBlock,
 * AddChild and AddSibling report added lengths through PropagateLength, which calls
 * AddToTotalLength on each node up to the root; the version here does nothing, so a derived class
 * that holds a total must override it. CollectBytes and DumpTree both visit a node, its children
 * and then its hook, and must keep that same order.
 */
#include "portscribe/UsbDescriptorNode.h"

#include <algorithm>
#include <string>

namespace qor::portscribe {

FieldBytes& FieldBytes::U8(uint32_t value) {
    bytes_.push_back(static_cast<uint8_t>(value));
    return *this;
}

FieldBytes& FieldBytes::U16(uint32_t value) {
    // U8 keeps only the low byte, so 0x0209 is stored as 09 02.
    return U8(value).U8(value >> 8);
}

FieldBytes& FieldBytes::U24(uint32_t value) {
    return U8(value).U8(value >> 8).U8(value >> 16);
}

USBDESC::USBDESC(uint8_t descriptorType) : bytes_{2, descriptorType} {}

void USBDESC::AddToTotalLength(uint32_t) {}

void USBDESC::AppendHookBytes(ByteBuffer&) const {}

size_t USBDESC::DumpHook(TextBuffer&, int) const {
    return 0;
}

void USBDESC::Describe(TextBuffer&) const {}

void USBDESC::AppendBlock(std::span<const uint8_t> block) {
    bytes_.insert(bytes_.end(), block.begin(), block.end());
    // bLength is the low byte of the total, as an 8-bit field must be.
    bytes_[0] = static_cast<uint8_t>(bytes_[0] + block.size());
    // Blocks added before the node is linked are counted later, when AddChild or AddSibling passes
    // on its length; without a parent there is no total to update.
    if (parent_ != nullptr)
        PropagateLength(parent_, static_cast<uint32_t>(block.size()));
}

void USBDESC::AddChild(USBDESC* child) {
    child->parent_ = this;
    USBDESC** link = &firstChild_;
    while (*link != nullptr)
        link = &(*link)->nextSibling_;
    *link = child;
    // Only the child's own length is passed on, not that of nodes already below it, so link a node
    // before giving it children when its ancestors keep totals.
    PropagateLength(this, child->Length());
}

void USBDESC::AddSibling(USBDESC* anchor, USBDESC* node) {
    USBDESC* last = anchor;
    while (last->nextSibling_ != nullptr)
        last = last->nextSibling_;
    last->nextSibling_ = node;
    node->parent_ = anchor->parent_;
    if (node->parent_ != nullptr)
        PropagateLength(node->parent_, node->Length());
}

void USBDESC::PropagateLength(USBDESC* node, uint32_t n) {
    for (; node != nullptr; node = node->parent_)
        node->AddToTotalLength(n);
}

uint16_t USBDESC::Word(size_t offset) const {
    return static_cast<uint16_t>(bytes_.at(offset) | bytes_.at(offset + 1) << 8);
}

void USBDESC::SetWord(size_t offset, uint16_t value) {
    bytes_.at(offset) = static_cast<uint8_t>(value);
    bytes_.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

namespace {

constexpr size_t CommentedColumns = 9;
constexpr size_t FurtherColumns = 8;
constexpr int CommentIndent = 6;

void StartDumpLine(TextBuffer& text, int depth) {
    text.Append(" db ");
    text.Append(std::string(static_cast<size_t>(depth), ' '));
}

} // namespace

size_t DumpTree(TextBuffer& text, const USBDESC& node, int depth) {
    const std::span<const uint8_t> bytes = node.Bytes();
    StartDumpLine(text, depth);
    // An absent column is padded with the six characters a byte after the first takes, so the
    // comments line up. A 12-byte descriptor puts 9 bytes here and 3 on the next line.
    for (size_t column = 0; column < CommentedColumns; ++column) {
        if (column < bytes.size())
            text.Print(column == 0 ? " 0x%02X" : ", 0x%02X", bytes[column]);
        else
            text.Append("      ");
    }
    // Makes up for the indentation before the bytes, which keeps the ';' in one column down to
    // depth 6.
    text.Append(std::string(static_cast<size_t>(std::max(0, CommentIndent - depth)), ' '));
    text.Append("; ");
    text.Append(std::string(static_cast<size_t>(depth), ' '));
    node.Describe(text);
    text.Print("\n");
    for (size_t at = CommentedColumns; at < bytes.size(); at += FurtherColumns) {
        StartDumpLine(text, depth);
        for (size_t i = at; i < bytes.size() && i < at + FurtherColumns; ++i)
            text.Print(i == at ? " 0x%02X" : ", 0x%02X", bytes[i]);
        text.Print("\n");
    }
    size_t count = bytes.size();
    count += DumpList(text, node.FirstChild(), depth + 1);
    count += node.DumpHook(text, depth + 1);
    return count;
}

size_t DumpList(TextBuffer& text, const USBDESC* first, int depth) {
    size_t count = 0;
    for (const USBDESC* node = first; node != nullptr; node = node->NextSibling())
        count += DumpTree(text, *node, depth);
    return count;
}

void CollectBytes(ByteBuffer& out, const USBDESC& node) {
    out.Append(node.Bytes());
    CollectList(out, node.FirstChild());
    node.AppendHookBytes(out);
}

void CollectList(ByteBuffer& out, const USBDESC* first) {
    for (const USBDESC* node = first; node != nullptr; node = node->NextSibling())
        CollectBytes(out, *node);
}

} // namespace qor::portscribe
