// The control commands of the simulated target, one per line on its control socket:
//
//   reset                          the chip starts again (memories as at power-on, KyvSimMemory.h)
//                                  and its monitor sends 0xAC
//   set-mem ADDR WORD...           external memory words from ADDR on (hex)
//   set-io REG VALUE               an I/O register (hex)
//   set-iram ADDR VALUE            an internal-RAM word (hex)
//   set-fuse INDEX VALUE           a fuse word (hex)
//   set-dsp KEY VALUE              a Wyx/DSP word (key: second operand << 16 | first operand)
//   set-wyx-status CORE WORD       the status word WaitDspBk answers for that Wyx core
//   set-wyx-break CORE REG VALUE   the break data RDspBkData answers
//   set-wyx-stop CORE ADDR...      a started Wyx core halts when it reaches one of the addresses
//                                  (KyvSimWyx.h: how the cores run and break)
//   set-reg N VALUE                a Kyv register saved on the next stop, by the host's numbers
//                                  (0-7 R0-R7, 8-B DR4-DR7, C-F DP0L-DP1H, 10/11 XSP, 12 BP)
//   set-frame BASE FLAGS           where the monitor puts the stop frame and the saved flags
//   set-path ADDR...               the next runs stop at these addresses in turn (no program run)
//   core sweep                     runs no longer run the program: each looks ahead from its start
//                                  for the first trap word or enabled breakpoint (a monitor
//                                  without a core, for scenarios of the host's own logic)
//   core run                       runs run the program on the instruction core again (at start)
//   core                           "run" or "sweep", the instructions of the last run, why the
//                                  core refused an instruction ("steps=N refused=...") and a stop
//                                  at the step limit ("stopped=step-limit at ADDR")
//   set-step-limit N               instructions a run takes before it stops (hex; 0: no limit)
//   set-stop-reply WORD            the next stop is answered with WORD instead of 55AA
//   set-trace BYTE...              what a free run streams (each AA doubled) until it is stopped
//   set-trace-repeat N BYTE...     the same, the bytes N times over (N hex)
//   set-trace-fifo ADDR BYTE...    bytes the next stop leaves in the trace FIFO at ADDR (its
//                                  header words 2 and 3 and its 512-byte ring)
//   set-mailbox CODE ADDR SAVED STATUS CAUSE
//                                  QORCxxx: the monitor's mailbox words the next stop leaves
//                                  (break 4142/4132, hardware 414F, 4158, NMI 414E)
//   halt                           a running core stops (as on the host's stop request)
//   set-dropped ADDR N             writes to N words of external memory from ADDR on are taken and
//                                  lost (the flash command's words included)
//   flash-at-base                  the flash command's words are kept at the chip's flash base
//                                  only (code at 0 runs from internal RAM)
//   set-serial ADDR WORD...        words of the serial flash on the SPI controller from ADDR on
//   set-driver-reply BYTE          the next target-driver routine answers BYTE
//   set-driver-silent              the next target-driver routine never answers
//   set-driver-noise BYTE...       bytes the next target-driver routine sends before its answer
//
// A run-time error is set up with set-reg B C0DEBDBD, the message address in set-reg 0 / 1 and
// the message text with set-mem; an NMI trap with set-mailbox 414E and the cause bits.
//   dump mem|io|iram|fuse|dsp|serial ADDR [N]
//                                  N values (hex) from ADDR on, default 1
//   fault ...                      arms a fault (KyvSimFaults.h); "fault clear" removes all
//   speed                          "host BAUD line BAUD": the host's speed and the target side's
//   overruns                       how many bytes from the host the full receive buffer lost
//   faults                         how many armed faults have not hit yet
//   qspi ..., spi ...              the QSPI flash and the serial flash (KyvSimQspi.h, KyvSimSpi.h)
//   mpqspi ...                     a second QSPI controller with its flash (the multi-purpose port),
//                                  at I/O 104 unless told otherwise
//   nor ..., nor1 ... nor9 ...     parallel NOR flashes, each its own device (KyvSimParallelFlash.h)
//   quit                           the program ends
//
// The answer is "ok", the dumped values, or "error: " and the reason.
#pragma once
#include "tests/support/kyvsim/KyvSim.h"

#include <string>
#include <string_view>

namespace qor::kyvsim {

std::string HandleControl(KyvSim& sim, std::string_view line, double now, bool& quit);

} // namespace qor::kyvsim
