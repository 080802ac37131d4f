// The Kyv instructions the core knows: one enumerator per mnemonic, with the size class of its
// first instruction record (the words a statement takes, 4 to 8 decided by the operands) and the
// chip classes that have it. A front end (assembler text, machine words) turns a statement into
// an Instruction of one of these; the core executes it.
#pragma once
#include <cstdint>
#include <string_view>

namespace qor::kyv {

// Which chip classes have an instruction.
enum class Family : uint8_t {
    // AvailableOn answers true for this family whatever its cxxx argument is. The list below
    // spells the three enumerators as bare words in its last column, and the op table puts
    // Family:: in front of them, so renaming one here means changing each entry that uses it; a
    // missed entry no longer compiles. For example, the fourth argument of the LI entry becomes
    // Family::All.
    All,
    // AvailableOn hands back its cxxx argument for these. The family is set for each op and does
    // not follow from the kind of instruction: AND and OR are in All while XOR is here, and TSTI
    // is in All while TST is here. XRI, the immediate form, is in All again. Whoever generates or
    // accepts code has to ask for each op instead of assuming that a related one settles the
    // matter.
    CxxxOnly,
    // The mirror image of CxxxOnly: AvailableOn returns the negation of cxxx. The switch there
    // names each of the three families and has no default, so a family added here without a case
    // of its own would fall through to the final return and make its ops unavailable on both chip
    // classes, without an error when the program runs.
    NotCxxx,
};

// X(enumerator, mnemonic, size class, family)
#define QOR_KYV_OPS(X)                                                                                                 \
    X(LI, "LI", 8, All)                                                                                                \
    X(CPI, "CPI", 8, All)                                                                                              \
    X(ADI, "ADI", 8, All)                                                                                              \
    X(ANI, "ANI", 8, All)                                                                                              \
    X(ORI, "ORI", 8, All)                                                                                              \
    X(TSTI, "TSTI", 8, All)                                                                                            \
    X(SBI, "SBI", 8, All)                                                                                              \
    X(XRI, "XRI", 2, All)                                                                                              \
    X(DJNZ, "DJNZ", 1, All)                                                                                            \
    X(SJMP, "SJMP", 1, All)                                                                                            \
    X(LIW, "LIW", 2, All)                                                                                              \
    X(CLRW, "CLRW", 1, All)                                                                                            \
    X(LFW, "LFW", 1, All)                                                                                              \
    X(INCW, "INCW", 1, All)                                                                                            \
    X(DECW, "DECW", 1, All)                                                                                            \
    X(LW, "LW", 1, All)                                                                                                \
    X(CMP, "CMP", 1, All)                                                                                              \
    X(ADD, "ADD", 1, All)                                                                                              \
    X(AND, "AND", 1, All)                                                                                              \
    X(OR, "OR", 1, All)                                                                                                \
    X(SUB, "SUB", 1, All)                                                                                              \
    X(JRZ, "JRZ", 1, All)                                                                                              \
    X(JRNZ, "JRNZ", 1, All)                                                                                            \
    X(STW, "STW", 1, All)                                                                                              \
    X(LX, "LX", 1, All)                                                                                                \
    X(STX, "STX", 1, All)                                                                                              \
    X(JC, "JC", 1, All)                                                                                                \
    X(JNC, "JNC", 1, All)                                                                                              \
    X(JAE, "JAE", 1, All)                                                                                              \
    X(JB, "JB", 1, All)                                                                                                \
    X(JZ, "JZ", 1, All)                                                                                                \
    X(JNZ, "JNZ", 1, All)                                                                                              \
    X(JS, "JS", 1, All)                                                                                                \
    X(JNS, "JNS", 1, All)                                                                                              \
    X(SCALL, "SCALL", 1, All)                                                                                          \
    X(ROM, "ROM", 1, All)                                                                                              \
    X(JBZ, "JBZ", 1, All)                                                                                              \
    X(JBNZ, "JBNZ", 1, All)                                                                                            \
    X(STL, "STL", 1, All)                                                                                              \
    X(SHL, "SHL", 1, All)                                                                                              \
    X(RL, "RL", 1, All)                                                                                                \
    X(RLC, "RLC", 1, All)                                                                                              \
    X(SAR, "SAR", 1, All)                                                                                              \
    X(SHR, "SHR", 1, All)                                                                                              \
    X(RR, "RR", 1, All)                                                                                                \
    X(RRC, "RRC", 1, All)                                                                                              \
    X(LBI, "LBI", 1, All)                                                                                              \
    X(LWI, "LWI", 1, All)                                                                                              \
    X(STBI, "STBI", 1, All)                                                                                            \
    X(STWI, "STWI", 1, All)                                                                                            \
    X(NOT, "NOT", 1, All)                                                                                              \
    X(NEG, "NEG", 1, All)                                                                                              \
    X(ADC, "ADC", 1, All)                                                                                              \
    X(MUL, "MUL", 1, All)                                                                                              \
    X(RJMP, "RJMP", 1, All)                                                                                            \
    X(RCALL, "RCALL", 1, All)                                                                                          \
    X(PUSH, "PUSH", 1, All)                                                                                            \
    X(POP, "POP", 1, All)                                                                                              \
    X(RDIO, "RDIO", 7, All)                                                                                            \
    X(WRIO, "WRIO", 7, All)                                                                                            \
    X(RDTR0, "RDTR0", 1, All)                                                                                          \
    X(RDTR1, "RDTR1", 1, All)                                                                                          \
    X(LBB, "LBB", 1, All)                                                                                              \
    X(LWHB, "LWHB", 1, All)                                                                                            \
    X(ADB, "ADB", 1, All)                                                                                              \
    X(LWBS, "LWBS", 1, All)                                                                                            \
    X(ORIO, "ORIO", 2, All)                                                                                            \
    X(ANDIO, "ANDIO", 2, All)                                                                                          \
    X(LJMP, "LJMP", 2, All)                                                                                            \
    X(LCALL, "LCALL", 2, All)                                                                                          \
    X(LLCALL, "LLCALL", 2, CxxxOnly)                                                                                   \
    X(XPUSH, "XPUSH", 1, All)                                                                                          \
    X(XPOP, "XPOP", 1, All)                                                                                            \
    X(SXSP, "SXSP", 2, All)                                                                                            \
    X(XPUSHI, "XPUSHI", 2, All)                                                                                        \
    X(XCALL, "XCALL", 2, All)                                                                                          \
    X(LXCALL, "LXCALL", 2, CxxxOnly)                                                                                   \
    X(LXS, "LXS", 2, All)                                                                                              \
    X(STXS, "STXS", 2, All)                                                                                            \
    X(UMUL, "UMUL", 1, All)                                                                                            \
    X(XRET, "XRET", 4, All)                                                                                            \
    X(STC, "STC", 1, All)                                                                                              \
    X(CLC, "CLC", 1, All)                                                                                              \
    X(RET, "RET", 1, All)                                                                                              \
    X(RDFIFO, "RDFIFO", 1, All)                                                                                        \
    X(RDT0, "RDT0", 1, All)                                                                                            \
    X(RDT1, "RDT1", 1, All)                                                                                            \
    X(XRCALL, "XRCALL", 1, CxxxOnly)                                                                                   \
    X(LXA, "LXA", 2, CxxxOnly)                                                                                         \
    X(STXA, "STXA", 2, CxxxOnly)                                                                                       \
    X(TST, "TST", 1, CxxxOnly)                                                                                         \
    X(XOR, "XOR", 1, CxxxOnly)                                                                                         \
    X(SMUL, "SMUL", 1, CxxxOnly)                                                                                       \
    X(DSUB, "DSUB", 1, CxxxOnly)                                                                                       \
    X(DCMP, "DCMP", 1, CxxxOnly)                                                                                       \
    X(DAND, "DAND", 1, CxxxOnly)                                                                                       \
    X(DTST, "DTST", 1, CxxxOnly)                                                                                       \
    X(DADD, "DADD", 1, CxxxOnly)                                                                                       \
    X(DOR, "DOR", 1, CxxxOnly)                                                                                         \
    X(DXOR, "DXOR", 1, CxxxOnly)                                                                                       \
    X(DMUL, "DMUL", 1, CxxxOnly)                                                                                       \
    X(DLR, "DLR", 6, CxxxOnly)                                                                                         \
    X(DADI, "DADI", 2, CxxxOnly)                                                                                       \
    X(DSBI, "DSBI", 2, CxxxOnly)                                                                                       \
    X(DNEG, "DNEG", 1, CxxxOnly)                                                                                       \
    X(DNOT, "DNOT", 1, CxxxOnly)                                                                                       \
    X(DLXS, "DLXS", 2, CxxxOnly)                                                                                       \
    X(DSTXS, "DSTXS", 2, CxxxOnly)                                                                                     \
    X(DPUSH, "DPUSH", 1, CxxxOnly)                                                                                     \
    X(DPOP, "DPOP", 1, CxxxOnly)                                                                                       \
    X(DXPUSH, "DXPUSH", 1, CxxxOnly)                                                                                   \
    X(DLIS, "DLIS", 2, CxxxOnly)                                                                                       \
    X(DLA, "DLA", 2, CxxxOnly)                                                                                         \
    X(DLI, "DLI", 3, CxxxOnly)                                                                                         \
    X(LXI, "LXI", 5, CxxxOnly)                                                                                         \
    X(STXI, "STXI", 5, CxxxOnly)                                                                                       \
    X(DLXI, "DLXI", 2, CxxxOnly)                                                                                       \
    X(DSTXI, "DSTXI", 2, CxxxOnly)                                                                                     \
    X(DLX, "DLX", 1, CxxxOnly)                                                                                         \
    X(DSTX, "DSTX", 1, CxxxOnly)                                                                                       \
    X(DINC, "DINC", 1, CxxxOnly)                                                                                       \
    X(DDEC, "DDEC", 1, CxxxOnly)                                                                                       \
    X(DSHR, "DSHR", 1, CxxxOnly)                                                                                       \
    X(DSAR, "DSAR", 1, CxxxOnly)                                                                                       \
    X(DSHL, "DSHL", 1, CxxxOnly)                                                                                       \
    X(SWAP, "SWAP", 1, CxxxOnly)                                                                                       \
    X(BSWAP, "BSWAP", 2, CxxxOnly)                                                                                     \
    X(CWD, "CWD", 1, CxxxOnly)                                                                                         \
    X(JMP, "JMP", 2, CxxxOnly)                                                                                         \
    X(CALL, "CALL", 2, CxxxOnly)                                                                                       \
    X(JNOV, "JNOV", 2, CxxxOnly)                                                                                       \
    X(JOV, "JOV", 2, CxxxOnly)                                                                                         \
    X(JAS, "JAS", 2, CxxxOnly)                                                                                         \
    X(JAES, "JAES", 2, CxxxOnly)                                                                                       \
    X(JBS, "JBS", 2, CxxxOnly)                                                                                         \
    X(JBES, "JBES", 2, CxxxOnly)                                                                                       \
    X(JNE, "JNE", 2, CxxxOnly)                                                                                         \
    X(JE, "JE", 2, CxxxOnly)                                                                                           \
    X(QPUSH, "QPUSH", 1, CxxxOnly)                                                                                     \
    X(QPOP, "QPOP", 1, CxxxOnly)                                                                                       \
    X(FFL, "FFL", 2, CxxxOnly)                                                                                         \
    X(FFR, "FFR", 2, CxxxOnly)                                                                                         \
    X(DRDIO, "DRDIO", 2, CxxxOnly)                                                                                     \
    X(DWRIO, "DWRIO", 2, CxxxOnly)                                                                                     \
    X(RDQOR, "RDQOR", 1, All)                                                                                          \
    X(WRQOR, "WRQOR", 1, All)                                                                                          \
    X(RDSP, "RDSP", 1, All)                                                                                            \
    X(WDSP, "WDSP", 1, All)                                                                                            \
    X(CPC, "CPC", 1, CxxxOnly)                                                                                         \
    X(DI, "DI", 1, CxxxOnly)                                                                                           \
    X(EI, "EI", 1, CxxxOnly)                                                                                           \
    X(IRET, "IRET", 1, CxxxOnly)                                                                                       \
    X(LDP1HS, "LDP1HS", 1, CxxxOnly)                                                                                   \
    X(RETS, "RETS", 1, CxxxOnly)                                                                                       \
    X(STF, "STF", 1, CxxxOnly)                                                                                         \
    X(LF, "LF", 1, CxxxOnly)                                                                                           \
    X(PUSHS, "PUSHS", 2, CxxxOnly)                                                                                     \
    X(POPS, "POPS", 2, CxxxOnly)                                                                                       \
    X(LWIS, "LWIS", 2, CxxxOnly)                                                                                       \
    X(STWIS, "STWIS", 2, CxxxOnly)                                                                                     \
    X(TSET, "TSET", 2, CxxxOnly)                                                                                       \
    X(TDEC, "TDEC", 2, CxxxOnly)                                                                                       \
    X(DADC, "DADC", 2, CxxxOnly)                                                                                       \
    X(DSBB, "DSBB", 2, CxxxOnly)                                                                                       \
    X(DFFL, "DFFL", 1, CxxxOnly)                                                                                       \
    X(DFFR, "DFFR", 2, CxxxOnly)                                                                                       \
    X(BLXI, "BLXI", 2, CxxxOnly)                                                                                       \
    X(BSTXI, "BSTXI", 2, CxxxOnly)                                                                                     \
    X(LXI24, "LXI24", 2, CxxxOnly)                                                                                     \
    X(STXI24, "STXI24", 2, CxxxOnly)                                                                                   \
    X(DLRL, "DLRL", 2, CxxxOnly)                                                                                       \
    X(DLRU, "DLRU", 2, CxxxOnly)                                                                                       \
    X(DLRS, "DLRS", 2, CxxxOnly)                                                                                       \
    X(DSTL, "DSTL", 2, CxxxOnly)                                                                                       \
    X(DSTH, "DSTH", 2, CxxxOnly)                                                                                       \
    X(DST, "DST", 2, CxxxOnly)                                                                                         \
    X(DLRI, "DLRI", 2, CxxxOnly)                                                                                       \
    X(DSTI, "DSTI", 2, CxxxOnly)                                                                                       \
    /* A data word inside code (the callee word behind an emulated extended call). */                                  \
    X(DW, "DW", 1, All)

// The enumerators get no explicit values, so they count up from 0 in list order: LI is 0, CPI 1,
// ADI 2, and DW, the last, 178. The value doubles as the index into the op table, which is why an
// enumerator must not be given a value of its own or be added outside the list. Inserting an entry
// in the middle shifts the later values, so a stored number means the same op only as long as the
// list is unchanged. One byte has room for 256 ops; the 179 entries leave space.
enum class Op : uint8_t {
// Keeps the first argument and drops the other three, but has to accept all four because each list
// entry passes four. The entry X(SHL, "SHL", 1, All) thus becomes just SHL followed by a comma,
// while the op table's macro turns the same entry into OpInfo{Op::SHL, "SHL", 1, Family::All}. The
// first argument must be a valid identifier: AND, OR, XOR and NOT work in upper case, whereas the
// lower-case spellings are operator tokens in C++. The scoped enum keeps such short names out of
// the surrounding namespace.
#define QOR_KYV_ENUM(name, text, size, family) name,
    // This is one of two expansions of the list; the other builds the op table. Adding one entry
    // to the list therefore extends both together and keeps their order equal. EffectIsOpen is not
    // generated and needs its own edit. Inside the list a remark has to be a block comment, as at
    // the DW entry: the backslashes join the lines before comments are removed, so a remark with
    // two slashes would swallow the entries behind it.
    QOR_KYV_OPS(QOR_KYV_ENUM)
#undef QOR_KYV_ENUM
};

// The op table fills this aggregate by position, in the order op, mnemonic, size class, family.
// Reordering the fields or putting a new one in between means changing the table's macro as well.
// The table is constexpr, so each field needs a type that can be built at compile time; a
// std::string in place of the view would generally not do for a constant that lives as long as the
// program.
struct OpInfo {
    // Repeats the entry's own position in the table: the entry at index 5 holds Op::TSTI, whose
    // value is 5. FindOp needs it because it walks over the entries without counting, and so can
    // hand out the enumerator directly instead of converting an index back. InfoOf goes the other
    // way, from the enumerator to the entry, and does not compare this field with the op it was
    // asked for.
    Op op;
    // Views a string literal from the list, which exists for the whole run, so nothing has to be
    // freed and a copy of the view stays valid. FindOp compares it character by character, case
    // included: "SHL" is found, "shl" and "SHL " with a trailing blank are not. A front end that
    // accepts lower case has to convert first. The compiler rejects a repeated enumerator but not
    // a repeated text; with two equal mnemonics FindOp would return the one that stands first in
    // the list.
    std::string_view mnemonic;
    // 1 to 3 words; 4 to 8: the operands decide (see the front ends).
    int sizeClass;
    // Plain information that FindOp does not look at: it finds "DADD" whichever chip is meant, and
    // the lookup's success says nothing about the chip. AvailableOn is what weighs this field
    // against the chip class, so a front end that must reject a foreign instruction needs that
    // second call. Keeping the two apart also lets it tell an unknown mnemonic from one that is
    // known but belongs to the other chip class.
    Family family;
};

// The op of an upper-case mnemonic; false for a mnemonic the core does not know.
bool FindOp(std::string_view mnemonic, Op& op);
// Takes constant time, as the op's value is the index: TSTI has the value 5 and gets the sixth
// entry. The reference points into a table that lives as long as the program, so it can be kept
// and must not be freed. The index is not checked. The op therefore has to be one of the
// enumerators, for instance one FindOp stored after returning true; a number such as 200 cast to
// Op would reach past the 179 entries.
const OpInfo& InfoOf(Op op);
// Looks the op up through InfoOf, so the same condition on op holds here. Pass true for a Cxxx
// chip, the meaning Machine::Cxxx() has: XCALL gives true either way, LXCALL only with true. The
// answer concerns the chip's instruction set and not whether the core can run the op, which
// EffectIsOpen tells. The two are independent: SMUL is available on a Cxxx chip and still has an
// open effect, LFW is available everywhere and open too, and LXA is available on Cxxx with its
// effect not open.
bool AvailableOn(Op op, bool cxxx);
// No description of the chip gives the instruction's effect: the core refuses to run it.
bool EffectIsOpen(Op op);

} // namespace qor::kyv
