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

private:
    DESCFEATUREUNIT* MakeFeatureUnit(const DESCACENTITY& source, bool outputSide) override;
    void BuildOutPath(DescriptorSet& set);
    void BuildInPath(DescriptorSet& set, const AudioFunctionRequest& request);
    void AddOutEndpoints(DescriptorSet& set, const AudioFunctionRequest& request);

    DESCAS10FORMAT_I* inFormat_ = nullptr;
    DESCAS10FORMAT_I* outFormat_ = nullptr;
    DESCAC10INTERFACE* control_ = nullptr;
    DESCINTERFACE* outAlternate0_ = nullptr;
    DESCAS10INTERFACE* outAlternate1_ = nullptr;
    DESCINTERFACE* inAlternate0_ = nullptr;
    DESCAS10INTERFACE* inAlternate1_ = nullptr;
};

// Bytes of one isochronous packet: the samples of one frame at the rate plus a margin, times
// the bytes of one sample frame.
uint32_t IsochronousPacketSize(uint32_t highestRate, uint32_t bytesPerFrame, bool highSpeed);

} // namespace qor::portscribe
