// What leaving a register field writes to the target. The Kyv page's fields become core register
// writes (ITargetAccess::WriteCoreRegister, which writes nothing for the value already cached),
// its flag boxes status-register bits; the Wyx page's fields become the injected register writes
// of the selected core (WyxCoreControl).
//
// A text that does not read as the field's number writes nothing in every field; the field then
// shows its error colour. DP0, DP1 and XSP take "high:low" (each part hexadecimal); a text
// without a colon changes nothing there. The Kyv IP takes one hexadecimal number or, for the
// bank form of QORCxxx chips, "bank:address".
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace qor {

class ITargetAccess;
class RegisterField;

namespace wyx {
class WyxCoreControl;
class WyxCoreSlot;
} // namespace wyx

struct KyvRegisterWrite {
    int reg;
    uint32_t value;
};

enum class CommitOutcome {
    Nothing, // unchanged text, or a form that changes nothing
    Refused, // the text does not read: nothing written, the field shows its error colour
    Written, // written; the target answered that something changed
    Failed,  // the target refused or nothing changed
};

struct KyvCommit {
    bool refused = false;
    std::vector<KyvRegisterWrite> writes;
    // DP0, DP1 and XSP refresh the bar after their writes whatever the writes answered.
    bool refreshAlways = false;
};

// The writes of the Kyv field with that control id for the typed text; `field` is its register
// field (null for the IP edit, which has none).
KyvCommit KyvFieldWrites(int controlId, const RegisterField* field, std::string_view text, int currentFixed);
// Carries the writes out in order; Written when the bar must refresh.
CommitOutcome ApplyKyvCommit(const KyvCommit& commit, ITargetAccess& target);

// The status-register bit of a Kyv flag box (IE 0, Z 1, S 2, OVF 3, CY 4); -1 for other ids.
int KyvFlagBit(int controlId);

// Commits a Wyx field of the selected core's slot.
CommitOutcome CommitWyxField(int controlId, const RegisterField& field, std::string_view text, int currentFixed,
                             wyx::WyxCoreControl& control, wyx::WyxCoreSlot& slot);

} // namespace qor
