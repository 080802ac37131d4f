// The trap entries' text form and programming the trap registers. Register 168 holds the enable
// bits of all three traps (bits 13-14 bus, 7-8 IRAM, 10-11 I/O port) among bits of other jobs,
// which are kept; the other registers are written only for the traps that are on.
#include "debug/target/TrapSettings.h"

#include "common/Numbers.h"
#include "debug/link/MonitorProtocol.h"
#include "debug/target/TargetAccess.h"

#include <charconv>
#include <vector>

namespace qor {
namespace {

constexpr uint8_t TrapControl = 168;
// Bits 7, 8, 10, 11, 13 and 14 are clear in this mask, which are the three traps' enable bits; all
// others pass through unchanged.
constexpr uint32_t KeptControlBits = 0x927F;
constexpr int IoPortKindShift = 10;
constexpr int BusKindShift = 13;
constexpr int IramKindShift = 7;
constexpr uint8_t IoPortRegister = 177; // 177 port, 178 mask, 179 value
constexpr uint8_t BusRegister = 180;    // 180-181 address, 182 mask, 183 value, 184 range
constexpr uint8_t IramRegister = 188;   // 188 range and address, 189 mask, 190 value, 191 bits 16-18
constexpr uint32_t IramAddressMask = 0x3FF;
constexpr int IramRangeShift = 10;

// One number of the line from `at` on, leading blanks skipped; hex with an optional "0x".
bool ReadField(std::string_view text, size_t& at, bool hex, uint32_t& value) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    if (hex && at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X'))
        at += 2;
    const char* begin = text.data() + at;
    // Reading stops at the first character that is not a digit, leaving `at` there for the
    // caller's comma check. No digits at all, or a number too big for 32 bits, counts as an error.
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value, hex ? 16 : 10);
    if (error != std::errc())
        return false;
    at += static_cast<size_t>(end - begin);
    return true;
}

// 2^r - 1, all ones from r = 32 on.
uint32_t RangeMask(uint32_t range) {
    // The limit is tested first because shifting a 32-bit value by 32 or more is undefined. A
    // range of 3 gives 7.
    return range >= 32 ? 0xFFFFFFFFu : (uint32_t{1} << range) - 1;
}

uint16_t Low16(uint32_t value) {
    return static_cast<uint16_t>(value & 0xFFFF);
}

} // namespace

// Takes five comma-separated numbers, the first two decimal and the others hex, with value before
// mask. "1,3,3F,5,FFFF" gives kind 1, range 3, address 0x3F, value 5 and mask 0xFFFF. Numbers are
// gathered locally first, so a line that fails leaves the entry as it was. Blanks may stand before
// a number but not before a comma, and text after the fifth number is ignored.
bool TrapEntry::Parse(std::string_view text) {
    uint32_t fields[5];
    size_t at = 0;
    for (int i = 0; i < 5; ++i) {
        if (i > 0) {
            if (at >= text.size() || text[at] != ',')
                return false;
            ++at;
        }
        if (!ReadField(text, at, i >= 2, fields[i]))
            return false;
    }
    kind = fields[0];
    range = fields[1];
    address = fields[2];
    value = fields[3];
    mask = fields[4];
    return true;
}

// Must keep the field order and number bases that Parse expects.
std::string TrapEntry::Save() const {
    return std::to_string(kind) + "," + std::to_string(range) + "," + HexToString(address) + "," + HexToString(value) +
           "," + HexToString(mask);
}

bool TrapEntry::HasUnknownField() const {
    for (uint32_t field : {kind, range, address, value, mask}) {
        if (field == UnknownValue)
            return true;
    }
    return false;
}

bool TrapSettings::SetTrap(int entry, std::string_view text) {
    if (entry < 0 || entry >= Count)
        return false;
    return entries[static_cast<size_t>(entry)].Parse(text);
}

// Gives either all the entries' texts or none. An entry counts as used when its kind or address is
// not 0; a range, mask or value alone does not make the texts needed.
std::optional<std::array<std::string, TrapSettings::Count>> TrapSettings::TrapTexts() const {
    bool needed = false;
    for (const TrapEntry& entry : entries)
        needed = needed || entry.kind != 0 || entry.address != 0;
    if (!needed)
        return std::nullopt;
    std::array<std::string, Count> texts;
    for (size_t i = 0; i < entries.size(); ++i)
        texts[i] = entries[i].Save();
    return texts;
}

// Collects every register write first and sends them in order, with the control register at the
// end, so a trap's address, mask and value are in place before its enable bits are. It needs a
// QORCxxx target that is at least halted. The first failed write ends it, and writes already made
// are not undone.
bool TrapSettings::Apply(TargetAccess& target) const {
    if (target.FamilyId() != monitor::FamilyQorCxxx || target.RunState() < ITargetAccess::RunStateHalted)
        return false;
    const uint32_t control = target.ReadIoRegister(TrapControl);
    if (control > 0xFFFF)
        return false;
    // Starting with all enable bits clear switches off any trap that is not added below, although
    // its other registers keep their old contents.
    uint32_t w = control & KeptControlBits;
    std::vector<std::pair<uint8_t, uint16_t>> writes;
    // An entry with an unknown field is treated as off, so the marker is never cut to 16 bits and
    // written as if it were data.
    auto on = [](const TrapEntry& entry) { return entry.kind != 0 && !entry.HasUnknownField(); };

    if (const TrapEntry& io = (*this)[IoPort]; on(io)) {
        writes.emplace_back(IoPortRegister, Low16(io.address & 0xFF));
        writes.emplace_back(IoPortRegister + 1, Low16(io.mask));
        writes.emplace_back(IoPortRegister + 2, Low16(io.value));
        w |= (io.kind & 3) << IoPortKindShift;
    }
    if (const TrapEntry& bus = (*this)[Bus]; on(bus)) {
        writes.emplace_back(BusRegister, Low16(bus.address));
        writes.emplace_back(BusRegister + 1, Low16(bus.address >> 16));
        writes.emplace_back(BusRegister + 2, Low16(bus.mask));
        writes.emplace_back(BusRegister + 3, Low16(bus.value));
        writes.emplace_back(BusRegister + 4, Low16(RangeMask(bus.range)));
        // Only two bits of the kind are used, so a larger number cannot spill into neighbouring
        // control bits. Kind 2 sets bit 14.
        w |= (bus.kind & 3) << BusKindShift;
    }
    if (const TrapEntry& iram = (*this)[Iram]; on(iram)) {
        w |= (iram.kind & 3) << IramKindShift;
        // Range mask and address share one register: range 2 at address 0x155 gives (3 << 10) |
        // 0x155 = 0xD55. Six mask bits fit above the address, and longer masks are cut off there.
        writes.emplace_back(IramRegister,
                            Low16((RangeMask(iram.range) << IramRangeShift) | (iram.address & IramAddressMask)));
        writes.emplace_back(IramRegister + 1, Low16(iram.mask));
        writes.emplace_back(IramRegister + 2, Low16(iram.value));
        // Bits 16-18 of value and mask do not fit the two registers before, so they share this
        // one, value in bits 3-5 and mask in bits 0-2. Value 0x50000 with mask 0x70000 gives 0x2F.
        writes.emplace_back(IramRegister + 3, Low16((((iram.value >> 16) & 7) << 3) | ((iram.mask >> 16) & 7)));
    }
    writes.emplace_back(TrapControl, Low16(w));
    for (const auto& [reg, value] : writes) {
        if (!target.WriteIoRegister(reg, value))
            return false;
    }
    return true;
}

} // namespace qor
