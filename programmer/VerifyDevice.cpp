// Checking the chosen target against the loaded image, part by part as programming wrote it
// (on the B7x0: embedded flash, low window, high window). The first part that differs ends the
// check with its own result line; "Verify Success" comes only when every part matched.
#include "common/ChipClasses.h"
#include "programmer/EmbeddedFlash.h"
#include "programmer/FlashDriverIf.h"
#include "programmer/ProgrammingRun.h"

#include <algorithm>

namespace qor {
namespace {

namespace T = ProgrammingTarget;

} // namespace

bool FlashDriverSet::VerifyDevice(FlashDriverIf& context, std::string& error) {
    if (image_.Length() == 0) {
        error += "No file selected";
        return false;
    }
    if (!CheckProgrammingTarget(context, error, "Verify in progress", true))
        return false;
    Run run{context, target_, context.Window().Address(), imageEnd_};
    const size_t savedStart = imageStart_;
    context.SetStepRange(0, static_cast<int>(Remaining()));
    bool started = true;
    if (target_ == T::ExternalRam) {
        context.SetKind(FlashMemory::ExternalRam);
        run.ok = context.VerifyExternalRam(Words());
    } else if (context.Family() < FamilyCodeB6xx) {
        if (target_ == T::Serial) {
            context.SetKind(FlashMemory::Serial);
            run.ok = serial_.Verify(context, Range());
        } else {
            context.SetKind(FlashMemory::Parallel);
            context.Window().Select(run.start);
            run.ok = parallel_.Verify(context, Words());
        }
    } else {
        started = VerifyTarget(run, error);
    }
    if (started && run.ok)
        context.SetResult(FlashStatus::VerifySuccess);
    imageStart_ = savedStart;
    imageEnd_ = run.fullEnd;
    context.SetStep(0);
    context.ShowStatus("");
    return started;
}

bool FlashDriverSet::VerifySplit(Run& run) {
    FlashDriverIf& c = run.context;
    c.SetResult(FlashStatus::Verifying);
    if (run.target != T::Parallel && c.Window().Address() < EmbeddedFlashEnd) {
        const uint32_t n = std::min(Remaining(), EmbeddedFlashEnd - run.start);
        imageEnd_ = imageStart_ + n;
        c.SetKind(FlashMemory::Embedded);
        if (!VerifyEmbeddedFlash(c, Words()))
            return false;
        imageStart_ += n;
        run.start += n;
        c.Window().Select(run.start);
    }
    imageEnd_ = run.fullEnd;
    if (run.start >= LowWindowEnd || Remaining() == 0)
        return true;
    c.SetResult(FlashStatus::Verifying);
    const uint32_t m = std::min(Remaining(), LowWindowEnd - run.start);
    imageEnd_ = imageStart_ + m;
    c.Window().Select(run.start);
    bool ok = true;
    if (run.target == T::EmbeddedParallel || run.target == T::Parallel) {
        c.SetKind(FlashMemory::Parallel);
        ok = parallel_.Verify(c, Words());
    } else if (run.target == T::EmbeddedSerial) {
        c.Window().Select(0);
        c.SetKind(FlashMemory::Serial);
        ok = serial_.Verify(c, Range());
        run.start = 0;
    } else {
        c.SetKind(FlashMemory::ExternalRam);
        ok = c.VerifyExternalRam(Words());
    }
    imageStart_ += m;
    run.start += m;
    imageEnd_ = run.fullEnd;
    return ok;
}

bool FlashDriverSet::VerifyTarget(Run& run, std::string& error) {
    FlashDriverIf& c = run.context;
    if ((run.target == T::EmbeddedParallel || run.target == T::Parallel) && !parallel_.Configured()) {
        error += "No Parallel Flash Driver Loaded";
        return false;
    }
    if ((run.target == T::EmbeddedSerial || run.target == T::Serial) && !serial_.Configured()) {
        error += "No Serial Flash Driver Loaded";
        return false;
    }
    if (run.target == T::Nand && run.start != 0) {
        error += "This driver is restricted to program Block0";
        return false;
    }
    if (c.Family() == FamilyCodeB7x0 && run.target >= T::EmbeddedParallel && run.target <= T::Parallel) {
        run.ok = VerifySplit(run);
        if (!run.ok)
            return true;
    }
    if (Remaining() > 0)
        VerifyRest(run);
    return true;
}

void FlashDriverSet::VerifyRest(Run& run) {
    FlashDriverIf& c = run.context;
    c.SetResult(FlashStatus::Verifying);
    c.Window().Select(run.start);
    switch (run.target) {
    case T::EmbeddedOnly:
        c.SetKind(FlashMemory::Embedded);
        run.ok = VerifyEmbeddedFlash(c, Words());
        break;
    case T::EmbeddedParallel:
    case T::Parallel:
        c.SetKind(FlashMemory::Parallel);
        run.ok = parallel_.Verify(c, Words());
        break;
    case T::EmbeddedSerial:
    case T::Serial:
        c.SetKind(FlashMemory::Serial);
        run.ok = serial_.Verify(c, Range());
        break;
    case T::EmbeddedRam:
        c.SetKind(FlashMemory::ExternalRam);
        run.ok = c.VerifyExternalRam(Words());
        break;
    case T::Qspi:
        c.SetKind(qspi_.Dual() ? FlashMemory::DualQspi : FlashMemory::Qspi);
        run.ok = qspi_.Verify(c, Range());
        break;
    case T::MpQspi:
        c.SetKind(FlashMemory::Qspi);
        run.ok = mpQspi_.Verify(c, Range());
        break;
    case T::Nand:
        c.SetKind(FlashMemory::Nand);
        run.ok = nand_.Verify(c, Words());
        break;
    default:
        break;
    }
}

} // namespace qor
