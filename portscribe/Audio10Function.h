// The audio class 1.0 function of the full-speed configuration.
#pragma once
#include "portscribe/Audio10Descriptors.h"
#include "portscribe/AudioFunction.h"

#include <cstdint>
#include <vector>

namespace qor::portscribe {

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

// Bytes of one isochronous packet: the samples of one frame at the rate plus a margin, times
// the bytes of one sample frame.
uint32_t IsochronousPacketSize(uint32_t highestRate, uint32_t bytesPerFrame, bool highSpeed);

} // namespace qor::portscribe
