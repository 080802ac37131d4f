// The audio class 2.0 function of the high-speed configuration: one internal clock behind a
// selector, terminals that name their channels, one format shared by both directions.
#pragma once
#include "portscribe/Audio20Descriptors.h"
#include "portscribe/AudioFunction.h"

namespace qor::portscribe {

class USBAUDIOSTREAMING20NODE : public USBAUDIOSTREAMINGNODE {
public:
    // Builds the whole function into the configuration.
    USBAUDIOSTREAMING20NODE(DESCCONFIG& config, const AudioFunctionRequest& request);

    DESCAC20INTERFACE* ControlInterface() const override { return control_; }

    const DESCAS20CLOCKSELECTOR* ClockSelector() const { return clockSelector_; }

private:
    DESCFEATUREUNIT* MakeFeatureUnit(const DESCACENTITY& source, bool outputSide) override;
    // The names as consecutive string entries; the index of the first, or 0 without channels.
    uint8_t RegisterNames(std::span<const ConfigText> names, uint32_t channels);
    void BuildOutPath(DescriptorSet& set, const AudioFunctionRequest& request);
    void BuildInPath(DescriptorSet& set, const AudioFunctionRequest& request);
    void AddOutEndpoints(DescriptorSet& set, const AudioFunctionRequest& request);

    DESCAC20INTERFACE* control_ = nullptr;
    DESCAS20CLOCKSELECTOR* clockSelector_ = nullptr;
    DESCAS20FORMAT_I* format_ = nullptr;
    DESCAS20INTERFACE* outAlternate1_ = nullptr;
    DESCAS20INTERFACE* inAlternate1_ = nullptr;
};

} // namespace qor::portscribe
