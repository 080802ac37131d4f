// The Kyv instruction set as one data table: every form of every mnemonic, in the order pass 2
// tries them, with the chip classes it exists on. The records the keyword trie loads are made
// from this table once; the operand lists they point to are built from a few register-name
// patterns, so that a list cannot disagree with its name.
#include "asm/kyv/front/KyvInstruction.h"

#include "common/TextHelpers.h"

#include <array>
#include <vector>

namespace qor {
namespace {

using Entry = Asm16OperandEntry;

// Builds one operand entry at compile time from a token and its bits. At most the size of the
// token field less one is copied, so a longer token is cut without a message and the field still
// ends in a zero.
constexpr Entry MakeEntry(std::string_view token, uint32_t bits) {
    // The zero fill supplies the terminator; the loop below writes none.
    Entry entry{};
    for (size_t i = 0; i < token.size() && i + 1 < sizeof entry.token; ++i)
        entry.token[i] = token[i];
    entry.bits = bits;
    return entry;
}

// Closes every operand list. The lists are handed out as bare pointers without a count, so a list
// that lacked this entry would have no end for its reader.
constexpr Entry End = MakeEntry(OperandListEnd, 0);

// A prefix and a digit, optionally followed by a suffix: "R3", "DR5", "R2++".
constexpr Entry Numbered(std::string_view prefix, int n, std::string_view suffix, uint32_t bits) {
    // Room for prefix, digit and suffix together; the longest text built here has four characters,
    // as "R2++" has. The lists are constexpr, so a text too long for the buffer would stop the
    // build instead of writing past it.
    char text[8] = {};
    size_t length = 0;
    for (char c : prefix)
        text[length++] = c;
    // Gives one digit only, so n must stay within 0 to 9; the callers pass 0 to 7.
    text[length++] = static_cast<char>('0' + n);
    for (char c : suffix)
        text[length++] = c;
    return MakeEntry(std::string_view(text, length), bits);
}

// Registers first..7 of a prefix; the bits of register n are n << shift, with extra ORed in.
template <int First>
constexpr std::array<Entry, 8 - First + 1> RegisterList(std::string_view prefix, int shift, uint32_t extra = 0) {
    // One slot for each register from First to 7 and one for the end entry: First 0 gives nine
    // slots, First 1 gives eight, with R1 in slot 0.
    std::array<Entry, 8 - First + 1> list{};
    // The slot counts from First, but the bits hold the true register number. With First 1 and
    // shift 24, R1 stands in slot 0 with the bits 0x1000000. The shift binds before the OR, so
    // extra is added as it stands and is not shifted.
    for (int n = First; n < 8; ++n)
        list[n - First] = Numbered(prefix, n, "", extra | static_cast<uint32_t>(n) << shift);
    list[8 - First] = End;
    return list;
}

// The byte registers R4L R4H ... R7H as numbers 0 to 7.
constexpr std::array<Entry, 9> ByteRegisterList(int shift) {
    // Two neighbouring numbers make up one word register, the even one its L half and the odd one
    // its H half. For n = 5 the name is R6H (4 + 5 / 2 = 6, odd), with the bits 0x500 when shift
    // is 8.
    std::array<Entry, 9> list{};
    for (int n = 0; n < 8; ++n)
        list[n] = Numbered("R", 4 + n / 2, n % 2 ? "H" : "L", static_cast<uint32_t>(n) << shift);
    list[8] = End;
    return list;
}

// The list for operands that may carry an increment: slots 0 to 7 hold the plain registers, slots
// 8 to 15 the same registers with "++". Bit 0x800 marks the increment and the low three bits keep
// the register, so R3 has the bits 3 and R3++ has 0x803.
constexpr std::array<Entry, 17> IncrementRegisterList() {
    std::array<Entry, 17> list{};
    for (int n = 0; n < 8; ++n) {
        list[n] = Numbered("R", n, "", static_cast<uint32_t>(n));
        list[8 + n] = Numbered("R", n, "++", 0x800u | static_cast<uint32_t>(n));
    }
    list[16] = End;
    return list;
}

// A list for an operand that is an expression and not a fixed name. Here the bits of the entry
// mean something else than in the register lists: they hold the field code, not bits of a register
// number, so the token has to be looked at before the bits are used.
constexpr std::array<Entry, 2> ExpressionList(uint32_t fieldCode) {
    return {MakeEntry(OperandExpressionToken, fieldCode), End};
}

// An absent operand is an entry too, with an empty token and no bits, and not a list that starts
// with its end entry.
constexpr std::array<Entry, 2> NoneList = {MakeEntry("", 0), End};
// The number in a list name is the lowest bit of its field: Rw8 uses bits 8 to 10, Rw0 bits 0 to
// 2, Rw24 bits 24 to 26, which lie in the second word. The fields do not overlap, so a form such
// as FFR can take one register from Rw8 and another from Rw24.
constexpr auto Rw8List = RegisterList<0>("R", 8);
constexpr auto Rw0List = RegisterList<0>("R", 0);
constexpr auto Rw24List = RegisterList<0>("R", 24);
// R0 is left out because its bits would be 0, the same as no register at all. RDIOL shows it: the
// form with a register and the form with Expr11 alone have the same template, 0x2800F8F6, in which
// this field is 0.
constexpr auto Rw24nzList = RegisterList<1>("R", 24);
constexpr auto Rw0incList = IncrementRegisterList();
// One bit chooses between the two registers; R4 has 0x100 and not 0x400, so RegisterList cannot
// build this list.
constexpr std::array<Entry, 3> R0R4List = {MakeEntry("R0", 0), MakeEntry("R4", 0x100), End};
constexpr auto Rb8List = ByteRegisterList(8);
constexpr auto Rb0List = ByteRegisterList(0);
// Only the H halves, under the same numbers that ByteRegisterList gives them, hence the odd
// values: R5H is 3 in both lists.
constexpr std::array<Entry, 5> RbH0List = {MakeEntry("R4H", 1), MakeEntry("R5H", 3), MakeEntry("R6H", 5),
                                           MakeEntry("R7H", 7), End};
constexpr auto D8List = RegisterList<0>("DR", 8);
constexpr auto D0List = RegisterList<0>("DR", 0);
constexpr auto D24List = RegisterList<0>("DR", 24);
// Bit 31 is set beside the register number, so DR2 has the bits 0x82000000. DADC and DSBB use this
// list, and their templates are the same as those of DADI and DSBI, which take an expression
// instead; the extra bit therefore belongs to the register form and must not be dropped.
constexpr auto D24xList = RegisterList<0>("DR", 24, 0x80000000u);
constexpr std::array<Entry, 3> DP0List = {MakeEntry("DP0", 0), MakeEntry("DP1", 1), End};
// The same two names as in DP0List, but DP1 is bit 2 here and bit 0 there. PUSH and POP take the
// other list, LXA and STXA take this one; swapping them would set the wrong bit for DP1 and go
// unnoticed for DP0, which is 0 in both.
constexpr std::array<Entry, 3> DP2List = {MakeEntry("DP0", 0), MakeEntry("DP1", 4), End};
// The character 1 as a fixed token, not an expression field. It has no bits, because the DSHR form
// that takes it has a template of its own.
constexpr std::array<Entry, 2> OneList = {MakeEntry("1", 0), End};

// Field codes 0 to 22 (21 is not used by any record).
constexpr std::array<std::array<Entry, 2>, 23> ExpressionLists = [] {
    // The index of a list is its field code, and the unused code 21 is filled as well to keep it
    // so. ListEntries counts on this when it turns an enumerator into an index.
    std::array<std::array<Entry, 2>, 23> lists{};
    for (uint32_t code = 0; code < lists.size(); ++code)
        lists[code] = ExpressionList(code);
    return lists;
}();

// Names the operand lists, so that a row can be written as plain constants. Expr0 to Expr20 must
// stay consecutive and in this order, since ListEntries finds their lists by the distance from
// Expr0; a new register list belongs before Expr0 and needs its own case there.
enum List : int {
    None,
    Rw8,
    Rw0,
    Rw24,
    Rw24nz,
    Rw0inc,
    R0R4,
    Rb8,
    Rb0,
    RbH0,
    D8,
    D0,
    D24,
    D24x,
    DP0,
    DP2,
    One,
    Expr0,
    Expr1,
    Expr2,
    Expr3,
    Expr4,
    Expr5,
    Expr6,
    Expr7,
    Expr8,
    Expr9,
    Expr10,
    Expr11,
    Expr12,
    Expr13,
    Expr14,
    Expr15,
    Expr16,
    Expr17,
    Expr18,
    Expr19,
    Expr20,
    Expr22
};

// Turns an enumerator into the first entry of its list. The arrays are constants of namespace
// scope, so the pointers stay valid for the whole run and may be kept in the records; the reader
// finds the end of a list by its end entry.
const Entry* ListEntries(List list) {
    switch (list) {
    case None:
        return NoneList.data();
    case Rw8:
        return Rw8List.data();
    case Rw0:
        return Rw0List.data();
    case Rw24:
        return Rw24List.data();
    case Rw24nz:
        return Rw24nzList.data();
    case Rw0inc:
        return Rw0incList.data();
    case R0R4:
        return R0R4List.data();
    case Rb8:
        return Rb8List.data();
    case Rb0:
        return Rb0List.data();
    case RbH0:
        return RbH0List.data();
    case D8:
        return D8List.data();
    case D0:
        return D0List.data();
    case D24:
        return D24List.data();
    case D24x:
        return D24xList.data();
    case DP0:
        return DP0List.data();
    case DP2:
        return DP2List.data();
    case One:
        return OneList.data();
    // Needs its own case: with no Expr21 in the enumeration, Expr22 is only 21 away from Expr0,
    // and the default would pick the list of field code 21.
    case Expr22:
        return ExpressionLists[22].data();
    // Expr0 to Expr20 are meant here: Expr7 - Expr0 = 7 gives the list with field code 7. An
    // enumerator before Expr0 that has no case would give a negative distance, which the cast
    // turns into a huge index.
    default:
        return ExpressionLists[static_cast<size_t>(list - Expr0)].data();
    }
}

constexpr uint32_t All = InstructionTarget::All;
constexpr uint32_t Cxxx = InstructionTarget::Cxxx;
// The class sets are put together by hand, so a new chip class has to be added to each set it
// belongs to. Cxxx and NotCxxx divide a mnemonic whose operand differs between them: LCALL takes
// Expr2 with 0xD0CF on the one side and Expr5 with 0xD6C8 on the other.
constexpr uint32_t NotCxxx = InstructionTarget::A42x | InstructionTarget::B6xx | InstructionTarget::B630 |
                             InstructionTarget::B7x0 | InstructionTarget::A43x;
// A4xx and its counterpart below let one word stand for two instructions: 0xD1CE is RDQOR on these
// chips and RDSP on the others.
constexpr uint32_t A4xx = InstructionTarget::A42x | InstructionTarget::A43x;
constexpr uint32_t NotA4xx = InstructionTarget::B6xx | InstructionTarget::B630 | InstructionTarget::B7x0 | Cxxx;

// One form of one mnemonic. Where several forms could take the same operands, their order decides,
// as they are tried from the top: LI with a word register lists Expr1 before Expr2, and SBI has
// its Cxxx form with Expr3 ahead of the general one with Expr2. Moving a row can therefore change
// what a statement becomes.
struct Row {
    const char* mnemonic;
    // Shared by all forms of a mnemonic and independent of the row order. Two names for the same
    // word keep separate ids: JC is 79 and JAE is 81, though both have the template 0xE000.
    uint32_t id;
    uint32_t sizeClass;
    uint32_t targetMask;
    // In the order the operands are written; unused places are None and come last, so RET has
    // three of them.
    List operands[3];
    // FFR has 0x5800F8F6, that is 0xF8F6 as the first word and 0x5800 as the second. Upper bits of
    // 0 do not mean a single word: XRETL has 0xD5CF here and still takes two.
    uint32_t wordTemplate; // the second word, when there is one, in bits 16-31
};

// Every form, in table order; the forms of one mnemonic stand together.
constexpr Row Rows[] = {
    {"LI", 1, 8, All, {Rb8, Expr0, None}, 0x4000},
    {"LI", 1, 8, All, {Rw8, Expr1, None}, 0x0},
    {"LI", 1, 8, All, {Rw8, Expr2, None}, 0xD048},
    {"CPI", 2, 8, All, {Rb8, Expr0, None}, 0x4800},
    {"CPI", 2, 8, All, {Rw8, Expr1, None}, 0x800},
    {"CPI", 2, 8, All, {Rw8, Expr2, None}, 0xD049},
    {"ADI", 3, 8, All, {Rb8, Expr0, None}, 0x5000},
    {"ADI", 3, 8, All, {Rw8, Expr1, None}, 0x1000},
    {"ADI", 3, 8, All, {Rw8, Expr2, None}, 0xD04A},
    {"ANI", 5, 8, All, {Rb8, Expr0, None}, 0x5800},
    {"ANI", 5, 8, All, {Rw8, Expr1, None}, 0x1800},
    {"ANI", 5, 8, All, {Rw8, Expr2, None}, 0xD04B},
    {"ORI", 6, 8, All, {Rb8, Expr0, None}, 0x6000},
    {"ORI", 6, 8, All, {Rw8, Expr1, None}, 0x2000},
    {"ORI", 6, 8, All, {Rw8, Expr2, None}, 0xD04C},
    {"TSTI", 7, 8, All, {Rb8, Expr0, None}, 0x7000},
    {"TSTI", 7, 8, All, {Rw8, Expr1, None}, 0x3000},
    {"TSTI", 7, 8, All, {Rw8, Expr2, None}, 0xD04E},
    {"DJNZ", 76, 1, All, {Rw8, Expr13, None}, 0x6800},
    {"SJMP", 75, 1, All, {Expr13, None, None}, 0x7800},
    {"LIW", 8, 2, All, {Expr9, Expr2, None}, 0x7900},
    {"CLRW", 45, 1, All, {Expr9, None, None}, 0x7A00},
    {"LFW", 46, 1, All, {Expr9, None, None}, 0x7B00},
    {"INCW", 47, 1, All, {Expr9, None, None}, 0x7C00},
    {"DECW", 48, 1, All, {Expr9, None, None}, 0x7D00},
    {"LW", 49, 1, All, {Rw8, Expr9, None}, 0x8000},
    {"CMP", 50, 1, All, {Rw8, Expr9, None}, 0x8800},
    {"ADD", 51, 1, All, {Rw8, Expr9, None}, 0x9000},
    {"AND", 52, 1, All, {Rw8, Expr9, None}, 0x9800},
    {"OR", 53, 1, All, {Rw8, Expr9, None}, 0xA000},
    {"SUB", 54, 1, All, {Rw8, Expr9, None}, 0xA800},
    {"JRZ", 77, 1, All, {Rw8, Expr13, None}, 0xB000},
    {"JRNZ", 78, 1, All, {Rw8, Expr13, None}, 0xB800},
    {"SBI", 4, 8, All, {Rw8, Expr1, None}, 0x2800},
    {"SBI", 4, 8, Cxxx, {Rw8, Expr3, None}, 0xD04A},
    {"SBI", 4, 8, All, {Rw8, Expr2, None}, 0xD04D},
    {"STW", 55, 1, All, {Rw8, Expr9, None}, 0x3800},
    {"LX", 62, 1, All, {Rb8, Expr19, None}, 0xC000},
    {"LX", 62, 1, All, {Rw8, Expr19, None}, 0xC080},
    {"STX", 63, 1, All, {Rb8, Expr19, None}, 0xC800},
    {"STX", 63, 1, All, {Rw8, Expr19, None}, 0xC880},
    {"JC", 79, 1, All, {Expr13, None, None}, 0xE000},
    {"JNC", 80, 1, All, {Expr13, None, None}, 0xE100},
    {"JAE", 81, 1, All, {Expr13, None, None}, 0xE000},
    {"JB", 82, 1, All, {Expr13, None, None}, 0xE100},
    {"JZ", 83, 1, All, {Expr13, None, None}, 0xE200},
    {"JNZ", 84, 1, All, {Expr13, None, None}, 0xE300},
    {"JS", 85, 1, All, {Expr13, None, None}, 0xE400},
    {"JNS", 86, 1, All, {Expr13, None, None}, 0xE500},
    {"SCALL", 101, 1, All, {Expr13, None, None}, 0xE600},
    {"ROM", 102, 1, All, {Expr0, None, None}, 0xE700},
    {"JBZ", 87, 1, All, {Rb8, Expr15, Expr12}, 0xE800},
    {"JBNZ", 88, 1, All, {Rb8, Expr15, Expr12}, 0xE880},
    {"STL", 21, 1, NotCxxx, {Rb8, RbH0, None}, 0xF800},
    {"STL", 21, 1, All, {Rb8, Rw0, None}, 0xF808},
    {"STL", 21, 1, NotCxxx, {Rw8, RbH0, None}, 0xF880},
    {"STL", 21, 1, All, {Rw8, Rw0, None}, 0xF888},
    {"STL", 21, 1, All, {Rb8, Expr18, None}, 0xF000},
    {"STL", 21, 1, All, {Rw8, Expr17, None}, 0xF080},
    {"SHL", 22, 1, NotCxxx, {Rb8, RbH0, None}, 0xF810},
    {"SHL", 22, 1, All, {Rb8, Rw0, None}, 0xF818},
    {"SHL", 22, 1, NotCxxx, {Rw8, RbH0, None}, 0xF890},
    {"SHL", 22, 1, All, {Rw8, Rw0, None}, 0xF898},
    {"SHL", 22, 1, All, {Rb8, Expr18, None}, 0xF010},
    {"SHL", 22, 1, All, {Rw8, Expr17, None}, 0xF090},
    {"RL", 23, 1, NotCxxx, {Rb8, RbH0, None}, 0xF820},
    {"RL", 23, 1, All, {Rb8, Rw0, None}, 0xF828},
    {"RL", 23, 1, NotCxxx, {Rw8, RbH0, None}, 0xF8A0},
    {"RL", 23, 1, All, {Rw8, Rw0, None}, 0xF8A8},
    {"RL", 23, 1, All, {Rb8, Expr18, None}, 0xF020},
    {"RL", 23, 1, All, {Rw8, Expr17, None}, 0xF0A0},
    {"RLC", 24, 1, NotCxxx, {Rb8, RbH0, None}, 0xF830},
    {"RLC", 24, 1, All, {Rb8, Rw0, None}, 0xF838},
    {"RLC", 24, 1, NotCxxx, {Rw8, RbH0, None}, 0xF8B0},
    {"RLC", 24, 1, All, {Rw8, Rw0, None}, 0xF8B8},
    {"RLC", 24, 1, All, {Rb8, Expr18, None}, 0xF030},
    {"RLC", 24, 1, All, {Rw8, Expr17, None}, 0xF0B0},
    {"SAR", 25, 1, NotCxxx, {Rb8, RbH0, None}, 0xF840},
    {"SAR", 25, 1, All, {Rb8, Rw0, None}, 0xF848},
    {"SAR", 25, 1, NotCxxx, {Rw8, RbH0, None}, 0xF8C0},
    {"SAR", 25, 1, All, {Rw8, Rw0, None}, 0xF8C8},
    {"SAR", 25, 1, All, {Rb8, Expr18, None}, 0xF040},
    {"SAR", 25, 1, All, {Rw8, Expr17, None}, 0xF0C0},
    {"SHR", 26, 1, NotCxxx, {Rb8, RbH0, None}, 0xF850},
    {"SHR", 26, 1, All, {Rb8, Rw0, None}, 0xF858},
    {"SHR", 26, 1, NotCxxx, {Rw8, RbH0, None}, 0xF8D0},
    {"SHR", 26, 1, All, {Rw8, Rw0, None}, 0xF8D8},
    {"SHR", 26, 1, All, {Rb8, Expr18, None}, 0xF050},
    {"SHR", 26, 1, All, {Rw8, Expr17, None}, 0xF0D0},
    {"RR", 27, 1, NotCxxx, {Rb8, RbH0, None}, 0xF860},
    {"RR", 27, 1, All, {Rb8, Rw0, None}, 0xF868},
    {"RR", 27, 1, NotCxxx, {Rw8, RbH0, None}, 0xF8E0},
    {"RR", 27, 1, All, {Rw8, Rw0, None}, 0xF8E8},
    {"RR", 27, 1, All, {Rb8, Expr18, None}, 0xF060},
    {"RR", 27, 1, All, {Rw8, Expr17, None}, 0xF0E0},
    {"RRC", 28, 1, NotCxxx, {Rb8, RbH0, None}, 0xF870},
    {"RRC", 28, 1, All, {Rb8, Rw0, None}, 0xF878},
    {"RRC", 28, 1, NotCxxx, {Rw8, RbH0, None}, 0xF8F0},
    {"RRC", 28, 1, All, {Rw8, Rw0, None}, 0xF8F8},
    {"RRC", 28, 1, All, {Rb8, Expr18, None}, 0xF070},
    {"RRC", 28, 1, All, {Rw8, Expr17, None}, 0xF0F0},
    {"LBI", 9, 1, All, {Rb8, Rw0inc, None}, 0xC040},
    {"LWI", 10, 1, All, {Rw8, Rw0inc, None}, 0xC0C0},
    {"STBI", 11, 1, All, {Rb8, Rw0inc, None}, 0xD040},
    {"STWI", 12, 1, All, {Rw8, Rw0inc, None}, 0xD0C0},
    {"NOT", 29, 1, All, {Rb8, None, None}, 0xC048},
    {"NOT", 29, 1, All, {Rw8, None, None}, 0xC0C8},
    {"NEG", 30, 1, All, {Rb8, None, None}, 0xC04A},
    {"NEG", 30, 1, All, {Rw8, None, None}, 0xC0CA},
    {"ADC", 41, 1, All, {Rw8, None, None}, 0xC0CC},
    {"MUL", 39, 1, All, {Rw8, None, None}, 0xC0CE},
    {"RJMP", 74, 1, All, {Rw8, None, None}, 0xC049},
    {"RCALL", 98, 1, All, {Rw8, None, None}, 0xC04B},
    {"PUSH", 106, 1, All, {Rw8, None, None}, 0xC04D},
    {"PUSH", 106, 1, All, {DP0, None, None}, 0xD0C8},
    {"POP", 107, 1, All, {Rw8, None, None}, 0xC04F},
    {"POP", 107, 1, All, {DP0, None, None}, 0xD0CA},
    {"RDIO", 123, 7, All, {Rw8, None, None}, 0xC0C9},
    {"WRIO", 124, 7, All, {Rw8, None, None}, 0xC0CB},
    {"RDTR0", 125, 1, All, {Rw8, None, None}, 0xC0CD},
    {"RDTR1", 126, 1, All, {Rw8, None, None}, 0xC0CF},
    {"LBB", 31, 1, All, {Rb8, Rb0, None}, 0xC848},
    {"LWHB", 32, 1, All, {Rw8, Rb0, None}, 0xC8C8},
    {"ADB", 33, 1, All, {Rb8, Rb0, None}, 0xD848},
    {"LWBS", 34, 1, All, {Rw8, Rb0, None}, 0xD8C8},
    {"XRI", 13, 2, All, {Rw8, Expr2, None}, 0xD04F},
    {"LIL", 14, 2, All, {Rw8, Expr2, None}, 0xD048},
    {"CPIL", 15, 2, All, {Rw8, Expr2, None}, 0xD049},
    {"ADIL", 16, 2, All, {Rw8, Expr2, None}, 0xD04A},
    {"ANIL", 17, 2, All, {Rw8, Expr2, None}, 0xD04B},
    {"ORIL", 18, 2, All, {Rw8, Expr2, None}, 0xD04C},
    {"SBIL", 19, 2, Cxxx, {Rw8, Expr3, None}, 0xD04A},
    {"SBIL", 19, 2, All, {Rw8, Expr2, None}, 0xD04D},
    {"TSTIL", 20, 2, All, {Rw8, Expr2, None}, 0xD04E},
    {"ORIO", 121, 2, All, {Expr4, None, None}, 0xD0CC},
    {"ANDIO", 122, 2, All, {Expr4, None, None}, 0xD0CD},
    {"LJMP", 73, 2, All, {Expr2, None, None}, 0xD0CE},
    {"LCALL", 99, 2, NotCxxx, {Expr2, None, None}, 0xD0CF},
    {"LCALL", 99, 2, Cxxx, {Expr5, None, None}, 0xD6C8},
    {"LLCALL", 100, 2, Cxxx, {Expr2, None, None}, 0xD6C8},
    {"XPUSH", 109, 1, All, {Expr9, None, None}, 0x7E00},
    {"XPOP", 110, 1, All, {Expr9, None, None}, 0x7F00},
    {"SXSP", 111, 2, All, {Expr2, None, None}, 0xC04C},
    {"XPUSHI", 112, 2, All, {Expr2, None, None}, 0xC14C},
    {"XCALL", 103, 2, NotCxxx, {Expr2, None, None}, 0xC24C},
    {"XCALL", 103, 2, Cxxx, {Expr5, None, None}, 0xD7C8},
    {"LXCALL", 105, 2, Cxxx, {Expr2, None, None}, 0xD7C8},
    {"LXS", 113, 2, NotCxxx, {Rw0, Expr20, None}, 0xD2C8},
    {"LXS", 113, 2, Cxxx, {Rw0, Expr22, None}, 0xD2C8},
    {"STXS", 114, 2, NotCxxx, {Rw0, Expr20, None}, 0xD3C8},
    {"STXS", 114, 2, Cxxx, {Rw0, Expr22, None}, 0xD3C8},
    {"UMUL", 40, 1, All, {Rw0, None, None}, 0xD4C8},
    {"XRET", 115, 4, All, {None, None, None}, 0xD5C8},
    {"XRET", 115, 4, All, {Expr16, None, None}, 0xD5C8},
    {"XRET", 115, 4, All, {Expr2, None, None}, 0xD5CF},
    {"XRETL", 116, 2, All, {Expr2, None, None}, 0xD5CF}, // two words: written directly it must size as it encodes
    {"STC", 35, 1, All, {None, None, None}, 0xD1C8},
    {"CLC", 36, 1, All, {None, None, None}, 0xD1C9},
    {"RET", 108, 1, All, {None, None, None}, 0xD1CA},
    {"RDFIFO", 127, 1, All, {None, None, None}, 0xD1CB},
    {"RDT0", 128, 1, All, {None, None, None}, 0xD1CC},
    {"RDT1", 129, 1, All, {None, None, None}, 0xD1CD},
    {"RDQOR", 64, 1, A4xx, {None, None, None}, 0xD1CE},
    {"WRQOR", 65, 1, A4xx, {None, None, None}, 0xD1CF},
    {"RDSP", 66, 1, NotA4xx, {None, None, None}, 0xD1CE},
    {"WDSP", 67, 1, NotA4xx, {None, None, None}, 0xD1CF},
    {"XRCALL", 104, 1, Cxxx, {Rw8, None, None}, 0xF8C6},
    {"LXA", 68, 2, Cxxx, {Rw8, DP2, Expr8}, 0xF880},
    {"STXA", 69, 2, Cxxx, {Rw8, DP2, Expr8}, 0xF890},
    {"TST", 42, 1, Cxxx, {Rw8, Rw0, None}, 0xF058},
    {"XOR", 43, 1, Cxxx, {Rw8, Rw0, None}, 0xF068},
    {"SMUL", 44, 1, Cxxx, {Rw8, Rw0, None}, 0xF078},
    {"DSUB", 132, 1, Cxxx, {D8, D0, None}, 0xF800},
    {"DCMP", 133, 1, Cxxx, {D8, D0, None}, 0xF810},
    {"DAND", 134, 1, Cxxx, {D8, D0, None}, 0xF820},
    {"DTST", 135, 1, Cxxx, {D8, D0, None}, 0xF830},
    {"DADD", 136, 1, Cxxx, {D8, D0, None}, 0xF840},
    {"DOR", 137, 1, Cxxx, {D8, D0, None}, 0xF850},
    {"DXOR", 138, 1, Cxxx, {D8, D0, None}, 0xF860},
    {"DMUL", 139, 1, Cxxx, {D8, D0, None}, 0xF870},
    {"DLR", 140, 6, Cxxx, {D8, D0, None}, 0xF048},
    {"DADC", 141, 2, Cxxx, {D8, D24x, None}, 0xF8F2},
    {"DSBB", 142, 2, Cxxx, {D8, D24x, None}, 0xF8F3},
    {"DADI", 143, 2, Cxxx, {D8, Expr7, None}, 0xF8F2},
    {"DSBI", 144, 2, Cxxx, {D8, Expr7, None}, 0xF8F3},
    {"DNEG", 145, 1, Cxxx, {D8, None, None}, 0xF8E0},
    {"DNOT", 146, 1, Cxxx, {D8, None, None}, 0xF8E1},
    {"DLXS", 147, 2, Cxxx, {D8, Expr22, None}, 0xF8E2},
    {"DSTXS", 148, 2, Cxxx, {D8, Expr22, None}, 0xF8E3},
    {"DPUSH", 149, 1, Cxxx, {D8, None, None}, 0xF8E4},
    {"DPOP", 150, 1, Cxxx, {D8, None, None}, 0xF8E5},
    {"DXPUSH", 151, 1, Cxxx, {D8, None, None}, 0xF8E6},
    {"DLIS", 152, 2, Cxxx, {D8, Expr2, None}, 0xF8F0},
    {"DLA", 153, 2, Cxxx, {D8, Expr5, None}, 0xF8D0},
    {"DLI", 154, 3, Cxxx, {D8, Expr6, None}, 0xF8F1},
    {"LXI", 56, 5, Cxxx, {Rw8, D0, None}, 0xF8A0},
    {"STXI", 57, 5, Cxxx, {Rw8, D0, None}, 0xF8B0},
    {"LXIL", 58, 2, Cxxx, {Rw8, Expr22, None}, 0xF8C0},
    {"LXIL", 58, 2, Cxxx, {Rb8, Expr22, None}, 0xF8F4},
    {"STXIL", 59, 2, Cxxx, {Rw8, Expr22, None}, 0xF8C1},
    {"STXIL", 59, 2, Cxxx, {Rb8, Expr22, None}, 0xF8F5},
    {"DLXI", 60, 2, Cxxx, {D8, Expr22, None}, 0x8000F8C0},
    {"DSTXI", 61, 2, Cxxx, {D8, Expr22, None}, 0x8000F8C1},
    {"DLX", 160, 1, Cxxx, {D8, Expr19, None}, 0xF880},
    {"DSTX", 161, 1, Cxxx, {D8, Expr19, None}, 0xF890},
    {"DINC", 162, 1, Cxxx, {D8, None, None}, 0xF8C2},
    {"DDEC", 163, 1, Cxxx, {D8, None, None}, 0xF8C3},
    {"DSHR", 164, 1, Cxxx, {D8, Rw0, None}, 0xF008},
    {"DSHR", 164, 1, Cxxx, {D8, One, None}, 0xD04D},
    {"DSAR", 165, 1, Cxxx, {D8, Rw0, None}, 0xF018},
    {"DSHL", 166, 1, Cxxx, {D8, Rw0, None}, 0xF028},
    {"TSET", 189, 2, Cxxx, {Rw8, Expr22, None}, 0xF8C0},
    {"TDEC", 190, 2, Cxxx, {Expr22, None, None}, 0x8000F8C0},
    {"SWAP", 158, 1, Cxxx, {D8, None, None}, 0xF8F7},
    {"CWD", 159, 1, Cxxx, {Rw8, None, None}, 0xF8C7},
    {"CPC", 181, 1, Cxxx, {None, None, None}, 0xC74E},
    {"DI", 182, 1, Cxxx, {None, None, None}, 0xC04E},
    {"EI", 183, 1, Cxxx, {None, None, None}, 0xC14E},
    {"IRET", 184, 1, Cxxx, {None, None, None}, 0xC24E},
    {"LDP1HS", 185, 1, Cxxx, {None, None, None}, 0xC34E},
    {"RETS", 186, 1, Cxxx, {None, None, None}, 0xC64E},
    {"STF", 187, 1, Cxxx, {Rw8, None, None}, 0xF8C5},
    {"LF", 188, 1, Cxxx, {Rw8, None, None}, 0xF8C4},
    {"PUSHS", 117, 2, Cxxx, {Rw8, None, None}, 0x4000F8F4},
    {"POPS", 118, 2, Cxxx, {Rw8, None, None}, 0x4000F8F5},
    {"LWIS", 70, 2, Cxxx, {Rw8, Expr22, None}, 0xF8F6},
    {"STWIS", 71, 2, Cxxx, {Rw8, Expr22, None}, 0xF8F6},
    {"JMP", 72, 2, Cxxx, {Expr14, None, None}, 0xC44E},
    {"CALL", 97, 2, Cxxx, {Expr14, None, None}, 0xC54E},
    {"JNOV", 89, 2, Cxxx, {Expr14, None, None}, 0xF8E7},
    {"JOV", 90, 2, Cxxx, {Expr14, None, None}, 0xF9E7},
    {"JAS", 91, 2, Cxxx, {Expr14, None, None}, 0xFAE7},
    {"JAES", 92, 2, Cxxx, {Expr14, None, None}, 0xFBE7},
    {"JBS", 93, 2, Cxxx, {Expr14, None, None}, 0xFCE7},
    {"JBES", 94, 2, Cxxx, {Expr14, None, None}, 0xFDE7},
    {"JNE", 95, 2, Cxxx, {Expr14, None, None}, 0xFEE7},
    {"JE", 96, 2, Cxxx, {Expr14, None, None}, 0xFFE7},
    {"QPUSH", 119, 1, Cxxx, {R0R4, None, None}, 0xC44C},
    {"QPOP", 120, 1, Cxxx, {R0R4, None, None}, 0xC64C},
    {"DFFL", 155, 1, Cxxx, {Rw0, D8, None}, 0xF038},
    {"BLXI", 173, 2, Cxxx, {Rb8, Expr22, None}, 0x8000F8F4},
    {"BSTXI", 174, 2, Cxxx, {Rb8, Expr22, None}, 0x8000F8F5},
    {"DLRL", 167, 2, Cxxx, {D8, Expr10, Rw24}, 0x800F8F6},
    {"DLRL", 167, 2, Cxxx, {D8, Expr10, None}, 0x8800F8F6},
    {"DLRU", 168, 2, Cxxx, {D8, Rw24, None}, 0x1000F8F6},
    {"DLRS", 169, 2, Cxxx, {D8, Rw24, None}, 0x9000F8F6},
    {"DSTL", 170, 2, Cxxx, {D8, Expr10, None}, 0x5000F8F6},
    {"DSTH", 171, 2, Cxxx, {D8, Expr10, None}, 0xD000F8F6},
    {"DST", 172, 2, Cxxx, {D8, Expr10, None}, 0x1800F8F6},
    {"BSWAP", 157, 2, Cxxx, {D8, None, None}, 0x9800F8F6},
    {"FFR", 37, 2, Cxxx, {Rw8, Rw24, None}, 0x5800F8F6},
    {"DFFR", 156, 2, Cxxx, {Rw8, D24, None}, 0xD800F8F6},
    {"FFL", 38, 2, Cxxx, {Rw8, Rw24, None}, 0x2000F8F6},
    {"DLRI", 175, 2, Cxxx, {D8, Rw24nz, Expr10}, 0x8800F8F6},
    {"DLRI", 175, 2, Cxxx, {D8, Rw24nz, None}, 0x8800F8F6},
    {"DSTI", 176, 2, Cxxx, {D8, Rw24nz, Expr10}, 0x1800F8F6},
    {"DSTI", 176, 2, Cxxx, {D8, Rw24nz, None}, 0x1800F8F6},
    {"RDIOL", 130, 2, Cxxx, {Rw8, Rw24nz, Expr11}, 0x2800F8F6},
    {"RDIOL", 130, 2, Cxxx, {Rw8, Rw24nz, None}, 0x2800F8F6},
    {"RDIOL", 130, 2, Cxxx, {Rw8, Expr11, None}, 0x2800F8F6},
    {"WRIOL", 131, 2, Cxxx, {Rw8, Rw24nz, Expr11}, 0xA800F8F6},
    {"WRIOL", 131, 2, Cxxx, {Rw8, Rw24nz, None}, 0xA800F8F6},
    {"WRIOL", 131, 2, Cxxx, {Rw8, Expr11, None}, 0xA800F8F6},
    {"DRDIO", 179, 2, Cxxx, {D8, Rw24nz, Expr11}, 0x6800F8F6},
    {"DRDIO", 179, 2, Cxxx, {D8, Rw24nz, None}, 0x6800F8F6},
    {"DRDIO", 179, 2, Cxxx, {D8, Expr11, None}, 0x6800F8F6},
    {"DWRIO", 180, 2, Cxxx, {D8, Rw24nz, Expr11}, 0xE800F8F6},
    {"DWRIO", 180, 2, Cxxx, {D8, Rw24nz, None}, 0xE800F8F6},
    {"DWRIO", 180, 2, Cxxx, {D8, Expr11, None}, 0xE800F8F6},
    {"LXI24", 177, 2, Cxxx, {D8, Expr22, None}, 0x8000F8F4},
    {"STXI24", 178, 2, Cxxx, {D8, Expr22, None}, 0x8000F8F5},
};

// The C-support pseudo-instructions, whose statements the C-support expansion rewrites.
constexpr std::string_view CSupportMnemonics[] = {"XPUSH", "XPOP", "SXSP", "XPUSHI", "XCALL",
                                                  "LXS",   "STXS", "UMUL", "XRET"};

// The mnemonics that have a longer counterpart named with an added L. Each of them needs rows
// under that name in the table, as LI has in LIL and RDIO in RDIOL; a name added here without such
// rows would lead to a mnemonic that the table does not know.
constexpr std::string_view LongFormMnemonics[] = {"LI",   "CPI", "ADI",  "ANI", "ORI",  "SBI", "TSTI",
                                                  "XRET", "LXI", "STXI", "DLR", "RDIO", "WRIO"};

// Makes one record from each row, keeping the row order, which the choice between the forms
// depends on. The list enumerators become pointers and the C-support mark is added; the other
// fields are copied.
std::vector<Asm16Instruction> BuildRecords() {
    std::vector<Asm16Instruction> records;
    records.reserve(std::size(Rows));
    for (const Row& row : Rows) {
        // Zeroed first, which ends the mnemonic after its last copied letter and leaves cSupport
        // at 0 for the names that the search below does not find.
        Asm16Instruction record{};
        record.targetMask = row.targetMask;
        record.id = row.id;
        const std::string_view name = row.mnemonic;
        // Stops one short of the field size to keep the final zero; a longer mnemonic would be
        // cut.
        for (size_t i = 0; i < name.size() && i + 1 < sizeof record.mnemonic; ++i)
            record.mnemonic[i] = name[i];
        // The whole name has to match, so XRET and XCALL are marked in all their forms, while
        // XRETL and LXCALL are not.
        for (std::string_view cSupport : CSupportMnemonics)
            if (name == cSupport)
                record.cSupport = 1;
        record.sizeClass = row.sizeClass;
        record.wordTemplate = row.wordTemplate;
        // All three places are filled: an unused one points to the None list and is not a null
        // pointer.
        for (int i = 0; i < 3; ++i)
            record.operands[i] = ListEntries(row.operands[i]);
        records.push_back(record);
    }
    return records;
}

} // namespace

// The records are built at the first call and not changed afterwards. Being static, they outlive
// the call, so the span and pointers to single records can be kept; later calls return the same
// records.
std::span<const Asm16Instruction> Asm16InstructionTable() {
    static const std::vector<Asm16Instruction> records = BuildRecords();
    return records;
}

// Compares without regard to case but keeps the spelling it was given and adds a capital L: "LI"
// gives "LIL", "li" gives "liL". A name without a long form gives an empty string, which the
// caller has to test for; that includes names that are long already, such as LIL.
std::string Asm16LongFormMnemonic(std::string_view mnemonic) {
    for (std::string_view name : LongFormMnemonics)
        if (StrEqualNoCase(name, mnemonic))
            return std::string(mnemonic) + 'L';
    return {};
}

} // namespace qor
