/*
 * Holds what a descriptor set is made of: its numbered strings, and the two device nodes, created
 * when first asked for and then handed out again. AddString reuses the index of an equal text,
 * while AddNewString adds an entry regardless. Both store the text cut to the length a descriptor
 * can carry.
 */
#include "portscribe/DescriptorSet.h"

#include "portscribe/StandardDescriptors.h"

namespace qor::portscribe {
namespace {

// A string descriptor is bLength, bDescriptorType and two bytes per character, and bLength is one
// byte: longer texts could not be sent at all.
constexpr size_t MaxStringCharacters = (255 - 2) / 2;

} // namespace

DescriptorSet::DescriptorSet(const DescriptorSetRequest& request) : request_(request) {
    // Goes first into an empty table, so "n/a" has index 1, which also serves as the serial number
    // string.
    const uint8_t notAvailable = AddString(u"n/a");
    manufacturerString_ = AddString(request_.vendorText);
    productString_ = AddString(request_.productText);
    serialNumberString_ = request_.serialNumber ? notAvailable : 0;
}

DescriptorSet::~DescriptorSet() = default;

uint8_t DescriptorStrings::AddString(std::u16string_view text) {
    if (text.empty())
        return 0;
    for (const StringEntry& entry : entries_) {
        // Compared in the cut form, so an overlong text finds its own earlier entry.
        if (entry.text == text.substr(0, MaxStringCharacters))
            return entry.index;
    }
    return AddNewString(text);
}

uint8_t DescriptorStrings::AddNewString(std::u16string_view text) {
    const uint8_t index = static_cast<uint8_t>(entries_.size() + 1);
    entries_.push_back({index, std::u16string(text.substr(0, MaxStringCharacters))});
    return index;
}

DESCDEVICE* DescriptorSet::FullSpeedDevice() {
    if (fullSpeedDevice_ == nullptr)
        fullSpeedDevice_ = Allocate<DESCDEVICE>(*this, request_.fullSpeed, request_.productId);
    return fullSpeedDevice_;
}

DESCDEVICE* DescriptorSet::HighSpeedDevice() {
    if (request_.bcdUsb < 0x0200)
        return nullptr;
    if (highSpeedDevice_ == nullptr)
        highSpeedDevice_ = Allocate<DESCDEVICE>(*this, request_.highSpeed, request_.highSpeedProductId);
    return highSpeedDevice_;
}

} // namespace qor::portscribe
