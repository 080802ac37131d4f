// The synthesis page of the debug bar, without its window: one slot of the synthesis engine's
// 64-slot parameter memory (chips without Wyx cores), read from the target's DSP words, edited
// field by field with range checks, and the moves between slots (the slot chain of the
// drop-down, the spin that wraps 0-63, LNK to the next slot of the chain).
#pragma once
#include "common/UnknownValue.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class TargetAccess;

// The page's control ids.
namespace SynthesisField {
inline constexpr int Ma1HighFirst = 10202, Ma1LowFirst = 10203, Ma1HighSecond = 10204, Ma1LowSecond = 10205;
inline constexpr int Ma2First = 10206, MbFirst = 10210;
inline constexpr int Mp = 10214, Lnk = 10215;
inline constexpr int MxFirst = 10216, MyFirst = 10220;
inline constexpr int Alg = 10224, Idl = 10225, Jnd = 10226, Next = 10230, Spin = 10231, Slot = 10233, Refresh = 10234;
} // namespace SynthesisField

struct SynthesisValues {
    std::array<uint32_t, 2> ma1High{UnknownValue, UnknownValue};
    std::array<uint32_t, 2> ma1Low{UnknownValue, UnknownValue};
    std::array<uint32_t, 4> ma2{UnknownValue, UnknownValue, UnknownValue, UnknownValue};
    std::array<uint32_t, 4> mb{UnknownValue, UnknownValue, UnknownValue, UnknownValue};
    std::array<uint32_t, 4> mx{UnknownValue, UnknownValue, UnknownValue, UnknownValue};
    std::array<uint32_t, 4> my{UnknownValue, UnknownValue, UnknownValue, UnknownValue};
    uint32_t alg = UnknownValue;
    uint32_t next = UnknownValue;
    bool idl = false;
    bool jnd = false;
};

class SynthesisModel {
public:
    static constexpr int Slots = 64;
    // DSP word offsets of the parameter groups (from 4 x slot on).
    static constexpr uint16_t Ma2Base = 0x100, MbBase = 0x200, MxBase = 0x300, MyBase = 0x400, ControlBase = 0x500;

    // `hasWyxCores`: the chip has no synthesis engine and nothing is read.
    SynthesisModel(TargetAccess& target, bool hasWyxCores) : target_(target), hasWyx_(hasWyxCores) {}

    int CurrentSlot() const { return slot_; }
    const SynthesisValues& Values() const { return values_; }
    // The field whose text was refused last (shown in its error colour); 0 none.
    int RefusedField() const { return refused_; }

    // Reads the current slot, stopping at the first value the link cannot read.
    void ReadSynthesisSlot();
    // A field's text after an edit: true when the target was written (the slot is then read
    // again). Not hexadecimal: refused, nothing written; out of range: nothing written.
    bool CommitField(int field, std::string_view text);
    // The control word from the ALG and next-slot texts and the two check boxes; `editedField`
    // is the field whose edit brought it here (an unchanged edit writes nothing).
    bool CommitControl(int editedField, std::string_view algText, std::string_view nextText, bool idl, bool jnd);

    // The drop-down: the current slot and the slots its chain leads to, each once ("05", "09").
    std::vector<std::string> FillSlotCombo();
    // A chosen entry of the drop-down, or the combo's text when it loses the focus.
    void OnSlotSelChange(std::string_view entry);
    void OnSlotKillFocus(std::string_view text);
    // The up-down control: a negative delta moves up a slot (63 wraps to 0), others down.
    void OnSlotSpin(int delta);
    // LNK: the next slot of the chain (nothing while it is unknown).
    void OnLinkSlot();
    void OnRefreshSynthesis() { ReadSynthesisSlot(); }

private:
    uint16_t Base() const { return static_cast<uint16_t>(4 * slot_); }
    bool Write(uint16_t address, uint32_t value);
    void SelectSlot(int slot);

    TargetAccess& target_;
    bool hasWyx_;
    int slot_ = 0;
    SynthesisValues values_;
    int refused_ = 0;
};

} // namespace qor
