// One pass of the loaded image over the chosen target, shared by programming and verifying. On
// the B7x0 one image may cover three memories: the words below 0x4000 are the embedded flash,
// the rest goes through the low and then the high external window. The operation decides what
// each memory gets: programming erases where the memory needs it (both windows before the first
// external word) and writes; verifying reads back. A part that fails ends the pass with its own
// result line, so a failure is never followed by a success line.
#include "common/ChipClasses.h"
#include "programmer/EmbeddedFlash.h"
#include "programmer/FlashDriverIf.h"
#include "programmer/ProgrammingRun.h"

#include <algorithm>

namespace qor {
namespace {

namespace T = ProgrammingTarget;

bool WritesParallel(int target) {
    return target == T::EmbeddedParallel || target == T::Parallel;
}

bool WritesSerial(int target) {
    return target == T::EmbeddedSerial || target == T::Serial;
}

} // namespace

bool FlashDriverSet::PassImage(FlashDriverIf& context, std::string& error, ImageOperation operation) {
    if (image_.Length() == 0) {
        error += "No file selected";
        return false;
    }
    const bool programs = operation == ImageOperation::Program;
    if (!CheckProgrammingTarget(context, error, programs ? "Programming in progress" : "Verify in progress", true))
        return false;
    Run run{context, operation, target_, context.Window().Address(), imageEnd_};
    const size_t savedStart = imageStart_;
    context.SetStepRange(0, static_cast<int>(Remaining()));
    bool started = true;
    if (target_ == T::ExternalRam) {
        run.ok = PassExternalRam(run);
        if (run.ok && programs)
            context.SetResult(FlashStatus::ProgramNotVerified);
    } else if (context.Family() < FamilyCodeB6xx) {
        run.ok = PassQoraFamilies(run);
    } else {
        started = PassTarget(run, error);
    }
    if (started && run.ok && !programs)
        context.SetResult(FlashStatus::VerifySuccess);
    imageStart_ = savedStart;
    imageEnd_ = run.fullEnd;
    context.SetStep(0);
    context.ShowStatus("");
    return started;
}

bool FlashDriverSet::PassQoraFamilies(Run& run) {
    FlashDriverIf& c = run.context;
    if (run.target == T::Serial)
        return PassSerial(run);
    if (run.Programs())
        c.SetResult(FlashStatus::Erasing);
    c.Window().Select(run.start);
    return PassParallel(run);
}

bool FlashDriverSet::PassTarget(Run& run, std::string& error) {
    FlashDriverIf& c = run.context;
    if (WritesParallel(run.target) && !parallel_.Configured()) {
        error += "No Parallel Flash Driver Loaded";
        return false;
    }
    if (WritesSerial(run.target) && !serial_.Configured()) {
        error += "No Serial Flash Driver Loaded";
        return false;
    }
    if (run.target == T::Nand) {
        if (run.Programs() && nand_.BlockWords() < Remaining()) {
            error += "Image does not fit into Block0";
            return false;
        }
        if (run.start != 0) {
            error += "This driver is restricted to program Block0";
            return false;
        }
    }
    if (run.Programs() && !ConfigureChip(run, error))
        return false;
    if (!run.ok)
        return true;
    if (c.Family() == FamilyCodeB7x0 && run.target >= T::EmbeddedParallel && run.target <= T::Parallel) {
        run.ok = PassSplit(run);
        if (!run.ok)
            return true;
    }
    if (Remaining() > 0)
        PassRest(run);
    if (run.Programs())
        FinishProgramming(run);
    return true;
}

bool FlashDriverSet::PassSplit(Run& run) {
    FlashDriverIf& c = run.context;
    c.SetResult(run.Phase());
    if (run.target != T::Parallel && run.start < EmbeddedFlashEnd) {
        const uint32_t n = std::min(Remaining(), EmbeddedFlashEnd - run.start);
        imageEnd_ = imageStart_ + n;
        // The embedded part failing ends the operation: what follows would report success
        // over an image whose start is not in the chip.
        if (!PassEmbedded(run))
            return false;
        imageStart_ += n;
        run.start += n;
        c.Window().Select(run.start);
    }
    imageEnd_ = run.fullEnd;
    if (run.start >= LowWindowEnd || Remaining() == 0)
        return true;
    c.SetResult(run.Phase());
    const uint32_t m = std::min(Remaining(), LowWindowEnd - run.start);
    imageEnd_ = imageStart_ + m;
    c.Window().Select(run.start);
    bool ok = true;
    if (WritesParallel(run.target)) {
        ok = PassLowWindowParallel(run, m);
    } else if (run.target == T::EmbeddedSerial) {
        c.Window().Select(0);
        ok = PassSerial(run);
        run.start = 0;
    } else {
        ok = PassExternalRam(run);
    }
    imageStart_ += m;
    run.start += m;
    imageEnd_ = run.fullEnd;
    return ok;
}

void FlashDriverSet::PassRest(Run& run) {
    FlashDriverIf& c = run.context;
    c.SetResult(run.Phase());
    c.Window().Select(run.start);
    switch (run.target) {
    case T::EmbeddedOnly:
        run.ok = PassEmbedded(run);
        break;
    case T::EmbeddedParallel:
    case T::Parallel:
        run.ok = PassParallel(run);
        break;
    case T::EmbeddedSerial:
    case T::Serial:
        run.ok = PassSerial(run);
        break;
    case T::EmbeddedRam:
        run.ok = PassExternalRam(run);
        break;
    case T::Qspi:
        run.ok = PassQspi(run, qspi_);
        break;
    case T::MpQspi:
        run.ok = PassQspi(run, mpQspi_);
        break;
    case T::Nand:
        run.context.SetKind(FlashMemory::Nand);
        run.ok = run.Programs() ? nand_.Program(c, Words()) : nand_.Verify(c, Words());
        break;
    default:
        break;
    }
}

bool FlashDriverSet::PassEmbedded(Run& run) {
    run.context.SetKind(FlashMemory::Embedded);
    return run.Programs() ? ProgramEmbeddedFlash(run.context, Words()) : VerifyEmbeddedFlash(run.context, Words());
}

bool FlashDriverSet::PassSerial(Run& run) {
    run.context.SetKind(FlashMemory::Serial);
    return run.Programs() ? serial_.Program(run.context, Range()) : serial_.Verify(run.context, Range());
}

bool FlashDriverSet::PassExternalRam(Run& run) {
    run.context.SetKind(FlashMemory::ExternalRam);
    return run.Programs() ? run.context.WriteExternalRam(Words()) : run.context.VerifyExternalRam(Words());
}

// A memory erased before it is written (unless the split erased it already), from run.start.
template <typename Driver, typename Part>
bool FlashDriverSet::PassErasable(Run& run, int kind, Driver& driver, Part part) {
    FlashDriverIf& c = run.context;
    c.SetKind(kind);
    if (!run.Programs())
        return driver.Verify(c, part);
    if (!run.erasedAhead && !driver.EraseRange(c, Remaining()))
        return false;
    c.Window().Select(run.start);
    c.SetResult(FlashStatus::Programming);
    c.SetStep(0);
    return driver.Program(c, part);
}

bool FlashDriverSet::PassParallel(Run& run) {
    return PassErasable(run, FlashMemory::Parallel, parallel_, Words());
}

bool FlashDriverSet::PassLowWindowParallel(Run& run, uint32_t words) {
    FlashDriverIf& c = run.context;
    const int position = c.StepPosition();
    c.SetKind(FlashMemory::Parallel);
    if (!run.Programs())
        return parallel_.Verify(c, Words());
    c.SetResult(FlashStatus::Erasing);
    bool ok = parallel_.EraseRange(c, words);
    if (ok && run.fullEnd > imageEnd_) {
        // The high window is erased now too, so no word is programmed before every word the
        // image needs is erased.
        c.Window().Select(run.start + words);
        ok = parallel_.EraseRange(c, static_cast<uint32_t>(run.fullEnd - imageEnd_));
        run.erasedAhead = ok;
    }
    c.Window().Select(run.start);
    c.SetStep(position);
    if (!ok)
        return false;
    c.SetResult(FlashStatus::Programming);
    return parallel_.Program(c, Words());
}

bool FlashDriverSet::PassQspi(Run& run, FlashDriverQSPI& driver) {
    const bool dual = run.target == T::Qspi && driver.Dual();
    return PassErasable(run, dual ? FlashMemory::DualQspi : FlashMemory::Qspi, driver, Range());
}

} // namespace qor
