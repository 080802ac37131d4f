// The check of the embedded image, over the build's firmware-image check: a missing or invalid
// image is reported in message boxes (or not at all when quiet) and gives no header values.
#pragma once
#include "platform/Prompt.h"
#include "project/ProjectServices.h"

namespace qor {

class FirmwareImageCheck : public ImageCheckIf {
public:
    explicit FirmwareImageCheck(PromptIf& prompt) : prompt_(prompt) {}
    std::array<int32_t, 4> ReadImageHeader(const std::string& path, const TargetProfile& profile, bool quiet) override;

private:
    PromptIf& prompt_;
};

} // namespace qor
