// The audio function of a configuration: its control interface with terminals and feature
// units, its streaming interfaces with formats and isochronous endpoints. The class 1.0 function
// goes into the full-speed configuration.
#pragma once
#include "portscribe/Audio10Descriptors.h"

#include <cstdint>
#include <vector>

namespace qor::portscribe {

// What the set builder asks of an audio function. "IN" is device to host, "OUT" host to device.
struct AudioFunctionRequest {
    uint32_t bits = 16;
    std::vector<uint32_t> rates; // ascending
    uint32_t inChannels = 0;
    uint32_t outChannels = 0;
    uint8_t inEndpoint = 0;
    uint8_t outEndpoint = 0;
    bool implicitFeedback = false;
    uint8_t feedbackEndpoint = 0; // 0: none
    uint16_t feedbackPacketSize = 0;
    bool highSpeed = false;
    uint8_t productString = 0;
};

// The configuration's feature choices that become feature-unit controls.
struct FeatureOptions {
    bool inMute = false;
    bool outMute = false;
    bool outTone = false;
    bool outVolume = false;
};

class USBAUDIOSTREAMINGNODE {
public:
    virtual ~USBAUDIOSTREAMINGNODE() = default;

    virtual DESCACINTERFACE* ControlInterface() const = 0;
    // The feature unit on the device-to-host path, made on first use; null without that path.
    virtual DESCFEATUREUNIT* InputFeatureUnit() = 0;
    // The same for the host-to-device path.
    virtual DESCFEATUREUNIT* OutputFeatureUnit() = 0;
};

class USBAUDIOSTREAMING10NODE : public USBAUDIOSTREAMINGNODE {
public:
    // Builds the whole function into the configuration.
    USBAUDIOSTREAMING10NODE(DESCCONFIG& config, const AudioFunctionRequest& request);

    DESCAC10INTERFACE* ControlInterface() const override { return control_; }
    DESCFEATUREUNIT* InputFeatureUnit() override;
    DESCFEATUREUNIT* OutputFeatureUnit() override;

    uint32_t InPacketSize() const { return inPacketSize_; }
    uint32_t OutPacketSize() const { return outPacketSize_; }
    uint32_t BytesPerSample() const { return bytesPerSample_; }
    // Either direction's highest rate is above 64000 Hz.
    bool IsDoubleSpeed() const { return doubleSpeed_; }

private:
    void BuildOutPath(DescriptorSet& set);
    void BuildInPath(DescriptorSet& set, const AudioFunctionRequest& request);
    void AddOutEndpoints(DescriptorSet& set, const AudioFunctionRequest& request);

    DESCCONFIG& config_;
    DESCAS10FORMAT_I* inFormat_ = nullptr;
    DESCAS10FORMAT_I* outFormat_ = nullptr;
    uint32_t inPacketSize_ = 0;
    uint32_t outPacketSize_ = 0;
    uint32_t bytesPerSample_ = 0;
    bool doubleSpeed_ = false;
    DESCAC10INTERFACE* control_ = nullptr;
    DESCINTERFACE* outAlternate0_ = nullptr;
    DESCAS10INTERFACE* outAlternate1_ = nullptr;
    DESCINTERFACE* inAlternate0_ = nullptr;
    DESCAS10INTERFACE* inAlternate1_ = nullptr;
    DESCAC10INPUTTERMINAL* streamingInput_ = nullptr; // OUT path: USB -> speaker
    DESCAC10OUTPUTTERMINAL* speaker_ = nullptr;
    DESCAC10INPUTTERMINAL* lineInput_ = nullptr; // IN path: line -> USB
    DESCAC10OUTPUTTERMINAL* streamingOutput_ = nullptr;
    DESCAC10FEATUREUNIT* inputFeatureUnit_ = nullptr;
    DESCAC10FEATUREUNIT* outputFeatureUnit_ = nullptr;
};

// Turns the feature choices into controls of the function's feature units; both units exist
// afterwards whenever their paths do, with or without any choice.
void ApplyFeatureOptions(const FeatureOptions& options, USBAUDIOSTREAMINGNODE& function);

// Bytes of one isochronous packet: the samples of one frame at the rate plus a margin, times
// the bytes of one sample frame.
uint32_t IsochronousPacketSize(uint32_t highestRate, uint32_t bytesPerFrame, bool highSpeed);

} // namespace qor::portscribe
