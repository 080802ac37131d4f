// The Kyv core against the assembler: every instruction form is assembled by kyvasm for each
// chip class, its words are decoded by the core's own word decoder and executed, and the result
// is compared with a table of what each instruction does. The decoder must take exactly the
// words kyvasm emitted; an instruction whose effect is open must be refused by name.
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/kyvcore/KyvMachine.h"
#include "tests/support/kyvcore/KyvWordDecoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qor::kyv::FlagState;
using qor::kyv::Instruction;
using qor::kyv::Machine;
using qor::kyv::WordDecoder;
namespace chip = qor::kyv::chip;

// Case masks: chip classes, and G for the generic target.
constexpr uint32_t G = 0x1000;
// A case with this mask runs on all the targets in Chips: 0x3F covers the six class bits and G
// adds the generic one.
constexpr uint32_t Every = 0x3F | G;
// RunCase masks with this to strip G, so the generic target reaches the decoder as class 0, a chip
// with no class of its own.
constexpr uint32_t Classes = 0x3F;
constexpr uint32_t Cx = chip::Cxxx;
// This is 0x3F with the Cxxx bit, 0x10, taken out. G is absent too, so these cases are skipped on
// the generic target as well as on Cxxx.
constexpr uint32_t NotCx = 0x2F;
constexpr uint32_t A4 = chip::A42x | chip::A43x;
// Together with A4 this covers the six classes but leaves out G. RDQOR and RDSP are therefore
// assembled only for real classes, and the refusal test below checks that word D1CE is nothing on
// class 0.
constexpr uint32_t NotA4 = chip::B6xx | chip::B630 | chip::B7x0 | chip::Cxxx;
// The C-support instructions are the chip's own on every class but B6xx (which emulates them).
constexpr uint32_t CSupport = chip::A42x | chip::B630 | chip::B7x0 | chip::Cxxx | chip::A43x;

// One row of the table. Its index in Cases also fixes the address it is assembled at, so inserting
// a row moves the later ones; expectations that depend on the address must be written as +n or -n.
struct Case {
    // The case runs once for each entry of Chips whose mask shares a bit with this one.
    uint32_t classes;
    // The statement as kyvasm reads it. The test turns the first blank into a tab, so the mnemonic
    // must be followed by exactly one blank.
    const char* line;
    // Before: Rn=, DRn=, I[addr]=, X[addr]=, P[port]=, C= Z= S= V= (hexadecimal values).
    const char* before;
    // After: the same (P[port] is the value written), PC=+n or PC=addr; "!TEXT": refused with a
    // message that holds TEXT (the rest of the string).
    const char* after;
};

// The effects, one case per instruction form. Flags not named are not checked; "?" means open.
const Case Cases[] = {
    // Immediates on words and bytes, short and long.
    {Every, "LI R3, 5", "", "R3=5"},
    {Every, "LI R3, 300", "", "R3=12C"},
    {Every, "LI R5H, 0AAH", "R5=1234", "R5=AA34"},
    {Every, "CPI R1, 5", "R1=5", "R1=5 Z=1 C=1 S=0 V=0"},
    {Every, "CPI R1, 1000H", "R1=5", "Z=0 C=0 S=1"},
    {Every, "CPI R4L, 7", "R4=0105", "Z=0 C=0 S=1"},
    {Every, "ADI R1, 1", "R1=FFFF", "R1=0 Z=1 C=1 S=0 V=0"},
    {Every, "ADI R1, 1000H", "R1=7000", "R1=8000 C=0 S=1 V=1"},
    {Every, "ADI R6L, 1", "R6=12FF", "R6=1200 Z=1 C=1"},
    {Every, "ANI R1, 0F0H", "R1=123F C=1", "R1=30 Z=0 S=0 C=1 V=?"},
    {Every, "ANI R1, 8000H", "R1=8001", "R1=8000 S=1"},
    {Every, "ANI R7H, 0FH", "R7=F3AB", "R7=03AB"},
    {Every, "ORI R1, 0F0H", "R1=1200", "R1=12F0"},
    {Every, "ORI R1, 0F000H", "R1=1", "R1=F001 S=1"},
    {Every, "ORI R4H, 1", "R4=0", "R4=100"},
    {Every, "TSTI R1, 4", "R1=3", "R1=3 Z=1"},
    {Every, "TSTI R1, 4000H", "R1=4000", "Z=0"},
    {Every, "TSTI R5L, 80H", "R5=0080", "Z=0 S=1"},
    {Every, "SBI R1, 5", "R1=7", "R1=2 C=1 Z=0"},
    {Every, "SBI R1, 300", "R1=12C", "R1=0 Z=1 C=1"},
    {Every, "XRI R1, 0FF0H", "R1=0F0F", "R1=00FF"},
    // Internal RAM.
    {Every, "LIW 20H, 1234H", "", "I[20]=1234"},
    {Every, "CLRW 20H", "I[20]=55", "I[20]=0"},
    {Every, "LFW 20H", "", "!LFW"},
    {Every, "INCW 20H", "I[20]=FFFF", "I[20]=0 Z=?"},
    {Every, "DECW 20H", "I[20]=0", "I[20]=FFFF"},
    {Every, "LW R1, 20H", "I[20]=4321", "R1=4321"},
    {Every, "STW R1, 20H", "R1=4321", "I[20]=4321"},
    {Every, "CMP R1, 20H", "R1=3 I[20]=5", "R1=3 C=0 Z=0 S=1"},
    {Every, "ADD R1, 20H", "R1=3 I[20]=5", "R1=8 C=0"},
    {Every, "SUB R1, 20H", "R1=5 I[20]=5", "R1=0 C=1 Z=1"},
    {Every, "AND R1, 20H", "R1=6 I[20]=3", "R1=2"},
    {Every, "OR R1, 20H", "R1=6 I[20]=3", "R1=7"},
    {Every, "LWI R1, R2++", "R2=20 I[20]=77", "R1=77 R2=21"},
    {Every, "LWI R1, R2", "R2=20 I[20]=77", "R1=77 R2=20"},
    {Every, "STWI R1, R2++", "R1=66 R2=20", "I[20]=66 R2=21"},
    {Every, "LBI R4L, R2", "", "!LBI"},
    {Every, "STBI R4L, R2++", "", "!STBI"},
    // Bytes.
    {Every, "LBB R4L, R5H", "R4=1111 R5=AB22", "R4=11AB"},
    {Every, "ADB R4H, R5L", "R4=0F00 R5=0001", "R4=1000"},
    {Every, "LWBS R1, R5L", "R5=0080", "R1=FF80"},
    {Every, "LWHB R1, R5L", "", "!LWHB"},
    // Jumps.
    {Every, "SJMP $+20H", "", "PC=+20"},
    {Every, "SJMP $-3", "", "PC=-3"},
    {Every, "DJNZ R2, $+5", "R2=2", "R2=1 PC=+5"},
    {Every, "DJNZ R2, $+5", "R2=1", "R2=0 PC=+1"},
    {Every, "JRZ R1, $+4", "R1=0", "PC=+4"},
    {Every, "JRNZ R1, $+4", "R1=0", "PC=+1"},
    {Every, "JC $+6", "C=1", "PC=+6"},
    {Every, "JAE $+6", "C=0", "PC=+1"},
    {Every, "JNC $+6", "C=0", "PC=+6"},
    {Every, "JB $+6", "C=0", "PC=+6"},
    {Every, "JZ $+6", "Z=1", "PC=+6"},
    {Every, "JNZ $+6", "Z=1", "PC=+1"},
    {Every, "JS $+6", "S=1", "PC=+6"},
    {Every, "JNS $+6", "S=1", "PC=+1"},
    {Every, "JZ $+6", "", "!zero flag"},
    {Every, "JBZ R4H, 3, $+5", "R4=0000", "PC=+5"},
    {Every, "JBZ R4H, 3, $+5", "R4=0800", "PC=+1"},
    {Every, "JBNZ R7L, 0, $+11H", "R7=0001", "PC=+11"},
    {Every, "RJMP R1", "R1=1234", "PC=1234"},
    {Every, "LJMP 1234H", "", "PC=1234"},
    // Calls and returns on the internal-RAM stack.
    {Every, "SCALL $+10H", "I[C]=80", "I[C]=7F I[7F]=+1 PC=+10"},
    {Every, "RCALL R1", "R1=1234 I[C]=80", "I[C]=7F I[7F]=+1 PC=1234"},
    {NotCx, "LCALL 1234H", "I[C]=80", "I[C]=7F I[7F]=+2 PC=1234"},
    {Cx, "LCALL 12345H", "I[C]=80", "I[C]=7F PC=12345"},
    {Cx, "LLCALL 1234H", "I[C]=80", "I[C]=7F I[7F]=+2 PC=1234"},
    {Every, "RET", "I[C]=7F I[7F]=4321", "I[C]=80 PC=4321"},
    {Every, "PUSH R3", "R3=99 I[C]=80", "I[C]=7F I[7F]=99"},
    {Every, "POP R3", "I[C]=7F I[7F]=99", "R3=99 I[C]=80"},
    {Every, "PUSH DP0", "I[8]=1111 I[9]=2 I[C]=80", "I[C]=7E I[7F]=1111 I[7E]=2"},
    {Every, "POP DP0", "I[C]=7E I[7F]=1111 I[7E]=2", "I[8]=1111 I[9]=2 I[C]=80"},
    {Every, "PUSH DP1", "I[A]=3333 I[B]=4 I[C]=80", "I[C]=7E I[7F]=3333 I[7E]=4"},
    {Every, "POP DP1", "I[C]=7E I[7F]=3333 I[7E]=4", "I[A]=3333 I[B]=4 I[8]=0 I[C]=80"},
    // Flags, arithmetic and shifts.
    {Every, "STC", "", "C=1"},
    {Every, "CLC", "", "C=0"},
    {Every, "NOT R1", "R1=00FF", "R1=FF00"},
    {Every, "NOT R4L", "", "!NOT"},
    {Every, "NEG R1", "R1=1", "R1=FFFF C=0 S=1"},
    {Every, "NEG R4H", "", "!NEG"},
    {Every, "ADC R1", "R1=FFFF C=1", "R1=0 C=1 Z=1"},
    {Every, "ADC R1", "R1=5", "!carry flag"},
    {Every, "MUL R2", "R7=300 R2=101", "R7=0300"},
    {Every, "SHL R1, 3", "R1=8001", "R1=0008"},
    {Every, "SHR R1, 15", "R1=8001", "R1=1"},
    {Every, "SAR R1, 4", "R1=8010", "R1=F801"},
    {Every, "RL R1, 4", "R1=1234", "R1=2341"},
    {Every, "RR R1, 4", "R1=1234", "R1=4123"},
    {Every, "RLC R1, 1", "R1=8000 C=1", "R1=1 C=1"},
    {Every, "RRC R1, 1", "R1=1 C=0", "R1=0 C=1"},
    {Every, "SHL R1, R2", "R1=1 R2=4", "R1=10"},
    {Every, "SHR R1, R2", "R1=1 R2=16", "!shift count"},
    {Every, "STL R1, 2", "", "!STL"},
    {Every, "SHL R4L, 2", "", "!SHL"},
    {NotCx, "SHL R1, R5H", "R1=1 R5=0300", "R1=8"},
    // Ports (R0 holds the port of the one-word forms).
    {Every, "RDIO R1", "R0=40 P[40]=1234", "R1=1234"},
    {Every, "WRIO R1", "R0=41 R1=77", "P[41]=77"},
    {Every, "ORIO 0F0H", "R0=42 P[42]=0F", "P[42]=FF"},
    {Every, "ANDIO 0F0H", "R0=42 P[42]=3F", "P[42]=30"},
    {Cx, "RDIO R1, 44H", "P[44]=5", "R1=5"},
    {Cx, "WRIO R1, R3", "R3=45 R1=6", "P[45]=6"},
    {Cx, "RDIO R1, R3, 2", "", "!RDIO"},
    {Every, "RDTR0 R1", "", "!RDTR0"},
    {Every, "RDTR1 R1", "", "!RDTR1"},
    {Every, "RDFIFO", "", "!RDFIFO"},
    {Every, "RDT0", "", "!RDT0"},
    {Every, "RDT1", "", "!RDT1"},
    {A4, "RDQOR", "", "!RDQOR"},
    {A4, "WRQOR", "", "!WRQOR"},
    {NotA4, "RDSP", "", "!RDSP"},
    {NotA4, "WDSP", "", "!WDSP"},
    {Every, "ROM 10H", "", "!ROM"},
    // External memory through the data pointers.
    {Every, "LX R1, DP0+R2+3", "I[8]=100 I[9]=2 R2=5 X[20108]=ABCD", "R1=ABCD"},
    {Every, "LX R3, DP1+R1++", "I[A]=10 I[B]=0 R1=2 X[12]=55", "R3=55 R1=3"},
    {Every, "STX R1, DP0+2", "I[8]=100 I[9]=1 R1=9", "X[10102]=9"},
    {Every, "LX R4L, DP0", "", "!LX"},
    {Every, "STX R4H, DP1", "", "!STX"},
    // The X stack and stack calls (C support).
    {CSupport, "XPUSH 20H", "I[20]=77 I[E]=100 I[F]=2", "I[E]=FF X[200FF]=77"},
    {CSupport, "XPOP 20H", "I[E]=FF I[F]=2 X[200FF]=66", "I[20]=66 I[E]=100"},
    {CSupport, "SXSP 3", "I[E]=100", "I[E]=FD"},
    {CSupport, "XPUSHI 1234H", "I[E]=100", "I[E]=FF X[FF]=1234"},
    {CSupport, "LXS R2, BP-3", "I[D]=100 I[F]=1 X[100FD]=4444", "R2=4444"},
    {CSupport, "STXS R2, BP+2", "I[D]=100 I[F]=1 R2=5", "X[10102]=5"},
    {CSupport, "UMUL R2", "R7=3 R2=5", "R7=F"},
    {CSupport & ~Cx, "XCALL 1234H", "I[E]=100 I[D]=120", "I[E]=FE I[D]=FE X[FF]=+2 X[FE]=120 PC=1234"},
    {Cx, "XCALL 12345H", "I[E]=100 I[D]=120", "I[E]=FE I[D]=FE X[FF]=+2 X[FE]=22 PC=12345"},
    {Cx, "LXCALL 1234H", "I[E]=100 I[D]=120", "I[E]=FE I[D]=FE X[FF]=+2 PC=1234"},
    {Cx, "XRCALL R1", "R1=1234 I[E]=100 I[D]=120", "I[E]=FE I[D]=FE X[FF]=+1 PC=1234"},
    {CSupport & ~Cx, "XRET", "I[D]=FE X[FE]=120 X[FF]=4321", "I[E]=100 I[D]=120 PC=4321"},
    {CSupport & ~Cx, "XRET 2", "I[D]=FE X[FE]=120 X[FF]=4321", "I[E]=102 I[D]=120 PC=4321"},
    {CSupport & ~Cx, "XRET 9", "I[D]=FE X[FE]=120 X[FF]=4321", "I[E]=109 PC=4321"},
    {Cx, "XRET", "I[D]=FE X[FE]=4022 X[FF]=4321", "I[E]=100 I[D]=120 PC=24321"},
    // Cxxx: words, pairs, long jumps.
    {Cx, "TST R1, R2", "R1=6 R2=1", "Z=1 R1=6"},
    {Cx, "XOR R1, R2", "R1=6 R2=3", "R1=5"},
    {Cx, "SMUL R1, R2", "", "!SMUL"},
    {Cx, "CWD R3", "R3=8000", "R2=8000 R3=FFFF"},
    {Cx, "JMP $+300H", "", "PC=+300"},
    {Cx, "CALL $+300H", "", "!CALL"},
    {Cx, "JE $+300H", "Z=1", "PC=+300"},
    {Cx, "JNE $+300H", "Z=1", "PC=+2"},
    {Cx, "JOV $-300H", "V=1", "PC=-300"},
    {Cx, "JNOV $+8", "V=1", "PC=+2"},
    {Cx, "JAS $+8", "S=0 V=0 Z=0", "PC=+8"},
    {Cx, "JAES $+8", "S=1 V=0 Z=0", "PC=+2"},
    {Cx, "JBS $+8", "S=1 V=0", "PC=+8"},
    {Cx, "JBES $+8", "S=0 V=0 Z=1", "PC=+8"},
    {Cx, "DSUB DR1, DR2", "DR1=10000 DR2=1", "DR1=FFFF"},
    {Cx, "DCMP DR1, DR2", "DR1=10000 DR2=1", "DR1=10000 C=1 Z=0 S=0"},
    {Cx, "DAND DR1, DR0", "DR1=F0F0F0F0 DR0=FF00FF", "DR1=F000F0"},
    {Cx, "DTST DR1, DR0", "DR1=80000000 DR0=80000000", "Z=0 S=1"},
    {Cx, "DADD DR1, DR4", "DR1=FFFF DR4=1", "DR1=10000"},
    {Cx, "DOR DR5, DR0", "DR5=1 DR0=10000", "DR5=10001"},
    {Cx, "DXOR DR1, DR0", "DR1=3 DR0=1", "DR1=2"},
    {Cx, "DMUL DR1, DR0", "", "!DMUL"},
    {Cx, "DLR DR1, DR7", "DR7=12345678", "DR1=12345678"},
    {Cx, "DADI DR1, 7FFFH", "DR1=FFFF0001", "DR1=FFFF8000"},
    {Cx, "DSBI DR1, 2", "DR1=1", "DR1=FFFFFFFF"},
    {Cx, "DADC DR1, DR2", "", "!DADC"},
    {Cx, "DSBB DR1, DR2", "", "!DSBB"},
    {Cx, "DNEG DR1", "DR1=1", "DR1=FFFFFFFF"},
    {Cx, "DNOT DR1", "DR1=FFFF0000", "DR1=FFFF"},
    {Cx, "DINC DR1", "DR1=FFFF", "DR1=10000"},
    {Cx, "DDEC DR1", "DR1=10000", "DR1=FFFF"},
    {Cx, "SWAP DR2", "DR2=12345678", "DR2=56781234"},
    {Cx, "DLIS DR1, -2", "", "DR1=FFFFFFFE"},
    {Cx, "DLA DR1, 54321H", "", "DR1=54321"},
    {Cx, "DLI DR1, 12345678H", "", "DR1=12345678"},
    {Cx, "DSHR DR1, 1", "DR1=80000001", "DR1=40000000"},
    {Cx, "DSHR DR1, R0", "DR1=80000000 R0=4", "DR1=08000000"},
    {Cx, "DSAR DR1, R0", "DR1=80000000 R0=4", "DR1=F8000000"},
    {Cx, "DSHL DR1, R0", "DR1=1 R0=14", "DR1=100000"},
    {Cx, "DLXS DR1, BP+4", "I[D]=100 I[F]=0 X[104]=5678 X[105]=1234", "DR1=12345678"},
    {Cx, "DSTXS DR1, BP-2", "I[D]=100 I[F]=0 DR1=12345678", "X[FE]=5678 X[FF]=1234"},
    {Cx, "DLX DR1, DP1+R2", "I[A]=100 I[B]=0 R2=1 X[101]=1 X[102]=2", "DR1=20001"},
    {Cx, "DSTX DR2, DP0+R3", "I[8]=100 I[9]=0 R3=2 DR2=30004", "X[102]=4 X[103]=3"},
    {Cx, "DLX DR1, DP1", "", "!DLX and LXA"},
    {Cx, "LXA R1, DP0, 5", "", "!DLX and LXA"},
    {Cx, "STXA R1, DP1, 5", "", "!DSTX and STXA"},
    {Cx, "LXI R1, DR2", "DR2=10005 X[10005]=77", "R1=77"},
    {Cx, "LXI R1, DR2+R3+4", "DR2=10005 R3=1 X[1000A]=77", "R1=77"},
    {Cx, "STXI R1, DR4+2", "DR4=20000 R1=9", "X[20002]=9"},
    {Cx, "DLXI DR1, DR2+R3", "DR2=100 R3=1 X[101]=1 X[102]=2", "DR1=20001"},
    {Cx, "DSTXI DR1, DR2+1", "DR2=100 DR1=30004", "X[101]=4 X[102]=3"},
    {Cx, "LXI R1, DR2+R3++", "", "!auto-increment"},
    {Cx, "BLXI R4L, DR2+R3", "", "!BLXI"},
    {Cx, "BSTXI R4L, DR2+R3", "", "!BSTXI"},
    {Cx, "LXI24 DR1, DR2+3", "", "!LXI24"},
    {Cx, "STXI24 DR1, DR2+3", "", "!STXI24"},
    {Cx, "TSET R1, DR2+3", "", "!TSET"},
    {Cx, "TDEC DR2+3", "", "!TDEC"},
    {Cx, "DPUSH DR1", "", "!DPUSH"},
    {Cx, "DPOP DR1", "", "!DPOP"},
    {Cx, "DXPUSH DR1", "", "!DXPUSH"},
    {Cx, "QPUSH R4", "", "!QPUSH"},
    {Cx, "QPOP R0", "", "!QPOP"},
    {Cx, "PUSHS R1", "", "!PUSHS"},
    {Cx, "POPS R1", "", "!POPS"},
    {Cx, "LWIS R1, R2+3", "", "!LWIS"},
    {Cx, "STWIS R1, R2-4++", "", "!STWIS"},
    {Cx, "DFFL R1, DR2", "", "!DFFL"},
    {Cx, "DFFR R1, DR2", "", "!DFFR"},
    {Cx, "FFL R1, R2", "", "!FFL"},
    {Cx, "FFR R1, R2", "", "!FFR"},
    {Cx, "BSWAP DR1", "", "!BSWAP"},
    {Cx, "DLRL DR2, 40H, R3", "", "!DLRL"},
    {Cx, "DLRL DR2, 40H", "", "!DLRL"},
    {Cx, "DLRI DR2, R3, 4", "", "!DLRI"},
    {Cx, "DLRU DR2, R3", "", "!DLRU"},
    {Cx, "DLRS DR2, R3", "", "!DLRS"},
    {Cx, "DSTL DR2, 40H", "", "!DSTL"},
    {Cx, "DSTH DR2, 40H", "", "!DSTH"},
    {Cx, "DST DR2, 40H", "", "!DST"},
    {Cx, "DSTI DR2, R3", "", "!DSTI"},
    {Cx, "DRDIO DR2, R3", "", "!DRDIO"},
    {Cx, "DWRIO DR2, 10H", "", "!DWRIO"},
    {Cx, "CPC", "", "!CPC"},
    {Cx, "DI", "", "!DI"},
    {Cx, "EI", "", "!EI"},
    {Cx, "IRET", "", "!IRET"},
    {Cx, "LDP1HS", "", "!LDP1HS"},
    {Cx, "RETS", "", "!RETS"},
    {Cx, "STF R1", "", "!STF"},
    {Cx, "LF R1", "", "!LF"},
};

// A target to assemble for: model is both the argument of kyvasm's -t option and part of the file
// names, while mask picks the cases and, without G, the decoder's chip class.
struct Chip {
    const char* model;
    uint32_t mask;
};

// Each entry costs one kyvasm run over all its cases. G stands alone in the last entry, so only
// cases whose mask names G reach the generic target.
const Chip Chips[] = {
    {"QORA420", chip::A42x}, {"QORB620", chip::B6xx}, {"QORB630", chip::B630}, {"QORB710", chip::B7x0},
    {"QORC210", chip::Cxxx}, {"QORA430", chip::A43x}, {"QOR_GENERIC", G},
};

// The room for one case, in words. The words of a statement are looked up by its start address, so
// a statement must fit in 16 words or it would run into the next case.
constexpr uint32_t CaseSpacing = 0x10;
// Case k sits at 1000H + 10H * k, so case 2 is at 1020H. Addresses have to stay below 10000H,
// because expectations such as I[7F]=+1 compare a return address with a 16-bit cell.
constexpr uint32_t FirstCase = 0x1000;

// Parses without a prefix and stops at the first character that is no hexadecimal digit. Text that
// does not begin with a number makes std::stoul throw, so callers check or cut the text first.
uint32_t Hex(const std::string& text) {
    return static_cast<uint32_t>(std::stoul(text, nullptr, 16));
}

// Words by address from kyvasm's listing (lines "AAAAA<TAB>WWWW ..." and "<TAB>WWWW" for the
// further words of a statement), and its error lines.
struct Listing {
    // The key is the address of a statement's first word; further words are appended to the same
    // vector, so its size is the statement's length.
    std::map<uint32_t, std::vector<uint16_t>> words;
    // Complaint lines joined with newlines. Empty means kyvasm reported nothing that counts.
    std::string errors;
};

// Lines of neither form are ignored. A listing that cannot be opened gives an empty result with no
// errors, and the test then fails when it looks up the first case's address.
Listing ReadListing(const std::string& path) {
    Listing listing;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    // The address of the latest statement, to which the lines without an address belong.
    uint32_t last = 0;
    // Only upper-case digits pass, and empty text passes too, so the size tests below must come
    // before the calls.
    auto isHex = [](const std::string& text) {
        return text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
    };
    while (std::getline(in, line)) {
        // The file is read in binary, so a CR LF ending leaves the CR in place. It would make a
        // bare continuation line six characters long and fail the size() == 5 test below.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Error lines are tested first so that they are never searched for words. The exempted
        // message concerns cases such as XRET 2, which are assembled here outside a C function.
        if (line.starts_with("!E")) {
            // A return that drops arguments is written inside a C function; outside one kyvasm
            // complains but emits the same words.
            if (line.find("$szPARAM undefined outside of XFUNC") == std::string::npos)
                listing.errors += line + "\n";
        } else if (line.size() >= 10 && isHex(line.substr(0, 5)) && line[5] == '\t' && isHex(line.substr(6, 4))) {
            // The address fills columns 0 to 4, the tab column 5 and the word columns 6 to 9. A
            // repeated address adds to its entry instead of replacing it.
            last = Hex(line.substr(0, 5));
            listing.words[last].push_back(static_cast<uint16_t>(Hex(line.substr(6, 4))));
        } else if (line.size() >= 5 && line[0] == '\t' && isHex(line.substr(1, 4)) &&
                   (line.size() == 5 || line[5] == ' ')) {
            // Before any addressed line this would go to address 0, which no case uses because
            // they start at FirstCase.
            listing.words[last].push_back(static_cast<uint16_t>(Hex(line.substr(1, 4))));
        }
    }
    return listing;
}

// The surroundings a Machine runs in, reduced to a map of ports. RunCase makes a new one for each
// case, so port values do not carry over.
class World : public qor::kyv::MachineWorldIf {
public:
    // The answer is 0 for any address, so a case that relies on other contents has to set them
    // with X[addr]= in its before text.
    uint16_t UnwrittenXdata(uint32_t) override { return 0; }
    // A port the case did not set reads as 0, since operator[] creates the missing entry.
    uint16_t ReadPort(uint16_t port) override { return ports[port]; }
    // Writes land in the cell that reads use. ORIO 0F0H with P[42]=0F thus reads 0F and leaves FF,
    // which is what the after text is compared with.
    void WritePort(uint16_t port, uint16_t value) override { ports[port] = value; }
    std::map<uint16_t, uint16_t> ports;
};

// Splits at white space, so a token must hold no blank. Empty text gives no tokens, which is how a
// case sets nothing up.
std::vector<std::string> Tokens(const char* text) {
    std::istringstream in(text);
    std::vector<std::string> tokens;
    for (std::string token; in >> token;)
        tokens.push_back(token);
    return tokens;
}

// A value: hexadecimal, or +n / -n relative to the case's address.
uint32_t ValueOf(const std::string& text, uint32_t base) {
    // The offset is hexadecimal as well: for a case at 1000H, "+20" means 1020H and "+10" means
    // 1010H.
    if (text[0] == '+')
        return base + Hex(text.substr(1));
    if (text[0] == '-')
        return base - Hex(text.substr(1));
    return Hex(text);
}

// Returns a reference so that RunCase can use it both to set a flag beforehand and to read it
// afterwards. V has no label of its own and is served by the default branch.
FlagState& FlagNamed(Machine& machine, char name) {
    switch (name) {
    case 'C':
        return machine.flags.carry;
    case 'Z':
        return machine.flags.zero;
    case 'S':
        return machine.flags.sign;
    default:
        return machine.flags.overflow;
    }
}

// The place a token names and its value text.
struct Place {
    char kind = 0; // R, D (pair), I, X, P, F (flag), C (program counter)
    // What this means depends on kind: a register number, an address, a port or a flag's letter.
    // For a pair it is the internal-RAM address of the low word, and for the program counter it
    // stays 0.
    uint32_t where = 0;
    // Kept as text because it is not always a plain number: a flag may expect "?", and other
    // values may be relative to the case's address, which is not known here.
    std::string value;
};

// The order of the tests matters. PC has two characters and DR1 ends like a register, so the exact
// and longer names come first; a single letter is a flag, and what remains has the bracket form.
Place PlaceOf(const std::string& token) {
    const size_t equals = token.find('=');
    const std::string name = token.substr(0, equals);
    Place place;
    place.value = token.substr(equals + 1);
    if (name == "PC") {
        // Kind 'C' is the program counter. The carry flag, written C= in a case, gets kind 'F'
        // with 'C' in where.
        place.kind = 'C';
    } else if (name.starts_with("DR")) {
        place.kind = 'D';
        const uint32_t n = static_cast<uint32_t>(name[2] - '0');
        // The pairs lie in two blocks of internal RAM: DR0 to DR3 start at 0, 2, 4 and 6, and DR4
        // onwards at 18H. DR5 gives 18H + 1 * 2 = 1AH and DR7 gives 1EH.
        place.where = n < 4 ? n * 2 : 0x18 + (n - 4) * 2;
    } else if (name.size() == 2 && name[0] == 'R') {
        place.kind = 'R';
        // Only a whole register has a two-character name, so cases check a byte half through its
        // register: LI R5H, 0AAH turns R5=1234 into R5=AA34.
        place.where = static_cast<uint32_t>(name[1] - '0');
    } else if (name.size() == 1) {
        place.kind = 'F';
        place.where = static_cast<uint32_t>(name[0]);
    } else {
        place.kind = name[0];
        // Drops the letter and both brackets: "I[7F]" has five characters, so two are taken from
        // position 2, giving 7F.
        place.where = Hex(name.substr(2, name.size() - 3));
    }
    return place;
}

// Upper case without leading zeros. Actual and expected values both pass through here before they
// are compared, so the way a number is padded in the table does not matter.
std::string HexText(uint32_t value) {
    std::ostringstream out;
    out << std::hex << std::uppercase << value;
    return out.str();
}

// Runs one case's words and returns the differences from what the case expects (empty: none).
std::string RunCase(const Case& c, uint32_t mask, uint32_t base, const std::vector<uint16_t>& words) {
    // Declared before the machine that is given it, so it is destroyed after the machine.
    World world;
    const uint32_t chipClass = mask & Classes;
    // The machine is told only whether the chip is Cxxx; the finer differences between classes are
    // left to the decoder below.
    Machine machine((chipClass & chip::Cxxx) != 0, world);
    for (const std::string& token : Tokens(c.before)) {
        const Place place = PlaceOf(token);
        const uint32_t value = ValueOf(place.value, base);
        switch (place.kind) {
        case 'R':
            machine.SetReg(static_cast<int>(place.where), static_cast<uint16_t>(value));
            break;
        case 'D':
            // A pair is stored low word first: DR1=12345678 puts 5678 at address 2 and 1234 at
            // address 3.
            machine.SetIram(place.where, static_cast<uint16_t>(value));
            machine.SetIram(place.where + 1, static_cast<uint16_t>(value >> 16));
            break;
        case 'I':
            machine.SetIram(place.where, static_cast<uint16_t>(value));
            break;
        case 'X':
            machine.SetXdata(place.where, static_cast<uint16_t>(value));
            break;
        case 'P':
            world.ports[static_cast<uint16_t>(place.where)] = static_cast<uint16_t>(value);
            break;
        default:
            // Any value but 0 sets the flag. Flags not named keep the machine's starting state,
            // and the JZ case with empty before text expects a refusal over just such a flag.
            FlagNamed(machine, static_cast<char>(place.where)) = value != 0 ? FlagState::Set : FlagState::Clear;
            break;
        }
    }
    Instruction instruction;
    std::string why;
    // Must be set before Execute, since the table expects jump targets and saved return addresses
    // relative to the case's own address.
    machine.pc = base;
    std::string found;
    // A refusal may come from the decoder or from Execute. Both texts end up in found, so a "!"
    // case passes whichever of the two refuses.
    if (!WordDecoder(chipClass).Decode(base, words.data(), words.size(), instruction, why)) {
        found = why;
    } else {
        // Checked before the expectations, so even a case that expects Execute to refuse must
        // first decode to the length kyvasm emitted.
        if (instruction.size != words.size())
            return "decoded " + std::to_string(instruction.size) + " words, kyvasm emitted " +
                   std::to_string(words.size());
        found = machine.Execute(instruction);
    }
    const std::string expected = c.after;
    // For a refusal only the message counts and the machine's state is not compared. If the
    // instruction ran, found is empty, the text is not in it and the case fails.
    if (expected.starts_with("!")) {
        if (found.find(expected.substr(1)) == std::string::npos)
            return "expected a refusal naming \"" + expected.substr(1) + "\", got \"" + found + "\"";
        return {};
    }
    // An effect was expected here, so any message means the instruction did not run as the table
    // says, and comparing state would be pointless.
    if (!found.empty())
        return "refused: " + found;
    std::string differences;
    // Remembers whether the case names PC itself. If it does not, the check after the loop demands
    // that execution went on to the next instruction.
    bool pcChecked = false;
    for (const std::string& token : Tokens(c.after)) {
        const Place place = PlaceOf(token);
        std::string got;
        // Flags are compared with this text as it stands, so they must be written "1", "0" or "?".
        // The other kinds replace it with a normalized number.
        std::string want = place.value;
        switch (place.kind) {
        case 'C':
            pcChecked = true;
            got = HexText(machine.pc);
            want = HexText(ValueOf(place.value, base));
            break;
        case 'R':
            got = HexText(machine.Reg(static_cast<int>(place.where)));
            break;
        case 'D':
            // Rebuilds the pair from its two words; the shift binds tighter than the or, so 5678
            // and 1234 give 12345678.
            got = HexText(machine.Iram(place.where) | static_cast<uint32_t>(machine.Iram(place.where + 1)) << 16);
            break;
        case 'I':
            got = HexText(machine.Iram(place.where));
            break;
        case 'X':
            got = HexText(machine.Xdata(place.where));
            break;
        case 'P':
            got = HexText(world.ports[static_cast<uint16_t>(place.where)]);
            break;
        default: {
            const FlagState flag = FlagNamed(machine, static_cast<char>(place.where));
            // An open flag is a result of its own: ANI with V=? passes only if the overflow flag
            // is left open, not if it is set or cleared.
            got = flag == FlagState::Open ? "?" : flag == FlagState::Set ? "1" : "0";
            break;
        }
        }
        // Turns the expected text into the same form as got, so that 0300 matches 300. Flags are
        // left out because "?" is no number, and PC was already converted above.
        if (place.kind != 'F' && place.kind != 'C')
            want = HexText(ValueOf(place.value, base));
        // Differences are collected rather than returned at once, so one run shows all the wrong
        // places of a case.
        if (got != want)
            differences += " " + token.substr(0, token.find('=')) + "=" + got + " (want " + want + ")";
    }
    // Catches a stray jump in cases that do not mention PC: a two-word statement at 1000H has to
    // leave pc at 1002H.
    if (!pcChecked && machine.pc != base + words.size())
        differences += " PC=" + HexText(machine.pc) + " (want the next instruction)";
    return differences;
}

// For each chip, all its cases go into one source file, kyvasm assembles that file once, and the
// words found in the listing at each case's address are then run separately on a new machine.
TEST(KyvCoreWords, EveryInstructionFormAssembledByKyvasmRunsAsTheTableSays) {
    const std::string folder = qor::test::ScratchFolder();
    for (const Chip& chipModel : Chips) {
        std::string source;
        // The table indexes used for this chip. The second loop needs them because addresses come
        // from the index in the whole table, not from the position in this chip's source.
        std::vector<size_t> cases;
        for (size_t k = 0; k < std::size(Cases); ++k) {
            if ((Cases[k].classes & chipModel.mask) == 0)
                continue;
            std::string line = Cases[k].line;
            // Only the first blank becomes a tab, so the operands keep theirs: "JBZ R4H, 3, $+5"
            // is split after JBZ. Statements without operands, such as RET, stay as they are.
            const size_t blank = line.find(' ');
            if (blank != std::string::npos)
                line[blank] = '\t';
            // ORG pins the statement to the address computed again below. HexText adds no leading
            // zero, but these addresses begin with the digit 1, so none is needed to tell them
            // from a name.
            source += "\tORG\t" + HexText(FirstCase + CaseSpacing * static_cast<uint32_t>(k)) + "H\n\t" + line + "\n";
            cases.push_back(k);
        }
        // The model in the name keeps the chips' sources and listings apart, as they share one
        // folder.
        const std::string name = std::string("words_") + chipModel.model;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before kyvasm is started on it.
        std::ofstream(folder + "/" + name + ".asm", std::ios::binary) << source;
        qor::test::ProgramRequest request;
        request.argv = {KYVASM_PROGRAM, "-t", chipModel.model, name + ".asm"};
        // The source is passed by its bare name, and the listing is later looked for in this same
        // folder.
        request.workingFolder = folder;
        const qor::test::ProgramResult run = qor::test::RunProgram(request);
        const Listing listing = ReadListing(folder + "/" + name + ".lis");
        // A rejected statement ends the whole test, including the chips still to come, and
        // kyvasm's own output is shown with it.
        ASSERT_EQ(listing.errors, "") << chipModel.model << ":\n" << run.output;
        for (size_t k : cases) {
            const uint32_t base = FirstCase + CaseSpacing * static_cast<uint32_t>(k);
            const auto words = listing.words.find(base);
            // The iterator is used just below, so a case without words has to stop the test here.
            ASSERT_NE(words, listing.words.end()) << chipModel.model << ": " << Cases[k].line;
            const std::string differences = RunCase(Cases[k], chipModel.mask, base, words->second);
            // Unlike the assertions above, a wrong effect does not stop the loop, so the other
            // cases and chips still report.
            EXPECT_EQ(differences, "") << chipModel.model << ": " << Cases[k].line << " [" << Cases[k].before << "]";
        }
    }
}

// Words that are no instruction of the chip class are refused with the word named, and an
// instruction cut off by the end of the code is refused.
TEST(KyvCoreWords, WordsOfNoInstructionAndCutInstructionsAreRefused) {
    // Hand-written words given straight to the decoder, with no assembler involved. The text must
    // appear in the reason for the refusal; a null text marks words that have to decode.
    struct Refusal {
        uint32_t chipClass;
        std::vector<uint16_t> words;
        const char* text;
    };
    // Several one-word rejects carry a spare second word, so that a refusal naming the first word
    // cannot be put down to the code being too short. The first row, F808H | 0700H = FF08H, shows
    // that valid words still pass.
    const Refusal refusals[] = {
        {chip::B6xx, {0xF808 | 0x0700, 0}, nullptr},     // SHL R7L, R0 exists everywhere
        {chip::B6xx, {0xF802}, "F802"},                  // the low byte of R5 is no count register
        {chip::B6xx, {0xD6C8, 0}, "D6C8"},               // the 19-bit LCALL is Cxxx only
        {chip::Cxxx, {0xD0CF, 0}, "D0CF"},               // and the 16-bit one is not Cxxx
        {0, {0xD1CE}, "D1CE"},                           // RDQOR or RDSP: neither on the generic target
        {chip::Cxxx, {0xF8F6, 0x3000}, "F8F6"},          // an unused extended form
        {chip::A42x, {0xD048}, "needs 2 words"},         // LIL without its second word
        {chip::Cxxx, {0xF8F1, 0x1234}, "needs 3 words"}, // DLI without its high word
    };
    for (const Refusal& refusal : refusals) {
        Instruction instruction;
        std::string why;
        // The vector's size is all the code the decoder may read, which is how D048H alone comes
        // to be cut off and must report that it needs 2 words.
        const bool decoded =
            WordDecoder(refusal.chipClass).Decode(0x100, refusal.words.data(), refusal.words.size(), instruction, why);
        // Handled first and left with continue, because the checks below pass text to find, which
        // must not get a null pointer.
        if (refusal.text == nullptr) {
            EXPECT_TRUE(decoded) << why;
            continue;
        }
        EXPECT_FALSE(decoded) << refusal.text;
        // Being refused is not enough: the reason has to name the word or the missing length, so a
        // refusal on other grounds fails.
        EXPECT_NE(why.find(refusal.text), std::string::npos) << why;
    }
}

} // namespace
