// Descriptor sets for the Portscribe tests: a set on one of the controllers, and the bytes and
// dump of a configuration.
#pragma once
#include "portscribe/Audio10Function.h"
#include "portscribe/ConfigRecord.h"
#include "portscribe/DescriptorSet.h"
#include "portscribe/UcfFile.h"
#include "tests/support/FixturePath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qor::portscribe::test {

// The version the golden texts were written with, instead of the build's own.
inline constexpr const char* FrozenVersion = "1.00";

// The configuration of the fixture file <name>.ucf.
inline ConfigRecord FixtureConfig(const char* name) {
    const UcfFileRead read = ReadConfigFile(qor::test::FixturePath(std::string(name) + ".ucf"));
    EXPECT_EQ(read.status, UcfFileStatus::Loaded) << name;
    return read.content.record;
}

inline std::unique_ptr<DescriptorSet> SetOn(uint32_t chipId, uint16_t bcdUsb = 0x0101) {
    DescriptorSetRequest request;
    request.bcdUsb = bcdUsb;
    request.chip = FindChipRow(chipId);
    request.vendorId = 0x1234;
    request.productId = 0x5678;
    request.vendorText = u"Vendor";
    request.productText = u"Product";
    return std::make_unique<DescriptorSet>(request);
}

// A full-speed configuration (bus powered, 100 mA) holding the class 1.0 function.
inline DESCCONFIG* ConfigWithAudio10(DescriptorSet& set, AudioFunctionRequest request,
                                     const FeatureOptions& options = {}) {
    DESCCONFIG* config = set.FullSpeedDevice()->AddConfiguration(0, 0x80, 50);
    const ChipDescription& chip = set.Chip();
    request.inEndpoint = chip.audioInEndpoint;
    request.outEndpoint = chip.audioOutEndpoint;
    request.implicitFeedback = chip.implicitFeedback;
    request.feedbackEndpoint = chip.feedbackEndpoint;
    request.feedbackPacketSize = chip.feedbackPacketSize;
    request.productString = set.ProductString();
    ApplyFeatureOptions(options, *config->AudioFunction10(request));
    return config;
}

inline std::vector<uint8_t> BytesOf(const USBDESC& node) {
    ByteBuffer bytes;
    CollectBytes(bytes, node);
    return bytes.Bytes();
}

} // namespace qor::portscribe::test

namespace qor::portscribe::test {

// Every node of the tree below and including node, in byte order (hooks not included).
inline void CollectNodes(const USBDESC* node, std::vector<const USBDESC*>& out) {
    for (; node != nullptr; node = node->NextSibling()) {
        out.push_back(node);
        CollectNodes(node->FirstChild(), out);
    }
}

inline std::vector<const USBDESC*> NodesOf(const USBDESC& root) {
    std::vector<const USBDESC*> nodes{&root};
    CollectNodes(root.FirstChild(), nodes);
    return nodes;
}

// The standard endpoint of that address, or null.
inline const DESCENDPOINT* EndpointAt(const USBDESC& root, uint8_t address) {
    for (const USBDESC* node : NodesOf(root)) {
        if (node->DescriptorType() == UsbDescriptorEndpoint && node->Byte(2) == address)
            return static_cast<const DESCENDPOINT*>(node);
    }
    return nullptr;
}

} // namespace qor::portscribe::test

namespace qor::portscribe::test {

// A record that builds and passes every rule: identity, the given controller and nothing else.
inline ConfigRecord PlainRecord(uint32_t chip) {
    ConfigRecord record;
    record.ChipID = chip;
    record.VendorID = 0x1234;
    record.ProductID = 0x5678;
    record.HsProductID = 0x5679;
    record.VendorString = u"Kelvo";
    record.ProductString = u"Box";
    record.AudioHiBits = 16;
    record.AudioLoBits = 16;
    record.SymbolName = u"UsbDescriptorInfo";
    return record;
}

} // namespace qor::portscribe::test
