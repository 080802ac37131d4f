// Faults the simulated target can be told to inject, each armed once:
//
//   drop [in|out] [byte N|cmd N]        the byte is lost
//   corrupt MASK [in|out] [byte N|cmd N] the byte's bits in MASK (hex) are flipped
//   dup [in|out] [byte N|cmd N]         the byte arrives twice
//   late MS [out] [byte N|cmd N]        the byte (and what follows it) comes MS later
//   dead [cmd N]                        the target answers nothing until it is reset (with
//                                       "cmd N": from the Nth command on, which is not carried out)
//   reset-at N                          after N bytes of the next command the target resets:
//                                       the partial command is forgotten and 0xAC is sent
//   reset in cmd N at K                 the target resets as byte K of that command arrives
//                                       (the byte is lost), as "reset-at" does
//
// "in" is host to target, "out" (the default) target to host. Bytes and commands are counted
// from 1 from the moment the fault is armed; without a count the first one is meant. "cmd N"
// applies to every byte of that command (in) or of its reply (out). A fault may also name one
// byte of a command or a reply, counted from 1 at its first ("cmd N at K"); towards the target it
// may count only the commands of one opcode by its name ("WrBlock N", "RdBlock N at 2"); towards
// the host the name counts the replies to that opcode's commands ("late 50 out RdBlock 3 at 40").
// Commands are counted as the host sent them, so a fault finds its byte however the target read
// the bytes before it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor::kyvsim {

enum class FaultKind { Drop, Corrupt, Dup, Late, Dead, ResetAt, Reset };

struct Fault {
    FaultKind kind = FaultKind::Drop;
    bool inbound = false;
    bool byCommand = false;
    uint64_t number = 1;
    uint64_t value = 0; // the mask, the milliseconds or the byte count
    int opcode = -1;    // only commands of this opcode are counted
    uint64_t at = 0;    // the byte of the command (from 1); 0 for every byte
    uint64_t base = 0;  // the byte or command counter when the fault was armed
};

// Reads one fault from the words after "fault"; false with the reason.
bool ParseFault(const std::vector<std::string>& words, Fault& fault, std::string& error);

} // namespace qor::kyvsim
