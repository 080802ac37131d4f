// Emulation of the extended instructions on chips that lack them: the extended call and return go
// through runtime routines of the C library, the stack adjustment works on the extended stack
// pointer's memory cell, and the unsigned multiply calls a routine that takes its factor in R0.
// Runs for every function in the write phase, with the optimiser on or off.
#include "optimiser/ExtendedEmulation.h"

#include "common/Numbers.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/OptimOptions.h"
#include "optimiser/PassContext.h"
#include "optimiser/RegisterUse.h"

namespace qor {

namespace {

constexpr const char* CallRoutine = "__XCALL";
constexpr const char* ReturnRoutine = "__XRET";
constexpr const char* MultiplyRoutine = "__UMUL";
constexpr const char* StackPointerCell = "XSPL";

} // namespace

void EmulateExtendedInstructions(Function& function, PassContext& context) {
    if (!context.options.emulateLxs)
        return;
    std::vector<Line>& lines = function.lines;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        switch (lines[static_cast<size_t>(i)].opcode) {
        case OpXCALL: {
            const std::string callee = lines[static_cast<size_t>(i)].operand1;
            context.InsertInstruction(i, OpLCALL, CallRoutine, {}, false);
            // The callee stays behind the call as a data word. The record reads as a one-word
            // instruction without effect, so sizes and analyses stay right; its text is never
            // composed from it again.
            Line& word = lines[static_cast<size_t>(i)];
            word.opcode = OpLW;
            word.operand1 = "R0";
            word.operand2 = "R0";
            word.operand3.clear();
            word.text = " DW " + callee;
            word.CutText();
            context.AddReference(CallRoutine);
            break;
        }
        case OpXRET: {
            const std::string words = lines[static_cast<size_t>(i)].operand1;
            context.InsertInstruction(i, OpLI, "R7", words.empty() ? "1" : words + "+1", false);
            Line& line = lines[static_cast<size_t>(i)];
            line.opcode = OpLJMP;
            line.operand1 = ReturnRoutine;
            line.operand2.clear();
            context.RebuildLine(line);
            context.AddReference(ReturnRoutine);
            break;
        }
        case OpSXSP: {
            int32_t words = 0;
            EvalNumber(lines[static_cast<size_t>(i)].operand1, words);
            if (words == 0) {
                context.EmptyLine(lines[static_cast<size_t>(i)]);
                break;
            }
            if (words <= 2) {
                if (words == 2)
                    context.InsertInstruction(i, OpDECW, StackPointerCell, {}, false);
                Line& line = lines[static_cast<size_t>(i)];
                line.opcode = OpDECW;
                line.operand1 = StackPointerCell;
                line.operand2.clear();
                context.RebuildLine(line);
                break;
            }
            // The sequence goes through R0; a value R0 still carries is kept on the stack.
            const bool keepR0 = context.IsRegisterNeeded(i + 1, 0, false);
            if (keepR0)
                context.InsertInstruction(i, OpPUSH, "R0", {}, false);
            context.InsertInstruction(i, OpLW, "R0", StackPointerCell, false);
            context.InsertInstruction(i, OpSBI, "R0", IntToString(words), false);
            Line& line = lines[static_cast<size_t>(i)];
            line.opcode = OpSTW;
            line.operand1 = "R0";
            line.operand2 = StackPointerCell;
            context.RebuildLine(line);
            if (keepR0) {
                int after = i + 1;
                context.InsertInstruction(after, OpPOP, "R0", {}, false);
                i = after - 1;
            }
            break;
        }
        case OpUMUL: {
            const std::string operand = lines[static_cast<size_t>(i)].operand1;
            const int factor = OperandRegister(operand);
            if (factor != 0) {
                context.InsertInstruction(i, OpPUSH, "R0", {}, false);
                context.InsertInstruction(i, OpLW, "R0", operand, false);
                context.InsertInstruction(i, OpLCALL, MultiplyRoutine, {}, false);
            }
            Line& line = lines[static_cast<size_t>(i)];
            line.opcode = factor != 0 ? OpPOP : OpLCALL;
            line.operand1 = factor != 0 ? "R0" : MultiplyRoutine;
            line.operand2.clear();
            context.RebuildLine(line);
            context.AddReference(MultiplyRoutine);
            break;
        }
        default:
            break;
        }
    }
}

} // namespace qor
