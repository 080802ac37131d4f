// Programming the chosen target with the loaded image. On the B7x0 one image may cover three
// memories: the words below 0x4000 go to the embedded flash, the rest through the low and then
// the high external window; both windows are erased before the first external word is
// programmed. A step that fails ends the operation with its own result line, so a failure is
// never followed by a success line.
#include "common/ChipClasses.h"
#include "debug/link/MSComm.h"
#include "programmer/EmbeddedFlash.h"
#include "programmer/FlashDriverIf.h"
#include "programmer/ProgrammingRun.h"

#include <algorithm>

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

bool WritesParallel(int target) {
    return target == T::EmbeddedParallel || target == T::Parallel;
}

bool WritesSerial(int target) {
    return target == T::EmbeddedSerial || target == T::Serial;
}

} // namespace

bool FlashDriverSet::ProgramDevice(FlashDriverIf& context, std::string& error) {
    if (image_.Length() == 0) {
        error += "No file selected";
        return false;
    }
    if (!CheckProgrammingTarget(context, error, "Programming in progress", true))
        return false;
    Run run{context, target_, context.Window().Address(), imageEnd_};
    const size_t savedStart = imageStart_;
    context.SetStepRange(0, static_cast<int>(Remaining()));
    bool started = true;
    if (target_ == T::ExternalRam) {
        context.SetKind(FlashMemory::ExternalRam);
        if (context.WriteExternalRam(Words()))
            context.SetResult(FlashStatus::ProgramNotVerified);
    } else if (context.Family() < FamilyCodeB6xx) {
        ProgramOnQoraFamilies(run);
    } else {
        started = ProgramTarget(run, error);
    }
    imageStart_ = savedStart;
    imageEnd_ = run.fullEnd;
    context.SetStep(0);
    context.ShowStatus("");
    return started;
}

bool FlashDriverSet::ProgramOnQoraFamilies(Run& run) {
    FlashDriverIf& c = run.context;
    if (run.target == T::Serial) {
        c.SetKind(FlashMemory::Serial);
        return serial_.Program(c, Range());
    }
    c.SetResult(FlashStatus::Erasing);
    c.SetKind(FlashMemory::Parallel);
    if (!parallel_.EraseRange(c, Remaining()))
        return false;
    c.SetResult(FlashStatus::Programming);
    c.Window().Select(run.start);
    c.SetStep(0);
    return parallel_.Program(c, Words());
}

bool FlashDriverSet::ProgramSplit(Run& run) {
    FlashDriverIf& c = run.context;
    c.SetResult(FlashStatus::Programming);
    if (run.target != T::Parallel && run.start < EmbeddedFlashEnd) {
        const uint32_t n = std::min(Remaining(), EmbeddedFlashEnd - run.start);
        imageEnd_ = imageStart_ + n;
        c.SetKind(FlashMemory::Embedded);
        // The embedded part failing ends the operation: what follows would report success
        // over an image whose start is not in the chip.
        if (!ProgramEmbeddedFlash(c, Words()))
            return false;
        imageStart_ += n;
        run.start += n;
        c.Window().Select(run.start);
    }
    imageEnd_ = run.fullEnd;
    if (run.start >= LowWindowEnd || Remaining() == 0)
        return true;
    c.SetResult(FlashStatus::Programming);
    const uint32_t m = std::min(Remaining(), LowWindowEnd - run.start);
    imageEnd_ = imageStart_ + m;
    c.Window().Select(run.start);
    bool ok = true;
    if (WritesParallel(run.target)) {
        const int position = c.StepPosition();
        c.SetKind(FlashMemory::Parallel);
        c.SetResult(FlashStatus::Erasing);
        ok = parallel_.EraseRange(c, m);
        if (ok && run.fullEnd > imageEnd_) {
            // The high window is erased now too, so no word is programmed before every word
            // the image needs is erased.
            c.Window().Select(run.start + m);
            ok = parallel_.EraseRange(c, static_cast<uint32_t>(run.fullEnd - imageEnd_));
            run.erasedAhead = ok;
        }
        c.Window().Select(run.start);
        c.SetStep(position);
        if (ok) {
            c.SetResult(FlashStatus::Programming);
            ok = parallel_.Program(c, Words());
        }
    } else if (run.target == T::EmbeddedSerial) {
        c.Window().Select(0);
        c.SetKind(FlashMemory::Serial);
        ok = serial_.Program(c, Range());
        run.start = 0;
    } else {
        c.SetKind(FlashMemory::ExternalRam);
        ok = c.WriteExternalRam(Words());
    }
    imageStart_ += m;
    run.start += m;
    imageEnd_ = run.fullEnd;
    return ok;
}

bool FlashDriverSet::ProgramTarget(Run& run, std::string& error) {
    FlashDriverIf& c = run.context;
    MSComm& link = c.Link();
    if (WritesParallel(run.target) && !parallel_.Configured()) {
        error += "No Parallel Flash Driver Loaded";
        return false;
    }
    if (WritesSerial(run.target) && !serial_.Configured()) {
        error += "No Serial Flash Driver Loaded";
        return false;
    }
    if (run.target == T::Nand) {
        if (nand_.BlockWords() < Remaining()) {
            error += "Image does not fit into Block0";
            return false;
        }
        if (run.start != 0) {
            error += "This driver is restricted to program Block0";
            return false;
        }
    }
    const bool b7x0 = c.Family() == FamilyCodeB7x0;
    const bool configure = b7x0 && run.start == 0 && WritesEmbedded(run.target) && Remaining() >= 4 &&
                           image_.WordAt(static_cast<uint32_t>(imageStart_ + 2)) == ConfigurationSignature;
    if (configure) {
        const uint16_t word = image_.WordAt(static_cast<uint32_t>(imageStart_ + 3));
        run.securityBit = (word & SecurityRequest) != 0;
        // The bit locks the chip's memory for good: nothing is written unless the user agrees.
        if (run.securityBit && c.ShowMessage(SecurityQuestion, "Security Bit", FlashBox::YesNo) != FlashBox::IdYes) {
            error += "Programming cancelled: the image asks for the read-out security bit";
            return false;
        }
        if (!link.WriteConfigWords(word & 1, (word >> 1) & 1, (word >> 8) & 1, (word >> 5) & 7, (word >> 2) & 7)) {
            c.SetKind(FlashMemory::Embedded);
            c.ReportText("Configuration words could not be written");
            return true;
        }
    }
    if (b7x0 && run.target >= T::EmbeddedParallel && run.target <= T::Parallel) {
        run.ok = ProgramSplit(run);
        if (!run.ok)
            return true;
    }
    if (Remaining() > 0)
        ProgramRest(run);
    if (run.ok && (run.target == T::EmbeddedRam || run.target == T::ExternalRam)) {
        c.SetKind(FlashMemory::ExternalRam);
        c.SetResult(FlashStatus::ProgramNotVerified);
    }
    if (run.ok && run.securityBit) {
        if (link.SetSecurityBit(true))
            c.ReportText(SecurityBitOnText);
        else
            c.ReportText("Programming completed, security bit could NOT be set");
    }
    return true;
}

void FlashDriverSet::ProgramRest(Run& run) {
    FlashDriverIf& c = run.context;
    c.SetResult(FlashStatus::Programming);
    c.Window().Select(run.start);
    switch (run.target) {
    case T::EmbeddedOnly:
        c.SetKind(FlashMemory::Embedded);
        run.ok = ProgramEmbeddedFlash(c, Words());
        break;
    case T::EmbeddedParallel:
    case T::Parallel:
        c.SetKind(FlashMemory::Parallel);
        run.ok = run.erasedAhead || parallel_.EraseRange(c, Remaining());
        if (run.ok) {
            c.Window().Select(run.start);
            c.SetResult(FlashStatus::Programming);
            c.SetStep(0);
            run.ok = parallel_.Program(c, Words());
        }
        break;
    case T::EmbeddedSerial:
    case T::Serial:
        c.SetKind(FlashMemory::Serial);
        run.ok = serial_.Program(c, Range());
        break;
    case T::EmbeddedRam:
        c.SetKind(FlashMemory::ExternalRam);
        run.ok = c.WriteExternalRam(Words());
        break;
    case T::Qspi:
    case T::MpQspi: {
        FlashDriverQSPI& driver = run.target == T::Qspi ? qspi_ : mpQspi_;
        c.SetKind(run.target == T::Qspi && driver.Dual() ? FlashMemory::DualQspi : FlashMemory::Qspi);
        run.ok = run.erasedAhead || driver.EraseRange(c, Remaining());
        if (run.ok) {
            c.Window().Select(run.start);
            c.SetResult(FlashStatus::Programming);
            c.SetStep(0);
            run.ok = driver.Program(c, Range());
        }
        break;
    }
    case T::Nand:
        c.SetKind(FlashMemory::Nand);
        run.ok = nand_.Program(c, Words());
        break;
    default:
        break;
    }
}

} // namespace qor
