// The root of one built descriptor set: the device parameters, the chip it is built for, the
// full-speed and high-speed device nodes, the string table, and the pool that owns every node
// (nodes are never freed one by one; the set releases them all at once).
#pragma once
#include "portscribe/ChipDescription.h"
#include "portscribe/UsbDescriptorNode.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qor::portscribe {

class DESCDEVICE;

struct DeviceClassTriple {
    uint8_t deviceClass = 0;
    uint8_t subClass = 0;
    uint8_t protocol = 0;
};

// What a set is created from.
struct DescriptorSetRequest {
    uint16_t bcdUsb = 0x0101;
    DeviceClassTriple fullSpeed;
    DeviceClassTriple highSpeed;
    const ChipDescription* chip = nullptr; // required
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t highSpeedProductId = 0;
    uint16_t deviceRelease = 0;
    std::u16string vendorText;
    std::u16string productText;
    bool serialNumber = false;
};

struct StringEntry {
    uint8_t index = 0;
    std::u16string text; // UTF-16, as a string descriptor sends it
};

// The string descriptors of a set, each text once.
class DescriptorStrings {
public:
    // 0 for an empty text, the index of an equal (case-sensitive) text registered before, else
    // the next index: 1, 2, 3 ... in order of first registration.
    uint8_t AddString(std::u16string_view text);
    // Always a new entry, even for a text registered before: names that must run in consecutive
    // indices (a terminal's channel names) stay in order.
    uint8_t AddNewString(std::u16string_view text);
    // In index order.
    const std::vector<StringEntry>& Entries() const { return entries_; }

private:
    std::vector<StringEntry> entries_;
};

class DescriptorSet {
public:
    // Registers "n/a", the vendor text and the product text, in that order.
    explicit DescriptorSet(const DescriptorSetRequest& request);
    DescriptorSet(const DescriptorSet&) = delete;
    DescriptorSet& operator=(const DescriptorSet&) = delete;
    ~DescriptorSet();

    // Storage for a node; the set owns it until the set is destroyed.
    template <class Node, class... Arguments>
    Node* Allocate(Arguments&&... arguments) {
        auto node = std::make_unique<Node>(std::forward<Arguments>(arguments)...);
        Node* raw = node.get();
        pool_.push_back(std::move(node));
        return raw;
    }

    uint8_t AddString(std::u16string_view text) { return strings_.AddString(text); }
    uint8_t AddNewString(std::u16string_view text) { return strings_.AddNewString(text); }
    const DescriptorStrings& Strings() const { return strings_; }

    // Made on first request from the set's parameters; HighSpeedDevice is null below USB 2.0.
    DESCDEVICE* FullSpeedDevice();
    DESCDEVICE* HighSpeedDevice();

    const DescriptorSetRequest& Parameters() const { return request_; }
    const ChipDescription& Chip() const { return *request_.chip; }
    uint32_t ChipId() const { return request_.chip->id; }
    uint8_t DeviceType() const { return request_.chip->deviceType; }
    bool IsHighSpeed() const { return request_.chip->highSpeed; }

    // The word offsets of the tables that entities of one kind share in the descriptor table
    // being written (indexed by the entity's subtype; 0 while not written). Each table run
    // clears them first, so writing a set again gives the same table.
    void ClearSharedTables() { sharedTables_.fill(0); }
    uint16_t SharedTable(uint8_t subtype) const { return subtype < sharedTables_.size() ? sharedTables_[subtype] : 0; }
    void SetSharedTable(uint8_t subtype, uint16_t offset) {
        if (subtype < sharedTables_.size())
            sharedTables_[subtype] = offset;
    }

    uint8_t ManufacturerString() const { return manufacturerString_; }
    uint8_t ProductString() const { return productString_; }
    uint8_t SerialNumberString() const { return serialNumberString_; }

private:
    DescriptorSetRequest request_;
    std::vector<std::unique_ptr<USBDESC>> pool_;
    DescriptorStrings strings_;
    uint8_t manufacturerString_ = 0;
    uint8_t productString_ = 0;
    uint8_t serialNumberString_ = 0;
    DESCDEVICE* fullSpeedDevice_ = nullptr;
    DESCDEVICE* highSpeedDevice_ = nullptr;
    std::array<uint16_t, 16> sharedTables_{};
};

} // namespace qor::portscribe
