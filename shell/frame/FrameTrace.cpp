// The frame's trace capture; see FrameTrace.h.
#include "shell/frame/FrameTrace.h"

#include "common/BoundedFileRead.h"
#include "common/Paths.h"
#include "debug/expr/TargetValue.h"
#include "debug/target/TargetAccess.h"
#include "debug/trace/TraceFormat.h"
#include "debug/trace/TraceSymbols.h"
#include "debugviews/DebugBarModel.h"
#include "platform/TimerHost.h"
#include "shell/frame/FrameDebugSession.h"

#include <cmath>

namespace qor {

namespace {
// A map file is a few hundred kilobytes; anything far beyond is not one.
constexpr size_t MaxMapBytes = size_t{64} << 20;
} // namespace

// The engine gets this object as its panes interface, through which it starts the drain timer and
// reports the driver. The symbol lookup is set here once and reads target_ at each call, so it
// follows the session without being set again.
FrameTrace::FrameTrace(const FrameTraceParts& parts) : parts_(parts), engine_(parts.prompt, *this) {
    engine_.FormatContext().findPointedSymbol = [this](int kind, uint32_t address, std::string& text) {
        return FindPointedSymbol(kind, address, text);
    };
}

// The timer's callback captures this object, so the timer must be gone before the object is.
FrameTrace::~FrameTrace() {
    parts_.timers.KillTimer(this, DrainTimer);
}

// Every hook captures this object, which therefore has to outlive the use of the session parts and
// of the debug bar they refer to.
void FrameTrace::Connect(FrameDebugSessionParts& parts) {
    parts.traceSessionStarted = [this](const FrameSessionSetup& setup, TargetAccess& target) {
        SessionStarted(setup, target);
    };
    parts.traceSessionEnded = [this] { SessionEnded(); };
    parts.checkTraceImage = [this](ProgramImage& image, std::string& message) { return CheckImage(image, message); };
    parts.traceTargetLoaded = [this] { TargetLoaded(); };
    parts.resetTrace = [this] { Reset(); };
    parts.traceByte = [this](uint8_t byte, double stamp) { PutByte(byte, stamp); };
    parts.traceDriverLoaded = [this] { return driverLoaded_; };
    parts.bar.Hooks().pollTraceFifo = [this] { PollFifo(); };
}

// Hands the engine its program first and then the target, and empties both trace lists, so lines
// of an earlier session do not mix with the new ones. projectMode_ is set at the start because the
// image check, the reset and the draining choose their path by it.
void FrameTrace::SessionStarted(const FrameSessionSetup& setup, TargetAccess& target) {
    projectMode_ = setup.kyv.projectMode;
    TraceProgram program;
    program.cpu = &setup.kyv.profile.Cpu();
    // A project's program is a C program; without a project the assembler's listing is debugged.
    program.cProject = projectMode_;
    if (projectMode_) {
        program.buildUsesTrace = setup.start.traceActive;
        program.debugInfo = &parts_.debugInfo;
        program.projectFolder = setup.start.files.projectFolder;
        std::string error;
        // A map that cannot be read does not stop the session: the text is emptied, so no partial
        // content is used, and the error is not passed on.
        if (!ReadWholeFile(TraceMapPath(setup.start.files.imagePath), MaxMapBytes, program.mapText, error))
            program.mapText.clear();
    } else {
        program.symbols = &parts_.symbols;
        program.buildFifoAddress = setup.traceFifo;
        program.projectFolder = PathDirectory(setup.kyv.listingPath);
    }
    engine_.SetProgram(std::move(program));
    engine_.SetTarget(&target);
    target_ = &target;
    if (clearList)
        clearList();
    OnOutputClear();
}

// The format context's image was obtained from the target, so it is dropped together with it;
// formatting a line later must not reach an image of an ended session.
void FrameTrace::SessionEnded() {
    engine_.SetTarget(nullptr);
    engine_.SetProgram(TraceProgram{});
    engine_.FormatContext().image = nullptr;
    target_ = nullptr;
    projectMode_ = false;
}

bool FrameTrace::CheckImage(ProgramImage& image, std::string& message) {
    if (!projectMode_)
        return engine_.InstrumentTrace(image);
    if (engine_.BuildTraceStatements(image))
        return true;
    message = engine_.ErrorText();
    return false;
}

// The image can be fetched only now that the target holds the application. SessionStarted sets
// buildUsesTrace for projects alone, from the session's traceActive, and it decides whether the
// FIFO is set up here.
void FrameTrace::TargetLoaded() {
    if (!target_)
        return;
    engine_.FormatContext().image = target_->ApplicationImage();
    if (engine_.Program().buildUsesTrace)
        engine_.InitFifo(true);
}

void FrameTrace::Reset() {
    if (projectMode_)
        engine_.StartBuildTrace();
    else
        engine_.Start();
}

void FrameTrace::PutByte(uint8_t byte, double stamp) {
    // Stamps become whole milliseconds, rounded down: 12.9 is passed as 12. A negative stamp
    // counts as 0.
    engine_.PutByte(byte, stamp < 0 ? 0 : static_cast<int64_t>(std::floor(stamp)));
}

void FrameTrace::PollFifo() {
    engine_.PollFifo();
}

void FrameTrace::ShowWatchPaneTraceTab(bool shown) {
    // The tab carries the enable and hold boxes: hidden, the box no longer counts as checked.
    TracePaneBoxes& boxes = engine_.WatchPaneBoxes();
    boxes.enableVisible = shown;
    boxes.hold = false;
    if (showOutputTraceTab)
        showOutputTraceTab(shown);
}

void FrameTrace::SetTraceDriverLoaded(bool loaded, uint32_t) {
    driverLoaded_ = loaded;
}

// A timer already running is left alone, so lines that keep arriving do not push the next drain
// further away.
void FrameTrace::StartDrainTimer() {
    if (!parts_.timers.IsTimerSet(this, DrainTimer))
        parts_.timers.SetTimer(this, DrainTimer, DrainInterval, [this] { OnDrainTick(); });
}

void FrameTrace::OnOutputEnable(bool on) {
    engine_.OnEnableCheck(on);
}

void FrameTrace::OnOutputPause(bool hold) {
    engine_.OnHoldCheckWatchPane(hold);
}

void FrameTrace::OnOutputClear() {
    engine_.ClearList(outputRows_);
    if (outputRowsChanged)
        outputRowsChanged();
}

// The trace's pointer kinds are location kinds.
static_assert(TracePointerKind::ConstData == static_cast<int>(LocationKind::ConstantPage) &&
              TracePointerKind::Data == static_cast<int>(LocationKind::DataPage) &&
              TracePointerKind::Far == static_cast<int>(LocationKind::FullAddress));

// The cast from kind to LocationKind relies on the equalities asserted above. Without a target
// nothing can be resolved and text is not touched.
bool FrameTrace::FindPointedSymbol(int kind, uint32_t address, std::string& text) const {
    if (!target_)
        return false;
    TargetLocation pointer;
    pointer.Set(static_cast<LocationKind>(kind), address);
    PointerTarget found;
    return TargetValue(*target_, pointer).FindPointedSymbol(found, parts_.map) && found.Format(text);
}

// The number format is asked for again on each drain, so a change of the box applies to the lines
// drained from then on, not to rows already in the list.
bool FrameTrace::Drain() {
    engine_.FormatContext().hexadecimal = hexadecimal && hexadecimal();
    // Projects trace into the build pane's list, stand-alone programs into the output pane's.
    if (projectMode_)
        return drainList && drainList();
    const bool added = engine_.OnTimer(outputRows_);
    if (added && outputRowsChanged)
        outputRowsChanged();
    return added;
}

// The timer runs only while it has work. Once the queue is empty it is stopped, and
// StartDrainTimer sets it again.
void FrameTrace::OnDrainTick() {
    Drain();
    // Without a list the lines wait in the queue, whose limits bound it.
    if ((projectMode_ && !drainList) || engine_.QueuedLines().empty())
        parts_.timers.KillTimer(this, DrainTimer);
}

} // namespace qor
