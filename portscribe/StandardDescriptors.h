// The standard USB 2.0 descriptors of a set: device, configuration, interface and endpoint.
#pragma once
#include "portscribe/DescriptorSet.h"
#include "portscribe/UsbDescriptorNode.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace qor::portscribe {

class DESCACENTITY;
class DESCCONFIG;
class DESCMSINTERFACE;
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

private:
    DescriptorSet& set_;
    DESCCONFIG* configuration_ = nullptr;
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
    // Adds another alternate setting of the interface, under the same number.
    void AddAlternateSetting(DESCINTERFACE* first, DESCINTERFACE* alternate);

    // Entity ids run 1, 2, 3 ... in order of registration within the configuration.
    uint8_t RegisterEntity(DESCACENTITY* entity);
    DESCACENTITY* FindEntity(uint8_t id) const;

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
    std::unique_ptr<USBAUDIOSTREAMING10NODE> audioFunction10_;
    std::unique_ptr<USBAUDIOSTREAMING20NODE> audioFunction20_;
    DESCMSINTERFACE* midiFunction_ = nullptr;
};

} // namespace qor::portscribe
