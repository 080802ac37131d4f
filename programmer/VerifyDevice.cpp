// Checking the chosen target against the loaded image, part by part as programming wrote it;
// "Verify Success" comes only when every part matched.
#include "programmer/ProgrammingRun.h"

namespace qor {

bool FlashDriverSet::VerifyDevice(FlashDriverIf& context, std::string& error) {
    return PassImage(context, error, ImageOperation::Verify);
}

} // namespace qor
