#include "tests/support/kyvsim/KyvSimFaults.h"

#include "tests/support/kyvsim/KyvSimNumbers.h"

namespace qor::kyvsim {
bool ParseFault(const std::vector<std::string>& words, Fault& fault, std::string& error) {
    if (words.empty()) {
        error = "fault: which fault?";
        return false;
    }
    fault = Fault{};
    size_t at = 1;
    const std::string& kind = words[0];
    if (kind == "drop") {
        fault.kind = FaultKind::Drop;
    } else if (kind == "dup") {
        fault.kind = FaultKind::Dup;
    } else if (kind == "corrupt" || kind == "late" || kind == "reset-at") {
        fault.kind = kind == "corrupt" ? FaultKind::Corrupt : kind == "late" ? FaultKind::Late : FaultKind::ResetAt;
        if (at >= words.size() || !ParseWholeWord(words[at], kind == "corrupt" ? 16 : 10, fault.value)) {
            error = "fault " + kind + ": a number is missing";
            return false;
        }
        ++at;
        if (fault.kind == FaultKind::ResetAt)
            fault.inbound = true;
    } else if (kind == "dead") {
        fault.kind = FaultKind::Dead;
    } else {
        error = "fault: unknown fault " + kind;
        return false;
    }
    while (at < words.size()) {
        const std::string& word = words[at++];
        if (word == "in" || word == "out") {
            fault.inbound = word == "in";
        } else if ((word == "byte" || word == "cmd") && at < words.size() &&
                   ParseWholeWord(words[at], 10, fault.number) && fault.number > 0) {
            fault.byCommand = word == "cmd";
            ++at;
        } else {
            error = "fault: cannot read '" + word + "'";
            return false;
        }
    }
    if (fault.kind == FaultKind::Late && fault.inbound) {
        error = "fault late: only for bytes to the host";
        return false;
    }
    return true;
}

} // namespace qor::kyvsim
