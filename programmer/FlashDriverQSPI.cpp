/*
 * Identifies, erases, blank-checks, programs and verifies serial flash, single or as a pair of
 * parts on one 16-bit bus, through a controller whose four registers are reached over the debug
 * link. SelectDevice picks the table entry; CheckDevice must follow, because it chooses the
 * controller, finds out whether two parts answer, and fills the erase unit list that the erase
 * methods depend on. Commands and status polls load the registers and then access the flash at the
 * window's address. Blank check and verification instead switch the controller to memory-mapped
 * reading and let a driver on the target read the words. That mode is set again when they end, so
 * the next reader finds the flash mapped.
 */
#include "programmer/FlashDriverQSPI.h"

#include "common/Numbers.h"
#include "common/UnknownValue.h"
#include "debug/link/LinkDeadline.h"
#include "debug/link/MSComm.h"
#include "programmer/FlashDriverIf.h"
#include "programmer/FlashResult.h"
#include "programmer/QspiControllerSettings.h"
#include "programmer/QspiTransfers.h"

#include <algorithm>

namespace qor {
namespace {

using namespace qspi;

constexpr uint8_t PackageIo = 250;
// The erase unit that depends on the device: 64 KiB when id byte 4 is 1, else 256 KiB.
constexpr uint32_t SpansionSmallUnit = 0x10000;
constexpr uint32_t SpansionLargeUnit = 0x40000;
constexpr uint64_t LargestUnit = 0x7EEDFFFF;
// Words the target sums in one call while verifying. A block whose sum differs is read back in
// pieces of ReadBackWords, so at most 0x4000 / 128 = 128 link reads locate the fault.
constexpr uint32_t QspiVerifyBlockWords = 0x4000;
constexpr uint32_t ReadBackWords = 128;

// Register reads come back in 32 bits although a register has 16, so a value above 0xFFFF marks a
// failed read. Test this before narrowing the value, or a failure would pass for register
// contents.
bool ReadFailed(uint32_t value) {
    return value > 0xFFFF;
}

} // namespace

// Clearing the erase units makes EraseAll and EraseRange refuse until CheckDevice has built the
// list for the new entry. A null entry is accepted and leaves the driver unconfigured.
bool FlashDriverQSPI::SelectDevice(const FlashDeviceEntry* entry, bool dualRequested, bool singleBit) {
    entry_ = entry;
    dualRequested_ = dualRequested;
    singleBit_ = singleBit;
    eraseUnits_.clear();
    SetConfigured(entry != nullptr);
    return true;
}

// A negative manufacturer id in the entry is reported as 0, the same as having no entry.
uint32_t FlashDriverQSPI::GetManufacturerId() const {
    return entry_ && entry_->qspi.manufacturerId >= 0 ? static_cast<uint32_t>(entry_->qspi.manufacturerId) : 0;
}

std::string FlashDriverQSPI::GetManufacturerName() const {
    return entry_ ? entry_->manufacturer->Name() : "GENERIC QSPI";
}

uint32_t FlashDriverQSPI::GetDeviceId() const {
    return entry_ ? entry_->qspi.deviceId : 0;
}

std::string FlashDriverQSPI::GetDeviceName() const {
    return entry_ ? entry_->name : "GENERIC QSPI";
}

uint32_t FlashDriverQSPI::GetDeviceSize() const {
    return entry_ ? static_cast<uint32_t>(entry_->qspi.deviceSize) : 0;
}

// Size in 16-bit words as the target addresses them. With two parts each one supplies a byte of
// every word, so a 0x1000000-byte part gives 0x1000000 words in dual mode and 0x800000 alone.
// Without an entry this is 0, so callers that divide by it check entry_ first.
uint32_t FlashDriverQSPI::DeviceWords() const {
    if (!entry_)
        return 0;
    const uint64_t bytes = Params().deviceSize;
    return static_cast<uint32_t>(dual_ ? bytes : bytes / 2);
}

// A 256-byte page is 256 words in dual mode and 128 otherwise. The lower limit of 1 keeps a page
// size of 0 or 1 from yielding an empty page.
uint32_t FlashDriverQSPI::PageWords() const {
    const uint32_t words = dual_ ? Params().pageSize : Params().pageSize / 2;
    return std::max<uint32_t>(words, 1);
}

uint32_t FlashDriverQSPI::TargetAddress(FlashDriverIf& context) const {
    return context.Window().LinkAddress();
}

// The window the address lies in decides the controller; the profile's data-window flag (the
// page order "DevB, DevA") swaps the two lower ones.
void FlashDriverQSPI::ChooseController(FlashDriverIf& context) {
    // Address 0x80000000, for example, falls in the middle range and selects base 100, or 96 when
    // the profile has the order swapped. The top range ignores that flag.
    const uint32_t address = TargetAddress(context);
    const bool swapped = context.Profile().portBFirst;
    if (address < 0x40000000) {
        controller_ = swapped ? 100 : 96;
    } else if (address < 0xC0000000) {
        controller_ = swapped ? 96 : 100;
    } else {
        MSComm& link = context.Link();
        // This controller needs extra set-up: I/O 28 is cleared first, then bits 4 to 6 of I/O 11
        // are set while its other bits are kept. If I/O 11 cannot be read it is left alone, since
        // writing back a failure value would destroy those bits.
        link.WriteIo(28, 0);
        const uint32_t value = link.ReadIo(11);
        if (!ReadFailed(value))
            link.WriteIo(11, static_cast<uint16_t>(value | 0x70));
        controller_ = 104;
    }
}

// The index counts from the chosen controller's base, so ChooseController must have run; register
// 2 of base 96 is I/O 98.
bool FlashDriverQSPI::WriteRegister(FlashDriverIf& context, int index, uint16_t value) {
    return context.Link().WriteIo(static_cast<uint8_t>(controller_ + index), value);
}

// Polls until the bit is clear. The bit is tested before abort and time-out, so a controller that
// gets idle at the last look still counts as done, and a failed read ends the wait at once.
FlashDriverQSPI::Wait FlashDriverQSPI::WaitClear(FlashDriverIf& context, int index, uint16_t bit) {
    LinkDeadline deadline(context.Clock(), ControllerIdleMs);
    for (;;) {
        const uint32_t value = context.Link().ReadIo(static_cast<uint8_t>(controller_ + index));
        if (ReadFailed(value))
            return Wait::LinkDown;
        if (!(value & bit))
            return Wait::Done;
        if (context.PollAbort())
            return Wait::Aborted;
        if (deadline.Passed())
            return Wait::TimedOut;
    }
}

// Loads the four registers in order and stops at the first failed write. This only prepares the
// transfer; the caller's access to the window's address must come afterwards.
bool FlashDriverQSPI::SetUpTransfer(FlashDriverIf& context, uint16_t r0, uint16_t r1, uint16_t r2) {
    return WriteRegister(context, 0, r0) && WriteRegister(context, 1, r1) && WriteRegister(context, 2, r2) &&
           WriteRegister(context, 3, TransferR3);
}

// Clears only the open bit, keeping the rest of register 2, and then waits for the controller to
// get idle. Callers do this before setting up anything new.
FlashDriverQSPI::Wait FlashDriverQSPI::CloseTransfer(FlashDriverIf& context) {
    const uint32_t r2 = context.Link().ReadIo(static_cast<uint8_t>(controller_ + 2));
    if (ReadFailed(r2) || !WriteRegister(context, 2, static_cast<uint16_t>(r2 & ~OpenBit)))
        return Wait::LinkDown;
    return WaitClear(context, 2, BusyBit);
}

// Sends a command that has no address. The command byte goes in the high half of register 0, so
// 0x06 becomes 0x0605. Done means that the controller is idle, not that the flash has finished; an
// erase still needs WaitReady.
FlashDriverQSPI::Wait FlashDriverQSPI::Command(FlashDriverIf& context, uint8_t command) {
    if (!SetUpTransfer(context, static_cast<uint16_t>(command << 8 | 5), 0, Lanes(0x0080, 0x0880)) ||
        !context.Link().WriteWord(TargetAddress(context), 0))
        return Wait::LinkDown;
    return WaitClear(context, 2, BusyBit);
}

// Answers the first three id bytes as one number, 01 02 20 giving 0x010220, or 0 when there is no
// usable id. idWait_ tells the two kinds of 0 apart: it is Done when bytes were read but rejected,
// and otherwise holds the controller or link failure.
uint32_t FlashDriverQSPI::ReadDeviceId(FlashDriverIf& context, bool allowDual, bool singleBit,
                                       std::array<uint8_t, 8>* bytes) {
    MSComm& link = context.Link();
    link.ReadIo(PackageIo);
    // Forgotten before the first access, so an attempt that fails midway leaves no earlier
    // identification standing.
    dual_ = identified_ = false;
    singleBit_ = singleBit;
    ChooseController(context);
    // Set in advance so that the early return below reports a lost link; the wait replaces it with
    // its own outcome.
    idWait_ = Wait::LinkDown;
    const uint32_t r2 = link.ReadIo(static_cast<uint8_t>(controller_ + 2));
    if (ReadFailed(r2) || !WriteRegister(context, 2, static_cast<uint16_t>(r2 & ~OpenBit)))
        return 0;
    idWait_ = WaitClear(context, 2, BusyBit);
    if (idWait_ != Wait::Done)
        return 0;
    // Preset again for the same reason, as the successful wait above has just set it to Done.
    idWait_ = Wait::LinkDown;
    if (!WriteRegister(context, 3, TransferR3) || !SetUpTransfer(context, 0x019F, 0, 0x0C90))
        return 0;
    std::array<uint16_t, 8> words{};
    // The transfer hands out the next bytes at each read: asked for once.
    const bool read = link.Download().ReadStream(TargetAddress(context), 8, words.data());
    // Closed even when the read failed, so the controller is not left in an open transfer. A
    // failure to close takes precedence over the failed read.
    idWait_ = CloseTransfer(context);
    if (idWait_ == Wait::Done && !read)
        idWait_ = Wait::LinkDown;
    if (idWait_ != Wait::Done)
        return 0;
    // The low byte of each word is the id proper; the high byte matters only for detecting a
    // second part.
    std::array<uint8_t, 8> id{};
    for (size_t i = 0; i < id.size(); ++i)
        id[i] = static_cast<uint8_t>(words[i]);
    // Three equal bytes are what a bus stuck at 0x00 or 0xFF would give, so they are taken as no
    // device.
    if (id[0] == id[1] && id[1] == id[2])
        return 0;
    // The ONFI signature belongs to a NAND flash, which these serial commands do not fit.
    if (id[0] == 'O' && id[1] == 'N' && id[2] == 'F' && id[3] == 'I')
        return 0;
    // Two equal parts answer with the same byte in both halves: 0x0101, 0x0202, 0x2020 means dual,
    // while 0xFF01 does not. If the caller does not allow dual, dual_ stays false whatever was
    // read.
    if (allowDual) {
        dual_ =
            std::all_of(words.begin(), words.begin() + 3, [](uint16_t word) { return (word >> 8) == (word & 0xFF); });
    }
    // CheckDevice takes byte 4 from here when the table leaves the erase unit to the device.
    context.IdBytes() = id;
    if (bytes)
        *bytes = id;
    identified_ = true;
    return static_cast<uint32_t>(id[0]) << 16 | static_cast<uint32_t>(id[1]) << 8 | id[2];
}

// Reasons are appended to `error`, not assigned. The identity has to be settled before the erase
// units and the configuration, because both depend on what ReadDeviceId found.
bool FlashDriverQSPI::CheckDevice(FlashDriverIf& context, std::string& error) {
    if (!entry_) {
        error += "No Driver Selected\r\n";
        return false;
    }
    const QspiDeviceParams& p = Params();
    // A manufacturer id of -1 becomes 0xFFFF here, which cannot match because the id read has only
    // one manufacturer byte.
    const uint32_t manufacturer = static_cast<uint32_t>(p.manufacturerId) & 0xFFFF;
    const uint32_t id = ReadDeviceId(context, dualRequested_, singleBit_);
    // A controller that never got idle, or a link that went, read no id at all.
    switch (idWait_) {
    case Wait::TimedOut:
        error += "QSPI controller busy (I/O " + std::to_string(controller_ + 2) +
                 " stays busy): the device could not be identified";
        return false;
    case Wait::LinkDown:
        error += "Link to the target lost while identifying the QSPI device";
        return false;
    case Wait::Aborted:
        error += "Aborted by User";
        return false;
    case Wait::Done:
        break;
    }
    // Rejected id bytes arrive as 0 and also end here, shown as 0000:0000.
    if (id != (manufacturer << 16 | p.deviceId)) {
        error += "DeviceID Mismatch:, read " + HexMinWidth(id >> 16, 4) + ":" + HexMinWidth(id & 0xFFFF, 4) +
                 ",\r\nexpected " + HexMinWidth(manufacturer, 4) + ":" + HexMinWidth(p.deviceId, 4);
        return false;
    }
    if (dualRequested_ && !dual_) {
        error += "Dual QSPI requested but not available!";
        return false;
    }
    // The whole operation goes through the controller that answered here.
    context.Window().Hold();
    uint64_t unit = p.eraseUnit;
    if (unit == 0)
        unit = context.IdBytes()[4] == 1 ? SpansionSmallUnit : SpansionLargeUnit;
    // A unit below 1 KiB cannot be listed in KiB; one beyond the tag range is no unit at all.
    if (unit > LargestUnit || unit < 1024 || p.deviceSize % unit != 0) {
        error += "Invalid Tag in EraseUnit Setting!";
        return false;
    }
    // The list holds the end of each unit in KiB, not its start: a 16 MiB device with 64 KiB units
    // gives 64, 128 and so on up to 16384. The last entry is therefore the size of one part, which
    // EraseAll uses as its progress range.
    eraseUnits_.clear();
    const uint32_t unitKiB = static_cast<uint32_t>(unit / 1024);
    for (uint64_t i = 1; i <= p.deviceSize / unit; ++i)
        eraseUnits_.push_back(static_cast<uint32_t>(i * unitKiB));
    // Single-bit operation has its own configuration check, skipped when its mask is 0. The
    // general check follows only if the options demand it in this mode too.
    if (singleBit_) {
        if (p.singleConfig && p.singleConfig->mask != 0 && !CheckConfiguration(context, *p.singleConfig, error))
            return false;
        if (!(p.options & QspiOption::ConfigAlways))
            return true;
    }
    // The configuration meant for all modes wins over the ordinary one; a device with neither
    // passes.
    const std::optional<QspiConfiguration>& config = p.alwaysConfig ? p.alwaysConfig : p.config;
    return !config || CheckConfiguration(context, *config, error);
}

// In dual mode both parts must agree. Waiting for bit 0x80 to be set wants 0x8080, so a read of
// 0x8000 keeps waiting for the second part. With a single part the high byte is masked off,
// because nothing drives it meaningfully.
bool FlashDriverQSPI::StatusReached(uint32_t read, bool untilSet, uint16_t bits) {
    const uint16_t lanes = dual_ ? 0xFFFF : 0x00FF;
    const uint16_t wanted = static_cast<uint16_t>((bits | bits << 8) & lanes);
    // Kept for StatusShowsError, which judges the last status seen and so has to come after a
    // poll.
    lastStatus_ = static_cast<uint16_t>(read & lanes);
    const uint16_t seen = lastStatus_ & wanted;
    return untilSet ? seen == wanted : seen == 0;
}

// The registers are loaded once and the reads then repeat, so a further look costs no new set-up.
FlashDriverQSPI::Wait FlashDriverQSPI::PollStatus(FlashDriverIf& context, uint16_t r0, uint16_t r2, uint64_t timeoutMs,
                                                  bool untilSet, uint16_t bits) {
    if (!SetUpTransfer(context, r0, 0, r2))
        return Wait::LinkDown;
    return PollStatusReads(context, timeoutMs, untilSet, bits);
}

// Each look is one round trip on the link, which paces the polls: a device ready within a few of
// them does not wait for a sleep.
FlashDriverQSPI::Wait FlashDriverQSPI::PollStatusReads(FlashDriverIf& context, uint64_t timeoutMs, bool untilSet,
                                                       uint16_t bits) {
    LinkDeadline deadline(context.Clock(), timeoutMs);
    for (;;) {
        const uint32_t read = context.Link().ReadXtMemAt(TargetAddress(context));
        // Checked first, as the failure value would otherwise be taken for status bits.
        if (read == UnknownValue)
            return Wait::LinkDown;
        if (StatusReached(read, untilSet, bits))
            return Wait::Done;
        if (context.PollAbort())
            return Wait::Aborted;
        if (deadline.Passed())
            return Wait::TimedOut;
    }
}

// Waits for the flash itself after an erase or a write. The options choose which status register
// is read and whether readiness shows as a set or a cleared bit. `aborted` is not cleared on every
// path, so callers start it as false.
bool FlashDriverQSPI::WaitReady(FlashDriverIf& context, uint64_t timeoutMs, bool& aborted) {
    const QspiDeviceParams& p = Params();
    MSComm& link = context.Link();
    if (p.options & QspiOption::DataFlashStatus) {
        // Here bit 0x80 set means ready, the reverse of the busy bit polled at the end of this
        // method.
        const Wait wait = PollStatus(context, 0x50D7, Lanes(0x0088, 0x0890), timeoutMs, true, 0x80);
        aborted = wait == Wait::Aborted;
        return wait == Wait::Done && link.WriteWord(TargetAddress(context), 0);
    }
    bool flagFailed = false;
    if (p.options & QspiOption::MicronFlagStatus) {
        const Wait wait = PollStatus(context, 0x5070, Lanes(0x0088, 0x0890), timeoutMs, true, 0x80);
        if (wait == Wait::Aborted) {
            aborted = true;
            return false;
        }
        if (wait == Wait::Done)
            link.WriteWord(TargetAddress(context), 0);
        // A time-out or lost link on the flag status does not return yet: the ordinary status is
        // still polled, but the result is then false. Both polls get the full time-out, so the
        // wait can last twice `timeoutMs`.
        flagFailed = wait != Wait::Done;
    }
    const Wait wait = PollStatus(context, StatusR0, StatusR2, timeoutMs, false, StatusBusy);
    if (wait != Wait::Done) {
        aborted = wait == Wait::Aborted;
        return false;
    }
    return !StatusShowsError() && !flagFailed;
}

// The mask is doubled to cover both parts: 0x60 becomes 0x6060, so a status of 0x2000 reports an
// error in the second part alone.
bool FlashDriverQSPI::StatusShowsError() const {
    const uint16_t errors = static_cast<uint16_t>(Params().statusErrorMask & 0xFF);
    return (lastStatus_ & (errors | errors << 8)) != 0;
}

// Serial flash drops its write enable after an erase, so the enable is sent anew for each unit.
// The window is left at `address`; callers move it back.
bool FlashDriverQSPI::EraseUnit(FlashDriverIf& context, uint32_t address, bool& aborted) {
    context.Window().Select(address);
    const QspiDeviceParams& p = Params();
    Wait wait = Command(context, WriteEnable);
    if (wait == Wait::Done) {
        // The entry's erase command goes in the high byte, so 0xD8 gives 0xD80B. Unlike a plain
        // command, register 1 carries a count derived from the address bytes.
        const uint16_t r0 = static_cast<uint16_t>((p.eraseSector & 0xFF) << 8 | 11);
        if (!SetUpTransfer(context, r0, static_cast<uint16_t>(p.addressBytes * 2), Lanes(0x0080, 0x0880)) ||
            !context.Link().WriteWord(TargetAddress(context), 0))
            wait = Wait::LinkDown;
        else
            wait = WaitClear(context, 2, BusyBit);
    }
    if (wait != Wait::Done) {
        aborted = wait == Wait::Aborted;
        return false;
    }
    return WaitReady(context, EraseUnitMs, aborted);
}

// The whole device in one command, the chip erase every serial NOR flash has: one wait instead
// of a command and a wait per unit. It may take as long as erasing all units one by one.
bool FlashDriverQSPI::EraseChip(FlashDriverIf& context, uint32_t base, bool& aborted) {
    context.Window().Select(base);
    Wait wait = Command(context, WriteEnable);
    if (wait == Wait::Done)
        wait = Command(context, ChipErase);
    if (wait != Wait::Done) {
        aborted = wait == Wait::Aborted;
        return false;
    }
    // The time allowed grows with the number of units, so an empty list would allow none; both
    // callers refuse that case beforehand.
    return WaitReady(context, EraseUnitMs * eraseUnits_.size(), aborted);
}

bool FlashDriverQSPI::EraseAll(FlashDriverIf& context) {
    context.SetResult(FlashStatus::Erasing);
    if (!entry_ || eraseUnits_.empty()) {
        context.ReportText("No QSPI Flash Driver Loaded");
        return false;
    }
    // Rounds down to the start of the device: with 0x800000 words, address 0x40900000 gives
    // 0x40800000.
    const uint32_t base = context.Window().Address() / DeviceWords() * DeviceWords();
    // One command shows no progress in between, so the step goes from 0 straight to the end.
    context.SetStepRange(0, static_cast<int>(eraseUnits_.back()));
    bool aborted = false;
    if (!EraseChip(context, base, aborted)) {
        context.SetErrorAddress(base);
        context.SetResult(aborted ? FlashStatus::Aborted : FlashStatus::ChipEraseFailed);
        return false;
    }
    context.SetStep(static_cast<int>(eraseUnits_.back()));
    context.ShowStatus("EXT:" + HexToString(base));
    // A part that took the erase command and kept its words is no erased part.
    context.SetResult(FlashStatus::BlankChecking);
    if (!BlankCheckAll(context))
        return false;
    context.SetResult(FlashStatus::ChipEraseSuccess);
    return true;
}

bool FlashDriverQSPI::BlankCheckAll(FlashDriverIf& context) {
    if (!entry_ || eraseUnits_.empty()) {
        context.ReportText("No QSPI Flash Driver Loaded");
        return false;
    }
    // As in EraseAll, an address anywhere inside the device leads to a check of the whole device.
    context.Window().Select(context.Window().Address() / DeviceWords() * DeviceWords());
    return BlankCheck(context, DeviceWords());
}

// The target driver reads the words in mapped mode, so this moves no flash contents over the link
// itself. The window is put back to where it was.
bool FlashDriverQSPI::BlankCheck(FlashDriverIf& context, uint32_t words) {
    const uint32_t start = context.Window().Address();
    if (!StartMappedCheck(context))
        return false;
    context.SetStepRange(0, static_cast<int>(words));
    const bool blank = context.TargetBlankCheck(start, words);
    context.Window().Select(start);
    // The controller is left in memory-mapped reading for whoever reads the flash next.
    const bool closed = CloseTransfer(context) == Wait::Done && WriteMappedSettings(context);
    // A failed check keeps its own report; the controller message appears only when the words were
    // blank.
    if (blank && !closed) {
        context.ReportText("Blank check FAILED: QSPI controller did not return to reading");
        return false;
    }
    return blank;
}

// The values depend on dual_ and singleBit_, so the device must have been identified first.
bool FlashDriverQSPI::WriteMappedSettings(FlashDriverIf& context) {
    const std::array<uint16_t, 4> mapped = ComputeQspiControllerSettings(Params(), dual_, singleBit_);
    for (int i = 0; i < 4; ++i) {
        if (!WriteRegister(context, i, mapped[static_cast<size_t>(i)]))
            return false;
    }
    return true;
}

// Uploads the driver before writing the controller registers, so a failed upload ends before the
// mapped settings are attempted.
bool FlashDriverQSPI::StartMappedCheck(FlashDriverIf& context) {
    if (!entry_ || !identified_) {
        context.ReportText("No QSPI Flash Driver Loaded");
        return false;
    }
    std::string error;
    if (!context.UploadTargetDriver(error)) {
        context.ShowMessage(error.empty() ? "Unable to upload Driver" : error, "QSPI Flash", FlashBox::Ok);
        context.ReportDriverUnavailable(error);
        return false;
    }
    if (!WriteMappedSettings(context)) {
        context.ReportText("QSPI controller did not take the reading set-up");
        return false;
    }
    return true;
}

// Walks the devices that the range touches: one covered completely gets a chip erase, one covered
// partly is erased unit by unit.
bool FlashDriverQSPI::EraseRange(FlashDriverIf& context, uint32_t words) {
    if (!entry_ || eraseUnits_.empty()) {
        context.ReportText("No QSPI Flash Driver Loaded");
        return false;
    }
    const uint32_t start = context.Window().Address();
    // Held in 64 bits because a range reaching the top of the address space would wrap to 0:
    // 0xFFFF0000 plus 0x10000 words ends at 0x100000000.
    const uint64_t end = uint64_t{start} + words;
    const uint64_t device = DeviceWords();
    context.SetStepRange(0, static_cast<int>(words));
    for (uint64_t block = start / device * device; block < end; block += device) {
        bool aborted = false;
        if (block >= start && block + device <= end) {
            // The range covers the device: one chip erase.
            if (!EraseChip(context, static_cast<uint32_t>(block), aborted)) {
                context.Window().Select(start);
                context.SetErrorAddress(static_cast<uint32_t>(block));
                context.SetResult(aborted ? FlashStatus::Aborted : FlashStatus::ChipEraseFailed);
                return false;
            }
            context.SetStep(static_cast<int>(block + device - start));
            context.ShowStatus("EXT:" + HexToString(static_cast<uint32_t>(block)));
            continue;
        }
        uint32_t startKiB = 0;
        for (uint32_t endKiB : eraseUnits_) {
            const uint64_t first = block + uint64_t{startKiB} * WordsPerKiB();
            const uint64_t last = block + uint64_t{endKiB} * WordsPerKiB();
            // Moved on before the skip below, so that units outside the range still advance the
            // start of the next one.
            startKiB = endKiB;
            // Units that merely overlap the range are erased whole, so words next to the range in
            // its first and last unit are lost too.
            if (last <= start || first >= end)
                continue;
            const uint32_t address = static_cast<uint32_t>(first);
            if (!EraseUnit(context, address, aborted)) {
                context.Window().Select(start);
                context.SetErrorAddress(address);
                context.SetResult(aborted ? FlashStatus::Aborted : FlashStatus::SectorEraseFailed);
                return false;
            }
            // The first unit may begin before the range; the step is then 0, where the unsigned
            // difference would wrap.
            context.SetStep(static_cast<int>(first > start ? first - start : 0));
            context.ShowStatus("EXT:" + HexToString(address));
        }
    }
    context.Window().Select(start);
    // Only the units the range needs were erased, not the chip.
    context.SetResult(FlashStatus::EraseSuccess);
    return true;
}

bool FlashDriverQSPI::Program(FlashDriverIf& context, const FlashImageRange& image) {
    const std::span<const uint16_t> words = image.Words();
    if (!entry_ || !identified_) {
        context.ReportText("No QSPI Flash Driver Loaded");
        return false;
    }
    const uint32_t start = context.Window().Address();
    if (!ProgramPages(context, start, words))
        return false;
    context.SetResult(FlashStatus::Verifying);
    // Verify takes its start from the window, which programming may have moved.
    context.Window().Select(start);
    if (!Verify(context, image))
        return false;
    context.SetResult(FlashStatus::ProgramVerified);
    return true;
}

// Compares running sums of target and image block by block, reading words back only where they
// part. An empty image compares equal, leaving only the return to mapped reading to decide.
bool FlashDriverQSPI::Verify(FlashDriverIf& context, const FlashImageRange& image) {
    const std::span<const uint16_t> words = image.Words();
    if (!StartMappedCheck(context))
        return false;
    MSComm& link = context.Link();
    const uint32_t start = context.Window().Address();
    const uint32_t total = static_cast<uint32_t>(words.size());
    context.SetTotalRange(0, static_cast<int>(total));
    QuickSum targetSum, hostSum;
    bool equal = true;
    for (uint32_t done = 0; done < total && equal;) {
        // The last block may be short: 0x9000 words are checked as 0x4000, 0x4000 and 0x1000.
        const uint32_t count = std::min(QspiVerifyBlockWords, total - done);
        const uint32_t address = start + done;
        context.ShowStatus("EXT:" + HexToString(address));
        if (!context.TargetChecksum(targetSum, address, count)) {
            context.ReportChecksumFailure(address);
            equal = false;
            break;
        }
        // Both sums carry on from the block before, so host and target must cover the same words
        // in the same order.
        hostSum = HostQuickSum(hostSum, words.data() + done, count);
        if (targetSum != hostSum) {
            // Name the first differing word; a block whose words all read back equal still
            // failed its sum, and fails at its start.
            equal = false;
            // Starting with the image's own word means that, if no difference is found, the report
            // shows equal expected and read values at the block's start.
            uint32_t at = 0, read = words[done];
            bool found = false;
            for (uint32_t piece = 0; piece < count && !found; piece += ReadBackWords) {
                const uint32_t n = std::min(ReadBackWords, count - piece);
                std::array<uint16_t, ReadBackWords> back{};
                context.Window().Select(address + piece);
                if (!link.ReadMemory(context.Window().LinkAddress(), static_cast<int>(n), back.data())) {
                    at = piece;
                    read = UnknownValue;
                    found = true;
                    break;
                }
                for (uint32_t i = 0; i < n; ++i) {
                    if (back[i] != words[done + piece + i]) {
                        at = piece + i;
                        read = back[i];
                        found = true;
                        break;
                    }
                }
            }
            context.Window().Select(start);
            context.SetErrorAddress(address + at);
            context.SetExpectedValue(words[done + at]);
            // A piece that could not be read is reported as -1, which no 16-bit word can be.
            context.SetReadValue(read == UnknownValue ? -1 : static_cast<int32_t>(read));
            context.SetResult(FlashStatus::VerifyFailed);
            break;
        }
        context.AddTotal(static_cast<int>(count));
        done += count;
    }
    // The controller is left in memory-mapped reading for whoever reads the flash next.
    if (CloseTransfer(context) != Wait::Done || !WriteMappedSettings(context)) {
        // Earlier failures have already set their result and must not be overwritten; a run whose
        // sums all matched still fails if the controller does not return to mapped reading.
        if (equal)
            context.SetResult(FlashStatus::VerifyFailed);
        return false;
    }
    return equal;
}

} // namespace qor
