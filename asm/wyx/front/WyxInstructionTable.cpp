// The instruction set as two data tables: the operand lists (written the way the hardware
// manual groups them, "Rn for n = 0..7 at n*1000" as one line) and the forms, joined where
// consecutive forms share their target mask and operand lists. WyxInstructionTable expands
// both into records once.
#include "asm/wyx/front/WyxInstructionTable.h"

#include <array>
#include <string_view>

namespace qor {
namespace {

// One line of an operand list. pattern holds 'n' where the register digit goes; digits lists
// the register numbers (empty: one entry, the pattern itself); bits = base + digit * step.
// "p"/"*p" carry the field code in base; "%" replaces the list's end entry (vector syntax).
struct ListLine {
    // Used directly as the index into BuiltTable::lists, so it must lie in 1..ListCount. 0 is kept
    // free because a FormRow uses it for a null list. Lines with the same number add to one list
    // in the order they stand here.
    int list;
    // A line with digits must have an 'n' in its pattern, since the constructor overwrites the
    // character found there without a further check.
    std::string_view pattern;
    // Each character is one register number, so only the single decimal digits work.
    std::string_view digits;
    // Holds one of three things: opcode bits for a written-out form, the encoder's field code for
    // "p" and "*p", or the packed operand codes for "%".
    uint32_t base;
    // The multiplier is the digit itself, not its position in digits: with Even and step 0x1000,
    // R6 gets 0x6000, not 0x3000.
    uint32_t step;
};

constexpr std::string_view All = "01234567";
constexpr std::string_view Even = "0246";
// X0 is left out where its bits would be 0 and so equal to the word without an index. Lists 5, 7,
// 10, 14 and 15 already give the omitted operand the bits 0; for lists 45 and 63, the ARQ and AOUT
// forms without the index operand have the same template.
constexpr std::string_view NoX0 = "1234567";

// A step with two bits set writes one register number into two fields, which is how a short form
// repeats its first operand. ADD R3,R5 takes 3 * 0x4001 = 0xC003 from list 49 and 5 * 0x800 =
// 0x2800 from list 33, giving 0x20EC03 with the template 0x200400. ADD R3,R5,R3 through lists 35,
// 33 and 51 gives the same word. Steps 0x4800 and 0x801 work likewise for other pairs of fields.
constexpr ListLine ListLines[] = {
    {1, "", "", 0, 0},
    {2, "p", "", 0, 0},
    {2, "*p", "", 1, 0},
    {3, "Rn", All, 0, 0x1000},
    {3, "-Rn", All, 0x10000, 0x1000},
    {4, "p", "", 2, 0},
    {4, "*p", "", 3, 0},
    {5, "", "", 0, 0},
    {5, "Xn", NoX0, 0, 0x20000},
    {5, "2*Xn", NoX0, 0x100000, 0x20000},
    {5, "#Xn", NoX0, 0x400000, 0x20000},
    {5, "-Xn", NoX0, 0x200000, 0x20000},
    {5, "-2*Xn", NoX0, 0x300000, 0x20000},
    {6, "R6", "", 0, 0},
    {6, "R7", "", 0x1000, 0},
    {7, "", "", 0, 0},
    {7, "Xn", NoX0, 0, 0x20000},
    {7, "2*Xn", NoX0, 0x100000, 0x20000},
    {7, "Xn++", NoX0, 0x800, 0x20000},
    {7, "2*Xn++", NoX0, 0x100800, 0x20000},
    {8, "Rn", Even, 0, 0x1000},
    {8, "-Rn", Even, 0x10000, 0x1000},
    {9, "p", "", 6, 0},
    {9, "*p", "", 31, 0},
    {10, "", "", 0, 0},
    {10, "Xn", NoX0, 0, 0x20000},
    {10, "Xn++", NoX0, 0x100000, 0x20000},
    {11, "p", "", 4, 0},
    {11, "*p", "", 5, 0},
    {12, "p", "", 4, 0},
    {13, "p", "", 6, 0},
    {13, "*p", "", 7, 0},
    {14, "", "", 0, 0},
    {14, "Xn", NoX0, 0, 0x20000},
    {14, "#Xn", NoX0, 0x1000, 0x20000},
    {15, "", "", 0, 0},
    {15, "Xn", NoX0, 0, 0x20000},
    {15, "#Xn", NoX0, 0x1000, 0x20000},
    {15, "Xn++", NoX0, 0x800, 0x20000},
    {15, "#Xn++", NoX0, 0x1800, 0x20000},
    {16, "Xn", All, 0, 0x20000},
    {17, "p", "", 8, 0},
    {18, "p", "", 9, 0},
    {19, "p", "", 10, 0},
    {20, "p", "", 11, 0},
    {21, "p", "", 12, 0},
    {22, "*p", "", 12, 0},
    {23, "p", "", 13, 0},
    {24, "p", "", 14, 0},
    {25, "p", "", 15, 0},
    {26, "p", "", 16, 0},
    {26, "*p", "", 23, 0},
    {27, "Rn", All, 0, 0x20000},
    {27, "-Rn", All, 0x800, 0x20000},
    {28, "p", "", 12, 0},
    {28, "*p", "", 24, 0},
    {29, "Rn", All, 0, 0x20000},
    {30, "Rn", Even, 0, 0x4000},
    {31, "Xn", All, 0, 0x4000},
    {32, "Rn", Even, 0, 0x800},
    {33, "Rn", All, 0, 0x800},
    {34, "Rn", Even, 0, 0x4001},
    {35, "Rn", All, 0, 0x4000},
    {36, "Rn", Even, 0, 0x100},
    {37, "Rn", All, 0, 0x4800},
    {38, "p", "", 17, 0},
    {39, "p", "", 26, 0},
    {40, "Rn", Even, 0, 0x800},
    {41, "Xn", All, 0, 0x800},
    {42, "Rn", Even, 0, 0x801},
    {43, "*Xn", All, 0, 0x800},
    {43, "*Xn++", All, 8, 0x800},
    {44, "Rn", Even, 0, 1},
    {45, "Xn", NoX0, 0, 0x800},
    {46, "p", "", 18, 0},
    {47, "p", "", 19, 0},
    {48, "p", "", 20, 0},
    {49, "Rn", All, 0, 0x4001},
    {50, "%", "", 0x973, 0},
    {51, "Rn", All, 0, 1},
    {51, "-Rn", All, 8, 1},
    {52, "%", "", 0x93, 0},
    {53, "Rn", All, 0, 1},
    {54, "%", "", 0xB873, 0},
    {55, "Rn", Even, 0, 1},
    {55, "-Rn", Even, 8, 1},
    {56, "%", "", 0xB73, 0},
    {57, "Rn", All, 0, 0x100},
    {58, "%", "", 0xB1, 0},
    {59, "Xn", All, 0, 0x4001},
    {60, "%", "", 0x81, 0},
    {61, "Xn", All, 0, 1},
    {62, "%", "", 0x871, 0},
    {63, "Xn", NoX0, 0, 1},
    {64, "*Xn", All, 0, 0x800},
    {65, "%", "", 0xB871, 0},
    {66, "*Xn", All, 0, 0x4000},
    {67, "%", "", 0xB81, 0},
    {68, "*Xn", All, 0, 1},
    {69, "p", "", 21, 0},
    {70, "%", "", 0xB84, 0},
    {71, "Xn", All, 0, 0x4800},
    {72, "p", "", 22, 0},
    {73, "p", "", 25, 0},
    {74, "p", "", 27, 0},
    {75, "p", "", 28, 0},
    {76, "p", "", 29, 0},
    {77, "p", "", 30, 0},
    {78, "%", "", 0xBA7, 0},
    {79, "%", "", 0xBA71, 0},
    {80, "%", "", 0xA7, 0},
    {81, "%", "", 0xBA871, 0},
    {82, "%", "", 0x6B875, 0},
    {83, "%", "", 0xBA87, 0},
    {84, "%", "", 0xA71, 0},
};

// The highest list number used in ListLines. It sizes BuiltTable::lists, so a new list with a
// higher number needs this raised with it.
constexpr int ListCount = 84;

// An empty mnemonic marks an unused slot of a FormRow.
struct Form {
    std::string_view mnemonic;
    uint32_t opcodeTemplate;
};

// Forms sharing target mask and operand lists; list 0 is a null reference (vector syntax).
struct FormRow {
    // A form is indexed when it shares at least one bit with the wanted mask, so 0x1C serves each
    // of the classes 0x04, 0x08 and 0x10.
    uint32_t targetMask;
    // 1 and 0 are not interchangeable. List 1 holds only the empty token, so {21, 1, 1} is an
    // ordinary form with one operand. With 0 in the first two places the form counts as a vector
    // form, and its third list supplies the operand codes.
    int lists[3];
    // Slots left out of a row are value-initialized and so have an empty mnemonic. Forms must
    // therefore fill the slots from the front without a gap, and a group of more than eight needs
    // a second row.
    std::array<Form, 8> forms;
};

constexpr uint32_t A = WyxAllTargets;

// Row order carries over into the records and from there into the index chains. JE stands in four
// rows, and FindInstruction returns the first of them, the form with 0x800000. Forms may share a
// template and differ in their lists: ADI and SBI both have 0xE00000, but their second operands
// carry the field codes 14 and 29. The reverse occurs too: JMP with "p" and JMP with "*p" share
// field code 12 and differ in the template.
constexpr FormRow FormRows[] = {
    {A, {3, 2, 5}, {{{"L", 0x000000}}}},
    {A, {3, 4, 7}, {{{"S", 0x600000}}}},
    {A, {8, 11, 14}, {{{"CL", 0x500000}}}},
    {A, {8, 13, 15}, {{{"CS", 0x500001}}}},
    {0x10, {6, 9, 10}, {{{"DPL", 0x008800}, {"DPS", 0x008801}}}},
    {A, {16, 17, 18}, {{{"JE", 0x800000}, {"JNE", 0x900000}, {"JA", 0xA00000}, {"JBE", 0xB00000}}}},
    {A, {21, 19, 20}, {{{"JE", 0xC00000}, {"JNE", 0xD00000}}}},
    {A, {16, 23, 1}, {{{"LI", 0xF00000}, {"ANI", 0xE10000}}}},
    {A, {16, 24, 1}, {{{"ADI", 0xE00000}}}},
    {A, {16, 76, 1}, {{{"SBI", 0xE00000}}}},
    {A, {16, 24, 25}, {{{"ADIMOD", 0xE00000}}}},
    {A, {16, 12, 41}, {{{"LWS", 0xF10000}}}},
    {A, {33, 74, 1}, {{{"LP", 0xF10001}, {"NOTCH", 0xF30001}, {"BP", 0xF50001}, {"HP", 0xF70001}}}},
    {A, {41, 74, 1}, {{{"EG", 0xF10003}}}},
    {A, {74, 1, 1}, {{{"LOOP", 0xF30003}}}},
    {A, {74, 75, 1}, {{{"SOUTM", 0xF50003}}}},
    {A, {33, 12, 1}, {{{"INTERP", 0xF90001}}}},
    {A, {21, 1, 1}, {{{"ARQ", 0xF14000}}}},
    {A, {21, 45, 1}, {{{"ARQ", 0xF14000}}}},
    {A, {21, 41, 1}, {{{"ADARJ", 0xF34000}}}},
    {0x1C, {33, 57, 55}, {{{"DMUL", 0xF54000}, {"DMAC", 0xF94000}}}},
    {0x1C, {40, 36, 44}, {{{"DADD", 0xFD4000}}}},
    {0x1C, {42, 36, 1}, {{{"DADD", 0xFD4000}}}},
    {0x1C, {40, 36, 44}, {{{"DSUB", 0xFD4008}}}},
    {0x1C, {42, 36, 1}, {{{"DSUB", 0xFD4008}}}},
    {A, {29, 33, 21}, {{{"MAC", 0xF18000}}}},
    {A, {16, 33, 12}, {{{"PHICALC", 0xF1C000}}}},
    {A, {27, 21, 1}, {{{"ADD", 0xE0C000}, {"ADA", 0xE0D000}}}},
    {A, {29, 21, 1}, {{{"SUB", 0xE0C800}, {"SBA", 0xE0D800}}}},
    {A, {27, 21, 1}, {{{"MUL", 0xE0E000}}}},
    {A, {21, 27, 1}, {{{"MUL", 0xE0F000}}}},
    {A, {31, 33, 21}, {{{"LIF", 0x100000}}}},
    {A, {31, 26, 1}, {{{"LW", 0x400000}}}},
    {A, {31, 28, 1}, {{{"STW", 0x402000}}}},
    {A, {21, 38, 1}, {{{"SOUT", 0x402800}}}},
    {A, {38, 21, 1}, {{{"SCAP", 0x403800}}}},
    {A,
     {31, 41, 46},
     {{{"JE", 0x700000},
       {"JNE", 0x700100},
       {"JA", 0x700200},
       {"JBE", 0x700300},
       {"JNAND", 0x700400},
       {"JAND", 0x700500},
       {"JC", 0x700600},
       {"JNC", 0x700700}}}},
    {A, {21, 47, 1}, {{{"LIW", 0x600800}}}},
    {A, {31, 48, 46}, {{{"JBZ", 0x501000}, {"JBNZ", 0x503000}}}},
    {A, {31, 21, 1}, {{{"CALL", 0x300000}, {"DJNZ", 0x300800}, {"JXZ", 0x301000}, {"JXNZ", 0x301800}}}},
    {A,
     {21, 1, 1},
     {{{"INC", 0x302000},
       {"DEC", 0x302800},
       {"NEG", 0x303000},
       {"NOT", 0x303800},
       {"DINC", 0x306000},
       {"DNEG", 0x307000},
       {"DNOT", 0x307800}}}},
    {A, {12, 1, 1}, {{{"ARQB", 0x30A000}, {"ARQB+1", 0x30A001}}}},
    {A, {21, 1, 1}, {{{"JMP", 0x30A800}}}},
    {A, {35, 33, 46}, {{{"JE", 0x200000}, {"JNE", 0x200100}, {"JA", 0x200200}, {"JBE", 0x200300}}}},
    {A, {49, 33, 1}, {{{"ADD", 0x200400}, {"SUB", 0x200480}, {"MUL", 0x200500}, {"MAC", 0x200580}}}},
    {A, {35, 33, 51}, {{{"ADD", 0x200400}, {"SUB", 0x200480}, {"MUL", 0x200500}, {"MAC", 0x200580}}}},
    {A, {34, 32, 1}, {{{"CADD", 0x200600}, {"CSUB", 0x200680}, {"CMUL", 0x200700}, {"CMAC", 0x200780}}}},
    {A, {30, 32, 55}, {{{"CADD", 0x200600}, {"CSUB", 0x200680}, {"CMUL", 0x200700}, {"CMAC", 0x200780}}}},
    {A,
     {59, 41, 1},
     {{{"ADD", 0x200410},
       {"AND", 0x200490},
       {"OR", 0x200510},
       {"XOR", 0x200590},
       {"SUB", 0x200610},
       {"ADC", 0x200690},
       {"SHR", 0x200710},
       {"SHL", 0x200790}}}},
    {A,
     {31, 41, 61},
     {{{"ADD", 0x200410},
       {"AND", 0x200490},
       {"OR", 0x200510},
       {"XOR", 0x200590},
       {"SUB", 0x200610},
       {"ADC", 0x200690},
       {"SHR", 0x200710},
       {"SHL", 0x200790}}}},
    {A, {71, 69, 1}, {{{"SHR", 0x200420}, {"SHL", 0x2004A0}, {"RR", 0x200520}, {"RL", 0x2005A0}, {"SAR", 0x200620}}}},
    {A, {31, 69, 41}, {{{"SHR", 0x200420}, {"SHL", 0x2004A0}, {"RR", 0x200520}, {"RL", 0x2005A0}, {"SAR", 0x200620}}}},
    {A, {31, 43, 1}, {{{"LW", 0x200720}, {"STW", 0x2007A0}}}},
    {0x10, {31, 43, 1}, {{{"LWL", 0x200721}, {"STWL", 0x2007A1}}}},
    {A, {33, 31, 1}, {{{"S", 0x200418}, {"L", 0x200498}}}},
    {0x10, {33, 31, 1}, {{{"SL", 0x200419}, {"LL", 0x200499}}}},
    {A, {33, 38, 1}, {{{"SOUT", 0x200518}}}},
    {A, {35, 33, 1}, {{{"AOUT", 0x200598}}}},
    {A, {35, 33, 63}, {{{"AOUT", 0x200598}}}},
    {0x18, {33, 1, 1}, {{{"AOUT", 0x200631}}}},
    {A, {31, 41, 53}, {{{"CWD", 0x200618}}}},
    {A, {41, 53, 31}, {{{"HUF", 0x200698}}}},
    {A, {35, 64, 68}, {{{"MAC4", 0x200718}}}},
    {A, {37, 1, 1}, {{{"FLOAT", 0x200799}, {"FIX", 0x200798}}}},
    {A, {35, 33, 1}, {{{"FLOAT", 0x200799}, {"FIX", 0x200798}}}},
    {A, {31, 41, 1}, {{{"LW", 0x200430}}}},
    {A, {71, 1, 1}, {{{"NOT", 0x2004B0}, {"NEG", 0x200530}}}},
    {A, {41, 31, 1}, {{{"NOT", 0x2004B0}, {"NEG", 0x200530}}}},
    {A, {31, 1, 1}, {{{"RET", 0x2005B0}}}},
    {A, {33, 1, 1}, {{{"AIN", 0x200630}}}},
    {A, {35, 1, 1}, {{{"ARQ", 0x2006B0}}}},
    {A, {35, 45, 1}, {{{"ARQ", 0x2006B0}}}},
    {A, {33, 39, 1}, {{{"RCAP", 0x200730}}}},
    {A, {39, 31, 1}, {{{"SCAP", 0x2007B0}}}},
    {A, {72, 1, 1}, {{{"BRS", 0x200440}}}},
    {A, {1, 1, 1}, {{{"IRET", 0x2004C0}, {"EI", 0x200540}, {"DI", 0x2005C0}}}},
    {0x10, {21, 1, 1}, {{{"EHWA", 0x30B000}}}},
    {0x10, {31, 64, 1}, {{{"CALL", 0x2005B8}}}},
    {0x10, {41, 22, 1}, {{{"CALL", 0xF74000}}}},
    {0x10, {66, 1, 1}, {{{"JMP", 0x2005B9}}}},
    {0x10, {22, 1, 1}, {{{"JMP", 0x306800}}}},
    {0x10, {77, 1, 1}, {{{"SETBASE", 0x312000}}}},
    {0x10, {31, 1, 1}, {{{"SETBASE", 0x2005BA}}}},
    {0x10, {0, 0, 58}, {{{"RSHL", 0x30B019}, {"RSAR", 0x30B01A}}}},
    {0x10, {0, 0, 60}, {{{"EXP", 0x30B01D}, {"LN", 0x30B020}}}},
    {0x10, {0, 0, 62}, {{{"DIV", 0x30B021}}}},
    {0x10, {0, 0, 60}, {{{"COS", 0x30B022}, {"SIN", 0x30B023}}}},
    {0x10, {0, 0, 50}, {{{"DPMAC", 0x30B011}, {"DPMUL", 0x30B012}, {"DPADD", 0x30B013}, {"DPSUB", 0x30B014}}}},
    {0x10, {0, 0, 52}, {{{"DPNEG", 0x30B016}}}},
    {0x10,
     {0, 0, 65},
     {{{"SUMN", 0x30B033},
       {"SQSUMN", 0x30B034},
       {"MACN", 0x30B000},
       {"CMACN", 0x30B001},
       {"SUMN_MOD", 0x30B037},
       {"SQSUMN_MOD", 0x30B038},
       {"MACN_MOD", 0x30B035},
       {"CMACN_MOD", 0x30B036}}}},
    {0x10, {0, 0, 54}, {{{"DPMACN", 0x30B415}}}},
    {0x10, {0, 0, 56}, {{{"DPSQSUMN", 0x30B417}, {"DPSUMN", 0x30B018}}}},
    {0x10, {0, 0, 67}, {{{"POLY", 0x30B01B}}}},
    {0x10, {0, 0, 70}, {{{"DPPOLY", 0x30B01C}}}},
    {0x10, {0, 0, 78}, {{{"VCOPY", 0x30B005}}}},
    {0x10, {0, 0, 79}, {{{"SVADD", 0x30B008}, {"SVSUB", 0x30B009}, {"SVMUL", 0x30B00D}, {"SVMAC", 0x30B00C}}}},
    {0x10, {0, 0, 80}, {{{"BITREV", 0x30B031}}}},
    {0x10,
     {0, 0, 83},
     {{{"VADD", 0x30B006}, {"VSUB", 0x30B007}, {"VMUL", 0x30B00B}, {"VMAC", 0x30B00A}, {"VNMAC", 0x30B01F}}}},
    {0x10, {0, 0, 81}, {{{"VLINCOMB", 0x30B00E}}}},
    {0x10, {0, 0, 83}, {{{"VADDSAT", 0x30B024}, {"VCADD", 0x30B025}, {"VCSUB", 0x30B027}}}},
    {0x10, {0, 0, 78}, {{{"VCNEG", 0x30B028}, {"VCOPY_MOD", 0x30B039}}}},
    {0x10, {0, 0, 83}, {{{"VCMUL", 0x30B026}, {"VDPADD", 0x30B029}, {"VDPSUB", 0x30B02A}}}},
    {0x10, {0, 0, 78}, {{{"VDPNEG", 0x30B02B}}}},
    {0x10, {0, 0, 83}, {{{"VDPMUL", 0x30B02D}, {"VDPMAC", 0x30B02C}, {"VDPNMAC", 0x30B032}}}},
    {0x10, {0, 0, 60}, {{{"FILTER", 0x30B003}}}},
    {0x10, {0, 0, 83}, {{{"VLP1", 0x30B00F}}}},
    {0x10, {0, 0, 81}, {{{"VHP1", 0x30B010}}}},
    {0x10, {0, 0, 82}, {{{"DPSOFN", 0x30B61E}}}},
    {0x10, {0, 0, 81}, {{{"VMACLAT1", 0x30B02E}, {"VNMACLAT1", 0x30B02F}}}},
    {0x10, {0, 0, 83}, {{{"VMACLAT2", 0x30B030}}}},
    {0x10, {0, 0, 60}, {{{"ADDRINC", 0x30B002}}}},
    {0x10, {0, 0, 84}, {{{"MIX8", 0x30B004}}}},
    {0x10, {0, 0, 83}, {{{"VADD_MOD", 0x30B03A}, {"VSUB_MOD", 0x30B03B}}}},
    {0x10, {0, 0, 79}, {{{"SVADD_MOD", 0x30B03C}, {"SVSUB_MOD", 0x30B03D}}}},
    {0x10, {0, 0, 83}, {{{"VMAC_MOD", 0x30B03E}, {"VMUL_MOD", 0x30B03F}}}},
    {0x10, {0, 0, 79}, {{{"SVMAC_MOD", 0x30B040}, {"SVMUL_MOD", 0x30B041}}}},
};

// The records point into the lists of the same object, so a copy would still refer to the lists of
// its source. The one instance is built in place and stays there.
struct BuiltTable {
    std::array<WyxOperandList, ListCount + 1> lists; // index 0 unused
    // Grows while the constructor runs and is fixed afterwards, which keeps the record pointers
    // held by WyxInstructionIndex valid.
    std::vector<WyxInstruction> records;

    // Works in three passes: expand the lines into lists, close each list with its "%" entry, then
    // build the records that refer to the lists.
    BuiltTable() {
        for (const ListLine& line : ListLines) {
            WyxOperandList& list = lists[static_cast<size_t>(line.list)];
            if (line.pattern == "%") {
                // The bits here are what VectorSyntax later reads from the last entry. List 50
                // stores 0x973, which means operand codes 3, 7 and 9 for the first, second and
                // third operand. Such a line must be the last of its list.
                list.push_back({"%", line.base});
            } else if (line.digits.empty()) {
                // The step plays no part without digits. List 2 becomes "p" with field code 0 and
                // "*p" with field code 1; an empty pattern becomes the token that lets the operand
                // be omitted.
                list.push_back({std::string(line.pattern), line.base});
            } else {
                // The lower-case 'n' cannot be confused with the register letters R and X, which
                // the patterns write in upper case.
                const size_t at = line.pattern.find('n');
                for (const char digit : line.digits) {
                    // Each digit starts from a fresh copy, because the pattern itself is a view of
                    // constant text.
                    std::string token(line.pattern);
                    token[at] = digit;
                    // For "-2*Xn" of list 5 and digit 3 this stores the token "-2*X3" with
                    // 0x300000 + 3 * 0x20000 = 0x360000.
                    list.push_back({token, line.base + static_cast<uint32_t>(digit - '0') * line.step});
                }
            }
        }
        // Lists without a "%" line get an end entry with bits 0. The test for an empty list must
        // come first, as back() needs an element; it also covers the unused list 0. After this
        // pass every list has a last entry for VectorSyntax to read.
        for (WyxOperandList& list : lists)
            if (list.empty() || list.back().token != "%")
                list.push_back({"%", 0});
        for (const FormRow& row : FormRows) {
            for (const Form& form : row.forms) {
                // The first empty slot ends the row. A row with all eight slots filled, such as
                // the JE to JNC group, has no such slot and ends with the array.
                if (form.mnemonic.empty())
                    break;
                WyxInstruction record;
                record.targetMask = row.targetMask;
                record.mnemonic = form.mnemonic;
                record.opcodeTemplate = form.opcodeTemplate;
                // Records with the same list number share one list object instead of holding
                // copies. A row with {0, 0, 58} gets two null pointers, which makes IsVectorForm
                // true, and a third pointer whose "%" entry holds 0xB1.
                for (size_t i = 0; i < 3; ++i)
                    record.operands[i] = row.lists[i] == 0 ? nullptr : &lists[static_cast<size_t>(row.lists[i])];
                records.push_back(std::move(record));
            }
        }
    }
};

} // namespace

// The reference refers to static storage, so callers may keep pointers to the records for as long
// as the program runs normally.
const std::vector<WyxInstruction>& WyxInstructionTable() {
    // Built on the first call; C++ makes concurrent first calls wait until the constructor has
    // finished.
    static const BuiltTable table;
    return table.records;
}

} // namespace qor
