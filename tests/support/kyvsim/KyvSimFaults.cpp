/*
 * Turns the words of a fault command into a Fault. The first word sets the kind and its number,
 * the following words narrow down where it strikes, and combinations that make no sense are
 * refused at the end.
 */
#include "tests/support/kyvsim/KyvSimFaults.h"

#include "common/TextHelpers.h"
#include "debug/link/MonitorProtocol.h"
#include "tests/support/kyvsim/KyvSimNumbers.h"

namespace qor::kyvsim {
namespace {

// An opcode by the name the transcripts use ("WrFlash" for the internal-flash write).
int OpcodeOf(const std::string& name) {
    // Tried first because the flash write shares its opcode with the fuse read and has a name of
    // its own outside the table.
    if (StrEqualNoCase(name, monitor::FlashWriteName))
        return monitor::FuseOrFlash;
    for (int opcode = 0; opcode <= monitor::LastOpcode; ++opcode) {
        if (StrEqualNoCase(name, monitor::OpcodeNames[opcode]))
            return opcode;
    }
    return -1;
}

} // namespace

// `fault` is overwritten from the start, so after a false return it may be half filled and must
// not be used.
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
        // The mask is read as hex and the other numbers as decimal: "corrupt 10" flips bit 4,
        // "late 10" waits 10 ms.
        if (at >= words.size() || !ParseWholeWord(words[at], kind == "corrupt" ? 16 : 10, fault.value)) {
            error = "fault " + kind + ": a number is missing";
            return false;
        }
        ++at;
        // Set before the qualifiers are read, as the default direction for this kind is towards
        // the target.
        if (fault.kind == FaultKind::ResetAt)
            fault.inbound = true;
    } else if (kind == "dead") {
        fault.kind = FaultKind::Dead;
    } else if (kind == "reset") {
        fault.kind = FaultKind::Reset;
        fault.inbound = true;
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
            // A number of 0 fails this test and the ones below, so it ends as an unreadable word;
            // counting starts at 1.
            ++at;
        } else if (OpcodeOf(word) >= 0 && at < words.size() && ParseWholeWord(words[at], 10, fault.number) &&
                   fault.number > 0) {
            fault.byCommand = true;
            fault.opcode = OpcodeOf(word);
            // "at" is accepted only after a command count, so "cmd 2 at 5" works and "at 5 cmd 2"
            // does not.
            ++at;
        } else if (word == "at" && fault.byCommand && at < words.size() && ParseWholeWord(words[at], 10, fault.at) &&
                   fault.at > 0) {
            ++at;
        } else {
            error = "fault: cannot read '" + word + "'";
            return false;
        }
    }
    // These checks wait until all words are read, because the direction may come after the count.
    if (fault.kind == FaultKind::Late && fault.inbound) {
        error = "fault late: only for bytes to the host";
        return false;
    }
    if (fault.opcode >= 0 && !fault.inbound && fault.kind == FaultKind::Dead) {
        error = "fault dead: a command's opcode is named only for bytes to the target";
        return false;
    }
    // A nonzero `at` already implies a command count, so "reset in cmd 2 at 5" passes with number
    // 2 and at 5.
    if (fault.kind == FaultKind::Reset && (!fault.inbound || fault.at == 0)) {
        error = "fault reset: needs the byte of a command to the target (in cmd N at K)";
        return false;
    }
    return true;
}

} // namespace qor::kyvsim
