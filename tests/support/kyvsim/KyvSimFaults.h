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
//
// "in" is host to target, "out" (the default) target to host. Bytes and commands are counted
// from 1 from the moment the fault is armed; without a count the first one is meant. "cmd N"
// applies to every byte of that command (in) or of its reply (out).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor::kyvsim {

enum class FaultKind { Drop, Corrupt, Dup, Late, Dead, ResetAt };

struct Fault {
    FaultKind kind = FaultKind::Drop;
    bool inbound = false;
    bool byCommand = false;
    uint64_t number = 1;
    uint64_t value = 0; // the mask, the milliseconds or the byte count
    uint64_t base = 0;  // the byte or command counter when the fault was armed
};

// Reads one fault from the words after "fault"; false with the reason.
bool ParseFault(const std::vector<std::string>& words, Fault& fault, std::string& error);

} // namespace qor::kyvsim
