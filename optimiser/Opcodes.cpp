// The mnemonic table in opcode order and the trie that the loader looks mnemonics up in.
#include "optimiser/Opcodes.h"

namespace qor {

namespace {

// Translates opcode numbers to mnemonics and back. A number indexes this table directly, while a
// mnemonic is walked through a trie character by character; the trie is filled from the same table
// on the first look-up, so both directions agree. A row's position is its opcode number and must
// follow the enum in Opcodes.h, from LI at 1 to ROM at 150. A row left out would still compile:
// later mnemonics would shift down by one and the last slot would be empty.
constexpr std::array<std::string_view, HighestOpcode + 1> Mnemonics = {
    "",       "LI",    "CPI",      "ADI",      "ANI",   "ORI",   "SBI",   "TSTI",   "XRI",    "LW",   "CMP",  "ADD",
    "AND",    "OR",    "SUB",      "STW",      "LWI",   "LBI",   "STWI",  "STBI",   "LIW",    "CLRW", "LFW",  "INCW",
    "DECW",   "LBB",   "ADB",      "LWHB",     "LWBS",  "LX",    "STX",   "$LX",    "$STX",   "LXS",  "STXS", "SJMP",
    "JC",     "JNC",   "JAE",      "JB",       "JZ",    "JNZ",   "JS",    "JNS",    "JRZ",    "JRNZ", "DJNZ", "SCALL",
    "JBZ",    "JBNZ",  "STL",      "SHL",      "RL",    "RLC",   "SAR",   "SHR",    "RR",     "RRC",  "NOT",  "NEG",
    "ADC",    "MUL",   "PUSH",     "POP",      "RJMP",  "LJMP",  "RCALL", "LCALL",  "STC",    "CLC",  "RET",  "XPUSH",
    "XPUSHI", "XPOP",  "XCALL",    "$XCALL",   "XRET",  "SXSP",  "UMUL",  "JZBUG",  "XRCALL", "JE",   "JNE",  "JAS",
    "JAES",   "JBS",   "JBES",     "TST",      "XOR",   "CWD",   "QPUSH", "QPOP",   "DCMP",   "DADD", "DAND", "DOR",
    "DSUB",   "DTST",  "DXOR",     "DMUL",     "DNOT",  "DNEG",  "SWAP",  "DLA",    "BSWAP",  "DLRU", "DSHL", "DSAR",
    "DSHR",   "DWRIO", "DRDIO",    "SMUL",     "BLXI",  "BSTXI", "LXI24", "STXI24", "DLX",    "DSTX", "DLXS", "DSTXS",
    "DPUSH",  "DPOP",  "DXPUSH",   "DLR",      "DLI",   "DLIS",  "LXL",   "STXL",   "LXA",    "STXA", "LXI",  "DLXI",
    "STXI",   "DSTXI", "WRIO",     "RDIO",     "ANDIO", "ORIO",  "RDTR0", "RDTR1",  "RDT0",   "RDT1", "FFL",  "FFR",
    "DFFL",   "DFFR",  "$LWBPSBI", "$LWBPADI", "$IMUL", "ERROR", "ROM",
};

const MnemonicTrie& OpcodeTrie() {
    static MnemonicTrie trie;
    static const bool filled = [] {
        // Starts at 1, so the root node keeps number 0 and looking up an empty mnemonic gives 0.
        for (int number = 1; number <= HighestOpcode; ++number)
            trie.Insert(Mnemonics[number], number);
        return true;
    }();
    (void)filled;
    return trie;
}

// Maps 0x20 to 0 and 0x5F to 63, which fits the 64 children of a node; "$" (0x24) gives 4, while
// "a" (0x61) gives -1.
int ChildIndex(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte <= 0x5F ? byte - 0x20 : -1;
}

} // namespace

std::string_view OpcodeMnemonic(int opcode) {
    return opcode > 0 && opcode <= HighestOpcode ? Mnemonics[opcode] : std::string_view();
}

MnemonicTrie::MnemonicTrie() : root_(std::make_unique<Node>()) {}
MnemonicTrie::~MnemonicTrie() = default;

bool MnemonicTrie::Insert(std::string_view text, int number) {
    // All characters are checked before any node is made, so a refused text leaves no partial
    // branch behind.
    for (char c : text)
        if (ChildIndex(c) < 0)
            return false;
    Node* node = root_.get();
    for (char c : text) {
        std::unique_ptr<Node>& child = node->children[ChildIndex(c)];
        if (!child)
            child = std::make_unique<Node>();
        node = child.get();
    }
    // Inserting the same text again replaces its number.
    node->number = number;
    return true;
}

int MnemonicTrie::Lookup(std::string_view text) const {
    const Node* node = root_.get();
    for (char c : text) {
        const int index = ChildIndex(c);
        if (index < 0 || !node->children[index])
            return 0;
        node = node->children[index].get();
    }
    // A text that is only the beginning of a mnemonic ends here with 0: "LX" gives 29, "DJN" gives
    // 0.
    return node->number;
}

int LookupOpcode(std::string_view mnemonic) {
    return OpcodeTrie().Lookup(mnemonic);
}

} // namespace qor
