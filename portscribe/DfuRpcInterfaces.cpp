/*
 * Builds the optional firmware upgrade and vendor RPC interfaces from the configuration record.
 * Each builder returns null and leaves the set and the configuration unchanged when its type field
 * is neither 1 nor 2. Otherwise it allocates the interface from the set, adds it to the
 * configuration and only then attaches the functional descriptor or the endpoints.
 */
#include "portscribe/DfuRpcInterfaces.h"

namespace qor::portscribe {
namespace {

constexpr uint8_t DfuCanDownload = 0x01;
constexpr uint8_t DfuWillDetachBit = 0x04;
// Manifestation tolerant and upload capable, which a DFU-mode device announces.
constexpr uint8_t DfuModeBits = 0x0C;

} // namespace

DESCDFUINTERFACE::DESCDFUINTERFACE(uint8_t alternateSetting, uint8_t protocol, uint8_t interfaceString,
                                   UsbInterfaceType type)
    : DESCINTERFACE(alternateSetting, 0xFE, 1, protocol, interfaceString, type) {}

void DESCDFUINTERFACE::Describe(TextBuffer& text) const {
    text.Print("DFUINTERFACE(%d.%d)", InterfaceNumber(), AlternateSetting());
}

void DESCDFUINTERFACE::AddFunctional(DescriptorSet& set, uint8_t attributes, uint16_t transferSize) {
    USBDESC* functional = set.Allocate<USBDESC>(DfuFunctionalDescriptor);
    // The fields follow the order of the DFU standard: attributes, detach timeout in milliseconds,
    // transfer size and DFU version.
    functional->AppendBlock(FieldBytes().U8(attributes).U16(2000).U16(transferSize).U16(0x0101));
    AddChild(functional);
}

DESCBULKINTERFACE::DESCBULKINTERFACE(uint8_t interfaceString)
    : DESCINTERFACE(0, 0xFF, 0x4B, 0, interfaceString, USBIF_BULK) {}

void DESCBULKINTERFACE::Describe(TextBuffer& text) const {
    text.Print("BULKINTERFACE(%d.%d)", InterfaceNumber(), AlternateSetting());
}

DESCDFUINTERFACE* AddDfuInterface(const ConfigRecord& record, DescriptorSet& set, DESCCONFIG& config) {
    if (record.DfuType != 1 && record.DfuType != 2)
        return nullptr;
    uint8_t attributes = record.DfuWillDetach != 0 ? DfuCanDownload | DfuWillDetachBit : DfuCanDownload;
    const bool modeOnly = record.DfuType == 2;
    if (modeOnly)
        attributes |= DfuModeBits;
    const auto transferSize = [&](size_t row) { return static_cast<uint16_t>(record.DfuAlt[row].DfuTfrSize); };
    const auto name = [&](size_t row) { return set.AddString(record.DfuAlt[row].DfuRtIfName); };

    // Row 0 of DfuAlt supplies name and transfer size for both types, whatever DfuAltCount says.
    auto* first =
        set.Allocate<DESCDFUINTERFACE>(0, modeOnly ? 2 : 1, name(0), modeOnly ? USBIF_DFU_MODE : USBIF_DFU_RT);
    config.AddInterface(first);
    first->AddFunctional(set, attributes, transferSize(0));
    if (modeOnly) {
        // The count from the record is held to the array's size so that no row beyond it is read.
        // Row 0 is already in use, so a count of 3 adds settings 1 and 2, and a count of 0 or 1
        // adds none.
        const size_t rows = std::min<size_t>(record.DfuAltCount, record.DfuAlt.size());
        for (size_t row = 1; row < rows; ++row) {
            auto* alternate = set.Allocate<DESCDFUINTERFACE>(static_cast<uint8_t>(row), 1, name(row), USBIF_DFU_MODE);
            config.AddAlternateSetting(first, alternate);
            alternate->AddFunctional(set, attributes, transferSize(row));
        }
    }
    return first;
}

ConfigText RpcInterfaceName(const ConfigText& productName, uint32_t bulkType) {
    const ConfigText suffix = bulkType == 2 ? u"(VRPC)" : u"(RPC)";
    // The product name is cut before the suffix is added, so the kind survives a long name. The
    // bracket replacement swaps one character for one and keeps that length. With type 1, "Box
    // (A)" becomes "Box [A](RPC)", where the only round parentheses left are those around the
    // kind.
    ConfigText name = productName.substr(0, MaxConfigTextLength - suffix.size());
    for (char16_t& unit : name) {
        if (unit == u'(')
            unit = u'[';
        else if (unit == u')')
            unit = u']';
    }
    return name + suffix;
}

DESCBULKINTERFACE* AddRpcInterface(const ConfigRecord& record, DescriptorSet& set, DESCCONFIG& config,
                                   uint8_t inEndpoint, uint8_t outEndpoint, uint16_t packetSize) {
    if (record.BulkType != 1 && record.BulkType != 2)
        return nullptr;
    auto* interface =
        set.Allocate<DESCBULKINTERFACE>(set.AddString(RpcInterfaceName(record.ProductString, record.BulkType)));
    config.AddInterface(interface);
    // Type 2 gets the interface without endpoints, and the endpoint numbers and packet size passed
    // in are then unused.
    if (record.BulkType == 1) {
        interface->AddEndpoint(set.Allocate<DESCENDPOINT>(outEndpoint, EndpointBulk, packetSize, 0));
        interface->AddEndpoint(set.Allocate<DESCENDPOINT>(inEndpoint, EndpointBulk, packetSize, 0));
    }
    return interface;
}

} // namespace qor::portscribe
