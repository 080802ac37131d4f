// Register parameters of $XCALL calls: the compiler pushes every argument on the X stack, but a
// callee whose name carries register lists ("name$params$preserved") takes them in registers.
// The k-th push nearest the call becomes the k-th parameter register: the push goes when the
// register already holds the value or its producer can write the register directly, an immediate
// becomes an LI, and where the register is in use until the call the value travels on the
// hardware stack (PUSH at the push, POP into the register just before the call).
//
// A register counts as busy for a push when a line between the push and the call reads or writes
// it, or when it already carries a parameter: loading it at the push would then change what those
// lines see, or lose the value before the call. A jump between the pushes and the call ends the
// search like a label, since a value moved onto the hardware stack would be left there on the
// way out.
#include "optimiser/CallParameters.h"

#include "common/RegisterNames.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/PassContext.h"
#include "optimiser/RegisterFacts.h"

namespace qor {

namespace {

// The search order for a register to carry an immediate over busy code.
constexpr int SpareOrder[] = {7, 6, 5, 4, 0, 3, 2, 1};

bool IsPush(const Line& line) {
    return line.opcode == OpXPUSH || line.opcode == OpXPUSHI;
}

class CallSite {
public:
    CallSite(Function& function, RegisterFacts& facts, PassContext& context, int& call)
        : facts_(facts), context_(context), lines_(function.lines), call_(call) {}

    void Check();

private:
    bool IsScanStop(int index) const {
        const Line& line = lines_[static_cast<size_t>(index)];
        return (line.label && !line.label->name.starts_with('X')) || line.opcode == OpXCALL || line.opcode == OpLCALL ||
               line.opcode == OpRJMP || line.opcode == OpXRCALL || line.opcode == OpPseudoXCALL ||
               IsJumpOpcode(line.opcode) || line.unknownInstruction;
    }
    // The nearest push before line `from` (inclusive), -1 at a scan stop or the function start.
    int PushBefore(int from) const;
    // Registers lines first..call-1 read or write, pairs included.
    RegisterMask Touched(int first);
    bool RenameProducer(int push, int pushed, int reg, RegisterMask busy);
    void Convert(int push, int reg);

    RegisterFacts& facts_;
    PassContext& context_;
    std::vector<Line>& lines_;
    int& call_;
    RegisterMask parameters_ = 0;
    RegisterMask carried_ = 0;
    std::vector<std::string> pending_;
};

int CallSite::PushBefore(int from) const {
    for (int i = from; i >= 0; --i) {
        if (IsPush(lines_[static_cast<size_t>(i)]))
            return i;
        if (IsScanStop(i))
            return -1;
    }
    return -1;
}

RegisterMask CallSite::Touched(int first) {
    RegisterMask touched = carried_;
    for (int i = first; i < call_; ++i) {
        touched |= facts_.ReadRegisterMask(i, false) | facts_.WrittenRegisterMask(i);
        for (int reg = 0; reg < 8; ++reg)
            if (facts_.NamesRegisterPart(i, reg))
                touched |= RegisterBit(reg);
    }
    return touched;
}

// The line that loaded the pushed register writes the parameter register instead.
bool CallSite::RenameProducer(int push, int pushed, int reg, RegisterMask busy) {
    if (busy & (RegisterBit(pushed) | RegisterBit(reg)))
        return false;
    const RegisterMask both = RegisterBit(pushed) | RegisterBit(reg);
    for (int k = push - 1; k >= 0; --k) {
        Line& line = lines_[static_cast<size_t>(k)];
        if (IsScanStop(k) || facts_.IsRegisterReturn(k) || line.label)
            return false;
        if (line.opcode == OpNone)
            continue;
        const RegisterMask read = facts_.ReadRegisterMask(k, true);
        const RegisterMask written = facts_.WrittenRegisterMask(k);
        if (read & both)
            return false;
        if (written & both) {
            if (written != RegisterBit(pushed) || facts_.LoadedRegister(k) != pushed ||
                ParseRegisterName(line.operand1) != pushed || line.locked || facts_.NamesRegisterPart(k, pushed) ||
                context_.IsRegisterNeeded(push + 1, pushed, true))
                return false;
            line.operand1 = RegisterName(reg);
            context_.RebuildLine(line);
            return true;
        }
    }
    return false;
}

void CallSite::Convert(int push, int reg) {
    Line& line = lines_[static_cast<size_t>(push)];
    const RegisterMask busy = Touched(push + 1);
    const std::string name = RegisterName(reg);
    if (line.opcode == OpXPUSHI) {
        if (!(busy & RegisterBit(reg))) {
            line.opcode = OpLI;
            line.operand2 = line.operand1;
            line.operand1 = name;
            context_.RebuildLine(line);
            carried_ |= RegisterBit(reg);
            return;
        }
        int spare = -1;
        for (int candidate : SpareOrder)
            if (spare < 0 && !((busy | parameters_) & RegisterBit(candidate)) &&
                !context_.IsRegisterNeeded(push, candidate, true))
                spare = candidate;
        if (spare < 0) {
            pending_.push_back("XPOP " + name);
            return;
        }
        line.opcode = OpLI;
        line.operand2 = line.operand1;
        line.operand1 = RegisterName(spare);
        context_.RebuildLine(line);
        int after = push + 1;
        context_.InsertInstruction(after, OpPUSH, RegisterName(spare), "", false);
        ++call_;
        pending_.push_back("POP " + name);
        return;
    }
    const int pushed = ParseRegisterName(line.operand1);
    if (pushed < 0 || line.operand1.size() != 2) {
        // BP and the like stay on the X stack and are taken from it at the call.
        pending_.push_back("XPOP " + name);
        return;
    }
    if (pushed == reg && !(busy & RegisterBit(reg))) {
        context_.EmptyLine(line);
        carried_ |= RegisterBit(reg);
        return;
    }
    if (RenameProducer(push, pushed, reg, busy)) {
        context_.EmptyLine(lines_[static_cast<size_t>(push)]);
        carried_ |= RegisterBit(reg);
        return;
    }
    Line& again = lines_[static_cast<size_t>(push)];
    again.opcode = OpPUSH;
    context_.RebuildLine(again);
    pending_.push_back("POP " + name);
}

void CallSite::Check() {
    const std::string& callee = lines_[static_cast<size_t>(call_)].operand1;
    std::vector<int> order;
    const size_t first = callee.find('$');
    const size_t second = first == std::string::npos ? std::string::npos : callee.find('$', first + 1);
    if (second != std::string::npos) {
        const std::string list = callee.substr(first + 1, second - first - 1);
        for (size_t at = 0; at + 2 <= list.size(); at += 2)
            if (const int reg = ParseRegisterName(list.substr(at, 2)); reg >= 0)
                order.push_back(reg);
            else
                order.push_back(-1);
    }
    for (int reg : order)
        parameters_ |= RegisterBit(reg);
    // The pushes, nearest first; a mismatch is reported and nothing converted.
    std::vector<int> pushes;
    int from = call_ - 1;
    for (size_t k = 0; k < order.size(); ++k) {
        const int push = PushBefore(from);
        if (push < 0) {
            context_.ReportError(call_, "Function: " + callee.substr(0, first) + " has not enough parameters");
            return;
        }
        pushes.push_back(push);
        from = push - 1;
    }
    if (PushBefore(from) >= 0) {
        const std::string name = callee.substr(0, first);
        context_.ReportError(call_, "Function: " + (name.empty() ? name : name.substr(1)) + " has too many parameters");
        return;
    }
    // Converting a push inserts lines only behind it, so the farther pushes keep their indexes.
    for (size_t k = 0; k < order.size(); ++k)
        if (order[k] >= 0)
            Convert(pushes[k], order[k]);
    for (const std::string& text : pending_) {
        const size_t blank = text.find(' ');
        context_.InsertInstruction(call_, LookupOpcode(text.substr(0, blank)), text.substr(blank + 1), "", false);
    }
}

} // namespace

void CheckCallParameters(Function& function, RegisterFacts& facts, PassContext& context) {
    for (int i = 0; i < static_cast<int>(function.lines.size()); ++i) {
        if (function.lines[static_cast<size_t>(i)].opcode != OpPseudoXCALL)
            continue;
        CallSite site(function, facts, context, i);
        site.Check();
    }
}

} // namespace qor
