/*
 * Keeps a copy of one synthesis slot and moves values between hexadecimal texts, that copy and the
 * target's DSP words. An edit is parsed, compared with the copy and range-checked, then shifted
 * into place and written; the slot is read again afterwards, so the copy follows the target and
 * not the typed text. Slot changes go through SelectSlot, which forgets the old values before
 * reading. An edit that is not hexadecimal is remembered in refused_, while a number out of range
 * is dropped without a mark.
 */
#include "debugviews/SynthesisModel.h"

#include "common/Numbers.h"
#include "debug/target/TargetAccess.h"

namespace qor {
namespace {

constexpr uint32_t Limit12 = 0xFFF, Limit16 = 0xFFFF, Limit28 = 0xFFFFFFF;
constexpr uint32_t MaxAlgorithm = 31;
constexpr uint32_t MaxSlot = SynthesisModel::Slots - 1;
// Six bits hold 0 to 63, so a masked next slot is always a valid index into the 64 slots.
constexpr uint32_t NextMask = 0x3F;

// A chip whose synthesis memory the link does not reach answers NoDspWord: no value either.
bool Unknown(uint32_t value) {
    return value == UnknownValue || value == TargetAccess::NoDspWord;
}

// The hexadecimal value of a text, or false.
bool Hex(std::string_view text, uint32_t& value) {
    int32_t parsed = 0;
    if (!TryParseHex(text, parsed) || parsed < 0)
        return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

} // namespace

// Values are stored as they arrive, so a read that stops midway leaves the later fields as they
// were: unknown after SelectSlot, the earlier reading on a refresh.
void SynthesisModel::ReadSynthesisSlot() {
    if (hasWyx_)
        return;
    const uint16_t a = Base();
    for (int word = 0; word < 2; ++word) {
        const uint32_t value = target_.ReadDspWord24(static_cast<uint16_t>(a + 2 * word));
        if (Unknown(value))
            return;
        // One 28-bit value is split in two: 0x1234567 gives low 0x567 and high 0x1234.
        values_.ma1Low[word] = value & 0xFFF;
        values_.ma1High[word] = (value >> 12) & 0xFFFF;
    }
    for (int k = 0; k < 4; ++k) {
        const uint32_t ma2 = target_.ReadDspWord24(static_cast<uint16_t>(a + Ma2Base + k));
        if (Unknown(ma2))
            return;
        values_.ma2[k] = ma2;
        const uint32_t mb = target_.ReadDspWord24(static_cast<uint16_t>(a + MbBase + k));
        if (Unknown(mb))
            return;
        values_.mb[k] = mb;
        const uint32_t my = target_.ReadDspHigh(static_cast<uint16_t>(a + MyBase + k));
        if (Unknown(my))
            return;
        values_.my[k] = my >> 4;
        const uint32_t mx = target_.ReadDspHigh(static_cast<uint16_t>(a + MxBase + k));
        if (Unknown(mx))
            return;
        values_.mx[k] = mx;
    }
    const uint32_t control = target_.ReadDspHigh(static_cast<uint16_t>(a + ControlBase));
    if (Unknown(control))
        return;
    values_.next = control & NextMask;
    values_.jnd = (control & 0x40) != 0;
    values_.idl = (control & 0x80) != 0;
    values_.alg = (control >> 8) & 0x1F;
}

bool SynthesisModel::Write(uint16_t address, uint32_t value) {
    target_.WriteDspWord(address, value);
    ReadSynthesisSlot();
    return true;
}

bool SynthesisModel::CommitField(int field, std::string_view text) {
    using namespace SynthesisField;
    uint32_t v = 0;
    if (!Hex(text, v)) {
        refused_ = field;
        return false;
    }
    // Cleared as soon as the text parses, so a number out of range also ends an earlier refusal.
    refused_ = 0;
    const uint16_t a = Base();
    // The field's stored value, its limit, where it goes and how far it is shifted there.
    uint32_t* stored = nullptr;
    uint32_t limit = 0;
    uint16_t address = 0;
    int shift = 0;
    if (field == Ma1HighFirst || field == Ma1HighSecond) {
        const int word = field == Ma1HighFirst ? 0 : 1;
        stored = &values_.ma1High[word];
        limit = Limit16;
        address = static_cast<uint16_t>(a + 2 * word + 1);
        shift = 16;
    } else if (field == Ma1LowFirst || field == Ma1LowSecond) {
        const int word = field == Ma1LowFirst ? 0 : 1;
        stored = &values_.ma1Low[word];
        limit = Limit12;
        address = static_cast<uint16_t>(a + 2 * word);
        shift = 4;
    } else if (field >= Ma2First && field < Ma2First + 4) {
        stored = &values_.ma2[field - Ma2First];
        limit = Limit28;
        address = static_cast<uint16_t>(a + Ma2Base + (field - Ma2First));
        shift = 4;
    } else if (field >= MbFirst && field < MbFirst + 4) {
        stored = &values_.mb[field - MbFirst];
        limit = Limit28;
        address = static_cast<uint16_t>(a + MbBase + (field - MbFirst));
        shift = 4;
    } else if (field >= MxFirst && field < MxFirst + 4) {
        stored = &values_.mx[field - MxFirst];
        limit = Limit16;
        address = static_cast<uint16_t>(a + MxBase + (field - MxFirst));
        shift = 16;
    } else if (field >= MyFirst && field < MyFirst + 4) {
        stored = &values_.my[field - MyFirst];
        limit = Limit12;
        address = static_cast<uint16_t>(a + MyBase + (field - MyFirst));
        shift = 20;
    } else if (field == Slot) {
        // Choosing a slot writes nothing to the target, so the answer is false even when the slot
        // changed.
        if (v <= MaxSlot && static_cast<int>(v) != slot_)
            SelectSlot(static_cast<int>(v));
        return false;
    } else {
        return false;
    }
    // An unchanged value is not written again. The limit also keeps the shifted value within 32
    // bits: 0xFFF shifted by 20 gives 0xFFF00000.
    if (v == *stored || v > limit)
        return false;
    return Write(address, v << shift);
}

bool SynthesisModel::CommitControl(int editedField, std::string_view algText, std::string_view nextText, bool idl,
                                   bool jnd) {
    using namespace SynthesisField;
    uint32_t alg = 0, next = 0;
    const bool algOk = Hex(algText, alg), nextOk = Hex(nextText, next);
    if (!algOk || !nextOk) {
        refused_ = !algOk ? Alg : Next;
        return false;
    }
    refused_ = 0;
    // Only the edited field is compared; a click of IDL or JND matches neither id and goes on to
    // the range check.
    if ((editedField == Alg && alg == values_.alg) || (editedField == Next && next == values_.next))
        return false;
    // A next slot above 63 would spill into the JND bit 0x40, and an ALG above 31 would lose its
    // upper bits when read back through the 0x1F mask.
    if (alg > MaxAlgorithm || next > MaxSlot)
        return false;
    // ALG 0x12, next 5 and IDL set without JND give 0x1285, written as 0x12850000;
    // ReadSynthesisSlot takes the same bits apart again.
    const uint32_t word = ((alg * 256 + (idl ? next | 0x80 : next)) | (jnd ? 0x40 : 0)) << 16;
    return Write(static_cast<uint16_t>(Base() + ControlBase), word);
}

// The caller must keep `slot` within 0 to 63, since it forms the DSP addresses and indexes
// `listed` in FillSlotCombo. Clearing first keeps a failed read from showing the old slot's values
// under the new number.
void SynthesisModel::SelectSlot(int slot) {
    slot_ = slot;
    values_ = SynthesisValues{};
    ReadSynthesisSlot();
}

std::vector<std::string> SynthesisModel::FillSlotCombo() {
    // If slot 5 leads to 9 and 9 back to 5, the entries are "05" and "09".
    std::vector<std::string> entries{HexString2(static_cast<uint32_t>(slot_))};
    std::array<bool, Slots> listed{};
    listed[static_cast<size_t>(slot_)] = true;
    int s = slot_;
    // Every slot enters once: the chain ends at the first repeat, at most 64 entries.
    for (int i = 0; i < Slots && !hasWyx_; ++i) {
        const uint32_t control = target_.ReadDspHigh(static_cast<uint16_t>(4 * s + ControlBase));
        if (Unknown(control))
            break;
        s = static_cast<int>(control & NextMask);
        if (listed[static_cast<size_t>(s)])
            break;
        listed[static_cast<size_t>(s)] = true;
        entries.push_back(HexString2(static_cast<uint32_t>(s)));
    }
    return entries;
}

void SynthesisModel::OnSlotSelChange(std::string_view entry) {
    uint32_t v = 0;
    if (Hex(entry, v) && v <= MaxSlot)
        SelectSlot(static_cast<int>(v));
}

void SynthesisModel::OnSlotKillFocus(std::string_view text) {
    uint32_t v = 0;
    // Text that does not parse keeps the slot and only reads it again; unlike in CommitField,
    // refused_ is not touched.
    if (!Hex(text, v)) {
        ReadSynthesisSlot();
        return;
    }
    if (static_cast<int>(v) == slot_ || v > MaxSlot)
        return;
    SelectSlot(static_cast<int>(v));
}

void SynthesisModel::OnSlotSpin(int delta) {
    // Adding Slots - 1 rather than subtracting 1 keeps the remainder from going negative: 0 gives
    // 63.
    SelectSlot(delta < 0 ? (slot_ + 1) % Slots : (slot_ + Slots - 1) % Slots);
}

void SynthesisModel::OnLinkSlot() {
    if (!Unknown(values_.next) && values_.next <= MaxSlot)
        SelectSlot(static_cast<int>(values_.next));
}

} // namespace qor
