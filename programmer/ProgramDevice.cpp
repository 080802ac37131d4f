// Programming the chosen target with the loaded image (the pass itself is ImagePass.cpp), and
// what only programming does: on the B7x0 an image that carries the configuration signature
// writes the chip's configuration words first and may ask for the read-out security bit, which
// is set once every word is written.
#include "common/ChipClasses.h"
#include "debug/link/MSComm.h"
#include "programmer/FlashDriverIf.h"
#include "programmer/ProgrammingRun.h"

namespace qor {
namespace {

namespace T = ProgrammingTarget;

constexpr uint16_t ConfigurationSignature = 0xB7F0;
constexpr uint16_t SecurityRequest = 0x8000;

constexpr const char* SecurityQuestion =
    "The image asks for the read-out security bit.\r\nOnce it is set, the chip's memory can never be read "
    "out again.\r\n\r\nProgram with the security bit?";

bool WritesEmbedded(int target) {
    return target >= T::EmbeddedOnly && target <= T::EmbeddedRam;
}

} // namespace

bool FlashDriverSet::ProgramDevice(FlashDriverIf& context, std::string& error) {
    return PassImage(context, error, ImageOperation::Program);
}

bool FlashDriverSet::ConfigureChip(Run& run, std::string& error) {
    FlashDriverIf& c = run.context;
    const bool configure = c.Family() == FamilyCodeB7x0 && run.start == 0 && WritesEmbedded(run.target) &&
                           Remaining() >= 4 &&
                           image_.WordAt(static_cast<uint32_t>(imageStart_ + 2)) == ConfigurationSignature;
    if (!configure)
        return true;
    const uint16_t word = image_.WordAt(static_cast<uint32_t>(imageStart_ + 3));
    run.securityBit = (word & SecurityRequest) != 0;
    // The bit locks the chip's memory for good: nothing is written unless the user agrees.
    if (run.securityBit && c.ShowMessage(SecurityQuestion, FlashBox::SecurityBitCaption,
                                         FlashBox::YesNo | FlashBox::Permanent) != FlashBox::IdYes) {
        error += "Programming cancelled: the image asks for the read-out security bit";
        return false;
    }
    if (!c.Link().Flash().WriteConfigWords(word & 1, (word >> 1) & 1, (word >> 8) & 1, (word >> 5) & 7,
                                           (word >> 2) & 7)) {
        c.SetKind(FlashMemory::Embedded);
        c.ReportText("Configuration words could not be written");
        run.ok = false;
    }
    return true;
}

void FlashDriverSet::FinishProgramming(Run& run) {
    FlashDriverIf& c = run.context;
    if (!run.ok)
        return;
    if (run.target == T::EmbeddedRam || run.target == T::ExternalRam) {
        c.SetKind(FlashMemory::ExternalRam);
        c.SetResult(FlashStatus::ProgramNotVerified);
    }
    if (run.securityBit) {
        if (c.Link().Flash().SetSecurityBit(true))
            c.ReportText(SecurityBitOnText);
        else
            c.ReportText("Programming completed, security bit could NOT be set");
    }
}

} // namespace qor
