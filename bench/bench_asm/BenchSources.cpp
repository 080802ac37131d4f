// The benchmark's generated sources. Both are written block by block with the same shape: a
// comment, a label, 24 instruction lines, a macro call, a conditional with one instruction in
// each branch, three data lines; and when the blocks fill the chip's code space, a directive
// that places code again (ORG back to the first address in Kyv, a new section for GNU as).
// A third of a block's Kyv instructions cycle through every form the instruction table holds
// for the chip class, with operands each form accepts; the rest are the common one-word forms.
#include "BenchSources.h"

#include "asm/kyv/front/KyvInstruction.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string_view>
#include <vector>

namespace qor::bench {
namespace {

constexpr int InstructionsPerBlock = 24;
// The blocks that fit the code space: a block holds about 34 words, never 40.
int64_t ReplaceEvery(int32_t codeLimit) {
    return (codeLimit - 0x10) / 40;
}
constexpr int LinesPerBlock = 1 + 1 + InstructionsPerBlock + 1 + 5 + 3;

bool In(std::string_view name, std::initializer_list<std::string_view> names) {
    for (std::string_view candidate : names)
        if (candidate == name)
            return true;
    return false;
}

// An operand the entry list accepts: its first register token, or for an expression a value
// of the field code (an addressing form for the codes the addressing parsers read).
std::string SampleOperand(std::string_view mnemonic, const Asm16OperandEntry* list) {
    const std::string_view token = list[0].token;
    if (token != OperandExpressionToken)
        return std::string(token);
    switch (list[0].bits) {
    case 0:
    case 1:
        return "5";
    case 2:
    case 3:
        return "300";
    case 4:
    case 8:
        return "0x1234";
    case 5:
        return "0x12345";
    case 6:
        return "0x12345678";
    case 7:
        return "0x123";
    case 9:
        return "0x12";
    case 10:
        return "0x40";
    case 11:
        return "0x20";
    case 12:
        return "$+4";
    case 13:
        return "$+5";
    case 14:
        return "$+100";
    case 19:
        return In(mnemonic, {"DLX", "DSTX"}) ? "DP1+R2" : "DP0+R1+2";
    case 20:
    case 22:
        if (In(mnemonic, {"LXS", "STXS", "DLXS", "DSTXS"}))
            return "BP+2";
        if (In(mnemonic, {"LWIS", "STWIS"}))
            return "R3+2";
        if (In(mnemonic, {"TSET", "LXI24", "STXI24", "TDEC"}))
            return "DR2+4";
        return "DR2+R1+4";
    default:
        return "3";
    }
}

std::vector<std::string> KyvForms(uint32_t classMask) {
    std::vector<std::string> forms;
    for (const Asm16Instruction& record : Asm16InstructionTable()) {
        if ((record.targetMask & (classMask | InstructionTarget::All)) == 0)
            continue;
        const std::string_view mnemonic = record.mnemonic;
        // XRET needs an open XFUNC.
        if (mnemonic == "XRET" || mnemonic == "XRETL")
            continue;
        std::string operands[3];
        for (int i = 0; i < 3; ++i)
            operands[i] = SampleOperand(mnemonic, record.operands[i]);
        std::string line = "\t" + std::string(mnemonic);
        std::string joined;
        for (int i = 2; i >= 0; --i)
            if (!operands[i].empty() || !joined.empty())
                joined = operands[i] + (joined.empty() ? "" : "," + joined);
        if (!joined.empty())
            line += "\t" + joined;
        forms.push_back(line);
    }
    return forms;
}

const std::vector<std::string>& GasForms() {
    static const std::vector<std::string> forms = {
        "\tmovl\t$5, %eax",
        "\taddq\t%rbx, %rcx",
        "\tsubl\t$300, %edx",
        "\tandl\t$0xff, %esi",
        "\torq\t%rax, %rdi",
        "\txorl\t%eax, %eax",
        "\tshll\t$3, %ecx",
        "\tsarq\t$2, %rdx",
        "\trolw\t$1, %ax",
        "\tcmpl\t$300, %ebx",
        "\ttestq\t%rax, %rax",
        "\tmovq\t8(%rsp), %rax",
        "\tmovq\t%rax, 16(%rbp)",
        "\tleaq\t4(%rdi,%rsi,2), %r8",
        "\tpushq\t%rbx",
        "\tpopq\t%rbx",
        "\tjz\t.+8",
        "\tjne\t.+2",
        "\tcall\t.+5",
        "\tincl\t%eax",
        "\tnegq\t%rdx",
        "\tnotl\t%ecx",
        "\timulq\t%rbx, %rax",
        "\tmovzbl\t%al, %eax",
        "\tmovabsq\t$0x123456789, %r9",
        "\tbswapl\t%eax",
        "\tadcl\t%ebx, %ecx",
        "\tsbbq\t$7, %r10",
    };
    return forms;
}

// The shape both sources share; the dialect gives each line's text.
struct Dialect {
    std::string mainName;
    std::vector<std::string> forms;
    std::vector<std::string> common; // frequent short instructions
    std::string comment;             // prefix
    std::vector<std::string> header; // lines before the first block
    std::string labelSuffix;
    std::string macroCall;              // a call of the macro the header defines
    std::vector<std::string> condition; // if, instruction, else, instruction, endif
    std::vector<std::string> data;      // three lines; "%L" stands for the block's label
    std::string replace;                // the directive placing code again; "%N" stands for a count
    int64_t replaceEvery = 0;           // blocks
};

std::string WithText(std::string line, std::string_view marker, const std::string& text) {
    const size_t at = line.find(marker);
    if (at != std::string::npos)
        line.replace(at, marker.size(), text);
    return line;
}

bool WriteSource(std::ostream& main, const Dialect& dialect, int64_t blocks, LineCounts& counts) {
    for (const std::string& line : dialect.header)
        main << line << "\n";
    counts.other += static_cast<int64_t>(dialect.header.size());
    size_t next = 0;
    for (int64_t block = 0; block < blocks; ++block) {
        const std::string label = "B" + std::to_string(block);
        main << dialect.comment << " block " << block << "\n" << label << dialect.labelSuffix << "\n";
        counts.other += 1;
        counts.labels += 1;
        for (int i = 0; i < InstructionsPerBlock; ++i) {
            if (i % 3 == 0) {
                main << dialect.forms[next] << "\n";
                next = (next + 1) % dialect.forms.size();
            } else {
                main << dialect.common[static_cast<size_t>(i) % dialect.common.size()] << "\n";
            }
        }
        counts.instructions += InstructionsPerBlock;
        main << dialect.macroCall << "\n";
        counts.macroCalls += 1;
        for (const std::string& line : dialect.condition)
            main << line << "\n";
        counts.other += 3;
        counts.instructions += 2;
        for (const std::string& line : dialect.data)
            main << WithText(line, "%L", label) << "\n";
        counts.data += 3;
        if (block >= dialect.replaceEvery)
            counts.placedAgain += LinesPerBlock;
        if (block % dialect.replaceEvery == dialect.replaceEvery - 1) {
            main << WithText(dialect.replace, "%N", std::to_string(block / dialect.replaceEvery + 1)) << "\n";
            counts.other += 1;
        }
    }
    return static_cast<bool>(main.flush());
}

LineCounts WriteFile(const std::string& path, const Dialect& dialect, int64_t blocks) {
    LineCounts counts;
    std::ofstream main(path, std::ios::binary);
    if (!main || !WriteSource(main, dialect, blocks, counts)) {
        std::cerr << "bench_asm: cannot write " << path << "\n";
        std::exit(1);
    }
    return counts;
}

} // namespace

int64_t BlocksFor(int64_t lineTarget) {
    return lineTarget / LinesPerBlock;
}

LineCounts WriteKyvSource(const std::string& folder, uint32_t classMask, int32_t codeLimit, int64_t blocks) {
    Dialect kyv;
    kyv.mainName = "kyv_main.asm";
    kyv.forms = KyvForms(classMask);
    kyv.common = {"\tLI\tR3,5",       "\tADD\tR1,R2", "\tLW\tR4,R5", "\tSTW\tR2,0x20",
                  "\tCMP\tR1,R3",     "\tJZ\t$+3",    "\tSHL\tR2,1", "\tLX\tR3,DP0+R1+2",
                  "\tSTX\tR3,DP1+R2", "\tINCW\t0x21", "\tADI\tR1,4", "\tAND\tR2,R6"};
    kyv.comment = ";";
    kyv.header = {"BENCH\tEQU\t1", "\tORG\t0x10", "$MACRO PAIR", "\tLI\tR1,%1", "\tADD\tR1,R2", "$ENDMACRO"};
    kyv.labelSuffix = ":";
    kyv.macroCall = "\tPAIR\t7";
    kyv.condition = {"$IF BENCH==1", "\tLI\tR1,1", "$ELSE", "\tLI\tR1,2", "$ENDIF"};
    kyv.data = {"\tDW\t0x1234", "\tDB\t1,2", "\tDD\t%L"};
    kyv.replace = "\tORG\t0x10";
    kyv.replaceEvery = ReplaceEvery(codeLimit);
    return WriteFile(folder + "/" + kyv.mainName, kyv, blocks);
}

LineCounts WriteGasSource(const std::string& folder, int32_t codeLimit, int64_t blocks) {
    Dialect gas;
    gas.mainName = "gas_main.s";
    gas.forms = GasForms();
    gas.common = {"\tmovl\t$5, %ebx",     "\taddl\t%ecx, %edx", "\tmovl\t%esi, %edi", "\tmovl\t%edx, 32(%rsp)",
                  "\tcmpl\t%eax, %ebx",   "\tje\t.+2",          "\tshll\t$1, %edx",   "\tmovl\t2(%rdi), %ecx",
                  "\tmovl\t%ecx, (%rsi)", "\tincl\t33(%rsp)",   "\taddl\t$4, %eax",   "\tandl\t%r8d, %edx"};
    gas.comment = "#";
    gas.header = {"\t.set\tBENCH, 1",   "\t.section\t.text0,\"ax\"", "\t.macro PAIR v",
                  "\tmovl\t$\\v, %ecx", "\taddl\t%ecx, %edx",        "\t.endm"};
    gas.labelSuffix = ":";
    gas.macroCall = "\tPAIR\t7";
    gas.condition = {"\t.if BENCH==1", "\tmovl\t$1, %ecx", "\t.else", "\tmovl\t$2, %ecx", "\t.endif"};
    gas.data = {"\t.short\t0x1234", "\t.byte\t1,2", "\t.long\t%L"};
    gas.replace = "\t.section\t.text%N,\"ax\"";
    gas.replaceEvery = ReplaceEvery(codeLimit);
    return WriteFile(folder + "/" + gas.mainName, gas, blocks);
}

} // namespace qor::bench
