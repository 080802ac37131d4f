// The standard USB 2.0 descriptors of a set: device and its qualifier, configuration, interface
// association, interface and endpoint.
#pragma once
#include "platform/Prompt.h"
#include "portscribe/DescriptorSet.h"
#include "portscribe/UsbDescriptorNode.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace qor::portscribe {

// The attributes byte of an endpoint: bulk; isochronous asynchronous, the same as an implicit
// feedback data endpoint, and adaptive.
inline constexpr uint8_t EndpointBulk = 0x02;
inline constexpr uint8_t EndpointAsynchronous = 0x05;
inline constexpr uint8_t EndpointImplicitFeedbackData = 0x25;
inline constexpr uint8_t EndpointAdaptive = 0x09;

class DESCACENTITY;
class DESCCONFIG;
class DESCDEVQUAL;
class DESCIFASSOC;
class DESCINTERFACE;
class DESCMSINTERFACE;
class USBAUDIOSTREAMINGNODE;
class USBAUDIOSTREAMING10NODE;
class USBAUDIOSTREAMING20NODE;
struct AudioFunctionRequest;
struct MidiFunctionRequest;

// What an interface is to the firmware: its number maps to one of these in the descriptor table.
enum UsbInterfaceType : uint8_t {
    USBIF_NONE = 0,
    USBIF_AUDIO_CONTROL = 1,
    USBIF_AUDIO_FEATURE = 2,
    USBIF_AUDIO_IN = 3,
    USBIF_AUDIO_OUT = 4,
    USBIF_MIDI_DUMMY = 5,
    USBIF_MIDI = 6,
    USBIF_DFU_RT = 7,
    USBIF_DFU_MODE = 8,
    USBIF_BLOCK = 9,
    USBIF_BULK = 10,
    USBIF_TYPE_COUNT = 11,
};

class DESCDEVICE : public USBDESC {
public:
    // 18 bytes from the set's parameters, with the class triple and product id of its speed.
    DESCDEVICE(DescriptorSet& set, const DeviceClassTriple& deviceClass, uint16_t productId);

    void Describe(TextBuffer& text) const override;

    // The device's only configuration; null when it has one already.
    DESCCONFIG* AddConfiguration(uint8_t configurationString, uint8_t attributes, uint8_t maxPower);
    DESCCONFIG* Configuration() const { return configuration_; }
    DescriptorSet& Set() const { return set_; }

    // The qualifier describing this device, made on the first request.
    DESCDEVQUAL* Qualifier();

    // The DFU and RPC interfaces of the configuration, which the descriptor table announces to
    // the host's generic drivers; none for a DFU-mode set.
    void RememberInterfaces(DESCINTERFACE* dfu, DESCINTERFACE* rpc);
    DESCINTERFACE* DfuInterface() const { return dfuInterface_; }
    DESCINTERFACE* RpcInterface() const { return rpcInterface_; }

    uint16_t UsbVersion() const { return Word(2); }
    uint8_t DeviceClass() const { return Byte(4); }
    uint8_t DeviceSubClass() const { return Byte(5); }
    uint8_t DeviceProtocol() const { return Byte(6); }
    uint8_t MaxPacketSize0() const { return Byte(7); }
    uint16_t ProductId() const { return Word(10); }

private:
    DescriptorSet& set_;
    DESCCONFIG* configuration_ = nullptr;
    DESCINTERFACE* dfuInterface_ = nullptr;
    DESCINTERFACE* rpcInterface_ = nullptr;
    DESCDEVQUAL* qualifier_ = nullptr;
};

// What a device reports of itself at the speed it does not run at; the descriptor table answers
// each speed with the other speed's qualifier.
class DESCDEVQUAL : public USBDESC {
public:
    explicit DESCDEVQUAL(const DESCDEVICE& device);

    void Describe(TextBuffer& text) const override;
};

class DESCINTERFACE : public USBDESC {
public:
    DESCINTERFACE(uint8_t alternateSetting, uint8_t interfaceClass, uint8_t subClass, uint8_t protocol,
                  uint8_t interfaceString, UsbInterfaceType type);

    void Describe(TextBuffer& text) const override;

    // Adds the endpoint as the next child and counts it in bNumEndpoints.
    void AddEndpoint(USBDESC* endpoint);

    uint8_t InterfaceNumber() const { return Byte(2); }
    uint8_t AlternateSetting() const { return Byte(3); }
    UsbInterfaceType InterfaceType() const { return type_; }
    DESCINTERFACE* NextAlternate() const { return nextAlternate_; }

private:
    friend class DESCCONFIG;
    UsbInterfaceType type_;
    DESCINTERFACE* nextAlternate_ = nullptr;
};

class DESCENDPOINT : public USBDESC {
public:
    DESCENDPOINT(uint8_t address, uint8_t attributes, uint16_t maxPacketSize, uint8_t interval);

    void Describe(TextBuffer& text) const override;

    uint8_t Address() const { return Byte(2); }
    uint8_t Attributes() const { return Byte(3); }
    uint16_t MaxPacketSize() const { return Word(4); }
};

class DESCCONFIG : public USBDESC {
public:
    static constexpr size_t MaxInterfaces = 15;

    DESCCONFIG(DESCDEVICE& device, uint8_t configurationString, uint8_t attributes, uint8_t maxPower);
    ~DESCCONFIG() override;

    void AddToTotalLength(uint32_t n) override;
    void Describe(TextBuffer& text) const override;

    // Gives the interface the next number, adds it as child and records its type.
    uint8_t AddInterface(DESCINTERFACE* interface);
    // An association added as the next child, its range still empty until SetFirstInterface.
    DESCIFASSOC* AddAssociation(uint8_t functionClass, uint8_t subClass, uint8_t protocol, uint8_t functionString);
    const std::vector<DESCIFASSOC*>& Associations() const { return associations_; }
    // Adds another alternate setting of the interface, under the same number.
    void AddAlternateSetting(DESCINTERFACE* first, DESCINTERFACE* alternate);

    // Entity ids run 1, 2, 3 ... in order of registration within the configuration.
    uint8_t RegisterEntity(DESCACENTITY* entity);
    DESCACENTITY* FindEntity(uint8_t id) const;
    // In id order.
    const std::vector<DESCACENTITY*>& Entities() const { return entities_; }
    // The configuration's audio function of either class, or null.
    const USBAUDIOSTREAMINGNODE* AudioFunction() const;
    // Writes the control maps of the entities, the feature-configuration table when the set's
    // table has none yet, and the control table; the control table's offset.
    uint32_t WriteControlTables(TextBuffer& text, uint32_t& words) const;

    // The full-speed audio class 1.0 function, built on the first request.
    USBAUDIOSTREAMING10NODE* AudioFunction10(const AudioFunctionRequest& request);
    // The high-speed audio class 2.0 function, built on the first request.
    USBAUDIOSTREAMING20NODE* AudioFunction20(const AudioFunctionRequest& request);
    // The MIDI streaming interface, built on the first request.
    DESCMSINTERFACE* MidiFunction(const MidiFunctionRequest& request);

    uint16_t TotalLength() const { return Word(2); }
    uint8_t InterfaceCount() const { return Byte(4); }
    UsbInterfaceType InterfaceTypeOf(uint8_t number) const;
    DESCDEVICE& Device() const { return device_; }
    DescriptorSet& Set() const { return device_.Set(); }

private:
    DESCDEVICE& device_;
    std::array<UsbInterfaceType, MaxInterfaces> interfaceTypes_{};
    std::vector<DESCACENTITY*> entities_;
    std::vector<DESCIFASSOC*> associations_;
    std::unique_ptr<USBAUDIOSTREAMING10NODE> audioFunction10_;
    std::unique_ptr<USBAUDIOSTREAMING20NODE> audioFunction20_;
    DESCMSINTERFACE* midiFunction_ = nullptr;
};

// Groups the interfaces of one function (an audio class 2.0 function, a MIDI function) so the
// host binds one driver to all of them.
class DESCIFASSOC : public USBDESC {
public:
    DESCIFASSOC(const DESCCONFIG& config, uint8_t functionClass, uint8_t subClass, uint8_t protocol,
                uint8_t functionString);

    void Describe(TextBuffer& text) const override;

    // A fresh association starts at interface n and takes every interface made since; one
    // whose range ends just before n grows to the configuration's last interface. Any other n
    // would leave a gap or an overlap: the builder's fault, shown and refused.
    void SetFirstInterface(uint8_t n, PromptIf& prompt);

    uint8_t FirstInterface() const { return Byte(2); }
    uint8_t InterfaceCount() const { return Byte(3); }

private:
    const DESCCONFIG& config_;
};

} // namespace qor::portscribe
