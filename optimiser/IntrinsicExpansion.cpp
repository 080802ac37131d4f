// The far-pointer and external-memory routines get the names the runtime library defines them
// under, and intrinsic calls are expanded in place: the compiler pushes an intrinsic's arguments
// and calls it like any function; the load phase takes the pushes and the call away and writes
// the Kyv instructions the intrinsic stands for. Results are left where a call would leave them: R0, R0
// and R1, or for the far-pointer intrinsics offset in R0 and segment in R1.
//
// The instructions of one expansion may load a register that still holds an argument they read
// later (the page in R1 before "LW R1,offset"); such an argument is first copied to a register
// that is free there, and a call where none is free is reported instead of being expanded into
// wrong code.
#include "optimiser/IntrinsicExpansion.h"

#include "common/RegisterNames.h"
#include "common/TextHelpers.h"
#include "optimiser/LineText.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/OptimOptions.h"
#include "optimiser/PassContext.h"
#include "optimiser/RegisterFacts.h"
#include "optimiser/RegisterValueTable.h"

#include <algorithm>

namespace qor {

namespace {

enum IntrinsicNumber {
    Ptr32,
    Cptr32,
    Cptr32Unsafe,
    CodePage,
    ReadMem,
    WriteMem,
    RdIo,
    WrIo,
    OrIo,
    AndIo,
    RdTr0,
    RdTr1,
    RdT0,
    RdT1,
    RdIram,
    WrIram,
    RdXtMem,
    WrXtMem,
    OrXtMem,
    AndXtMem,
    DrdIo,
    DwrIo,
    RotL,
    RotR,
    KyvMul,
    Ffl,
    Ffr,
};

struct IntrinsicEntry {
    const char* name;
    int words;
    // The name the intrinsic's messages give.
    const char* shown;
};

constexpr IntrinsicEntry Intrinsics[] = {
    {"__ptr32", 1, "_ptr32"},       {"__cptr32", 1, "_ptr32"},     {"__cptr32unsafe", 1, "_ptr32"},
    {"__CODEPAGE", 0, "_CODEPAGE"}, {"__readmem", 2, "_readmem"},  {"__writemem", 3, "_writemem"},
    {"__rdio", 1, "_rdio"},         {"__wrio", 2, "_wrio"},        {"__orio", 2, "_orio"},
    {"__andio", 2, "_andio"},       {"__rdtr0", 0, "_rdtr0"},      {"__rdtr1", 0, "_rdtr1"},
    {"__rdt0", 0, "_rdt0"},         {"__rdt1", 0, "_rdt1"},        {"__rdiram", 1, "_rdiram"},
    {"__wriram", 2, "_wriram"},     {"__rdxtmem", 2, "_rdxtmem"},  {"__wrxtmem", 3, "_wrxtmem"},
    {"__orxtmem", 3, "_wrxtmem"},   {"__andxtmem", 3, "_wrxtmem"}, {"__drdio", 1, "_drdio"},
    {"__dwrio", 3, "_dwrio"},       {"__rotL", 2, "_rotL"},        {"__rotR", 2, "_rotR"},
    {"__Kyvmul", 2, "_Kyvmul"},     {"__ffl", 1, "_ffl/_ffr"},     {"__ffr", 1, "_ffl/_ffr"},
};
static_assert(std::size(Intrinsics) == 27);

// Registers the rules below load as scratch or result registers: an argument saved for them must
// go elsewhere.
constexpr RegisterMask RuleScratch =
    static_cast<RegisterMask>(RegisterBit(0) | RegisterBit(1) | RegisterBit(4) | RegisterBit(5) | RegisterBit(7));

bool IsRegister(const std::string& value) {
    return ParseRegisterName(value) >= 0;
}

bool IsNumber(const std::string& value, int32_t& number) {
    return !IsRegister(value) && EvalNumber(value, number);
}

// One instruction of an expansion, with the arguments it reads as the caller gave them.
struct Emitted {
    int opcode = OpNone;
    std::string operand1;
    std::string operand2;
    bool isProtected = false;
    // Non-empty: a label line of this name instead of an instruction.
    std::string label;
    std::vector<size_t> reads;
};

// Registers an emitted instruction loads.
RegisterMask Loads(const Emitted& line) {
    switch (line.opcode) {
    case OpSTW:
    case OpSTX:
    case OpSTWI:
    case OpLIW:
    case OpPUSH:
    case OpPOP:
    case OpWRIO:
    case OpDWRIO:
    case OpORIO:
    case OpANDIO:
    case OpRDT0:
    case OpRDT1:
    case OpJZ:
    case OpNone:
        return 0;
    case OpMUL:
        return RegisterBit(7);
    default:
        break;
    }
    const int reg = ParseRegisterName(line.operand1);
    if (reg < 0)
        return 0;
    RegisterMask mask = RegisterBit(reg);
    if ((line.opcode == OpDRDIO || line.opcode == OpDLA) && reg < 7)
        mask |= RegisterBit(reg + 1);
    return mask;
}

// The instructions of one table rule built from the argument texts. An argument read through
// Arg() counts as read in the caller's register until the rule gives it another place.
class IntrinsicRuleText {
public:
    explicit IntrinsicRuleText(std::vector<std::string> values)
        : values_(std::move(values)), original_(values_.size(), true) {}

    size_t Count() const { return values_.size(); }
    const std::string& Value(size_t k) const { return values_[k]; }
    bool Reg(size_t k) const { return IsRegister(values_[k]); }
    bool Is(size_t k, const char* reg) const { return values_[k] == reg; }
    int RegNumber(size_t k) const { return ParseRegisterName(values_[k]); }

    // The argument's text in an operand that reads it.
    std::string Arg(size_t k) {
        if (original_[k] && IsRegister(values_[k]))
            pending_.push_back(k);
        return values_[k];
    }
    // The argument lives in another register from here on.
    void Move(size_t k, const std::string& reg) {
        values_[k] = reg;
        original_[k] = false;
    }
    void Emit(int opcode, const std::string& operand1, const std::string& operand2 = {}, bool isProtected = false) {
        Emitted line;
        line.opcode = opcode;
        line.operand1 = operand1;
        line.operand2 = operand2;
        line.isProtected = isProtected;
        line.reads = std::move(pending_);
        pending_.clear();
        lines.push_back(std::move(line));
    }
    void EmitLabel(const std::string& name) {
        Emitted line;
        line.label = name;
        lines.push_back(std::move(line));
    }
    // LI for an immediate, LW for a register.
    void Load(const std::string& reg, size_t k, bool isProtected = false) {
        const bool immediate = !Reg(k);
        Emit(immediate ? OpLI : OpLW, reg, Arg(k), isProtected);
    }
    // The argument the rule reads after one of its own lines has loaded the argument's register;
    // -1 when there is none.
    int FirstClobbered(const std::vector<std::string>& given) const {
        RegisterMask loaded = 0;
        for (const Emitted& line : lines) {
            for (size_t k : line.reads)
                if (loaded & RegisterBit(ParseRegisterName(given[k])))
                    return static_cast<int>(k);
            loaded |= Loads(line);
        }
        return -1;
    }
    RegisterMask Loaded() const {
        RegisterMask loaded = 0;
        for (const Emitted& line : lines)
            loaded |= Loads(line);
        return loaded;
    }

    std::vector<Emitted> lines;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    RegisterMask usedFlags = 0;

private:
    std::vector<std::string> values_;
    std::vector<bool> original_;
    std::vector<size_t> pending_;
};

// "DP1+", "DP0+" or, for another page, DP0 saved and switched to it; true when DP0 must be
// restored after the access.
bool PageBase(IntrinsicRuleText& rule, size_t page, int xdataPage, std::string& base) {
    if (rule.Value(page) == "0") {
        base = "DP1+";
        return false;
    }
    base = "DP0+";
    if (rule.Value(page) == std::to_string(xdataPage))
        return false;
    rule.Emit(OpPUSH, "DP0");
    if (rule.Reg(page))
        rule.Emit(OpSTW, rule.Arg(page), "DP0H");
    else
        rule.Emit(OpLIW, "DP0H", rule.Arg(page));
    return true;
}

// The index register of an external-memory access: R1 to R3 serve as they are (true), any other
// offset is loaded into R1 (false).
bool IndexInPlace(IntrinsicRuleText& rule, size_t offset) {
    const int reg = rule.RegNumber(offset);
    if (reg >= 1 && reg <= 3)
        return true;
    rule.Load("R1", offset);
    return false;
}

std::string IndexText(IntrinsicRuleText& rule, size_t offset, bool inPlace) {
    return inPlace ? rule.Arg(offset) : "R1";
}

void RangeWarning(IntrinsicRuleText& rule, int32_t address, bool isCxxx, const char* text) {
    if (address > (isCxxx ? 1023 : 255))
        rule.warnings.emplace_back(text);
}

void IoRules(IntrinsicRuleText& rule, int intrinsic, bool isCxxx) {
    switch (intrinsic) {
    case RdIo:
        if (isCxxx && !rule.Is(0, "R0")) {
            rule.Emit(OpRDIO, "R0", rule.Arg(0), true);
        } else {
            rule.Load("R0", 0);
            rule.Emit(OpRDIO, "R0", {}, true);
        }
        rule.usedFlags |= RegisterBit(0);
        return;
    case DrdIo:
        if (rule.Is(0, "R0")) {
            rule.Emit(OpLW, "R4", rule.Arg(0));
            rule.Move(0, "R4");
        }
        rule.Emit(OpDRDIO, "R0", rule.Arg(0), true);
        rule.usedFlags |= RegisterBit(0) | RegisterBit(1);
        return;
    case WrIo:
        if (isCxxx && !rule.Reg(1)) {
            if (!rule.Reg(0)) {
                rule.Emit(OpLI, "R4", rule.Arg(0));
                rule.Move(0, "R4");
            }
            rule.Emit(OpWRIO, rule.Arg(0), rule.Arg(1), true);
            return;
        }
        if (isCxxx && rule.Is(0, "R0")) {
            rule.Emit(OpWRIO, "R0", rule.Arg(1), true);
            return;
        }
        if (rule.Is(0, "R0") || !rule.Reg(0)) {
            rule.Emit(rule.Reg(0) ? OpLW : OpLI, "R4", rule.Arg(0));
            rule.Move(0, "R4");
        }
        rule.Load("R0", 1);
        rule.Emit(OpWRIO, rule.Arg(0), {}, true);
        rule.usedFlags |= RegisterBit(0);
        return;
    case DwrIo: {
        if (!rule.Reg(0) || !rule.Reg(1))
            rule.errors.emplace_back("INLINE: Internal error, unexpected 32bit constant");
        const int first = rule.RegNumber(0);
        if (first >= 0 && first % 2 == 0 && rule.RegNumber(1) == first + 1) {
            rule.Emit(OpDWRIO, rule.Arg(0), rule.Arg(2), true);
            return;
        }
        if (rule.Is(2, "R0") || rule.Is(2, "R1"))
            rule.errors.emplace_back("INLINE: Internal Error _dwrio, could not process I/O port");
        rule.Load("R0", 0);
        rule.Load("R1", 1);
        rule.Emit(OpDWRIO, "R0", rule.Arg(2), true);
        return;
    }
    case OrIo:
    case AndIo: {
        const bool isOr = intrinsic == OrIo;
        if (rule.Is(0, "R0")) {
            rule.Emit(OpLW, "R4", rule.Arg(0));
            rule.Move(0, "R4");
        }
        rule.Load("R0", 1);
        if (rule.Reg(0)) {
            rule.Emit(OpRDIO, "R5", {}, true);
            rule.Emit(isOr ? OpOR : OpAND, "R5", rule.Arg(0), true);
            rule.Emit(OpWRIO, "R5", {}, true);
        } else {
            rule.Emit(isOr ? OpORIO : OpANDIO, rule.Arg(0), {}, true);
        }
        rule.usedFlags |= RegisterBit(0);
        return;
    }
    default:
        return;
    }
}

void MemoryRules(IntrinsicRuleText& rule, int intrinsic, bool isCxxx, int xdataPage) {
    switch (intrinsic) {
    case CodePage:
        rule.Emit(OpLW, "R0", "DP1H", true);
        rule.usedFlags |= RegisterBit(0);
        return;
    case ReadMem:
        rule.Emit(OpPUSH, "DP0");
        if (rule.Reg(1))
            rule.Emit(OpSTW, rule.Arg(1), "DP0H");
        else
            rule.Emit(OpLIW, "DP0H", rule.Arg(1));
        rule.Load("R1", 0);
        rule.Emit(OpLX, "R0", "DP0+R1", true);
        rule.Emit(OpPOP, "DP0");
        return;
    case WriteMem:
        if (rule.Is(0, "R1") || !rule.Reg(0)) {
            rule.Emit(rule.Reg(0) ? OpLW : OpLI, "R4", rule.Arg(0));
            rule.Move(0, "R4");
        }
        rule.Emit(OpPUSH, "DP0");
        rule.Load("R1", 1);
        if (rule.Reg(2))
            rule.Emit(OpSTW, rule.Arg(2), "DP0H");
        else
            rule.Emit(OpLIW, "DP0H", rule.Arg(2));
        rule.Emit(OpSTX, rule.Arg(0), "DP0+R1", true);
        rule.Emit(OpPOP, "DP0");
        return;
    case RdIram: {
        int32_t address = 0;
        if (rule.Reg(0)) {
            rule.Emit(OpLWI, "R0", rule.Arg(0), true);
        } else if (IsNumber(rule.Value(0), address) && address >= 256) {
            rule.Emit(OpLI, "R0", rule.Arg(0), true);
            rule.Emit(OpLWI, "R0", "R0", true);
            RangeWarning(rule, address, isCxxx, "INLINE: _rdiram address out of range");
        } else {
            rule.Emit(OpLW, "R0", rule.Arg(0), true);
        }
        return;
    }
    case WrIram: {
        int32_t address = 0;
        if (IsNumber(rule.Value(1), address) && address >= 256) {
            rule.Emit(OpLI, "R1", rule.Arg(1));
            rule.Move(1, "R1");
            RangeWarning(rule, address, isCxxx, "INLINE: _wriram address out of range");
        }
        if (!rule.Reg(1) && !rule.Reg(0)) {
            rule.Emit(OpLIW, rule.Arg(1), rule.Arg(0));
        } else if (!rule.Reg(1)) {
            rule.Emit(OpSTW, rule.Arg(0), rule.Arg(1));
        } else if (!rule.Reg(0)) {
            rule.Emit(OpLI, "R0", rule.Arg(0));
            rule.Emit(OpSTWI, "R0", rule.Arg(1));
        } else {
            rule.Emit(OpSTWI, rule.Arg(0), rule.Arg(1));
        }
        if (!rule.Reg(1) && IsNumber(rule.Value(1), address) && address <= 16)
            rule.warnings.emplace_back("_wriram: writing to register");
        return;
    }
    case RdXtMem: {
        const bool inPlace = IndexInPlace(rule, 0);
        std::string base;
        const bool restore = PageBase(rule, 1, xdataPage, base);
        rule.Emit(OpLX, "R0", base + IndexText(rule, 0, inPlace), true);
        if (restore)
            rule.Emit(OpPOP, "DP0");
        return;
    }
    case WrXtMem:
    case OrXtMem:
    case AndXtMem: {
        std::string scratch = "R0";
        if (!rule.Reg(0)) {
            rule.Emit(OpLI, "R4", rule.Arg(0));
            rule.Move(0, "R4");
        } else if (rule.Is(0, "R0")) {
            scratch = "R4";
        }
        const bool inPlace = IndexInPlace(rule, 1);
        std::string base;
        const bool restore = PageBase(rule, 2, xdataPage, base);
        if (intrinsic != WrXtMem) {
            rule.Emit(OpLX, scratch, base + IndexText(rule, 1, inPlace), true);
            const std::string value = rule.Arg(0);
            rule.Emit(intrinsic == OrXtMem ? OpOR : OpAND, value, scratch, true);
            // The combined value is what the store writes back.
            rule.Move(0, value);
        }
        rule.Emit(OpSTX, rule.Arg(0), base + IndexText(rule, 1, inPlace), true);
        if (restore)
            rule.Emit(OpPOP, "DP0");
        return;
    }
    default:
        return;
    }
}

void ArithmeticRules(IntrinsicRuleText& rule, int intrinsic) {
    switch (intrinsic) {
    case RotL:
    case RotR: {
        const int opcode = intrinsic == RotL ? OpRL : OpRR;
        if (rule.Is(0, "R0")) {
            rule.Emit(OpLW, "R4", rule.Arg(0));
            rule.Move(0, "R4");
        }
        rule.Load("R0", 1);
        if (rule.Reg(0)) {
            const std::string count = rule.Arg(0);
            rule.Emit(OpANI, count, "15");
            // The rotation takes the masked count.
            rule.Move(0, count);
            rule.Emit(opcode, "R0", rule.Arg(0));
        } else {
            rule.Emit(opcode, "R0", rule.Arg(0) + "&15");
        }
        return;
    }
    case KyvMul: {
        size_t a = 0;
        size_t b = 1;
        if (rule.RegNumber(b) == 7)
            std::swap(a, b);
        const bool inRegister = rule.Reg(b);
        if (!inRegister)
            rule.Emit(OpLI, "R0", rule.Arg(b));
        if (!rule.Reg(a))
            rule.Emit(OpLI, "R7", rule.Arg(a));
        else if (rule.RegNumber(a) != 7)
            rule.Emit(OpLW, "R7", rule.Arg(a));
        rule.Emit(OpMUL, inRegister ? rule.Arg(b) : std::string("R0"));
        rule.Emit(OpLW, "R0", "R7");
        rule.usedFlags |= RegisterBit(7);
        return;
    }
    case Ffl:
    case Ffr:
        if (!rule.Reg(0)) {
            rule.Emit(OpLI, "R0", rule.Arg(0), true);
            rule.Move(0, "R0");
        }
        rule.Emit(intrinsic == Ffl ? OpFFL : OpFFR, "R0", rule.Arg(0), true);
        return;
    default:
        return;
    }
}

bool IsCompilerConstantLabel(const std::string& text) {
    return text.size() >= 2 && text[0] == 'L' && text[1] >= '1' && text[1] <= '9';
}

// The compiler names the far-pointer helpers after the pointed-to type; the library has one
// routine for all types. Checked in this order on the first 14 characters.
struct FarPointerName {
    const char* prefix;
    const char* routine;
};
constexpr FarPointerName FarPointerNames[] = {
    {"__cptr32_type_", "__cptr32"},    {"__cptr32unsafe", "__cptr32unsafe"}, {"__getFarPtr_ty", "__getFarPtr"},
    {"__setFarPtr_ty", "__setFarPtr"}, {"__getFarPtrC_t", "__getFarPtrC"},
};

std::string RoutineName(const std::string& callee, bool isCxxx) {
    for (const FarPointerName& name : FarPointerNames)
        if (callee.size() >= 14 && HasPrefixNoCase(callee, name.prefix))
            return name.routine;
    // The Cxxx family reaches external memory through routines of its own.
    if (isCxxx && (callee == "__rdxtmem" || callee == "__wrxtmem"))
        return callee + "_Cxxx";
    return callee;
}

// The intrinsic's number; -1 for any other name.
int IntrinsicOf(const std::string& name) {
    for (size_t i = 0; i < std::size(Intrinsics); ++i)
        if (name == Intrinsics[i].name)
            return static_cast<int>(i);
    return -1;
}

// The intrinsic calls of one function expanded, with what an expansion asks of the optimiser.
class IntrinsicExpander {
public:
    IntrinsicExpander(Function& function, RegisterFacts& facts, RegisterValueTable& values, PassContext& context)
        : function_(function), facts_(facts), values_(values), context_(context) {}

    // The intrinsic call at the line and its wordCount argument pushes replaced by the
    // instructions it stands for.
    void Expand(int line, int intrinsic, int wordCount);

private:
    // The far-pointer intrinsics: offset and segment from how the pointer was computed.
    void ExpandFarPointer(int call, int firstPush, int intrinsic, const std::string& pointer);
    // The two array patterns of a Cxxx far pointer computed by an ADD at line add; false when
    // neither applies.
    bool ExpandArrayPointer(int call, int& at, int firstPush, int add, int d, const std::string& pointer);
    // The highest register that lines first..call-1 leave alone, that is not needed after the
    // call, not excluded in the call's region and not in avoid; -1 when none.
    int FreeRegisterAt(int first, int call, RegisterMask avoid);

    Function& function_;
    RegisterFacts& facts_;
    RegisterValueTable& values_;
    PassContext& context_;
};

int IntrinsicExpander::FreeRegisterAt(int first, int call, RegisterMask avoid) {
    const int region = context_.RegionOfLine(call);
    const Region& record = function_.regions[static_cast<size_t>(region)];
    std::array<int, 8> excluded{};
    for (int reg = 0; reg < 8; ++reg) {
        const bool used = reg == 3 ? record.lxsRewrite : record.used[static_cast<size_t>(reg)];
        excluded[static_cast<size_t>(reg)] =
            used || (avoid & RegisterBit(reg)) != 0 || context_.IsRegisterNeeded(call + 1, reg, false);
    }
    return context_.FindFreeRegister(first, call, excluded);
}

void IntrinsicExpander::Expand(int line, int intrinsic, int wordCount) {
    std::vector<Line>& lines = function_.lines;
    const IntrinsicEntry& entry = Intrinsics[static_cast<size_t>(intrinsic)];
    const int region = context_.RegionOfLine(line);
    std::array<bool, 8> excluded = function_.regions[static_cast<size_t>(region)].used;
    excluded[3] = function_.regions[static_cast<size_t>(region)].lxsRewrite;

    // The pushes of the call, farthest first; never before the function's first line.
    int firstPush = line;
    for (int i = line - 1, counted = 0; i >= 0 && counted < wordCount; --i) {
        const int opcode = lines[static_cast<size_t>(i)].opcode;
        if (opcode == OpXPUSH || opcode == OpXPUSHI) {
            firstPush = i;
            ++counted;
        }
    }
    std::vector<std::string> arguments;
    // Registers holding the arguments saved from later loads; a saved argument's register
    // cannot take another one.
    RegisterMask saved = 0;
    bool unsaved = false;
    for (int i = firstPush; i < line && wordCount > 0; ++i) {
        Line& push = lines[static_cast<size_t>(i)];
        if (push.opcode == OpXPUSHI) {
            arguments.push_back(push.operand1);
            context_.EmptyLine(push);
            continue;
        }
        if (push.opcode != OpXPUSH)
            continue;
        const std::string reg = push.operand1;
        const int pushed = ParseRegisterName(reg);
        bool reloaded = false;
        for (int j = i + 1; j < line && pushed >= 0 && !reloaded; ++j)
            reloaded = facts_.LoadedRegister(j) == pushed;
        context_.EmptyLine(push);
        if (!reloaded) {
            arguments.push_back(reg);
            if (pushed >= 0)
                excluded[static_cast<size_t>(pushed)] = true;
            continue;
        }
        RegisterMask avoid = RuleScratch | saved;
        for (int reg2 = 0; reg2 < 8; ++reg2)
            if (excluded[static_cast<size_t>(reg2)])
                avoid |= RegisterBit(reg2);
        const int free = FreeRegisterAt(i + 1, line, avoid);
        if (free < 0) {
            unsaved = true;
            arguments.push_back(reg);
            continue;
        }
        push.opcode = OpLW;
        push.operand1 = RegisterName(free);
        push.operand2 = reg;
        context_.RebuildLine(push);
        arguments.push_back(RegisterName(free));
        values_.registers[static_cast<size_t>(free)] = values_.NewUnknownValue(true);
        excluded[static_cast<size_t>(free)] = true;
        saved |= RegisterBit(free);
    }
    context_.EmptyLine(lines[static_cast<size_t>(line)]);
    function_.modified = true;
    if (unsaved) {
        context_.ReportError(line, std::string("INLINE: no free register for ") + entry.shown);
        return;
    }

    if (intrinsic <= Cptr32Unsafe) {
        if (arguments.size() != 1) {
            context_.ReportError(line, "INLINE: _ptr32 invalid parameter count");
            return;
        }
        ExpandFarPointer(line, firstPush, intrinsic, arguments.front());
        return;
    }
    int at = line;
    switch (intrinsic) {
    case RdTr0:
    case RdTr1:
        context_.InsertInstruction(at, intrinsic == RdTr0 ? OpRDTR0 : OpRDTR1, "R0", {}, true);
        return;
    case RdT0:
    case RdT1: {
        const std::string name = context_.NewTempName();
        context_.InsertInstruction(at, intrinsic == RdT0 ? OpRDT0 : OpRDT1, {}, {}, true);
        context_.InsertInstruction(at, OpLI, "R0", "0", true);
        context_.InsertInstruction(at, OpJZ, name, {}, true);
        context_.InsertInstruction(at, OpLI, "R0", "1", true);
        context_.InsertLabel(at, name);
        return;
    }
    default:
        break;
    }
    // The instructions these stand for exist on Cxxx chips only: elsewhere the assembler would
    // refuse what they expand to.
    if ((intrinsic == Ffl || intrinsic == Ffr) && !context_.isCxxx) {
        context_.ReportError(line, "INLINE: _ffl/_ffr is QORCxxx only");
        return;
    }
    if ((intrinsic == DrdIo || intrinsic == DwrIo) && !context_.isCxxx) {
        context_.ReportError(line, std::string("INLINE: ") + entry.shown + " is QORCxxx only");
        return;
    }
    if (static_cast<int>(arguments.size()) != entry.words) {
        context_.ReportError(line, std::string("INLINE: ") + entry.shown + " invalid parameter count");
        return;
    }

    // The rule again with each argument its own lines would overwrite first moved to a free
    // register; every round moves one argument, so the rounds end.
    std::vector<std::pair<int, std::string>> copies;
    IntrinsicRuleText rule(arguments);
    while (true) {
        rule = IntrinsicRuleText(arguments);
        IoRules(rule, intrinsic, context_.isCxxx);
        MemoryRules(rule, intrinsic, context_.isCxxx, context_.xdataPage);
        ArithmeticRules(rule, intrinsic);
        const int clobbered = rule.errors.empty() ? rule.FirstClobbered(arguments) : -1;
        if (clobbered < 0)
            break;
        if (copies.size() >= arguments.size()) {
            context_.ReportError(line, std::string("INLINE: no free register for ") + entry.shown);
            return;
        }
        RegisterMask avoid = rule.Loaded() | saved;
        for (const std::string& value : arguments)
            if (const int reg = ParseRegisterName(value); reg >= 0)
                avoid |= RegisterBit(reg);
        for (int reg = 0; reg < 8; ++reg)
            if (excluded[static_cast<size_t>(reg)] && !(saved & RegisterBit(reg)))
                avoid |= RegisterBit(reg);
        const int free = FreeRegisterAt(line, line, avoid);
        if (free < 0) {
            context_.ReportError(line, std::string("INLINE: no free register for ") + entry.shown);
            return;
        }
        copies.emplace_back(free, arguments[static_cast<size_t>(clobbered)]);
        arguments[static_cast<size_t>(clobbered)] = RegisterName(free);
        saved |= RegisterBit(free);
    }
    for (const std::string& text : rule.errors)
        context_.ReportError(line, text);
    for (const std::string& text : rule.warnings)
        context_.ReportWarning(line, text);
    for (int reg = 0; reg < 8; ++reg)
        if (rule.usedFlags & RegisterBit(reg))
            function_.regions[static_cast<size_t>(region)].used[static_cast<size_t>(reg)] = true;
    for (const auto& [free, from] : copies)
        context_.InsertInstruction(at, OpLW, RegisterName(free), from, false);
    for (const Emitted& emitted : rule.lines) {
        if (!emitted.label.empty())
            context_.InsertLabel(at, emitted.label);
        else
            context_.InsertInstruction(at, emitted.opcode, emitted.operand1, emitted.operand2, emitted.isProtected);
    }
}

void IntrinsicExpander::ExpandFarPointer(int call, int firstPush, int intrinsic, const std::string& pointer) {
    std::vector<Line>& lines = function_.lines;
    const bool isCptr = intrinsic != Ptr32;
    const bool warnsSegment = intrinsic == Cptr32 && context_.isCxxx;
    int at = call;
    const auto insert = [&](int opcode, const std::string& operand1, const std::string& operand2) {
        context_.InsertInstruction(at, opcode, operand1, operand2, false);
    };
    // Offset and segment of a pointer held in a register; the offset first when the pointer is
    // in R1, which the segment load takes.
    const auto fromRegister = [&](bool offset) {
        if (offset && pointer == "R1")
            insert(OpLW, "R0", pointer);
        insert(OpLW, "R1", "DP1H");
        if (offset && pointer != "R1")
            insert(OpLW, "R0", pointer);
    };

    int d = 1;
    int traced = -1;
    std::string source;
    int opcode = OpNone;
    while (firstPush - d >= 0) {
        traced = firstPush - d;
        Line& found = lines[static_cast<size_t>(traced)];
        source = found.operand2;
        opcode = found.opcode;
        if (source.starts_with("BP")) {
            if (isCptr) {
                insert(OpLXS, "R0", source);
                insert(OpLW, "R1", "DP1H");
                if (warnsSegment)
                    context_.ReportWarning(call, "_cptr32: Missing Segment Information, assuming current segment");
            } else {
                insert(OpLW, "R0", "BP");
                if (source.size() > 2)
                    insert(OpADI, "R0", source.find('+') != std::string::npos ? source.substr(3) : source.substr(2));
                insert(OpLW, "R1", "DP0H");
            }
            return;
        }
        if (source.starts_with("DP")) {
            if (isCptr && opcode == OpLX) {
                found.operand1 = "R0";
                context_.RebuildLine(found);
                insert(OpLW, "R1", "DP1H");
                if (source.size() > 2 && source[2] != '1' && warnsSegment)
                    context_.ReportWarning(call, "_cptr32: Missing Segment Information, assuming current segment");
                return;
            }
            const size_t plus = source.find('+');
            if (plus != std::string::npos) {
                const std::string rest = source.substr(plus + 1);
                insert(OpLW, "R0", rest.substr(0, 2));
                if (rest.find('+') != std::string::npos && rest.size() > 3)
                    insert(OpADI, "R0", rest.substr(3));
            } else {
                insert(OpCLRW, "R0", {});
            }
            insert(OpLW, "R1", source.substr(0, 3) + "H");
            return;
        }
        if (opcode != OpLW)
            break;
        source = found.operand1;
        ++d;
        const int before = firstPush - d;
        if (before < 0)
            break;
        const Line& load = lines[static_cast<size_t>(before)];
        if ((load.opcode != OpLX && load.opcode != OpLXS) || load.operand1 != source)
            break;
        context_.EmptyLine(found);
    }

    if (!context_.isCxxx) {
        fromRegister(true);
    } else if (opcode == OpLI && traced >= 0) {
        Line& load = lines[static_cast<size_t>(traced)];
        const std::string address = load.operand2;
        if (context_.options.level < 2) {
            load.opcode = OpDLA;
            load.operand1 = "R0";
            context_.RebuildLine(load);
        } else {
            insert(OpDLA, "R0", address);
        }
        if (IsCompilerConstantLabel(address))
            context_.MarkPooled(address);
    } else if (opcode != OpADD || !ExpandArrayPointer(call, at, firstPush, traced, d, pointer)) {
        context_.ReportWarning(call, "_cptr32: Unsafe use of _cptr32, assuming CODE segment");
        fromRegister(pointer != "R0");
    }
    if (intrinsic == Ptr32)
        context_.ReportWarning(call, "_ptr32: cannot determine type, assuming CODE");
}

bool IntrinsicExpander::ExpandArrayPointer(int call, int& at, int firstPush, int add, int d,
                                           const std::string& pointer) {
    std::vector<Line>& lines = function_.lines;
    const auto lineAt = [&](int index) -> Line* {
        return index >= 0 && index < static_cast<int>(lines.size()) ? &lines[static_cast<size_t>(index)] : nullptr;
    };
    const std::string index = lines[static_cast<size_t>(add)].operand2;
    // A power-of-two element size: the index scaled by shifts, added to the array's address.
    if (firstPush > d + 5) {
        for (int back = 1; back <= 3; ++back) {
            Line* load = lineAt(add - back);
            if (!load || load->opcode != OpLI || load->operand1 != index)
                continue;
            const std::string symbol = load->operand2;
            context_.ReportWarning(call, "EXPERIMENTAL: _cptr32 pow2 Array Arithmetic on " + symbol);
            load->operand2 = symbol + "$OFFSET$";
            context_.RebuildLine(*load);
            if (pointer == "R1")
                context_.InsertInstruction(at, OpLW, "R0", pointer, false);
            context_.InsertInstruction(at, OpLI, "R1", symbol + "$SEGMENT$", false);
            if (pointer != "R0" && pointer != "R1")
                context_.InsertInstruction(at, OpLW, "R0", pointer, false);
            return true;
        }
    }
    // Another element size: the index multiplied by it (UMUL leaves the product in R7).
    if (firstPush <= d + 7)
        return false;
    Line* frameLoad = lineAt(add - 1);
    Line* multiply = lineAt(add - 2);
    Line* factor = lineAt(add - 3);
    if (!frameLoad || !multiply || !factor || frameLoad->opcode != OpLXS || multiply->opcode != OpUMUL ||
        factor->opcode != OpLI)
        return false;
    for (int back = 4; back <= 6; ++back) {
        Line* store = lineAt(add - back);
        if (!store || store->opcode != OpSTXS || store->operand2 != frameLoad->operand2)
            continue;
        Line* address = lineAt(add - back - 1);
        if (!address || address->opcode != OpLI || address->operand1 != store->operand1)
            return false;
        const std::string symbol = address->operand2;
        context_.ReportWarning(call, "EXPERIMENTAL: _cptr32 odd Array Arithmetic on " + symbol);
        // Emptied before the insertions move the lines.
        context_.EmptyLine(lines[static_cast<size_t>(add)]);
        context_.EmptyLine(lines[static_cast<size_t>(add) - 1]);
        context_.EmptyLine(*store);
        context_.EmptyLine(*address);
        context_.InsertInstruction(at, OpDLA, "R0", symbol, false);
        context_.InsertInstruction(at, OpADD, "R0", "R7", false);
        context_.InsertInstruction(at, OpADC, "R1", {}, false);
        return true;
    }
    return false;
}

} // namespace

void RewriteFarPointers(Function& function, RegisterFacts& facts, RegisterValueTable& values, PassContext& context) {
    IntrinsicExpander expander(function, facts, values, context);
    for (int index = 0; index < static_cast<int>(function.lines.size()); ++index) {
        Line& line = function.lines[static_cast<size_t>(index)];
        if (line.opcode != OpXCALL)
            continue;
        const std::string routine = RoutineName(line.operand1, context.isCxxx);
        if (routine != line.operand1) {
            line.operand1 = routine;
            context.RebuildLine(line);
            function.modified = true;
        }
        // The expansion inserts its lines before the call; none of them is an XCALL.
        if (const int intrinsic = IntrinsicOf(routine); intrinsic >= 0)
            expander.Expand(index, intrinsic, Intrinsics[static_cast<size_t>(intrinsic)].words);
    }
}

} // namespace qor
