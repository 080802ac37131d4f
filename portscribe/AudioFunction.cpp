/*
 * Makes the feature units on demand and sets the controls the options ask for. A unit goes between
 * two terminals that are already connected: it takes the input terminal as its source, and the
 * output terminal is then pointed at it.
 */
#include "portscribe/AudioFunction.h"

namespace qor::portscribe {

DESCFEATUREUNIT* USBAUDIOSTREAMINGNODE::InputFeatureUnit() {
    if (inputFeatureUnit_ == nullptr && lineInput_ != nullptr) {
        inputFeatureUnit_ = MakeFeatureUnit(*lineInput_, false);
        USBDESC::AddSibling(ControlInterface()->Header(), inputFeatureUnit_);
        streamingOutput_->ConnectSource(*inputFeatureUnit_);
    }
    return inputFeatureUnit_;
}

DESCFEATUREUNIT* USBAUDIOSTREAMINGNODE::OutputFeatureUnit() {
    if (outputFeatureUnit_ == nullptr && streamingInput_ != nullptr) {
        outputFeatureUnit_ = MakeFeatureUnit(*streamingInput_, true);
        USBDESC::AddSibling(ControlInterface()->Header(), outputFeatureUnit_);
        speaker_->ConnectSource(*outputFeatureUnit_);
    }
    return outputFeatureUnit_;
}

void ApplyFeatureOptions(const FeatureOptions& options, USBAUDIOSTREAMINGNODE& function) {
    constexpr uint32_t Mute = 1;
    constexpr uint32_t Volume = 2;
    constexpr uint32_t Bass = 3;
    constexpr uint32_t Treble = 5;
    // The call makes the input unit even without inMute, and before the output unit, so it
    // registers for its id first.
    if (DESCFEATUREUNIT* input = function.InputFeatureUnit(); input != nullptr && options.inMute)
        input->AddControl(0, Mute);
    DESCFEATUREUNIT* output = function.OutputFeatureUnit();
    if (output == nullptr)
        return;
    if (options.outMute)
        output->AddControl(0, Mute);
    if (options.outTone) {
        output->AddControl(0, Bass);
        output->AddControl(0, Treble);
    }
    if (options.outVolume) {
        // Volume goes on each channel from 1 up, not on the master channel 0; a stereo path gets
        // it on 1 and 2.
        for (uint32_t channel = 1; channel <= output->ChannelCount(); ++channel)
            output->AddControl(channel, Volume);
    }
}

} // namespace qor::portscribe
