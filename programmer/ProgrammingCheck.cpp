// The checks every programming operation starts with: a known target, an image that fits, a
// driver that is ready, and a board and chip that match the project's chip family.
#include "common/ChipClasses.h"
#include "debug/link/MSComm.h"
#include "programmer/FlashDriverIf.h"
#include "programmer/FlashDriverSet.h"
#include "programmer/ProgrammingRun.h"

#include <algorithm>

namespace qor {
namespace {

bool InterfaceFits(int family, int kind) {
    if (family == FamilyCodeA42x)
        return kind == MSComm::InterfaceModemLines || kind == MSComm::InterfaceUsb2;
    return kind == MSComm::InterfaceLegacySerial || kind == MSComm::InterfaceUsb3 || kind == MSComm::InterfaceQorcBoard;
}

// The chip at the other end of the link belongs to the project's family. Nothing is written to
// a memory before this holds.
bool CheckFamily(FlashDriverIf& context, std::string& error) {
    const int family = context.Family();
    if (!InterfaceFits(family, context.Link().InterfaceKind())) {
        error += family == FamilyCodeA42x   ? "Not connected to a QORAxxx"
                 : family == FamilyCodeA43x ? "Not connected to a QORA43x"
                                            : "Not connected to a QORBxxx";
        return false;
    }
    if (family != FamilyCodeB6xx && family != FamilyCodeB7x0)
        return true;
    // I/O 24 reads zero on the B6xx chips only.
    const uint32_t reg24 = context.Link().ReadIo(24);
    if (family == FamilyCodeB6xx && reg24 != 0) {
        error += "Connected CPU is no B6xx!";
        return false;
    }
    if (family == FamilyCodeB7x0 && reg24 == 0) {
        error += "Connected CPU is no B7x0!";
        return false;
    }
    return true;
}

// Whether `words` words from device address `start` stay inside a device of `size` words that
// repeats every `size` words: past its end the address lines wrap and the image's tail would
// land on its own start.
bool FitsDevice(uint64_t start, uint64_t words, uint64_t size) {
    return size != 0 && start % size + words <= size;
}

} // namespace

// The image against the memory the chosen target writes, once the drivers know their devices and
// before anything is erased or written.
bool FlashDriverSet::CheckImageFits(FlashDriverIf& context, std::string& error) const {
    namespace T = ProgrammingTarget;
    const uint64_t start = context.Window().Address();
    const uint64_t words = Remaining();
    const bool b7x0 = context.Family() == FamilyCodeB7x0;
    // On the B7x0 the embedded flash takes the words below 0x4000 first.
    const uint64_t embedded =
        b7x0 && start < EmbeddedFlashEnd ? std::min<uint64_t>(words, EmbeddedFlashEnd - start) : 0;
    switch (target_) {
    case T::EmbeddedParallel:
    case T::Parallel: {
        const uint64_t external = target_ == T::EmbeddedParallel ? words - embedded : words;
        if (external > 0 && !FitsDevice(start + (words - external), external, parallel_.GetDeviceSize())) {
            error += "Image too big for selected parallel Flash!";
            return false;
        }
        return true;
    }
    case T::EmbeddedSerial:
        // The words after the embedded part go to the serial flash from its start.
        if (words - embedded > serial_.GetDeviceSize()) {
            error += "Image too big for selected serial Flash!";
            return false;
        }
        return true;
    case T::Qspi:
    case T::MpQspi: {
        // The port's own address: target 9 carries the port in the high bits.
        const FlashDriverQSPI& driver = target_ == T::Qspi ? qspi_ : mpQspi_;
        if ((start & QspiDeviceAddressMask) + words > driver.DeviceWords()) {
            error += "Image too big for selected QSPI Flash!";
            return false;
        }
        return true;
    }
    default:
        return true;
    }
}

bool FlashDriverSet::CheckProgrammingTarget(FlashDriverIf& context, std::string& error, const char* progressText,
                                            bool checkSize) {
    namespace T = ProgrammingTarget;
    if (target_ < 1 || target_ > T::Last) {
        error += "Invalid Programming Target!";
        return false;
    }
    // The words from the start address on must fit the memory: an image that runs past the end
    // would wrap round onto its own start.
    const uint64_t start = static_cast<uint32_t>(context.GetStartAddress());
    const uint64_t end = start + Remaining();
    if (checkSize && target_ == T::EmbeddedOnly && end > context.Profile().GetInternalFlashSize()) {
        error += "Image too big for internal Flash!";
        return false;
    }
    if (target_ == T::Serial) {
        if (!serial_.Configured()) {
            error += "No Serial Driver selected!";
            return false;
        }
        if (checkSize && end > serial_.GetDeviceSize()) {
            error += "Image too big for selected serial Flash!";
            return false;
        }
    }
    if (!context.ConnectTarget())
        return false;
    context.Window().Attach(context);
    context.Window().Select(static_cast<uint32_t>(context.GetStartAddress()));
    imageStart_ = static_cast<size_t>(context.QueryOffset());
    // The family check comes before any driver talks to a device: on the wrong chip the
    // identification and the driver upload would already write to it.
    if (!CheckFamily(context, error))
        return false;
    bool ready = true;
    switch (target_) {
    case T::Qspi:
        ready = qspi_.CheckDevice(context, error);
        break;
    case T::MpQspi:
        ready = mpQspi_.CheckDevice(context, error);
        break;
    case T::Nand:
        if (!nand_.Detected() && !nand_.Detect(context, error)) {
            error += "NAND Device not detected!";
            ready = false;
        }
        break;
    case T::EmbeddedParallel:
    case T::Parallel:
        ready = parallel_.Prepare(context, error);
        break;
    default:
        break;
    }
    if (!ready || (checkSize && !CheckImageFits(context, error)))
        return false;
    if (progressText)
        context.ReportText(progressText);
    return true;
}

} // namespace qor
