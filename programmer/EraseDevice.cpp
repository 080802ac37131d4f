// Erasing and blank-checking the chosen target. Targets without an erase or a blank check say
// so in their result line instead of ending with a success line for work never done.
#include "programmer/FlashDriverIf.h"
#include "programmer/FlashDriverSet.h"

namespace qor {
namespace {

namespace T = ProgrammingTarget;

// Ends an operation: the step bar back to 0 and the status text cleared.
void Finish(FlashDriverIf& context) {
    context.SetStep(0);
    context.ShowStatus("");
}

// A refusal of a started operation: shown, the result line back to "Ready".
bool Refuse(FlashDriverIf& context, const char* text) {
    context.ShowMessage(text, "Flash Programmer", FlashBox::Ok);
    context.SetResult(FlashStatus::Ready);
    Finish(context);
    return false;
}

bool CheckOrShow(FlashDriverSet& set, FlashDriverIf& context) {
    std::string error;
    if (set.CheckProgrammingTarget(context, error, nullptr, false))
        return true;
    if (!error.empty())
        context.ShowMessage(error, "Flash Programmer", FlashBox::Ok);
    return false;
}

} // namespace

bool FlashDriverSet::BlankCheckDevice(FlashDriverIf& context) {
    return WholeDevice(context, false);
}

bool FlashDriverSet::EraseDevice(FlashDriverIf& context) {
    if (target_ == T::ExternalRam) {
        context.ShowMessage("Can't erase external RAM", "Flash Programmer", FlashBox::Ok);
        return false;
    }
    return WholeDevice(context, true);
}

bool FlashDriverSet::WholeDevice(FlashDriverIf& context, bool erase) {
    if (!CheckOrShow(*this, context))
        return false;
    context.SetResult(erase ? FlashStatus::Erasing : FlashStatus::BlankChecking);
    bool ok = false;
    switch (target_) {
    case T::EmbeddedParallel:
    case T::Parallel:
        // The parallel erase reports a missing device itself.
        if (!erase && !parallel_.Configured())
            return Refuse(context, "No Parallel Flash Driver Loaded");
        context.SetKind(FlashMemory::Parallel);
        ok = erase ? parallel_.EraseAll(context) : parallel_.BlankCheck(context);
        break;
    case T::EmbeddedSerial:
    case T::Serial:
        if (!serial_.Configured())
            return Refuse(context, "No Serial Flash Driver Loaded");
        context.SetKind(FlashMemory::Serial);
        ok = erase ? serial_.Erase(context) : serial_.BlankCheck(context);
        break;
    case T::Qspi:
    case T::MpQspi: {
        FlashDriverQSPI& driver = target_ == T::Qspi ? qspi_ : mpQspi_;
        if (!driver.Configured())
            return Refuse(context, "No QSPI Flash Driver Loaded");
        context.SetKind(target_ == T::Qspi && driver.Dual() ? FlashMemory::DualQspi : FlashMemory::Qspi);
        ok = erase ? driver.EraseAll(context) : driver.BlankCheckAll(context);
        break;
    }
    default:
        context.ReportText(erase ? EraseUnavailableText : BlankCheckUnavailableText);
        break;
    }
    if (ok)
        context.SetResult(erase ? FlashStatus::EraseSuccess : FlashStatus::DeviceEmpty);
    Finish(context);
    return true;
}

} // namespace qor
