// The commit of each register field and flag box; see RegisterCommit.h.
#include "debugviews/RegisterCommit.h"

#include "debug/target/ITargetAccess.h"
#include "debug/wyx/WyxCoreControl.h"
#include "debugviews/RegisterField.h"
#include "debugviews/RegisterFormat.h"

#include <optional>

namespace qor {
namespace {

// Turns the text typed into a register field into writes. For the Kyv page this takes two steps:
// KyvFieldWrites only builds the writes or a refusal, and ApplyKyvCommit carries them out;
// CommitWyxField does both at once. Register numbers come from the distance between a control id
// and the first id of its group, so these constants must match the ids of the controls. Most
// fields are compared with the text they last showed, so leaving them untouched writes nothing;
// IP, BP, DP0, DP1, XSP and the Wyx base skip that comparison.
constexpr int IpField = 10102, BpField = 10127;
constexpr int FirstEvenR = 10103, LastOddR = 10110;
constexpr int FirstDR = 10152, LastDR = 10158;
constexpr int DpFields[] = {10124, 10125, 10126}; // DP0, DP1, XSP
// The core register numbers follow on from each other: 0 to 7 are R0 to R7, 8 to 11 are DR4 to
// DR7, and 12 to 17 are the low and high halves of DP0, DP1 and XSP.
constexpr int IpRegister = 19, BpRegister = 18, FirstDpRegister = 12, FirstDrRegister = 8;
constexpr int FirstWyxX = 10302, FirstWyxR = 10310, WyxBase = 10320;

// "high:low", each part hexadecimal of at most 16 bits.
std::optional<std::pair<uint32_t, uint32_t>> HighLow(std::string_view text, size_t colon) {
    // An empty part is refused by ParseHexField, so "12:" and ":34" fail as a whole, and so does a
    // second colon, which is no hexadecimal digit.
    const std::optional<uint64_t> high = ParseHexField(text.substr(0, colon), 16);
    const std::optional<uint64_t> low = ParseHexField(text.substr(colon + 1), 16);
    if (!high || !low)
        return std::nullopt;
    return std::make_pair(static_cast<uint32_t>(*high), static_cast<uint32_t>(*low));
}

// An empty result has two meanings, and the flag tells them apart: nothing to write when it is
// set, unreadable text when it is clear. A null field counts as unchanged.
std::optional<uint64_t> Changed(const RegisterField* field, std::string_view text, int currentFixed, bool& unchanged) {
    unchanged = field == nullptr || !field->TextChanged(text);
    return unchanged ? std::nullopt : field->Parse(text, currentFixed);
}

} // namespace

KyvCommit KyvFieldWrites(int controlId, const RegisterField* field, std::string_view text, int currentFixed) {
    KyvCommit commit;
    if (controlId == IpField) {
        const size_t colon = text.find(':');
        std::optional<uint64_t> value;
        if (colon == std::string_view::npos) {
            value = ParseHexField(text, 32);
        } else if (const auto parts = HighLow(text, colon)) {
            // The bank goes above the 16-bit address: "12:3456" becomes 0x123456.
            value = (uint64_t{parts->first} << 16) | parts->second;
        }
        if (!value)
            commit.refused = true;
        else
            commit.writes.push_back({IpRegister, static_cast<uint32_t>(*value)});
        return commit;
    }
    for (size_t k = 0; k < std::size(DpFields); ++k) {
        if (controlId != DpFields[k])
            continue;
        const size_t colon = text.find(':');
        if (colon == std::string_view::npos)
            return commit;
        const auto parts = HighLow(text, colon);
        if (!parts) {
            commit.refused = true;
            return commit;
        }
        // Each pointer takes two registers, low half first. For XSP k is 2, so "12:3456" writes
        // 0x3456 to register 16 and 0x12 to register 17.
        const int low = FirstDpRegister + 2 * static_cast<int>(k);
        commit.writes = {{low, parts->second}, {low + 1, parts->first}};
        commit.refreshAlways = true;
        return commit;
    }
    if (controlId == BpField) {
        const std::optional<uint64_t> value = ParseHexField(text, 16);
        if (!value)
            commit.refused = true;
        else
            commit.writes.push_back({BpRegister, static_cast<uint32_t>(*value)});
        return commit;
    }
    bool unchanged = false;
    // From here on the field is in use. A null one comes back as unchanged and returns below, so
    // the later dereference is reached only with a real field.
    const std::optional<uint64_t> value = Changed(field, text, currentFixed, unchanged);
    if (unchanged)
        return commit;
    if (!value) {
        commit.refused = true;
        return commit;
    }
    // Parse gives negative numbers sign-extended to 64 bits; the cast keeps the low 32, and the
    // 16-bit registers mask further, so -1 is written to R1 as 0xFFFF.
    const uint32_t v = static_cast<uint32_t>(*value);
    if (controlId >= FirstEvenR && controlId <= LastOddR) {
        const int reg = controlId - FirstEvenR;
        // In the pair look one number fills two registers, the odd partner with the upper half:
        // 0x12345678 typed into R2 writes 0x1234 to R3, then 0x5678 to R2.
        if (reg % 2 == 0 && field->PairLook())
            commit.writes = {{reg + 1, (v >> 16) & 0xFFFF}, {reg, v & 0xFFFF}};
        else
            commit.writes = {{reg, v & 0xFFFF}};
    } else if (controlId >= FirstDR && controlId <= LastDR && (controlId - FirstDR) % 2 == 0) {
        // Only every second id belongs to a DR field, so the distance is halved: 10156 is 4 past
        // the first and gives register 10.
        commit.writes = {{FirstDrRegister + (controlId - FirstDR) / 2, v}};
    }
    return commit;
}

CommitOutcome ApplyKyvCommit(const KyvCommit& commit, ITargetAccess& target) {
    if (commit.refused)
        return CommitOutcome::Refused;
    if (commit.writes.empty())
        return CommitOutcome::Nothing;
    bool changed = false;
    // The write stands before the "||" so that it runs for every entry; the other way round, the
    // first success would skip the remaining writes.
    for (const KyvRegisterWrite& write : commit.writes)
        changed = target.WriteCoreRegister(write.reg, write.value) || changed;
    return changed || commit.refreshAlways ? CommitOutcome::Written : CommitOutcome::Failed;
}

int KyvFlagBit(int controlId) {
    switch (controlId) {
    case 10151:
        return 0;
    case 10120:
        return 1;
    case 10121:
        return 2;
    case 10150:
        return 3;
    case 10122:
        return 4;
    default:
        return -1;
    }
}

CommitOutcome CommitWyxField(int controlId, const RegisterField& field, std::string_view text, int currentFixed,
                             wyx::WyxCoreControl& control, wyx::WyxCoreSlot& slot) {
    auto outcome = [](bool ok) { return ok ? CommitOutcome::Written : CommitOutcome::Failed; };
    // The base is handled before the comparison with the last text, so it is parsed and sent on
    // each commit.
    if (controlId == WyxBase) {
        const std::optional<uint64_t> base = ParseHexField(text, 16);
        if (!base)
            return CommitOutcome::Refused;
        return outcome(control.SetWyxBase(slot, static_cast<uint32_t>(*base)));
    }
    bool unchanged = false;
    const std::optional<uint64_t> value = Changed(&field, text, currentFixed, unchanged);
    if (unchanged)
        return CommitOutcome::Nothing;
    if (!value)
        return CommitOutcome::Refused;
    if (controlId >= FirstWyxX && controlId < FirstWyxX + 8)
        return outcome(control.SetWyxXRegister(slot, controlId - FirstWyxX, static_cast<uint32_t>(*value) & 0xFFFF));
    if (controlId >= FirstWyxR && controlId < FirstWyxR + 6)
        return outcome(control.SetWyxRRegister(slot, controlId - FirstWyxR, static_cast<uint32_t>(*value) & 0xFFFFFF));
    // R6 and R7 can be 56 bits wide, so they go out as a signed 64-bit value without the 24-bit
    // mask used for R0 to R5.
    if (controlId == FirstWyxR + 6 || controlId == FirstWyxR + 7)
        return outcome(control.CommitWyxAccumulator(slot, controlId - FirstWyxR, static_cast<int64_t>(*value)));
    return CommitOutcome::Nothing;
}

} // namespace qor
