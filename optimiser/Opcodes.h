// The optimiser's opcode numbers: every mnemonic of the compiler's Kyv text has a fixed number
// from 1 to 150, and 0 stands for "no instruction" (label lines, emptied lines and mnemonics
// the optimiser does not know). The numbers index the property table and the pattern tables,
// so they never change. Mnemonics starting with "$" are pseudo-instructions that the optimiser
// and the assembler share.
#pragma once
#include <array>
#include <memory>
#include <string_view>

namespace qor {

// clang-format off
enum Opcode : int {
    OpNone = 0,
    /*   1 */ OpLI, OpCPI, OpADI, OpANI, OpORI, OpSBI, OpTSTI, OpXRI, OpLW, OpCMP,
    /*  11 */ OpADD, OpAND, OpOR, OpSUB, OpSTW, OpLWI, OpLBI, OpSTWI, OpSTBI, OpLIW,
    /*  21 */ OpCLRW, OpLFW, OpINCW, OpDECW, OpLBB, OpADB, OpLWHB, OpLWBS, OpLX, OpSTX,
    /*  31 */ OpPseudoLX, OpPseudoSTX, OpLXS, OpSTXS, OpSJMP, OpJC, OpJNC, OpJAE, OpJB, OpJZ,
    /*  41 */ OpJNZ, OpJS, OpJNS, OpJRZ, OpJRNZ, OpDJNZ, OpSCALL, OpJBZ, OpJBNZ, OpSTL,
    /*  51 */ OpSHL, OpRL, OpRLC, OpSAR, OpSHR, OpRR, OpRRC, OpNOT, OpNEG, OpADC,
    /*  61 */ OpMUL, OpPUSH, OpPOP, OpRJMP, OpLJMP, OpRCALL, OpLCALL, OpSTC, OpCLC, OpRET,
    /*  71 */ OpXPUSH, OpXPUSHI, OpXPOP, OpXCALL, OpPseudoXCALL, OpXRET, OpSXSP, OpUMUL, OpJZBUG, OpXRCALL,
    /*  81 */ OpJE, OpJNE, OpJAS, OpJAES, OpJBS, OpJBES, OpTST, OpXOR, OpCWD, OpQPUSH,
    /*  91 */ OpQPOP, OpDCMP, OpDADD, OpDAND, OpDOR, OpDSUB, OpDTST, OpDXOR, OpDMUL, OpDNOT,
    /* 101 */ OpDNEG, OpSWAP, OpDLA, OpBSWAP, OpDLRU, OpDSHL, OpDSAR, OpDSHR, OpDWRIO, OpDRDIO,
    /* 111 */ OpSMUL, OpBLXI, OpBSTXI, OpLXI24, OpSTXI24, OpDLX, OpDSTX, OpDLXS, OpDSTXS, OpDPUSH,
    /* 121 */ OpDPOP, OpDXPUSH, OpDLR, OpDLI, OpDLIS, OpLXL, OpSTXL, OpLXA, OpSTXA, OpLXI,
    /* 131 */ OpDLXI, OpSTXI, OpDSTXI, OpWRIO, OpRDIO, OpANDIO, OpORIO, OpRDTR0, OpRDTR1, OpRDT0,
    /* 141 */ OpRDT1, OpFFL, OpFFR, OpDFFL, OpDFFR, OpPseudoLWBPSBI, OpPseudoLWBPADI, OpPseudoIMUL, OpERROR, OpROM,
};
// clang-format on

inline constexpr int HighestOpcode = OpROM;

// The mnemonic of an opcode; empty for 0 and for numbers outside the table.
std::string_view OpcodeMnemonic(int opcode);

// Mnemonic to opcode, one step per character. Only the characters 0x20 to 0x5F have branches,
// so lower-case mnemonics are never recognised.
class MnemonicTrie {
public:
    MnemonicTrie();
    ~MnemonicTrie();
    MnemonicTrie(const MnemonicTrie&) = delete;
    MnemonicTrie& operator=(const MnemonicTrie&) = delete;

    // False (and nothing stored) when a character lies outside 0x20..0x5F.
    bool Insert(std::string_view text, int number);
    // 0 when the text leaves the trie or ends at a node without a number.
    int Lookup(std::string_view text) const;

private:
    struct Node {
        int number = 0;
        std::array<std::unique_ptr<Node>, 64> children;
    };
    std::unique_ptr<Node> root_;
};

// The opcode of an upper-case mnemonic through the one trie built from the table; 0 = unknown.
int LookupOpcode(std::string_view mnemonic);

} // namespace qor
