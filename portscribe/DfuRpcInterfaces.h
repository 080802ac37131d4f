// The interfaces a device offers beside audio and MIDI: device firmware upgrade (DFU 1.1, as a
// runtime interface or as the whole set of a DFU-mode device) and the vendor channel the
// maker's host software talks to (RPC, over a bulk endpoint pair or vendor requests).
#pragma once
#include "portscribe/ConfigRecord.h"
#include "portscribe/StandardDescriptors.h"

namespace qor::portscribe {

inline constexpr uint8_t DfuFunctionalDescriptor = 0x21;

class DESCDFUINTERFACE : public DESCINTERFACE {
public:
    DESCDFUINTERFACE(uint8_t alternateSetting, uint8_t protocol, uint8_t interfaceString, UsbInterfaceType type);

    void Describe(TextBuffer& text) const override;

    // The functional descriptor; call once the interface is in its configuration.
    void AddFunctional(DescriptorSet& set, uint8_t attributes, uint16_t transferSize);
};

class DESCBULKINTERFACE : public DESCINTERFACE {
public:
    explicit DESCBULKINTERFACE(uint8_t interfaceString);

    void Describe(TextBuffer& text) const override;
};

// The DFU runtime interface, the first DFU-mode alternate setting, or null (DfuType 0).
DESCDFUINTERFACE* AddDfuInterface(const ConfigRecord& record, DescriptorSet& set, DESCCONFIG& config);

// The vendor RPC interface, or null (BulkType 0).
DESCBULKINTERFACE* AddRpcInterface(const ConfigRecord& record, DescriptorSet& set, DESCCONFIG& config,
                                   uint8_t inEndpoint, uint8_t outEndpoint, uint16_t packetSize);

// The RPC interface's name: the product name with its parentheses as brackets and the kind in
// parentheses; the product part is shortened so the whole fits a configuration text.
ConfigText RpcInterfaceName(const ConfigText& productName, uint32_t bulkType);

} // namespace qor::portscribe
