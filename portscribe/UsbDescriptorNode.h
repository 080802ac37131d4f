// One USB descriptor as a node of the descriptor tree. A node owns the bytes of exactly one
// descriptor (standard USB 2.0 or class-specific), knows its children, and describes itself in
// one line. Walking the tree depth-first (node, children, then the node's hook) gives the bytes
// in the order a device returns them, so the configuration's wTotalLength and every class
// header's total can be kept by telling each ancestor about every byte added below it.
#pragma once
#include "portscribe/DescriptorBuffers.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace qor::portscribe {

// Standard and class-specific descriptor types.
enum : uint8_t {
    UsbDescriptorDevice = 0x01,
    UsbDescriptorConfiguration = 0x02,
    UsbDescriptorString = 0x03,
    UsbDescriptorInterface = 0x04,
    UsbDescriptorEndpoint = 0x05,
    UsbDescriptorDeviceQualifier = 0x06,
    UsbDescriptorInterfaceAssociation = 0x0B,
    UsbDescriptorClassInterface = 0x24,
    UsbDescriptorClassEndpoint = 0x25,
};

// Little-endian field bytes for a descriptor block, written in field order.
class FieldBytes {
public:
    FieldBytes& U8(uint32_t value);
    FieldBytes& U16(uint32_t value);
    FieldBytes& U24(uint32_t value);
    std::span<const uint8_t> Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

class USBDESC {
public:
    // A node holding only bLength (2) and bDescriptorType; blocks follow with AppendBlock.
    explicit USBDESC(uint8_t descriptorType);
    USBDESC(const USBDESC&) = delete;
    USBDESC& operator=(const USBDESC&) = delete;
    // Children are not destroyed with their parent: the set owns every node.
    virtual ~USBDESC() = default;

    // Told whenever n bytes are added anywhere below this node.
    virtual void AddToTotalLength(uint32_t n);
    // Bytes that follow this node's children in byte order.
    virtual void AppendHookBytes(ByteBuffer& out) const;
    // The annotated dump of the same bytes; returns their count.
    virtual size_t DumpHook(TextBuffer& text, int depth) const;
    // The node's one-line description in the annotated dump.
    virtual void Describe(TextBuffer& text) const;

    // Appends bytes to the descriptor: bLength grows and every ancestor is told.
    void AppendBlock(std::span<const uint8_t> block);
    void AppendBlock(const FieldBytes& fields) { AppendBlock(fields.Bytes()); }
    // Links the child after the last child; this node and every ancestor are told its length.
    void AddChild(USBDESC* child);
    // Links node after the last sibling of anchor, under anchor's parent, which is told.
    static void AddSibling(USBDESC* anchor, USBDESC* node);
    // Tells node and every ancestor that n bytes were added below it without being a child
    // (a format emitted through another node's hook).
    static void PropagateLength(USBDESC* node, uint32_t n);

    uint8_t Length() const { return bytes_[0]; }
    uint8_t DescriptorType() const { return bytes_[1]; }
    std::span<const uint8_t> Bytes() const { return bytes_; }
    uint8_t Byte(size_t offset) const { return bytes_.at(offset); }
    uint16_t Word(size_t offset) const;
    void SetByte(size_t offset, uint8_t value) { bytes_.at(offset) = value; }
    void SetWord(size_t offset, uint16_t value);

    USBDESC* Parent() const { return parent_; }
    USBDESC* FirstChild() const { return firstChild_; }
    USBDESC* NextSibling() const { return nextSibling_; }

private:
    std::vector<uint8_t> bytes_;
    USBDESC* nextSibling_ = nullptr;
    USBDESC* firstChild_ = nullptr;
    USBDESC* parent_ = nullptr;
};

// The annotated hex dump of a node, its children and its hook (the text form the descriptor
// table embeds as assembler source); returns the number of bytes dumped.
size_t DumpTree(TextBuffer& text, const USBDESC& node, int depth);
size_t DumpList(TextBuffer& text, const USBDESC* first, int depth);

// The bytes of a node: its blocks, its children depth-first, then its hook.
void CollectBytes(ByteBuffer& out, const USBDESC& node);
void CollectList(ByteBuffer& out, const USBDESC* first);

} // namespace qor::portscribe
