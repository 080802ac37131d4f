// Binding the chip of a debug session: the link's chip set-up, then on QORCxxx chips with a QSPI
// SRAM on port A the SRAM's own set-up through the QSPI controller (I/O 96 command, 97 mode,
// 98 control with bit 15 busy, 99 timing), and the QSPI controller words of the board's NOR flash.
#include "common/TargetProfile.h"
#include "debug/link/MSComm.h"
#include "debug/target/TargetAccess.h"

namespace qor {
namespace {

constexpr uint8_t QspiCommandIo = 96;
constexpr uint8_t QspiModeIo = 97;
constexpr uint8_t QspiControlIo = 98;
constexpr uint8_t QspiTimingIo = 99;
constexpr uint16_t QspiBusy = 0x8000;
// A command finishes within a few bus cycles; this many polls mean the controller hangs.
constexpr int QspiBusyPolls = 100;

} // namespace

TargetAccess::TargetAccess(MSComm& link) : link_(link) {
    ResetRegisterCache(false);
}

// The target is left as it is: the link may already be gone.
TargetAccess::~TargetAccess() {
    ClearBreakpoints(false);
}

// Sets the family and cache mode the other methods branch on. Breakpoints stay in the list but
// lose their hardware slots, because slot numbers taken on an earlier chip do not apply to the new
// one.
void TargetAccess::BindChip(const TargetProfile& profile) {
    familyId_ = static_cast<uint16_t>(profile.Cpu().familyCode);
    cacheMode_ = profile.IsCxxx() && profile.codeMapping == CodeMappingCache;
    slots_.fill(0);
    cacheSlotMap_ = 0;
    for (TargetBreakpoint& breakpoint : breakpoints_.Items())
        breakpoint.slot = 0;
}

// The chip is bound before the link is opened, so family and cache mode are set even when
// connecting fails. The SRAM set-up has to come last because it talks to the chip through the
// link; a configuration word of 0 skips it.
int TargetAccess::PrepareTarget(CQorComIf* comIf, unsigned port, bool highBaud, const TargetProfile& profile,
                                unsigned linkOptions, uint32_t cacheResource) {
    BindChip(profile);
    if (int error = link_.ConnectChip(comIf, port, highBaud, profile, linkOptions, cacheResource);
        error != MSComm::LinkOk)
        return error;
    if (profile.IsCxxx() && profile.kindA == MemoryKind::QspiSram && qspiSramWord_ != 0)
        SetUpQspiSram();
    return MSComm::LinkOk;
}

// Only stores the choice; ConfigureQspiController uses it later. The device description is shared,
// but the catalog is held as a plain pointer and must outlive that use.
void TargetAccess::SetQspiDevice(std::shared_ptr<const QspiDeviceDescription> device, bool dual, bool singleBit,
                                 const QspiCatalogIf* catalog) {
    qspiDevice_ = std::move(device);
    qspiDual_ = dual;
    qspiSingleBit_ = singleBit;
    qspiCatalog_ = catalog;
}

void TargetAccess::SetQspiSram(uint16_t configWord, std::string part) {
    qspiSramWord_ = configWord;
    qspiSramPart_ = std::move(part);
}

// Writes four consecutive I/O registers starting at `first`, the last one before the others: with
// first = 96 the order is 99, 96, 97, 98. It stops at the first failed write, and registers
// written before that keep their new values.
bool TargetAccess::ConfigureQspiController(uint8_t first) {
    if (!qspiDevice_ || !qspiCatalog_)
        return false;
    const QspiControllerWords words =
        qspiCatalog_->ComputeQspiControllerSettings(*qspiDevice_, qspiDual_, qspiSingleBit_);
    return link_.WriteIo(static_cast<uint8_t>(first + 3), words[3]) && link_.WriteIo(first, words[0]) &&
           link_.WriteIo(static_cast<uint8_t>(first + 1), words[1]) &&
           link_.WriteIo(static_cast<uint8_t>(first + 2), words[2]);
}

// Unpacks the configuration word: bits 14-15 choose the memory window, 11-13 go into the control
// register, 4-10 are the timing and 0-3 the mode. For 0x9A35 that is window 0x80000000, h = 6,
// timing 0x23 and l = 5. Failed writes are not reported to the caller.
void TargetAccess::SetUpQspiSram() {
    const uint16_t q = qspiSramWord_;
    const uint32_t window = static_cast<uint32_t>(q & 0xC000) << 16;
    const uint16_t h = static_cast<uint16_t>(((q >> 11) & 7) << 1);
    uint16_t l = q & 0xF;
    const uint16_t timing = (q >> 4) & 0x7F;
    auto io = [&](uint8_t reg, uint16_t value) { link_.WriteIo(reg, value); };
    // Loads the command code, writes a word into the SRAM's window and then waits for the busy bit
    // to clear. After the last poll it goes on without an error, so a hanging controller cannot
    // block the session.
    auto command = [&](uint16_t code, uint16_t value = 0) {
        io(QspiCommandIo, code);
        link_.WriteWord(window, value);
        for (int poll = 0; poll < QspiBusyPolls; ++poll) {
            const uint32_t control = link_.ReadIo(QspiControlIo);
            // A result above 16 bits is a failed read, not a register value, so its busy bit means
            // nothing and waiting ends.
            if (control > 0xFFFF || !(control & QspiBusy))
                break;
        }
    };
    // A fixed timing is in force while the part is being set up; the timing from the configuration
    // word replaces it only after the part's commands are through.
    io(QspiTimingIo, 16);
    io(QspiModeIo, 0);
    io(QspiCommandIo, 0x203);
    link_.ReadXtMemAt(window);
    // The part name picks the command sequence, with letter case mattering. A name matching
    // neither prefix gets only the common steps above.
    if (qspiSramPart_.starts_with("APS")) {
        io(QspiControlIo, 0x80);
        command(0x6603);
        command(0x9903);
        io(QspiControlIo, h | 0x90);
        io(QspiCommandIo, 0x203);
        // Bit 0 of the configuration word is masked out here; it decides the final mode and
        // command further down.
        io(QspiModeIo, q & 6);
        link_.ReadXtMemAt(window);
        io(QspiControlIo, h | 0x490);
        io(QspiModeIo, 6);
        io(QspiCommandIo, 0xFF9F);
        // The values read are dropped; the reads are made only for the accesses they cause.
        for (int i = 0; i < 4; ++i)
            link_.ReadXtMemAt(window);
        io(QspiControlIo, h | 0x90);
        io(QspiTimingIo, timing);
        if (q & 1) {
            io(QspiModeIo, l | 0x160);
            io(QspiCommandIo, 0x38EB);
        } else {
            io(QspiModeIo, l);
            io(QspiCommandIo, 0x203);
        }
    } else if (qspiSramPart_.starts_with("23LC")) {
        io(QspiControlIo, h | 0x80);
        command(0xFF03);
        io(QspiControlIo, h | 0x88);
        command(0x103, 0x40);
        if (q & 1) {
            io(QspiControlIo, h | 0x80);
            command(0x3803);
            // The extra mode bits go in only along with the command just sent, so l = 5 becomes
            // 0x925.
            l |= 0x920;
        }
        io(QspiModeIo, l);
        io(QspiCommandIo, 0x203);
        io(QspiControlIo, h | 0x90);
        io(QspiTimingIo, timing);
    }
}

} // namespace qor
