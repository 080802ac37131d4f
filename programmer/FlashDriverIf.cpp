/*
 * Loads a small driver into the target, has it sum or blank-check memory there, and keeps the
 * progress and result state the operations report through. UploadTargetDriver has to succeed
 * first: it sets driverLoaded_, without which TargetChecksum and TargetBlankCheck fail. Both walk
 * a range block by block through window_ and put its address back afterwards. Failures are kept in
 * driverFailure_ and turned into a status code or result text. HostQuickSum computes on the host,
 * over a word array, the same kind of running sums.
 */
#include "programmer/FlashDriverIf.h"

#include "common/Numbers.h"
#include "common/UnknownValue.h"
#include "debug/link/MSComm.h"
#include "programmer/TargetDriverCalls.h"
#include "programmer/TargetDriverProtocol.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace qor {

namespace td = targetdriver;

FlashDriverIf::FlashDriverIf(MSComm& link, const TargetProfile& profile, FlashWindowIf* progressWindow)
    : link_(link), profile_(profile), progressWindow_(progressWindow) {
    window_.Select(0);
}

FlashDriverIf::~FlashDriverIf() {
    window_.Restore();
}

void FlashDriverIf::Pause(uint64_t milliseconds) const {
    // An installed pause_ replaces the real sleep entirely, so the thread does not block here on
    // its own account.
    if (pause_)
        pause_(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void FlashDriverIf::SetProgress(bool phase) {
    if (!progressWindow_)
        return;
    // The step and the total share one progress window, with `phase` true for the total. The range
    // is sent only when the display changes over, the position on every call.
    if (phase != currentPhase_) {
        if (phase)
            progressWindow_->SetProgressRange(totalMinimum_, totalMaximum_);
        else
            progressWindow_->SetProgressRange(stepMinimum_, stepMaximum_);
        currentPhase_ = phase;
    }
    progressWindow_->SetProgressPosition(phase ? totalPosition_ : stepPosition_);
}

void FlashDriverIf::SetOperationState(std::string_view) {}
void FlashDriverIf::ShowStatus(std::string_view) {}

int FlashDriverIf::ShowMessage(std::string_view, std::string_view, unsigned) {
    return FlashBox::IdOk;
}

bool FlashDriverIf::PollAbort() {
    // With this body a blank check runs on to its end or its first failure.
    return false;
}

bool FlashDriverIf::ConnectTarget() {
    return false;
}

void FlashDriverIf::ReportFlashResult() {
    // Composed from the fields as they stand now, so error address, expected and read values must
    // be set before SetResult.
    SetOperationState(ComposeFlashResult(kind_, status_, {errorAddress_, expected_, read_, custom_}));
}

void FlashDriverIf::SetResult(int code) {
    status_ = code;
    ReportFlashResult();
}

void FlashDriverIf::SetKind(int kind) {
    kind_ = kind;
    ReportFlashResult();
}

void FlashDriverIf::ReportText(std::string_view text) {
    // Stored before SetResult, which composes the result line from it at once.
    custom_ = text;
    SetResult(FlashStatus::Custom);
}

// A range change always reaches the window: the phase is marked as the other one first, so
// SetProgress sees a change.
void FlashDriverIf::SetStepRange(int minimum, int maximum) {
    stepMinimum_ = minimum;
    stepMaximum_ = maximum;
    stepPosition_ = 0;
    currentPhase_ = true;
    SetProgress(false);
}

void FlashDriverIf::SetStep(int value) {
    stepPosition_ = value;
    SetProgress(false);
}

void FlashDriverIf::AddStep(int n) {
    stepPosition_ += n;
    SetProgress(false);
}

void FlashDriverIf::SetTotalRange(int minimum, int maximum) {
    totalMinimum_ = minimum;
    totalMaximum_ = maximum;
    totalPosition_ = 0;
    // The total is phase true, so false is the value that forces the new range out.
    currentPhase_ = false;
    SetProgress(true);
}

void FlashDriverIf::ResetTotal() {
    totalPosition_ = 0;
    SetProgress(true);
}

void FlashDriverIf::AddTotal(int n) {
    totalPosition_ += n;
    SetProgress(true);
}

bool FlashDriverIf::UploadTargetDriver(std::string& error, std::span<const uint16_t> parameters) {
    // Cleared first, so every early return below leaves the driver marked as not loaded, even if
    // an earlier upload had succeeded.
    driverLoaded_ = false;
    if (Family() < FamilyCodeA43x)
        return false;
    // Code running from the embedded flash would put the driver into the flash, over the
    // firmware there.
    if (link_.Traits().MapsFlash() && td::LoadAddress < link_.Traits().internalFlashWords) {
        error += "The target driver needs the code in internal RAM: it would overwrite the embedded Flash";
        return false;
    }
    if (!LoadDriverImage(image_, td::BlockImage, error, imageLookup_))
        return false;
    // An image for another host is not worth the upload.
    if (image_.Word(td::CompatibilityWord) != td::Compatibility) {
        error += "Incompatible Driver";
        return false;
    }
    // Zero-filled, so words beyond the given parameters go to the target as 0.
    std::array<uint16_t, td::BlockBlockWords - 3> block{};
    if (parameters.size() > block.size()) {
        error += "Driver parameters do not fit";
        return false;
    }
    std::copy(parameters.begin(), parameters.end(), block.begin());
    // The parameters are written only once the image is up; a failure of either gives the same
    // text.
    if (!UploadDriverImage(*this) || !WriteDriverParameters(*this, td::BlockTag, block)) {
        error += "Unable to upload Driver";
        return false;
    }
    driverLoaded_ = true;
    return true;
}

bool FlashDriverIf::TargetChecksum(QuickSum& sum, uint32_t start, uint32_t count) {
    // Whatever fails below without a routine call is the link's.
    driverFailure_ = DriverCallFailure::LinkLost;
    if (!driverLoaded_)
        return false;
    const uint32_t saved = window_.Address();
    window_.Select(start);
    // The driver starts from the caller's sums, so a range can be summed in several calls.
    bool ok = WriteDriverSums(link_, sum);
    uint32_t done = 0;
    while (ok && done < count) {
        // A block never crosses a 64K-word boundary of the window address.
        const uint32_t room = 0x10000 - (window_.Address() & 0xFFFF);
        // Example: start 0x18000 and count 0x20000 give blocks of 0x8000, 0x10000 and 0x8000
        // words.
        const uint32_t block = std::min(count - done, room);
        const uint32_t address = window_.LinkAddress();
        // A full block of 0x10000 words does not fit the 16-bit count word and is sent as 0;
        // CallDriverRoutine still gets the real length.
        ok = link_.WriteIram(td::AddressLowWord, address & 0xFFFF) &&
             link_.WriteIram(td::AddressHighWord, address >> 16) && link_.WriteIram(td::CountWord, block & 0xFFFF) &&
             CallDriverRoutine(*this, td::Checksum, block);
        if (!ok)
            break;
        done += block;
        window_.Select(window_.Address() + block);
        // Fetched after each block, so when a later routine call fails `sum` still covers the
        // blocks completed before it.
        ok = ReadDriverSums(link_, sum);
    }
    window_.Select(saved);
    if (ok)
        driverFailure_ = DriverCallFailure::None;
    return ok;
}

bool FlashDriverIf::TargetBlankCheck(uint32_t start, uint32_t count) {
    driverFailure_ = DriverCallFailure::LinkLost;
    const uint32_t saved = window_.Address();
    bool ok = driverLoaded_;
    uint32_t done = 0;
    while (ok && done < count) {
        const uint32_t address = start + done;
        window_.Select(address);
        const uint32_t block = std::min(count - done, 0x10000 - (address & 0xFFFF));
        const uint32_t target = window_.LinkAddress();
        ok = link_.WriteIram(td::AddressLowWord, target & 0xFFFF) &&
             link_.WriteIram(td::AddressHighWord, target >> 16) && link_.WriteIram(td::CountWord, block & 0xFFFF) &&
             CallDriverRoutine(*this, td::BlankCheck, block);
        // Only a refusal means that a word was not blank; other failures say nothing about the
        // memory and are reported after the loop.
        if (!ok && driverFailure_ == DriverCallFailure::Refused) {
            // The driver names the first word that is not blank.
            const uint32_t offset = link_.ReadIram(td::FailOffsetWord);
            // Offset 0x12 in a block at 0x20000 names 0x20012. An offset outside the block falls
            // back to the block's first word.
            const uint32_t at = address + (offset < block ? offset : 0);
            // The window must cover the failing word before it can be read over the link.
            window_.Select(at);
            const uint32_t read = link_.ReadXtMemAt(window_.LinkAddress());
            window_.Select(saved);
            SetErrorAddress(at);
            SetExpectedValue(0xFFFF);
            // -1 marks a word that could not be read; a real value lies in 0 to 0xFFFF.
            SetReadValue(read == UnknownValue ? -1 : static_cast<int32_t>(read & 0xFFFF));
            SetResult(FlashStatus::NotBlank);
            return false;
        }
        if (!ok)
            break;
        done += block;
        // Steps count words, so the step range has to be set in words too.
        AddStep(static_cast<int>(block));
        ShowStatus("EXT:" + HexToString(start + done));
        // Polled between blocks, after `done` has moved on, so the address reported for an abort
        // is the first word not yet checked. An abort after the last block still fails the check.
        if (PollAbort()) {
            driverFailure_ = DriverCallFailure::Aborted;
            ok = false;
        }
    }
    window_.Select(saved);
    if (ok)
        return true;
    if (driverFailure_ == DriverCallFailure::Aborted) {
        SetErrorAddress(start + done);
        SetResult(FlashStatus::Aborted);
    } else {
        ReportText(std::string("Blank check FAILED: ") + (driverFailure_ == DriverCallFailure::NoAnswer
                                                              ? "target driver did not answer"
                                                              : "link to the target lost"));
    }
    return false;
}

void FlashDriverIf::ReportDriverUnavailable(std::string_view reason) {
    ReportText("Verify FAILED: " + std::string(reason.empty() ? "Unable to upload Driver" : reason));
}

void FlashDriverIf::ReportChecksumFailure(uint32_t address) {
    SetErrorAddress(address);
    const char* cause = nullptr;
    switch (driverFailure_) {
    case DriverCallFailure::Aborted:
        // The plain status is enough here; the address was set above.
        SetResult(FlashStatus::Aborted);
        return;
    case DriverCallFailure::NoAnswer:
        cause = "target driver did not answer";
        break;
    case DriverCallFailure::Refused:
        cause = "target driver could not read the memory";
        break;
    default:
        cause = "link to the target lost";
        break;
    }
    ReportText("Verify FAILED at " + HexString8(address) + ": " + cause);
}

QuickSum HostQuickSum(QuickSum sum, const uint16_t* words, size_t count) {
    uint32_t c = sum.wrap & 0xFFFF, d = sum.wrap >> 16;
    for (size_t i = 0; i < count; ++i) {
        // Both halves wrap at 16 bits. From zero, the words 1, 2 give c = 3 and d = 1 + 3 = 4, so
        // 0x00040003; in the order 2, 1 d becomes 5, which is how swapped words show up.
        c = (c + words[i]) & 0xFFFF;
        d = (d + c) & 0xFFFF;
    }
    return {HostChecksum(sum.adler, words, count), c | (d << 16)};
}

uint32_t HostChecksum(uint32_t sum, const uint16_t* words, size_t count) {
    uint32_t a = sum & 0xFFFF, b = sum >> 16;
    for (size_t i = 0; i < count; ++i) {
        // Both operands are at most 0xFFFF, so the addition cannot overflow 32 bits before the
        // modulus is taken.
        a = (a + words[i]) % td::ChecksumModulus;
        b = (b + a) % td::ChecksumModulus;
    }
    return a | (b << 16);
}

} // namespace qor
