// The context and callback object of every flash operation. It carries the link, the target
// profile, the target driver, the progress counters, the memory kind, the status code and the
// place of the last failure; the user-interface side implements its virtual operations (the
// programmer dialog, board detection, the debug session's flash start, the COM-port chooser).
//
// Progress has two phases, each with a range and a position: the step (phase false, inside the
// current operation) and the total (phase true, over the whole operation). Drivers report a long
// phase by status codes 15-18, progress by "EXT:"/"DF:" and the address in ShowStatus, and the
// outcome by a final code; every wait and block loop polls PollAbort.
#pragma once
#include "common/TargetProfile.h"
#include "platform/MonotonicClock.h"
#include "programmer/ExtMemWindow.h"
#include "programmer/FlashResult.h"
#include "programmer/TargetDriverImage.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// A window of the user interface as the programmer sees it: the progress bar the default
// progress operation drives, and the parent of the boxes an implementation shows.
class FlashWindowIf {
public:
    virtual ~FlashWindowIf() = default;
    virtual void SetProgressRange(int minimum, int maximum) = 0;
    virtual void SetProgressPosition(int position) = 0;
    // A menu at the mouse pointer: the grayed `title`, a separator and one item per text. The
    // index chosen, or -1 when the menu was dismissed; a window without menus chooses nothing.
    virtual int ChooseFromList(std::string_view /*title*/, const std::vector<std::string>& /*items*/) { return -1; }
};

// Flags of ShowMessage and the answers callers compare with (the message-box numbers).
namespace FlashBox {
inline constexpr unsigned Ok = 0;
inline constexpr unsigned OkCancel = 1;
inline constexpr unsigned YesNo = 4;
inline constexpr unsigned ButtonMask = 0xF;
// The question is about a change that can never be undone (the read-out security bit, a
// DataFlash's page size): nobody answers Yes to it on the user's behalf.
inline constexpr unsigned Permanent = 0x10000;
inline constexpr const char* SecurityBitCaption = "Security Bit";
inline constexpr int IdOk = 1;
inline constexpr int IdCancel = 2;
inline constexpr int IdYes = 6;
inline constexpr int IdNo = 7;
} // namespace FlashBox

// The quick-verify sums of a run of words, as the target drivers' checksum routine makes them:
// `adler` holds A + 65536 B (HostChecksum), `wrap` C + 65536 D, the same recurrence modulo
// 0x10000. Modulo 65521 a word of FFF1-FFFF equals one of 0000-000E, so an erased page sums as a
// page of such words would; the wrapping pair tells them apart.
struct QuickSum {
    uint32_t adler = 0;
    uint32_t wrap = 0;
    bool operator==(const QuickSum&) const = default;
};

// Why the last call of a target-driver routine failed.
enum class DriverCallFailure {
    None,
    Aborted,  // the user asked to stop
    LinkLost, // the link went down or a command was not acknowledged
    NoAnswer, // the routine did not answer within its time
    Refused,  // the routine answered that it failed
};

class FlashDriverIf {
public:
    // `link` and `profile` must outlive the object.
    FlashDriverIf(MSComm& link, const TargetProfile& profile, FlashWindowIf* progressWindow = nullptr);
    // Puts the memory window back as it was before the operation.
    virtual ~FlashDriverIf();
    FlashDriverIf(const FlashDriverIf&) = delete;
    FlashDriverIf& operator=(const FlashDriverIf&) = delete;

    // The operations of the user-interface side, in their fixed order.
    virtual void SetProgress(bool phase);
    virtual void SetOperationState(std::string_view text);
    virtual void SetOwner(FlashWindowIf* window) { progressWindow_ = window; }
    virtual void ShowStatus(std::string_view text);
    virtual int ShowMessage(std::string_view text, std::string_view caption, unsigned flags);
    virtual bool PollAbort();
    virtual bool ConnectTarget();
    virtual int GetStartAddress() = 0;
    virtual void ShowStartAddress(int address) = 0;
    virtual int QueryOffset() = 0;
    virtual FlashWindowIf* GetOwnerWindow() = 0;

    MSComm& Link() { return link_; }
    const TargetProfile& Profile() const { return profile_; }
    int Family() const { return profile_.Cpu().familyCode; }
    // Waits of the target driver are measured on this clock (the steady one unless replaced).
    void SetClock(const ClockIf& clock) { clock_ = &clock; }
    const ClockIf& Clock() const { return *clock_; }
    // The pause between polls of a fixed count (the SDRAM-ready poll): a real sleep unless
    // replaced, so that tests count the polls without waiting for them.
    using PauseFunction = std::function<void(uint64_t milliseconds)>;
    void SetPause(PauseFunction pause) { pause_ = std::move(pause); }
    void Pause(uint64_t milliseconds) const;

    // Where the target drivers come from (the images compiled into the program unless replaced).
    void SetTargetImageLookup(MSComm::TargetImageLookup lookup) { imageLookup_ = std::move(lookup); }
    const MSComm::TargetImageLookup& TargetImageLookup() const { return imageLookup_; }
    TargetDriverImage& DriverImage() { return image_; }
    bool TargetDriverLoaded() const { return driverLoaded_; }
    void SetTargetDriverLoaded(bool loaded) { driverLoaded_ = loaded; }
    ExtMemWindow& Window() { return window_; }

    // Result.
    int MemoryKind() const { return kind_; }
    int StatusCode() const { return status_; }
    const std::string& CustomStatus() const { return custom_; }
    uint32_t ErrorAddress() const { return errorAddress_; }
    int32_t ExpectedValue() const { return expected_; }
    int32_t ReadValue() const { return read_; }
    void SetErrorAddress(uint32_t address) { errorAddress_ = address; }
    void SetExpectedValue(int32_t value) { expected_ = value; }
    // -1: not known.
    void SetReadValue(int32_t value) { read_ = value; }
    void SetResult(int code);
    void SetKind(int kind);
    // Code 19 with `text` as its own status.
    void ReportText(std::string_view text);
    // Composes the result line and hands it to SetOperationState.
    void ReportFlashResult();

    // Progress.
    int StepPosition() const { return stepPosition_; }
    int StepMinimum() const { return stepMinimum_; }
    int StepMaximum() const { return stepMaximum_; }
    int TotalPosition() const { return totalPosition_; }
    int TotalMinimum() const { return totalMinimum_; }
    int TotalMaximum() const { return totalMaximum_; }
    bool CurrentPhase() const { return currentPhase_; }
    void SetStepRange(int minimum, int maximum);
    void SetStep(int value);
    void AddStep(int n);
    void SetTotalRange(int minimum, int maximum);
    void ResetTotal();
    void AddTotal(int n);

    // Identification: manufacturer id in the upper half, device id in the lower.
    uint32_t IdentificationWord() const { return identification_; }
    void SetIdentificationWord(uint32_t word) { identification_ = word; }
    std::array<uint8_t, 8>& IdBytes() { return idBytes_; }

    // External RAM from the window's address on, in blocks of 128 words, each written with
    // read-back: a block that does not stay written reports code 8 at its first differing word.
    // An abort reports "Programming aborted". False on either.
    bool WriteExternalRam(std::span<const uint16_t> words);
    // Reads the same blocks back: code 10 at the first difference or a failed read.
    bool VerifyExternalRam(std::span<const uint16_t> words);

    // The block driver (image 11002): loaded, uploaded, checked and parameterised with
    // `parameters` (internal RAM 67 on; the rest of the block zero). False on chips before the
    // QORA43x without a message, else with the reason added to `error`.
    bool UploadTargetDriver(std::string& error, std::span<const uint16_t> parameters = {});
    // The quick-verify sums of `count` words from word address `start` computed by the uploaded
    // block driver, continuing from `sum`. A failure leaves its cause in LastDriverFailure.
    bool TargetChecksum(QuickSum& sum, uint32_t start, uint32_t count);
    // Blank check of `count` words from word address `start` by the uploaded block driver, in
    // blocks within 64K-word bounds, each advancing the step progress. Reports its own failure:
    // "Device is NOT BLANK" at the first word that is not FFFF, an abort, or what kept the driver
    // from checking.
    bool TargetBlankCheck(uint32_t start, uint32_t count);
    DriverCallFailure LastDriverFailure() const { return driverFailure_; }
    void SetDriverFailure(DriverCallFailure failure) { driverFailure_ = failure; }

    // The result line of a verify that could not run its target driver: "Verify FAILED: " and the
    // reason (the upload's message), instead of an address and words that were never read.
    void ReportDriverUnavailable(std::string_view reason);
    // The result line of a target checksum over the block at `address` that failed: "Aborted by
    // User" only when the user stopped it, else what went wrong.
    void ReportChecksumFailure(uint32_t address);

private:
    // The block walk both share: `block` (window address, link address, words of the block)
    // writes or checks one block and reports its own failure.
    template <typename Block>
    bool PassExternalRam(std::span<const uint16_t> words, const char* abortText, Block block);

    MSComm& link_;
    const TargetProfile& profile_;
    FlashWindowIf* progressWindow_;
    MonotonicClock steadyClock_;
    const ClockIf* clock_ = &steadyClock_;
    PauseFunction pause_;
    MSComm::TargetImageLookup imageLookup_;
    TargetDriverImage image_;
    bool driverLoaded_ = false;
    DriverCallFailure driverFailure_ = DriverCallFailure::None;
    int kind_ = 0;
    int status_ = FlashStatus::Ready;
    std::string custom_;
    int stepPosition_ = 0, stepMinimum_ = 0, stepMaximum_ = 100;
    int totalPosition_ = 0, totalMinimum_ = 0, totalMaximum_ = 100;
    bool currentPhase_ = false;
    uint32_t errorAddress_ = 0;
    int32_t expected_ = 0;
    int32_t read_ = 0;
    ExtMemWindow window_;
    uint32_t identification_ = 0;
    std::array<uint8_t, 8> idBytes_{};
};

// The quick-verify sum of `words` continuing from `sum`: A = (A + w) mod 65521 and
// B = (B + A) mod 65521 word by word; the result is A + 65536 B.
uint32_t HostChecksum(uint32_t sum, const uint16_t* words, size_t count);
// Both quick-verify sums of `words` continuing from `sum`, as the target drivers make them.
QuickSum HostQuickSum(QuickSum sum, const uint16_t* words, size_t count);

} // namespace qor
