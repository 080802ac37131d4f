// The test interpreter of Kyv compiler output.
#include "tests/optimiser/support/KyvInterpreter.h"

#include "optimiser/LineText.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"

#include <array>
#include <functional>
#include <set>
#include <unordered_map>

namespace qor::test {

namespace {

// Loops of the fixtures run at most 65536 rounds; more means a run that never ends.
constexpr int StepLimit = 1'000'000;
// How many words from the top of the X stack go into the record of a call. Arguments below the
// fourth word are left out of the record, so a difference there does not show in the call's text
// or in its results.
constexpr size_t CallStackWords = 4;
// The cell of the extended stack pointer and the runtime routines of chips that emulate the
// extended instructions; the X stack grows down from XStackTop.
constexpr std::string_view StackPointerCell = "XSPL";
// Recognised as the target of an LCALL. The callee itself is the operand of the DW behind that
// call, so FunctionsOfText has to keep this DW in the function's lines.
constexpr std::string_view CallRoutine = "__XCALL";
// Reached by LJMP with R7 holding the number of words to free plus one; this jump also ends a
// function's text in FunctionsOfText.
constexpr std::string_view ReturnRoutine = "__XRET";
// The value the pointer cell shows for an empty X stack; with three words pushed it shows 0x7FFD.
constexpr uint16_t XStackTop = 0x8000;
// Bounds both the size a new stack pointer may ask for and the words a return may free, so that a
// stray value stops the run instead of filling memory.
constexpr size_t XStackLimit = 4096;
// LWI and STWI reach internal RAM, kept apart from the data pages.
constexpr uint32_t IramBase = 0x01000000;

// Spreads neighbouring inputs over the whole 64-bit range, so that seeds 1, 2, 3 or adjacent
// addresses give unrelated words. The arithmetic is unsigned and wraps by design.
uint64_t Mix(uint64_t value) {
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

// A start value that depends on nothing but its three arguments. State that was not written can be
// made up whenever it is read, and two runs with one seed read the same word at the same place.
// The kind keeps registers, memory, frame words and stack words with equal keys apart.
uint16_t Seeded(uint64_t seed, char kind, int64_t key) {
    return static_cast<uint16_t>(Mix(seed * 131 + static_cast<uint64_t>(kind) * 7919 + static_cast<uint64_t>(key)));
}

// Stands for the address of a symbol or label. std::hash promises equal results only within one
// execution of the program, so these values serve to compare runs with each other and not as
// numbers written into an expected result.
uint16_t NameValue(std::string_view name) {
    return static_cast<uint16_t>(std::hash<std::string_view>()(name));
}

// Read by FirstUnknownLine alone; Execute does not consult it. An instruction added to Execute
// therefore has to be added here too. std::less<> lets a lookup take other string types without
// building a std::string.
const std::set<std::string, std::less<>>& Known() {
    static const std::set<std::string, std::less<>> known = {
        "LI", "LW", "ADI", "SBI", "ANI", "ORI", "XRI", "ADD", "SUB", "AND", "OR", "XOR", "CMP", "CPI", "TST", "TSTI",
        "SHL", "SHR", "SAR", "RL", "RR", "NOT", "NEG", "SJMP", "RJMP", "LJMP", "JZ", "JE", "JNZ", "JNE", "JC", "JB",
        "JNC", "JAE", "JS", "JNS", "JRZ", "JRNZ", "DJNZ", "PUSH", "POP", "XPUSH", "XPUSHI", "XPOP", "LXS", "STXS", "LX",
        "STX", "XCALL", "LCALL", "RCALL", "SCALL", "XRCALL", "XRET", "$LWBPADI", "$LWBPSBI", "LXA", "STXA", "SXSP",
        "DW",
        // The instructions the intrinsic expansions write.
        "MUL", "RDIO", "WRIO", "ORIO", "ANDIO", "LWI", "STWI", "STW", "LIW",
        // The 32-bit instructions register pairs are fused into.
        "DXOR", "DLIS", "DLI", "DLR", "DLX", "SWAP", "CWD", "DLXI", "DCMP",
        // What the peephole tables write.
        "CLRW", "ADC", "JAS", "JAES", "JBS", "JBES"};
    return known;
}

// Lines with these mnemonics are kept out of a function's body, apart from the DW that names the
// callee behind an __XCALL.
bool IsData(const std::string& mnemonic) {
    return mnemonic == "DW" || mnemonic == "DB" || mnemonic == "DS" || mnemonic == "PUBLIC" || mnemonic == "EXTRN";
}

// The fields drive the execution; the text is kept so that a run that stops can name the line it
// stopped at.
struct Instruction {
    LineFields fields;
    std::string text;
};

// The state of one run, used once: Run leaves the stacks, maps and result as they ended. Written
// words live in the maps and anything else is derived from the seed on reading. The function is
// held by reference and has to outlive the machine.
class Machine {
public:
    Machine(const TextFunction& function, uint64_t seed) : function_(function), seed_(seed) {
        for (int r = 0; r < 8; ++r)
            registers_[static_cast<size_t>(r)] = Seeded(seed, 'R', r);
        // BP keeps this value for the whole run, as no instruction handled here writes it. Frame
        // words can therefore be keyed by their offset from it.
        bp_ = Seeded(seed, 'B', 0);
        uint32_t address = 0;
        for (const std::string& line : function.lines) {
            Instruction instruction{SplitLine(line), line};
            // The label gets the index of the next instruction to be stored, whether that stands
            // on the same line or a later one. A label behind the last instruction maps to
            // code_.size(), and a jump to it ends the run unfinished.
            if (!instruction.fields.label.empty())
                labels_[instruction.fields.label] = code_.size();
            if (!instruction.fields.mnemonic.empty()) {
                const LineFields& fields = instruction.fields;
                // Taken before the size is added, so the entry is the address at which the
                // instruction starts. A DW has no opcode to look up and counts as one word.
                addresses_.push_back(address);
                address += fields.mnemonic == "DW"
                               ? 1
                               : static_cast<uint32_t>(
                                     InstructionSize(LookupOpcode(fields.mnemonic), fields.operand1, fields.operand2));
                code_.push_back(std::move(instruction));
            }
        }
        // A switch reads its case's label from the table in internal RAM, where the table's label
        // stands for its first word.
        for (const auto& [label, words] : function.tables)
            for (size_t k = 0; k < words.size(); ++k) {
                // Word k of a table lies k words behind the label's own value, wrapping at 16
                // bits: with a label value of 0x1234, word 2 gets the key 0x01001236, the one LWI
                // builds. A label as table word is stored as its NameValue, which JumpToAddress
                // later turns back into a line.
                uint16_t word = 0;
                if (Value(words[k], word))
                    memory_[IramBase | static_cast<uint16_t>(NameValue(label) + k)] = word;
            }
    }

    // A run ends in one of three ways: an instruction that cannot be run fills notRunnable, a
    // return sets finished, and reaching the step limit or leaving the end of the code sets
    // neither.
    RunResult Run() {
        size_t pc = 0;
        for (int step = 0; step < StepLimit && pc < code_.size(); ++step) {
            const Instruction& instruction = code_[pc];
            // Preset to the following instruction; Execute overwrites it for a jump taken. Jump
            // relies on this preset to find its own address.
            size_t next = pc + 1;
            if (!Execute(instruction, next)) {
                result_.notRunnable = instruction.text;
                return result_;
            }
            if (done_) {
                result_.finished = true;
                // returnKind is the number of result words, read from R0 upwards: 1 takes R0, 2
                // takes R0 and R1, 0 leaves the results empty so that leftovers in R0 are not
                // compared.
                for (int r = 0; r < function_.returnKind && r < 2; ++r)
                    result_.results.push_back(registers_[static_cast<size_t>(r)]);
                // The stacks are copied at a return only, while written words and calls are
                // recorded as they happen and so are present in an unfinished result too.
                result_.xStack = xStack_;
                result_.stack = stack_;
                return result_;
            }
            pc = next;
        }
        return result_;
    }

private:
    // Besides "R0" to "R7" this takes the form "R2+1", which names the register after R2 and gives
    // 3. "R7+1" has no such register and gives -1.
    static int RegisterIndex(std::string_view text) {
        if (text.size() == 2 && text[0] == 'R' && text[1] >= '0' && text[1] <= '7')
            return text[1] - '0';
        if (text.size() == 4 && text[0] == 'R' && text[1] >= '0' && text[1] <= '6' && text.substr(2) == "+1")
            return text[1] - '0' + 1;
        return -1;
    }

    // "DR0" to "DR3": the number of the pair's lower register; -1 for anything else.
    static int PairIndex(std::string_view text) {
        // "DR1" gives 2, as that pair is R2 (low word) and R3 (high word).
        if (text.size() == 3 && text.starts_with("DR") && text[2] >= '0' && text[2] <= '3')
            return (text[2] - '0') * 2;
        return -1;
    }

    // The runtime routines that stand in for XPUSH and XPOP on chips without them.
    bool StackRoutine(const std::string& name) {
        // True when the name was such a routine and its effect is done. On false the caller goes
        // on to treat the LCALL as an ordinary call.
        if (name == "__XPUSHBP" || name == "__XPUSHI0") {
            xStack_.push_back(name == "__XPUSHBP" ? bp_ : 0);
            return true;
        }
        // Exactly one character may follow the prefix: "__XPUSHR5" pushes R5, whereas a longer
        // name is left to be an ordinary callee.
        for (const std::string_view prefix : {"__XPUSHR", "__XPOPR"}) {
            if (!name.starts_with(prefix) || name.size() != prefix.size() + 1)
                continue;
            const int r = RegisterIndex("R" + name.substr(prefix.size()));
            // A last character outside 0 to 7 names no register, so the routine is not one of
            // these.
            if (r < 0)
                return false;
            if (prefix == "__XPUSHR")
                xStack_.push_back(registers_[static_cast<size_t>(r)]);
            else
                registers_[static_cast<size_t>(r)] = PopFrom(xStack_, 'X');
            return true;
        }
        return false;
    }

    // The 32-bit moves of Cxxx chips on register pairs (lower register: low word); no flags.
    int PairMove(const LineFields& fields) {
        // Answers as PeripheralStep does: 1 done, 0 an operand that cannot be run, -1 another
        // mnemonic. The pair number may still be -1 here, so the two helpers below may be used
        // only after the check of p, and of q for a second pair.
        const std::string& m = fields.mnemonic;
        const int p = PairIndex(fields.operand1);
        auto set = [this, p](uint32_t value) {
            registers_[static_cast<size_t>(p)] = static_cast<uint16_t>(value);
            registers_[static_cast<size_t>(p) + 1] = static_cast<uint16_t>(value >> 16);
        };
        auto get = [this](int pair) {
            return registers_[static_cast<size_t>(pair)] |
                   (static_cast<uint32_t>(registers_[static_cast<size_t>(pair) + 1]) << 16);
        };
        // Handled ahead of that check because its operand is a single register and not a pair.
        if (m == "CWD") {
            const int r = RegisterIndex(fields.operand1);
            if (r < 0)
                return 0;
            // Copied first, since both registers of the pair are written next and one of them is
            // the source. "CWD R3" with R3 = 0x8000 leaves R2 = 0x8000 and R3 = 0xFFFF; r & ~1 and
            // r | 1 find the two halves from either one.
            const uint16_t value = registers_[static_cast<size_t>(r)];
            registers_[static_cast<size_t>(r & ~1)] = value;
            registers_[static_cast<size_t>(r | 1)] = (value & 0x8000) != 0 ? 0xFFFF : 0;
            return 1;
        }
        if (m != "DXOR" && m != "DLIS" && m != "DLI" && m != "DLR" && m != "DLX" && m != "SWAP" && m != "DLXI" &&
            m != "DCMP")
            return -1;
        if (p < 0)
            return 0;
        int32_t number = 0;
        if (m == "DCMP") {
            // Flags of the 32-bit subtraction, as CMP gives them for 16 bits.
            const int q = PairIndex(fields.operand2);
            if (q < 0)
                return 0;
            const uint32_t first = get(p);
            const uint32_t second = get(q);
            // Wraps at 32 bits. For 0x00010000 against 0x0000FFFF it is 1: zero and sign are clear
            // and the carry is set, since nothing was borrowed.
            const uint32_t difference = first - second;
            zero_ = first == second;
            sign_ = (difference & 0x80000000u) != 0;
            carry_ = first >= second;
            // Set when the operands differ in sign and the difference no longer has the sign of
            // the first, which is what the signed jumps need to correct the sign flag.
            overflow_ = (((first ^ second) & (first ^ difference)) & 0x80000000u) != 0;
        } else if (m == "DLXI") {
            // "DLXI DR0,DR2" or "DLXI DR0,DR2+5": two words of the 24-bit external address space from
            // the pair's value plus the offset, the low word first.
            const std::string& operand = fields.operand2;
            // Without a "+" this is npos; substr then takes the whole operand as the pair and the
            // offset stays 0.
            const size_t plus = operand.find('+');
            const int q = PairIndex(std::string_view(operand).substr(0, plus));
            uint16_t offset = 0;
            if (q < 0 || (plus != std::string::npos && !Value(std::string_view(operand).substr(plus + 1), offset)))
                return 0;
            // The sum is formed in 32 bits and cut to 24 for each word separately, so the word
            // after 0xFFFFFF is read from address 0.
            const uint32_t address = get(q) + offset;
            set(Load(address & 0xFFFFFFu) | (static_cast<uint32_t>(Load((address + 1) & 0xFFFFFFu)) << 16));
        } else if (m == "DXOR" || m == "DLR") {
            const int q = PairIndex(fields.operand2);
            if (q < 0)
                return 0;
            set(m == "DXOR" ? get(p) ^ get(q) : get(q));
        } else if (m == "DLIS" || m == "DLI") {
            // DLIS widens the number's low 16 bits with their sign, DLI takes the number as it is:
            // 65535 becomes 0xFFFFFFFF with DLIS and 0x0000FFFF with DLI.
            if (!EvalNumber(fields.operand2, number))
                return 0;
            set(static_cast<uint32_t>(m == "DLIS" ? static_cast<int16_t>(number) : number));
        } else if (m == "SWAP") {
            std::swap(registers_[static_cast<size_t>(p)], registers_[static_cast<size_t>(p) + 1]);
        } else {
            // Both words go through LoadExternal with the same base text, so page and frame are
            // decided as for LX. The second address wraps at 16 bits and does not move on to the
            // next page.
            uint16_t address = 0;
            if (!Value(fields.operand2, address))
                return 0;
            set(LoadExternal(fields.operand2, address) |
                (static_cast<uint32_t>(LoadExternal(fields.operand2, static_cast<uint16_t>(address + 1))) << 16));
        }
        return 1;
    }

    // A word that was not written is derived from the seed and not stored, so reading leaves no
    // trace in the result, and reading again gives the same word.
    uint16_t Load(uint32_t address) const {
        const auto at = memory_.find(address);
        return at != memory_.end() ? at->second : Seeded(seed_, 'M', address);
    }

    // Where an access through `base` lands: DP0 addresses the page DP0H selects, DP1 page 0; on
    // page 0 the words around BP are the frame LXS/STXS reach. `source` includes the base's own
    // value.
    struct ExternalWord {
        // When set, frameOffset says where the word is; otherwise address does. The other of the
        // two is left at 0.
        bool frame = false;
        int32_t frameOffset = 0;
        uint32_t address = 0;
    };
    ExternalWord LocateExternal(std::string_view base, uint16_t source) const {
        const bool paged = base.starts_with("DP0") || base.starts_with("DP1");
        // The page applies to DP0 alone. DP1, like any base that is neither, addresses page 0.
        const uint16_t page = base.starts_with("DP0") ? page_ : 0;
        // Value has added the hash of the name "DP0" or "DP1" as if it were a symbol; taking it
        // off again leaves the real offset. For "DP0+R1" that is the content of R1.
        if (paged)
            source = static_cast<uint16_t>(source - NameValue(base.substr(0, 3)));
        // The cast to a signed word makes the distance wrap: with BP = 0x0002 an address of 0xFFFE
        // is offset -4, not a large positive number.
        const int32_t frameOffset = static_cast<int16_t>(static_cast<uint16_t>(source - bp_));
        // With page 0 and R1 = BP+3, "LX R0,DP0+R1" has to meet the word that "LXS R0,BP+3" meets;
        // without this mapping the two forms would read different stores.
        if (paged && page == 0 && frameOffset >= -FrameReach && frameOffset <= FrameReach)
            return {true, frameOffset, 0};
        // Page 5 and offset 0x1234 give the key 0x00051234.
        return {false, 0, static_cast<uint32_t>(page) << 16 | source};
    }

    uint16_t LoadExternal(std::string_view base, uint16_t source) const {
        const ExternalWord at = LocateExternal(base, source);
        if (!at.frame)
            return Load(at.address);
        // Uses the map and the seed kind of LXS, so a frame word not yet written reads the same
        // through either kind of access.
        const auto word = frame_.find(at.frameOffset);
        return word != frame_.end() ? word->second : Seeded(seed_, 'F', at.frameOffset);
    }

    // Each store goes to two places: the working map that later loads read, and the result that is
    // compared. The result keeps the last value for a location, not the order of the writes.
    void StoreExternal(std::string_view base, uint16_t source, uint16_t value) {
        const ExternalWord at = LocateExternal(base, source);
        if (at.frame) {
            result_.frameWritten[at.frameOffset] = value;
            frame_[at.frameOffset] = value;
        } else {
            result_.memoryWritten[at.address] = value;
            memory_[at.address] = value;
        }
    }

    // A register, BP, a number, or a sum of terms (symbols stand for fixed addresses).
    bool Value(std::string_view text, uint16_t& value) const {
        // False for empty text or an empty term, as in "R1+". Any other unknown word counts as a
        // symbol and gets its hash, so a misspelt name does not fail here.
        if (text.empty())
            return false;
        // Has to come before the sum: "R2+1" as a whole is the content of R3, while "R2+5" is the
        // content of R2 plus 5. Inside a longer sum such as "DP0+R2+1" the terms are split, and
        // there it means R2 plus 1.
        const int r = RegisterIndex(text);
        if (r >= 0) {
            value = registers_[static_cast<size_t>(r)];
            return true;
        }
        int32_t number = 0;
        if (EvalNumber(text, number)) {
            value = static_cast<uint16_t>(number);
            return true;
        }
        uint32_t sum = 0;
        size_t start = 0;
        bool negative = false;
        while (start <= text.size()) {
            // The search starts one character on, so the sign that opens a term does not end it.
            // "BP-3" gives the terms "BP" and "-3".
            size_t end = text.find_first_of("+-", start + 1);
            if (end == std::string_view::npos)
                end = text.size();
            std::string_view term = text.substr(start, end - start);
            if (!term.empty() && (term[0] == '+' || term[0] == '-')) {
                negative = term[0] == '-';
                term.remove_prefix(1);
            }
            uint16_t part = 0;
            const int termRegister = RegisterIndex(term);
            if (term.empty())
                return false;
            if (term == "BP")
                part = bp_;
            else if (termRegister >= 0)
                part = registers_[static_cast<size_t>(termRegister)];
            else if (EvalNumber(term, number))
                part = static_cast<uint16_t>(number);
            else
                part = NameValue(term);
            // Unsigned and wrapping; the cut to 16 bits at the end makes a sum below zero come out
            // as the chip's word, so 2 - 3 is 0xFFFF.
            sum = negative ? sum - part : sum + part;
            start = end;
            if (end == text.size())
                break;
        }
        value = static_cast<uint16_t>(sum);
        return true;
    }

    // Takes "BP" followed by a signed number. Plain "BP" is refused, so a frame access has to
    // write its offset out, a zero included.
    static bool FrameOffset(std::string_view text, int32_t& offset) {
        if (!text.starts_with("BP") || text.size() < 3)
            return false;
        return EvalNumber(text.substr(2), offset);
    }

    // Zero and sign are taken from the low 16 bits. Carry and overflow cannot be seen there and
    // have to come from the caller; an overflow not given is cleared.
    void SetFlags(uint32_t wide, bool carry, bool overflow = false) {
        const uint16_t value = static_cast<uint16_t>(wide);
        zero_ = value == 0;
        sign_ = (value & 0x8000) != 0;
        carry_ = carry;
        overflow_ = overflow;
    }

    // The flags of target - source. The carry is set when nothing was borrowed: the chip's JC is
    // its JAE and its JNC its JB (they share their instruction words).
    void SetSubtractFlags(uint16_t target, uint16_t source) {
        // 3 - 5 gives 0xFFFE: carry clear, sign set, overflow clear. 0x8000 - 1 gives 0x7FFF:
        // carry set, sign clear, overflow set, so the signed jumps still find -32768 below 1.
        const uint16_t difference = static_cast<uint16_t>(target - source);
        SetFlags(difference, target >= source, (((target ^ source) & (target ^ difference)) & 0x8000) != 0);
    }

    // 0xFFFF + 1 gives zero and carry set with no overflow; 0x7FFF + 1 gives sign and overflow set
    // with the carry clear.
    void SetAddFlags(uint16_t target, uint32_t addend) {
        const uint32_t wide = static_cast<uint32_t>(target) + addend;
        const uint16_t sum = static_cast<uint16_t>(wide);
        const uint16_t low = static_cast<uint16_t>(addend);
        SetFlags(wide, wide > 0xFFFF, ((~(target ^ low) & (target ^ sum)) & 0x8000) != 0);
    }

    // 1 or 0 for a conditional jump taken or not, -1 for any other mnemonic.
    int Condition(const std::string& m) const {
        // The flags come out as 1 or 0, so a caller has to test for -1 before taking the answer as
        // a yes or no.
        if (m == "JZ" || m == "JE")
            return zero_;
        if (m == "JNZ" || m == "JNE")
            return !zero_;
        if (m == "JC" || m == "JAE")
            return carry_;
        if (m == "JNC" || m == "JB")
            return !carry_;
        // The signed orders of the last compare: below when the sign and the overflow differ.
        const bool below = sign_ != overflow_;
        if (m == "JBS")
            return below;
        if (m == "JAES")
            return !below;
        if (m == "JBES")
            return below || zero_;
        if (m == "JAS")
            return !below && !zero_;
        if (m == "JS")
            return sign_;
        if (m == "JNS")
            return !sign_;
        return -1;
    }

    // A label, or "$" plus or minus words from the jump's own address.
    bool Jump(const std::string& target, size_t& next) {
        // False means that the target cannot be found, which stops the run at this jump.
        if (target.starts_with('$')) {
            int32_t distance = 0;
            if (target.size() > 1 && !EvalNumber(std::string_view(target).substr(1), distance))
                return false;
            // next still holds the index after the jump, so next - 1 is the jump itself; changing
            // next before this point would measure from the wrong instruction. "$+3" in a jump at
            // address 10 looks for the instruction that starts at 13.
            const int64_t wanted = static_cast<int64_t>(addresses_[next - 1]) + distance;
            for (size_t k = 0; k < code_.size(); ++k)
                if (addresses_[k] == wanted) {
                    next = k;
                    return true;
                }
            // The distance leads outside the function or between the starts of two instructions.
            return false;
        }
        const auto at = labels_.find(target);
        if (at == labels_.end())
            return false;
        next = at->second;
        return true;
    }

    // An indirect jump: the label whose value the register holds.
    bool JumpToAddress(uint16_t address, size_t& next) {
        // The way back from NameValue: a register loaded with a label's value, directly or from a
        // table by LWI, is matched against the function's labels. A value that belongs to none of
        // them stops the run.
        for (const auto& [label, line] : labels_)
            if (NameValue(label) == address) {
                next = line;
                return true;
            }
        return false;
    }

    uint16_t PopFrom(std::vector<uint16_t>& stack, char kind) {
        // Popping an empty stack gives a made-up word, a new one each time because the counter
        // moves on. The counter is shared by both stacks, so equal words in two runs need the same
        // sequence of such pops.
        if (stack.empty())
            return Seeded(seed_, kind, --underflow_);
        const uint16_t value = stack.back();
        stack.pop_back();
        return value;
    }

    // The record is the callee and the words from the top of the X stack down, such as "_f(3,7,)".
    // The words stay on the stack; nothing is popped here.
    bool Call(const std::string& callee) {
        std::string seen = callee + "(";
        for (size_t k = 0; k < CallStackWords && k < xStack_.size(); ++k)
            seen += std::to_string(xStack_[xStack_.size() - 1 - k]) + ",";
        result_.calls.push_back(seen + ")");
        // The results follow from the record and the number of the call, so equal calls in equal
        // order answer alike in both runs, while a second identical call in one run answers
        // differently. R3 to R7 keep their values.
        for (int r = 0; r < 3; ++r)
            registers_[static_cast<size_t>(r)] =
                Seeded(NameValue(seen), 'C', static_cast<int64_t>(result_.calls.size()) * 8 + r);
        // Gives the flags a fixed state (zero, sign, carry and overflow clear), so that a jump
        // after the call cannot depend on a compare made before it.
        SetFlags(1, false);
        return true;
    }

    // The X stack pointer as its memory cell shows it; a new value reserves or frees words.
    uint16_t StackPointer() const { return static_cast<uint16_t>(XStackTop - xStack_.size()); }
    bool SetStackPointer(uint16_t value) {
        // A value above XStackTop makes this wrap to a huge size; the check that follows refuses
        // it before it is used. 0x7FFD gives three words.
        const size_t size = static_cast<size_t>(XStackTop - value);
        if (value > XStackTop || size > XStackLimit)
            return false;
        while (xStack_.size() > size)
            xStack_.pop_back();
        // Reserved words are filled by their depth in the stack, so a local read before it is
        // written has the same content in both runs.
        while (xStack_.size() < size)
            xStack_.push_back(Seeded(seed_, 'V', static_cast<int64_t>(xStack_.size())));
        return true;
    }

    // Ends the run after freeing the words. A count beyond what the stack holds just pops from the
    // empty stack, and what is left afterwards becomes part of the result.
    bool Return(uint16_t words) {
        if (words > XStackLimit)
            return false;
        for (uint16_t k = 0; k < words; ++k)
            PopFrom(xStack_, 'X');
        done_ = true;
        return true;
    }

    // Runs one instruction; false stops the run. The order of the tests matters: forms with a
    // special operand (XSPL, DP0, DP0H, the runtime routines) stand ahead of the general form of
    // the same mnemonic, which would take such a name for an ordinary symbol.
    bool Execute(const Instruction& instruction, size_t& next) {
        const std::string& m = instruction.fields.mnemonic;
        const std::string& a = instruction.fields.operand1;
        const std::string& b = instruction.fields.operand2;
        const int d = RegisterIndex(a);
        // Refers to R0 when the first operand is no register, just to have something to bind to. A
        // branch has to check d before it uses target.
        uint16_t& target = registers_[static_cast<size_t>(d < 0 ? 0 : d)];
        uint16_t source = 0;
        // A copy taken before anything is written, so "SUB R1,R1" and its like work on the old
        // value. False when there is no second operand.
        const bool hasSource = Value(b, source);
        // The last operand present is the target of a jump: the first in "JZ L1", the second in
        // "DJNZ R2,L1".
        const std::string& last = !instruction.fields.operand3.empty() ? instruction.fields.operand3
                                  : !b.empty()                         ? b
                                                                       : a;

        // The cell is not kept in memory but computed from the size of the X stack, so that pushes
        // and explicit pointer changes stay in step.
        if (m == "LW" && b == StackPointerCell) {
            if (d < 0)
                return false;
            target = StackPointer();
            return true;
        }
        // Needs to stand before PeripheralStep, which would store the word in internal RAM and
        // leave the stack as it was.
        if (m == "STW" && b == StackPointerCell)
            return d >= 0 && SetStackPointer(target);
        // Reserves one word. DECW on any other operand is not handled and stops the run.
        if (m == "DECW" && a == StackPointerCell)
            return SetStackPointer(static_cast<uint16_t>(StackPointer() - 1));
        if (m == "SXSP") {
            int32_t words = 0;
            // A positive count reserves words because the stack grows down: "SXSP 3" on an empty
            // stack moves the pointer from 0x8000 to 0x7FFD. A negative count frees them.
            return EvalNumber(a, words) && SetStackPointer(static_cast<uint16_t>(StackPointer() - words));
        }
        if (m == "LCALL" && a == CallRoutine) {
            // The routine calls the function named by the data word behind the call.
            if (next >= code_.size() || code_[next].fields.mnemonic != "DW")
                return false;
            const std::string callee = code_[next].fields.operand1;
            // Steps over the data word, which would otherwise be met as an instruction and stop
            // the run.
            ++next;
            return Call(callee);
        }
        // R7 = 3 frees two words. R7 = 0 wraps to 65535, which Return refuses.
        if (m == "LJMP" && a == ReturnRoutine)
            return Return(static_cast<uint16_t>(registers_[7] - 1));
        if (m == "LW" && (b == "DP0H" || b == "DP1H")) {
            if (d < 0)
                return false;
            // DP1's page reads as 0, in agreement with LocateExternal.
            target = b == "DP0H" ? page_ : 0;
            return true;
        }
        if (m == "CLRW") {
            // Like LI of 0: the flags stay.
            if (d < 0)
                return false;
            target = 0;
            return true;
        }
        // Neither load touches the flags, so code may place one between a compare and the jump
        // that reads it.
        if (m == "LI" || m == "LW") {
            if (d < 0 || !(hasSource || b == "BP"))
                return false;
            target = b == "BP" ? bp_ : source;
            return true;
        }
        if (m == "$LWBPADI" || m == "$LWBPSBI") {
            if (d < 0 || !hasSource)
                return false;
            // With BP = 0x1000, "$LWBPADI R0,3" gives 0x1003 and "$LWBPSBI R0,3" gives 0x0FFD.
            const uint32_t wide =
                m == "$LWBPADI" ? static_cast<uint32_t>(bp_) + source : static_cast<uint32_t>(bp_) - source;
            target = static_cast<uint16_t>(wide);
            // Written as LW r,BP and an ADI or SBI of the offset, which sets the flags; a zero
            // offset leaves the LW alone.
            if (source != 0) {
                if (m == "$LWBPADI")
                    SetAddFlags(bp_, source);
                else
                    SetSubtractFlags(bp_, source);
            }
            return true;
        }
        if (m == "ADI" || m == "ADD" || m == "SBI" || m == "SUB" || m == "ANI" || m == "AND" || m == "ORI" ||
            m == "OR" || m == "XRI" || m == "XOR") {
            if (d < 0 || !hasSource)
                return false;
            uint32_t wide = 0;
            if (m == "ADI" || m == "ADD") {
                // The flags are computed from the old value, so this has to come before the target
                // is overwritten; the subtraction below keeps the same order.
                SetAddFlags(target, source);
                target = static_cast<uint16_t>(target + source);
                return true;
            }
            if (m == "SBI" || m == "SUB") {
                SetSubtractFlags(target, source);
                target = static_cast<uint16_t>(target - source);
                return true;
            }
            if (m == "ANI" || m == "AND") {
                wide = target & source;
            } else if (m == "ORI" || m == "OR") {
                wide = target | source;
            } else {
                wide = target ^ source;
            }
            target = static_cast<uint16_t>(wide);
            // The logical operations clear carry and overflow, so a carry does not survive an AND,
            // OR or XOR placed between an ADD and its ADC.
            SetFlags(wide, false);
            return true;
        }
        if (m == "CMP" || m == "CPI") {
            if (d < 0 || !hasSource)
                return false;
            // Sets the flags of a SUB and leaves the register as it was.
            SetSubtractFlags(target, source);
            return true;
        }
        // ADC adds the carry alone; NEG subtracts from zero, so its carry is set for 0 only.
        if (m == "ADC" || m == "NEG") {
            if (d < 0)
                return false;
            const uint16_t value = target;
            if (m == "ADC") {
                // For the high word of a 32-bit addition: 0x0001FFFF + 1 adds the low words to 0
                // with the carry set, and ADC then raises the high word from 1 to 2. The carry is
                // read here, before SetAddFlags replaces it.
                const uint16_t carryIn = carry_ ? 1 : 0;
                SetAddFlags(value, carryIn);
                target = static_cast<uint16_t>(value + carryIn);
            } else {
                SetSubtractFlags(0, value);
                target = static_cast<uint16_t>(0u - value);
            }
            return true;
        }
        if (m == "TST" || m == "TSTI") {
            if (d < 0)
                return false;
            // With one operand the register itself is tested, with two the AND of both; the
            // register is not changed.
            SetFlags(hasSource ? target & source : target, false);
            return true;
        }
        if (m == "SHL" || m == "SHR" || m == "SAR" || m == "RL" || m == "RR" || m == "NOT") {
            if (d < 0)
                return false;
            // A missing count means one place. The low four bits count, so 16 shifts by nothing,
            // though the flags are still set from the value.
            const int count = hasSource ? source & 15 : 1;
            uint16_t v = target;
            if (m == "SHL")
                v = static_cast<uint16_t>(v << count);
            else if (m == "SHR")
                v = static_cast<uint16_t>(v >> count);
            else if (m == "SAR")
                v = static_cast<uint16_t>(static_cast<int16_t>(v) >> count);
            else if (m == "RL")
                v = static_cast<uint16_t>((v << count) | (v >> ((16 - count) & 15)));
            else if (m == "RR")
                v = static_cast<uint16_t>((v >> count) | (v << ((16 - count) & 15)));
            else
                v = static_cast<uint16_t>(~v);
            target = v;
            SetFlags(v, false);
            return true;
        }
        // A register operand makes the jump indirect; this has to be tested before the direct
        // form, which would look for a label named like the register.
        if (m == "RJMP" && d >= 0)
            return JumpToAddress(target, next);
        if (m == "SJMP" || m == "RJMP" || m == "LJMP")
            return Jump(last, next);
        // A jump not taken succeeds with next unchanged, and its target is not looked up. -1 lets
        // the mnemonic go on to the tests below.
        if (int taken = Condition(m); taken >= 0)
            return taken == 0 || Jump(last, next);
        if (m == "JRZ" || m == "JRNZ" || m == "DJNZ") {
            if (d < 0)
                return false;
            // Counts before it tests: 1 falls through, and 0 wraps to 0xFFFF and jumps, which
            // makes a loop started at 0 run 65536 rounds. The flags stay as they were.
            if (m == "DJNZ")
                --target;
            const bool taken = m == "JRZ" ? target == 0 : target != 0;
            return !taken || Jump(last, next);
        }
        // Stands before the general PUSH and POP because it takes the ones with DP0; a PUSH of DP0
        // further down would push the hash of the name.
        if (int handled = PeripheralStep(m, a, b, d, source, hasSource); handled >= 0)
            return handled == 1;
        if (m == "PUSH" || m == "XPUSH" || m == "XPUSHI") {
            uint16_t value = 0;
            // The operand may be a register, BP, a number or a symbol, so one branch serves the
            // register and the immediate pushes.
            if (!Value(a, value))
                return false;
            (m == "PUSH" ? stack_ : xStack_).push_back(value);
            return true;
        }
        if (m == "POP" || m == "XPOP") {
            if (d < 0)
                return false;
            target = m == "POP" ? PopFrom(stack_, 'S') : PopFrom(xStack_, 'X');
            return true;
        }
        if (m == "LXS" || m == "STXS") {
            int32_t offset = 0;
            if (d < 0 || !FrameOffset(b, offset))
                return false;
            if (m == "STXS") {
                // Recorded for the comparison and stored for later loads, as StoreExternal does
                // for its frame words.
                result_.frameWritten[offset] = target;
                frame_[offset] = target;
            } else {
                const auto at = frame_.find(offset);
                target = at != frame_.end() ? at->second : Seeded(seed_, 'F', offset);
            }
            return true;
        }
        // The long-address form "LXA R0,DP0,_buf" reaches the word "LX R0,DP0+R1" reaches with R1 = _buf.
        if (m == "LXA" || m == "STXA") {
            uint16_t offset = 0;
            if (d < 0 || !hasSource || !Value(instruction.fields.operand3, offset))
                return false;
            // Adds the third operand to the base. The shared branch below passes b alone as the
            // base text, and LocateExternal takes off just the base's own value.
            source = static_cast<uint16_t>(source + offset);
        }
        if (m == "LX" || m == "STX" || m == "LXA" || m == "STXA") {
            if (d < 0 || !hasSource)
                return false;
            if (m == "STX" || m == "STXA")
                StoreExternal(b, source, target);
            else
                target = LoadExternal(b, source);
            return true;
        }
        // Tried before the general call, which would record the routine as a callee and change R0
        // to R2.
        if (m == "LCALL" && StackRoutine(a))
            return true;
        if (const int moved = PairMove(instruction.fields); moved >= 0)
            return moved == 1;
        if (m == "XCALL" || m == "LCALL" || m == "RCALL" || m == "SCALL" || m == "XRCALL")
            return Call(a);
        // The operand is the number of words to free; without one nothing is freed.
        if (m == "XRET") {
            uint16_t words = 0;
            if (!a.empty() && !Value(a, words))
                return false;
            return Return(words);
        }
        // An instruction or operand form not handled above; Run reports its text in notRunnable.
        return false;
    }

    // DP0's page (DP0H) saved and switched, the multiplier, internal RAM and I/O ports: 1 done, 0
    // cannot run, -1 not one of them. Internal RAM and ports are kept apart from memory by
    // the tags in the high byte of their keys.
    int PeripheralStep(const std::string& m, const std::string& a, const std::string& b, int d, uint16_t source,
                       bool hasSource) {
        constexpr uint32_t Iram = IramBase;
        constexpr uint32_t Port = 0x02000000;
        // Falls back on the same seeded words as Load, so a port that was not written gives the
        // same value on every read.
        const auto read = [this](uint32_t key) {
            const auto at = memory_.find(key);
            return at != memory_.end() ? at->second : Seeded(seed_, 'M', key);
        };
        const auto write = [this](uint32_t key, uint16_t value) {
            result_.memoryWritten[key] = value;
            memory_[key] = value;
        };
        uint16_t value = 0;
        // Only the page stands for DP0 here, so saving and restoring it takes one word on the
        // ordinary stack.
        if ((m == "PUSH" || m == "POP") && a == "DP0") {
            if (m == "PUSH")
                stack_.push_back(page_);
            else
                page_ = PopFrom(stack_, 'S');
            return 1;
        }
        // Value stores into page_ directly and leaves it alone when it fails. This and the LIW
        // below precede the general store, which would write to internal RAM at the name's hash.
        if (m == "STW" && b == "DP0H")
            return Value(a, page_) ? 1 : 0;
        if (m == "LIW" && a == "DP0H")
            return Value(b, page_) ? 1 : 0;
        if (m == "MUL") {
            if (!Value(a, value))
                return 0;
            registers_[7] = static_cast<uint16_t>(registers_[7] * value);
            return 1;
        }
        // The second operand is the address, often a register computed from a table's label; the
        // key matches the one under which the constructor stored the table's words.
        if (m == "LWI" || m == "STWI") {
            if (d < 0 || !hasSource)
                return 0;
            if (m == "LWI")
                registers_[static_cast<size_t>(d)] = read(Iram | source);
            else
                write(Iram | source, registers_[static_cast<size_t>(d)]);
            return 1;
        }
        if (m == "STW" || m == "LIW") {
            uint16_t address = 0;
            // The two have their operands the other way round: STW names the value first and the
            // address second, LIW the address first.
            const bool known = m == "STW" ? Value(b, address) && Value(a, value) : Value(a, address) && Value(b, value);
            // An address held in a register is not a form of these two; STWI serves that.
            if (!known || RegisterIndex(m == "STW" ? b : a) >= 0)
                return 0;
            write(Iram | address, value);
            return 1;
        }
        // RDIO/WRIO/ORIO/ANDIO take the port in R0 unless a second operand names it.
        uint16_t port = registers_[0];
        // ORIO and ANDIO do not look at a second operand and keep the port in R0.
        if ((m == "RDIO" || m == "WRIO") && !b.empty() && !Value(b, port))
            return 0;
        if (m == "RDIO") {
            if (d < 0)
                return 0;
            registers_[static_cast<size_t>(d)] = read(Port | port);
            return 1;
        }
        if (m == "WRIO" || m == "ORIO" || m == "ANDIO") {
            if (!Value(a, value))
                return 0;
            // Read, combined and written back; WRIO skips this and writes the operand as it is.
            if (m == "ORIO")
                value = static_cast<uint16_t>(read(Port | port) | value);
            else if (m == "ANDIO")
                value = static_cast<uint16_t>(read(Port | port) & value);
            write(Port | port, value);
            return 1;
        }
        return -1;
    }

    // Frame words an indexed access may reach from BP either way.
    static constexpr int32_t FrameReach = 256;
    // Starts at page 0, where accesses through DP0 can reach the frame, until the code switches
    // it.
    uint16_t page_ = 0;
    const TextFunction& function_;
    uint64_t seed_;
    // Runs in parallel with addresses_: one index serves both, and labels_ and the program counter
    // hold such indexes.
    std::vector<Instruction> code_;
    // Word address of each instruction from the function's start.
    std::vector<uint32_t> addresses_;
    std::unordered_map<std::string, size_t> labels_;
    std::array<uint16_t, 8> registers_{};
    uint16_t bp_ = 0;
    bool zero_ = false;
    bool carry_ = false;
    bool sign_ = false;
    bool overflow_ = false;
    bool done_ = false;
    // Counts downwards from 0, so the keys for pops of an empty stack are -1, -2 and so on.
    int64_t underflow_ = 0;
    // The back of the vector is the top, here and in xStack_.
    std::vector<uint16_t> stack_;
    std::vector<uint16_t> xStack_;
    // Keyed by the offset from BP and not by an address, so LXS and indexed accesses meet in one
    // entry.
    std::map<int32_t, uint16_t> frame_;
    // Holds external memory, internal RAM and ports together, told apart by the high byte of the
    // key.
    std::map<uint32_t, uint16_t> memory_;
    RunResult result_;
};

// Gives the number of result registers to compare, decided by the second character of the type. A
// type too short to have one, or with a letter not listed, counts as one word.
int ReturnKindOfType(std::string_view type) {
    if (type.size() < 2)
        return 1;
    switch (type[1]) {
    case 'V':
        return 0;
    case 'l':
    case 'L':
        return 2;
    case 'S':
        // A bare two-character type gives one word; with more characters behind it no result
        // register is compared.
        return type.size() == 2 ? 1 : 0;
    default:
        return 1;
    }
}

// The text for a failed comparison, with both runs laid out alike so that they can be read side by
// side. notRunnable is not part of it; CompareRuns adds that.
std::string Describe(const RunResult& run) {
    std::string text = run.finished ? "finished" : "unfinished";
    text += " results";
    for (uint16_t value : run.results)
        text += " " + std::to_string(value);
    text += " frame";
    for (const auto& [offset, value] : run.frameWritten)
        text += " " + std::to_string(offset) + "=" + std::to_string(value);
    text += " memory";
    for (const auto& [address, value] : run.memoryWritten)
        text += " " + std::to_string(address) + "=" + std::to_string(value);
    text += " xstack";
    for (uint16_t value : run.xStack)
        text += " " + std::to_string(value);
    text += " stack";
    for (uint16_t value : run.stack)
        text += " " + std::to_string(value);
    text += " calls";
    for (const std::string& call : run.calls)
        text += " " + call;
    return text;
}

} // namespace

namespace {

// The word tables of the text: a label with the DW words that follow it.
std::map<std::string, std::vector<std::string>> TablesOfText(const std::vector<std::string>& text) {
    std::map<std::string, std::vector<std::string>> tables;
    // The label whose words are being collected; empty when a DW belongs to no table.
    std::string open;
    for (const std::string& raw : text) {
        std::string line = raw;
        if (!NormalizeLine(line, false))
            continue;
        const LineFields fields = SplitLine(line);
        if (!fields.label.empty())
            open = fields.label;
        // Words are added as long as DW lines follow each other. Any other mnemonic closes the
        // table, while a line with just a label starts a new one.
        if (fields.mnemonic == "DW" && !open.empty())
            tables[open].push_back(fields.operand1);
        else if (!fields.mnemonic.empty())
            open.clear();
    }
    return tables;
}

} // namespace

std::vector<TextFunction> FunctionsOfText(const std::vector<std::string>& text) {
    std::vector<TextFunction> functions;
    // True from a .dbfunc line to the first return after it; text outside that span belongs to no
    // function.
    bool open = false;
    for (const std::string& raw : text) {
        std::string line = raw;
        if (!NormalizeLine(line, false))
            continue;
        const LineFields fields = SplitLine(line);
        if (fields.mnemonic == ".dbfunc") {
            // " .dbfunc SCOPE NAME LABEL TYPE"
            TextFunction function;
            std::vector<std::string> words;
            // Starts behind the leading blank, so words[0] is ".dbfunc", words[2] the name and
            // words[4] the type. A missing name becomes "?" and a missing type one result word.
            size_t start = 1;
            while (start < line.size()) {
                const size_t end = std::min(line.find(' ', start), line.size());
                words.push_back(line.substr(start, end - start));
                start = end + 1;
            }
            function.name = words.size() > 2 ? "_" + words[2] : "?";
            function.returnKind = words.size() > 4 ? ReturnKindOfType(words[4]) : 1;
            functions.push_back(std::move(function));
            open = true;
            continue;
        }
        if (!open || line.starts_with(" .") || IsData(fields.mnemonic)) {
            // The callee of an emulated extended call stands as a data word behind the call.
            const bool callee = open && fields.mnemonic == "DW" && !functions.back().lines.empty() &&
                                functions.back().lines.back() == " LCALL " + std::string(CallRoutine);
            if (callee)
                functions.back().lines.push_back(line);
            continue;
        }
        // A label sharing a line with an instruction is split off into a line of its own; the rest
        // keeps its leading blank, the form in which an instruction line is written.
        if (!fields.label.empty() && !fields.mnemonic.empty()) {
            functions.back().lines.push_back(fields.label);
            functions.back().lines.push_back(line.substr(fields.label.size()));
        } else {
            functions.back().lines.push_back(line);
        }
        // The return itself has been stored already. Lines after it are dropped until the next
        // .dbfunc.
        if (fields.mnemonic == "XRET" || (fields.mnemonic == "LJMP" && fields.operand1 == ReturnRoutine))
            open = false;
    }
    // Collected over the whole text and given to each function, since the words of a table are
    // data and are not kept among a function's lines.
    const std::map<std::string, std::vector<std::string>> tables = TablesOfText(text);
    for (TextFunction& function : functions)
        function.tables = tables;
    return functions;
}

// Empty when every mnemonic is known. That does not promise a full run: Execute may still refuse
// an operand form.
std::string FirstUnknownLine(const TextFunction& function) {
    for (const std::string& line : function.lines) {
        const LineFields fields = SplitLine(line);
        // DECW is not in the known list because it is run for this one cell only.
        const bool stackPointerCell = (fields.mnemonic == "STW" && fields.operand2 == StackPointerCell) ||
                                      (fields.mnemonic == "DECW" && fields.operand1 == StackPointerCell);
        if (!fields.mnemonic.empty() && !Known().contains(fields.mnemonic) && !stackPointerCell)
            return line;
    }
    return {};
}

// A fresh machine for each run, so nothing carries over and the same function and seed give the
// same result.
RunResult RunFunction(const TextFunction& function, uint64_t seed) {
    Machine machine(function, seed);
    return machine.Run();
}

// Returns the first difference found, with its seed so that the case can be run again alone, or an
// empty text when there is none.
std::string CompareRuns(const TextFunction& before, const TextFunction& after, int seeds) {
    for (int seed = 1; seed <= seeds; ++seed) {
        const RunResult first = RunFunction(before, static_cast<uint64_t>(seed));
        // A seed for which the original does not reach its return gives nothing to compare with
        // and is passed over. An empty answer therefore also comes back when no seed ran to its
        // end.
        if (!first.notRunnable.empty() || !first.finished)
            continue;
        const RunResult second = RunFunction(after, static_cast<uint64_t>(seed));
        if (!(first == second))
            return before.name + " seed " + std::to_string(seed) + ": before " + Describe(first) + "; after " +
                   Describe(second) + (second.notRunnable.empty() ? "" : " (stopped at" + second.notRunnable + ")");
    }
    return {};
}

} // namespace qor::test
