// The Wyx debug bar without its window; see DebugBarModel.h.
#include "debugviews/DebugBarModel.h"

#include "common/ChipClasses.h"
#include "common/Numbers.h"
#include "common/UnknownValue.h"
#include "debug/target/CoreRegisters.h"
#include "debug/target/TargetAccess.h"
#include "debugviews/DebugBarFieldTexts.h"
#include "debugviews/IShell.h"
#include "debugviews/RegisterFormat.h"
#include "platform/Prompt.h"
#include "platform/TimerHost.h"

#include <algorithm>

namespace qor {

namespace {

// Both ends are included, so 10102 to 10110 adds nine ids. A range whose first id is above its
// last adds nothing.
void AddRange(std::vector<int>& ids, int first, int last) {
    for (int id = first; id <= last; ++id)
        ids.push_back(id);
}

// Ids from this one on (the DR fields, OVF, IE, "H") exist only on QORCxxx chips.
constexpr int FirstCxxxOnlyId = 10150;
// No lower bound separates these two from the rest of the Wyx page: 10320 lies below 10352, which
// shows on other chip families too. ShowPages therefore tests each by its id.
constexpr int BaseField = 10320, BaseLabel = 10370;
constexpr int MxRow3 = 10218, MxRow4 = 10219;
// RefreshSynthesisPage draws 8 and 4 digits while this bit is clear, and 7 and 3 while it is set.
constexpr uint32_t ChipFlagWideSynthesis = 0x200;
constexpr uint32_t ChipFlagTwoMxRows = 0x400;
constexpr int ProgramCombo = 10334;
// Indexed by level - 1: ReadInterruptLevels reads one word for each of the levels 1 to 3.
constexpr uint16_t InterruptLevelWords[] = {0x834C, 0x838C, 0x83CC};
constexpr uint16_t InterruptBaseWord = 0x800C;

// Kinds count from 1, so kind 3 takes names[2], "USB-LNK-BX.2". Anything outside 1 to 6 gives an
// empty name, which StatusText leaves out together with its colon.
const char* InterfaceName(int kind) {
    static const char* const names[] = {"LNK-BX3",      "LNK-BX2",    "USB-LNK-BX.2",
                                        "USB-LNK-BX.3", "BX3-to-BX2", "C000LNK-BX"};
    return kind >= 1 && kind <= 6 ? names[kind - 1] : "";
}

// A register pair not read whole shows one unknown text, not one for each half.
std::string HexPair(uint32_t high, uint32_t low) {
    if (high == UnknownValue || low == UnknownValue)
        return HexToStringWidth(UnknownValue, 4);
    return HexToStringWidth(high, 4) + ":" + HexToStringWidth(low, 4);
}

// The bar without a window: nothing exists, so nothing is drawn.
class NoDebugBarView : public DebugBarViewIf {
public:
    // Answering false makes SetFieldText return before it records anything, so the maps of shown
    // and stop texts get no entries while there is no window.
    bool HasControl(int) const override { return false; }
    bool IsControlShown(int) const override { return false; }
    void ShowControl(int, bool) override {}
    void EnableControl(int, bool) override {}
    std::string ControlText(int) const override { return {}; }
    void SetControlText(int, const std::string&) override {}
    void SetTextColour(int, uint32_t) override {}
    void SetCheck(int, bool) override {}
    int ControlItemCount(int) const override { return 0; }
};

NoDebugBarView noView;

} // namespace

namespace DebugBarControlIds {

// ShowPages walks this list and hides the ids from FirstCxxxOnlyId up on other chip families. That
// covers 10160 as well, which is also the KyvPause command's id.
std::vector<int> KyvPage() {
    std::vector<int> ids;
    AddRange(ids, 10102, 10110);
    AddRange(ids, 10123, 10125);
    AddRange(ids, 10120, 10122);
    ids.insert(ids.end(), {10126, 10127, 10151, 10150});
    AddRange(ids, 10111, 10119);
    AddRange(ids, 10128, 10130);
    ids.insert(ids.end(), {10101, 10131, 10132, 10152, 10154, 10156, 10158, 10153, 10155, 10157, 10159, 10160});
    return ids;
}

std::vector<int> WyxPage() {
    std::vector<int> ids = {10301, 10334, 10335, 10318};
    AddRange(ids, 10302, 10317);
    ids.insert(ids.end(), {10368, 10320});
    AddRange(ids, 10352, 10367);
    ids.insert(ids.end(), {10370, 10300});
    return ids;
}

std::vector<int> SynthesisPage() {
    std::vector<int> ids = {10232, 10252, 10256};
    AddRange(ids, 10202, 10213);
    ids.insert(ids.end(), {10234, 10260, 10266, 10270});
    AddRange(ids, 10216, 10223);
    ids.insert(ids.end(), {10275, 10274, 10280});
    AddRange(ids, 10224, 10226);
    ids.insert(ids.end(), {10230, 10283, 10233, 10231, 10215, 10214});
    return ids;
}

} // namespace DebugBarControlIds

void CDbgComIf::OnLinkLost() {
    bar_.RefreshDisplay();
}

bool CDbgComIf::AbortRequested() {
    return bar_.CheckUserAbort(true);
}

// The link callback gets a reference to a model still under construction. That works because its
// constructor just stores the reference; it must not call into the bar there.
DebugBarModel::DebugBarModel(const DebugBarServices& services) : services_(services), view_(&noView), comIf_(*this) {
    store_.ForEachCore([](wyx::WyxCoreSlot& slot) { slot.Reset(); });
}

DebugBarModel::~DebugBarModel() {
    // The timer's callback captures this, so it has to be gone before the model is. The timer host
    // must therefore outlive the model.
    services_.timers.KillTimer(this, PollTimer);
}

void DebugBarModel::SetView(DebugBarViewIf* view) {
    view_ = view ? view : &noView;
}

// The breakpoint store keeps its own session, so both must change together. Null ends the lending;
// the methods here that reach the target test access_ first.
void DebugBarModel::SetSession(TargetAccess* access) {
    access_ = access;
    store_.SetSession(access);
}

void DebugBarModel::SetRunState(int state) {
    // The state is kept here even without a session, since the poll and the control states read it
    // from the bar and not from the target.
    runState_ = state;
    if (access_)
        access_->SetRunState(state);
}

// With no chip known the flags are 0: HasWyxCores is false, the synthesis page is the one
// refreshed, and it uses its longer number formats.
uint32_t DebugBarModel::ChipFlags() const {
    const CpuClass* chip = services_.shell.Target().chipClass;
    return chip ? chip->flags : NoWyxChipFlags;
}

int32_t DebugBarModel::ChipFamily() const {
    const CpuClass* chip = services_.shell.Target().chipClass;
    return chip ? chip->familyCode : 0;
}

void DebugBarModel::OnCreated() {
    runState_ = NoSession;
    inPoll_ = false;
}

void DebugBarModel::ShowPages(bool kyv, bool wyx, bool synthesis) {
    DebugBarViewIf& view = *view_;
    const bool cxxx = ChipFamily() == FamilyCxxx;
    // On a chip of another family 10132 still shows with the Kyv page, while 10150 and 10151 stay
    // hidden.
    for (int id : DebugBarControlIds::KyvPage())
        view.ShowControl(id, kyv && (id < FirstCxxxOnlyId || cxxx));
    for (int id : DebugBarControlIds::WyxPage())
        view.ShowControl(id, wyx && ((id != BaseField && id != BaseLabel) || cxxx));
    for (int id : DebugBarControlIds::SynthesisPage())
        view.ShowControl(id, synthesis);
    // This has to follow the loop above, which has just shown both rows along with the rest of the
    // page.
    if (synthesis && (ChipFlags() & ChipFlagTwoMxRows) != 0) {
        view.ShowControl(MxRow3, false);
        view.ShowControl(MxRow4, false);
    }
}

// Three separate conditions apply. Kyv fields need a halted Kyv and valid registers, Wyx fields
// need the given core halted whatever the Kyv does, and synthesis fields need just the halted Kyv.
// Of the Kyv page, 10101 and the pause control 10160 are left out, so their state does not change
// here.
void DebugBarModel::UpdateControlStates(int selectedCore) {
    DebugBarViewIf& view = *view_;
    const bool halted = runState_ >= Halted;
    std::vector<int> kyv;
    AddRange(kyv, 10102, 10110);
    AddRange(kyv, 10123, 10127);
    AddRange(kyv, 10120, 10122);
    kyv.insert(kyv.end(), {10151, 10150});
    AddRange(kyv, 10111, 10119);
    AddRange(kyv, 10128, 10132);
    AddRange(kyv, 10152, 10159);
    for (int id : kyv)
        view.EnableControl(id, halted && kyvRegistersValid);

    // The range test comes first because -1 stands for no selection and must not reach Slot. With
    // no core selected the Wyx fields are disabled.
    const bool coreHalted = selectedCore >= 0 && selectedCore < wyx::WyxBreakpointStore::SlotCount &&
                            store_.Slot(selectedCore).State() == WyxHalted;
    std::vector<int> wyx = {10318};
    AddRange(wyx, 10302, 10317);
    wyx.insert(wyx.end(), {10320, 10368});
    AddRange(wyx, 10352, 10367);
    wyx.push_back(10370);
    for (int id : wyx)
        view.EnableControl(id, coreHalted);

    std::vector<int> synthesisIds = {10252, 10256, 10260, 10266, 10270, 10274, 10280};
    AddRange(synthesisIds, 10202, 10213);
    AddRange(synthesisIds, 10216, 10224);
    synthesisIds.insert(synthesisIds.end(), {10230, 10225, 10226, 10234, 10215, 10214, 10233, 10231});
    for (int id : synthesisIds)
        view.EnableControl(id, halted);

    // The load button is touched just for a stand-alone session with a halted Kyv, where it needs
    // at least one entry in the program combo. Otherwise it keeps the state it had.
    if (!services_.shell.Modes().projectMode && halted)
        view.EnableControl(DebugBarCommandId::WyxLoad, view.ControlItemCount(ProgramCombo) > 0);
}

std::string DebugBarModel::StatusText(const std::string& text) const {
    const ShellTarget target = services_.shell.Target();
    // The port is stored from 0. Port 2 with interface kind 3, device "D1" and text "Ready" gives
    // "COM3: USB-LNK-BX.2 [Device: D1]: Ready"; without interface name and device it is "COM3:
    // Ready".
    std::string status = "COM" + std::to_string(static_cast<unsigned>(target.comPort + 1));
    // A board of no known interface kind names none: no empty field between two colons.
    if (const std::string name = InterfaceName(target.interfaceKind); !name.empty())
        status += ": " + name;
    if (!deviceName_.empty())
        status += " [Device: " + deviceName_ + "]";
    status += ": ";
    status += text;
    return status;
}

void DebugBarModel::ShowStatus(const std::string& text) {
    services_.shell.SetStatusText(StatusText(text));
}

void DebugBarModel::SetFieldText(int id, const std::string& text) {
    DebugBarViewIf& view = *view_;
    if (!view.HasControl(id))
        return;
    // The text must be set first, because MarkChange reads it back from the control.
    view.SetControlText(id, text);
    MarkChange(id);
}

namespace {

constexpr int FirstWyxField = 10302, LastWyxField = 10320;

// One '?' is enough to make the whole text unknown, so a partly read value never counts as a
// change.
bool Unknown(const std::string& text) {
    return text.empty() || text.find('?') != std::string::npos;
}

} // namespace

void DebugBarModel::MarkChange(int id) {
    DebugBarViewIf& view = *view_;
    // The text is read back from the control because a field that took its value through
    // SetFieldValue formats it itself. It is recorded even for a hidden control, so a later stop
    // has something to compare with; just the colour is skipped.
    const std::string text = view.ControlText(id);
    shownTexts_[id] = text;
    if (!view.IsControlShown(id))
        return;
    // The Wyx fields show the selected core: another core's values are no change.
    const bool otherCore = id >= FirstWyxField && id <= LastWyxField && selectedCore_ != stopCore_;
    // A field without an entry from the last stop stays black. If it showed "0012" then and shows
    // "0013" now it turns red, and it stays red on further redraws, since stopTexts_ does not move
    // with them.
    const auto atStop = stopTexts_.find(id);
    const bool changed = !otherCore && atStop != stopTexts_.end() && !Unknown(atStop->second) && !Unknown(text) &&
                         atStop->second != text;
    view.SetTextColour(id, changed ? Red : Black);
}

// Call this before the target moves. Once the new values are drawn, shownTexts_ already holds them
// and the comparison would find no change.
void DebugBarModel::RememberStopTexts() {
    stopTexts_ = shownTexts_;
    stopCore_ = selectedCore_;
}

void DebugBarModel::ResetDebugState() {
    const ShellModes modes = services_.shell.Modes();
    // In project mode the Wyx page follows the debug info, while the synthesis page follows the
    // chip alone. A chip with Wyx cores whose project has no Wyx debug info thus shows neither.
    ShowPages(true, modes.projectMode ? modes.debugInfoHasWyx : HasWyxCores(), !HasWyxCores());
    // A fresh slot holds zeros, which would be drawn as real contents. The numeric words are
    // therefore overwritten with UnknownValue; the slot number and the two flags keep 0 and false.
    synthesis = SynthesisSlot{};
    std::fill(std::begin(synthesis.ma1), std::end(synthesis.ma1), UnknownValue);
    for (uint32_t* row : {synthesis.ma2, synthesis.mb, synthesis.mx, synthesis.my})
        std::fill(row, row + 4, UnknownValue);
    synthesis.alg = synthesis.next = UnknownValue;
    if (access_)
        access_->ResetRegisterCache(registerBank);
    StopPoll();
    if (hooks_.fillWyxCoreCombo)
        hooks_.fillWyxCoreCombo();
    programLoaded = false;
    // With both maps empty no field has an earlier text, so the first stop of the new session is
    // drawn without red marks.
    shownTexts_.clear();
    stopTexts_.clear();
    store_.ForEachCore([](wyx::WyxCoreSlot& slot) { slot.Reset(); });
    SetRunState(Idle);
    kyvRegistersValid = false;
}

void DebugBarModel::RefreshWyxPage() {
    if (selectedCore_ < 0 || selectedCore_ >= wyx::WyxBreakpointStore::SlotCount)
        return;
    const wyx::WyxRegisters& r = store_.Slot(selectedCore_).registers;
    const bool bank = r.bank != UnknownValue && r.bank != 0;
    // An unknown bank is shown as "B:", the same as bank 0.
    SetFieldText(10318, std::string(bank ? "I:" : "B:") + HexToStringWidth(r.pc, 3));
    SetFieldText(10320, HexToStringWidth(r.statusA, 3));
    // This must precede the loop, which picks the width of the last two accumulators by
    // extendedFormat_. A statusB of 0x300 has bit 8 set, so extended is true, and bits 9 and 10
    // give 1, so the format is 6. Other families keep the defaults RefreshDisplay set.
    if (ChipFamily() == FamilyCxxx) {
        extendedFormat_ = (r.statusB & 0x100) != 0;
        fixedFormat_ = static_cast<int>((r.statusB >> 9) & 3) + 5;
    }
    for (int n = 0; n < wyx::WyxRegisters::Count; ++n) {
        const uint32_t x = r.x[static_cast<size_t>(n)];
        // The view is offered the value first, to show in its own format. If it takes it, the
        // colour still has to be set here; on the other path SetFieldText does both.
        if (x != UnknownValue && view_->SetFieldValue(10302 + n, x, 0, false))
            MarkChange(10302 + n);
        else
            SetFieldText(10302 + n, x == UnknownValue ? UnknownRegisterText(16) : HexToStringWidth(x & 0xFFFF, 4));
        const int64_t value = r.r[static_cast<size_t>(n)];
        const uint64_t bits = static_cast<uint64_t>(value);
        // Just the registers with index 6 and 7 can be wide. They are put together from 6 and 8
        // digits, 56 bits in all: 0x123456789 becomes "000001" and "23456789". Bits above the
        // shown width are masked off.
        const bool wide = n >= 6 && extendedFormat_;
        if (bits != UnknownValue64 && view_->SetFieldValue(10310 + n, bits, 0, extendedFormat_)) {
            MarkChange(10310 + n);
            continue;
        }
        if (bits == UnknownValue64)
            SetFieldText(10310 + n, UnknownRegisterText(wide ? AccumulatorWidth : 24));
        else
            SetFieldText(10310 + n, wide ? HexToStringWidth(static_cast<uint32_t>(bits >> 32) & 0xFFFFFF, 6) +
                                               HexToStringWidth(static_cast<uint32_t>(bits), 8)
                                         : HexToStringWidth(static_cast<uint32_t>(bits) & 0xFFFFFF, 6));
    }
    if (hooks_.fillWyxCoreCombo)
        hooks_.fillWyxCoreCombo();
}

void DebugBarModel::RefreshSynthesisPage() {
    const bool wide = (ChipFlags() & ChipFlagWideSynthesis) == 0;
    for (int n = 0; n < 2; ++n) {
        // One word fills two fields: 0x01234567 gives "1234" from bits 12 to 27 and "567" from the
        // low 12 bits. An unknown word is passed on unmasked, as cutting it would make it look
        // like a number.
        const uint32_t word = synthesis.ma1[n];
        const bool known = word != UnknownValue;
        SetFieldText(10202 + 2 * n, known ? HexToStringWidth((word >> 12) & 0xFFFF, 4) : HexToStringWidth(word, 4));
        SetFieldText(10203 + 2 * n, known ? HexToStringWidth(word & 0xFFF, 3) : HexToStringWidth(word, 3));
    }
    for (int n = 0; n < 4; ++n) {
        SetFieldText(10206 + n, HexToStringWidth(synthesis.ma2[n], wide ? 8 : 7));
        SetFieldText(10210 + n, HexToStringWidth(synthesis.mb[n], wide ? 8 : 7));
        SetFieldText(10216 + n, HexToStringWidth(synthesis.mx[n], 4));
        SetFieldText(10220 + n, HexToStringWidth(synthesis.my[n], wide ? 4 : 3));
    }
    SetFieldText(10224, HexToStringWidth(synthesis.alg, 2));
    view_->SetCheck(10225, synthesis.idl);
    view_->SetCheck(10226, synthesis.jnd);
    SetFieldText(10230, HexToStringWidth(synthesis.next, 2));
    // Set directly and not through SetFieldText, so the slot number is neither recorded nor marked
    // red when it changes.
    view_->SetControlText(10233, HexToStringWidth(static_cast<uint32_t>(synthesis.slot), 2));
}

void DebugBarModel::RefreshKyvPage() {
    if (!access_)
        return;
    for (int index = 0; index < CoreRegister::Count; ++index)
        access_->GetCoreRegister(index); // reads only what the cache does not hold
    auto reg = [this](int index) { return access_->GetCoreRegister(index); };
    DebugBarViewIf& view = *view_;
    const uint32_t flags = reg(CoreRegister::Flags);
    // Without this test the bits of UnknownValue itself would be read as flags and could tick the
    // boxes.
    const bool flagsKnown = flags != UnknownValue;
    if (ChipFamily() == FamilyCxxx) {
        // The IP carries a page digit above its 16-bit offset here: 0x00021234 is shown as
        // "2:1234".
        const uint32_t ip = reg(CoreRegister::IP);
        SetFieldText(10102, ip == UnknownValue
                                ? HexToStringWidth(ip, 4)
                                : HexToStringWidth((ip >> 16) & 0xF, 1) + ":" + HexToStringWidth(ip & 0xFFFF, 4));
        view.SetCheck(10151, flagsKnown && (flags & 1) != 0);
        view.SetCheck(10150, flagsKnown && (flags & 8) != 0);
        // The four registers from DR4 on go to the even ids 10152 to 10158. The odd ids between
        // them are not written here.
        for (int n = 0; n < 4; ++n)
            ShowRegister(10152 + 2 * n, reg(CoreRegister::DR4 + n), 8);
    } else {
        SetFieldText(10102, HexToStringWidth(reg(CoreRegister::IP), 4));
    }
    SetFieldText(10123, HexToStringWidth(reg(CoreRegister::SP), 4));
    SetFieldText(10124, HexPair(reg(CoreRegister::DP0H), reg(CoreRegister::DP0L)));
    SetFieldText(10125, HexPair(reg(CoreRegister::DP1H), reg(CoreRegister::DP1L)));
    for (int n = 0; n < 8; ++n) {
        // An even register is handed over with the odd one after it, R2 with R3 for example, so
        // the field can show the pair as one value. Odd registers get 0, and so does an even one
        // whose partner is unknown. This relies on R0 to R7 having consecutive indexes.
        const uint32_t partner = n % 2 == 0 ? reg(CoreRegister::R0 + n + 1) : 0;
        ShowRegister(10103 + n, reg(CoreRegister::R0 + n), 4, partner == UnknownValue ? 0 : partner);
    }
    SetFieldText(10126, HexPair(reg(CoreRegister::XSPH), reg(CoreRegister::XSPL)));
    SetFieldText(10127, HexToStringWidth(reg(CoreRegister::BP), 4));
    view.SetCheck(10120, flagsKnown && (flags & CoreFlag::Zero) != 0);
    view.SetCheck(10121, flagsKnown && (flags & CoreFlag::Sign) != 0);
    view.SetCheck(10122, flagsKnown && (flags & CoreFlag::Carry) != 0);
}

// The partner reaches just the view's own format; the hexadecimal fallback shows the value alone.
// The unknown text is sized in bits, hence four for each digit.
void DebugBarModel::ShowRegister(int id, uint32_t value, int digits, uint64_t partner) {
    if (value != UnknownValue && view_->SetFieldValue(id, value, partner, false))
        MarkChange(id);
    else
        SetFieldText(id, value == UnknownValue ? UnknownRegisterText(digits * 4) : HexToStringWidth(value, digits));
}

void DebugBarModel::RefreshAfterKyvWrite() {
    if (hooks_.readSynthesisSlot)
        hooks_.readSynthesisSlot();
    if (hooks_.updateKyvPosition)
        hooks_.updateKyvPosition(false);
    if (!services_.shell.Modes().projectMode && hooks_.markCurrentLine)
        hooks_.markCurrentLine();
    if (hooks_.refreshWatch)
        hooks_.refreshWatch();
    if (hooks_.hideHoverTip)
        hooks_.hideHoverTip();
}

void DebugBarModel::RefreshDisplay() {
    if (hooks_.refreshMemoryViews)
        hooks_.refreshMemoryViews();
    UpdateControlStates(selectedCore_);
    // Back to the defaults before the pages are drawn, because RefreshWyxPage returns early
    // without a selected core and sets these on the Cxxx family alone. Otherwise the format of an
    // earlier core would linger.
    fixedFormat_ = 5;
    extendedFormat_ = false;
    if (HasWyxCores())
        RefreshWyxPage();
    else
        RefreshSynthesisPage();
    RefreshKyvPage();
    if (hooks_.refreshWatch)
        hooks_.refreshWatch();
    if (runState_ >= Halted) {
        ShowStatus("Ready");
        if (hooks_.pollTraceFifo)
            hooks_.pollTraceFifo();
    }
}

// This ends just the polling. The session pointer and the run state stay until SetSession and
// SetRunState change them.
void DebugBarModel::EndSession() {
    liveArm = false;
    StopPoll();
}

void DebugBarModel::StartPoll() {
    pollArmed_ = true;
    services_.timers.SetTimer(this, PollTimer, PollInterval, [this] { OnTimer(); });
}

void DebugBarModel::StopPoll() {
    // Clearing the flag as well as the timer covers a tick that still arrives afterwards: OnTimer
    // sees the flag and does no work.
    pollArmed_ = false;
    services_.timers.KillTimer(this, PollTimer);
}

// The command runs before this returns, so it may capture locals by reference. If it calls
// RunLinkCommand itself, the inner command is refused and not run.
bool DebugBarModel::RunLinkCommand(const std::function<void()>& command) {
    if (linkBusy_)
        return false;
    linkBusy_ = true;
    command();
    linkBusy_ = false;
    return true;
}

bool DebugBarModel::CheckUserAbort(bool) {
    if (inPoll_)
        return false;
    return services_.prompt.CheckUserAbort();
}

void DebugBarModel::ReadInterruptLevels() {
    // Cleared before the early return, so a chip or mode without levels reports none instead of
    // those of an earlier break.
    interruptLevel_ = 0;
    std::fill(std::begin(levelFlags_), std::end(levelFlags_), false);
    if (ChipFamily() != FamilyCxxx || !services_.shell.Modes().projectMode || !access_)
        return;
    access_->ReadIramWord(InterruptBaseWord);
    for (int level = 1; level <= 3; ++level) {
        const uint32_t word = access_->ReadIramWord(InterruptLevelWords[level - 1]);
        const uint32_t low = word & 0x3FF;
        // A level is active when the low ten bits are 1 to 62: 0x0405 gives 5 and counts, 0x0400
        // gives 0 and does not. The loop rises, so the highest active level wins; with 1 and 3
        // active interruptLevel_ is 3.
        if (word != UnknownValue && low >= 1 && low <= 62) {
            levelFlags_[level - 1] = true;
            interruptLevel_ = level;
        }
    }
}

DebugBarModel::BreakOutcome DebugBarModel::HandleKyvBreak() {
    liveArm = false;
    // The halted state is set before the hooks run, so they and the control states already see a
    // stopped Kyv.
    SetRunState(Halted);
    if (access_) {
        access_->ResetRegisterCache(false);
        liveArm = access_->ArmBreakpoints(true);
    }
    // A served trap has the Kyv running again. The tick ends without drawing anything, and the
    // poll stays armed for the next break.
    if (hooks_.resumeAfterTrap && hooks_.resumeAfterTrap())
        return BreakOutcome::EndTick;
    ReadInterruptLevels();
    // Depends on the levels just read, so the order matters. Stand-alone sessions have no levels,
    // which makes this false there.
    registerBank = interruptLevel_ == 3;
    if (hooks_.readSynthesisSlot)
        hooks_.readSynthesisSlot();
    if (hooks_.updateKyvPosition)
        hooks_.updateKyvPosition(false);
    if (services_.shell.Modes().projectMode) {
        // Without the hook the break counts as a real stop. On false the target runs again, so the
        // tick ends and OnTimer does not get to the check that could stop the poll.
        const bool stopped = hooks_.projectBreak ? hooks_.projectBreak() : true;
        if (hooks_.hideHoverTip)
            hooks_.hideHoverTip();
        if (hooks_.updateWyxCoreStates)
            hooks_.updateWyxCoreStates();
        if (!stopped) {
            if (hooks_.refreshMemoryViews)
                hooks_.refreshMemoryViews();
            return BreakOutcome::EndTick;
        }
        return BreakOutcome::PollWyxCores;
    }
    // A quiet stop leaves the line mark and watches alone but still polls the Wyx cores in this
    // tick. A normal stop leaves them to the next tick, which comes if one of them is still
    // running.
    const bool quiet = hooks_.examineStandaloneStop && hooks_.examineStandaloneStop();
    if (hooks_.updateWyxCoreStates)
        hooks_.updateWyxCoreStates();
    if (quiet)
        return BreakOutcome::PollWyxCores;
    if (hooks_.markCurrentLine)
        hooks_.markCurrentLine();
    if (hooks_.refreshWatch)
        hooks_.refreshWatch();
    if (hooks_.hideHoverTip)
        hooks_.hideHoverTip();
    return BreakOutcome::StopCheck;
}

void DebugBarModel::PollWyxCores() {
    if (!access_)
        return;
    for (int i = 0; i < wyx::WyxBreakpointStore::SlotCount; ++i) {
        wyx::WyxCoreSlot& slot = store_.Slot(i);
        if (slot.State() < WyxRunning)
            continue;
        const uint8_t core = slot.Core();
        const uint32_t status = access_->WaitWyxBreak(1, core);
        // Either no break was reported or the status lacks the halted bit. The slot keeps its
        // running state and is asked again on the next tick.
        if (status == TargetAccess::NoWyxBreak || (status & WyxBreakHalted) == 0)
            continue;
        // The state has to change before RefreshDisplay, which enables the Wyx fields by it. The
        // registers are likewise read first, since the page is drawn from the slot.
        slot.SetState(WyxHalted);
        if (HasWyxCores()) {
            slot.ReadRegisters(*access_);
            access_->ReadWyxBreakData(WyxAcknowledge, core);
            slot.FindSourceLine(hooks_.wyxLookup);
            RefreshDisplay();
        }
        const uint32_t pc = slot.registers.pc;
        // A core that stopped where the store knows no breakpoint stays halted; the user is just
        // told. Ticks that arrive while the box is open are skipped, because OnTimer holds inPoll_
        // and linkBusy_ during this call.
        if (!store_.FindCoreBreakpoint(i, static_cast<int32_t>(pc)))
            services_.prompt.MessageBox("Wyx: Unexpected break at address: " + HexString4(pc) + "\nPlease Reset", "",
                                        PromptButtons::Ok, PromptIcon::Warning);
        if (services_.shell.Modes().projectMode) {
            if (hooks_.refreshDebugViews)
                hooks_.refreshDebugViews(false);
        } else if (hooks_.refreshWatch) {
            hooks_.refreshWatch();
        }
        if (hooks_.hideHoverTip)
            hooks_.hideHoverTip();
        // A stop in another core does not move the source view away from the selected one.
        if (i == selectedCore_ && hooks_.showWyxCoreLine)
            hooks_.showWyxCoreLine(i);
    }
}

bool DebugBarModel::AnyWyxCoreRunning() const {
    for (int i = 0; i < wyx::WyxBreakpointStore::SlotCount; ++i)
        if (store_.Slot(i).State() >= WyxRunning)
            return true;
    return false;
}

void DebugBarModel::OnTimer() {
    // This test comes before the others, so a nested tick changes nothing but the counter, not
    // even the timer.
    if (linkBusy_ || inPoll_) {
        ++skippedTicks_;
        return;
    }
    if (!services_.shell.Modes().debugSessionActive) {
        StopPoll();
        return;
    }
    if (!pollArmed_) {
        services_.timers.KillTimer(this, PollTimer);
        return;
    }
    // The two flags do different jobs: inPoll_ makes CheckUserAbort answer false at once, and
    // linkBusy_ makes RunLinkCommand refuse. Each way out below must clear both, or later ticks
    // would be skipped for good.
    inPoll_ = true;
    linkBusy_ = true;
    BreakOutcome outcome = BreakOutcome::PollWyxCores;
    // Once the Kyv is halted it is no longer waited for, and ticks serve the Wyx cores that still
    // run.
    if (runState_ < Halted && hooks_.waitKyvBreak && hooks_.waitKyvBreak())
        outcome = HandleKyvBreak();
    if (outcome == BreakOutcome::EndTick) {
        inPoll_ = false;
        linkBusy_ = false;
        return;
    }
    if (outcome == BreakOutcome::PollWyxCores) {
        PollWyxCores();
        if (hooks_.fillWyxCoreCombo)
            hooks_.fillWyxCoreCombo();
    }
    // Polling goes on while either side can still break: with the Kyv halted and one core running
    // the timer stays. After it stops here, StartPoll is needed before the next run's breaks are
    // seen.
    if (runState_ >= Halted && !AnyWyxCoreRunning())
        StopPoll();
    inPoll_ = false;
    linkBusy_ = false;
}

} // namespace qor
