// The compiler-output generator of the meaning check. It writes code the way the C compiler
// does: every statement loads what it needs from memory into scratch registers (R0, R4-R7) and
// index registers (R1-R3) and stores its result, no register value lives across a call, and
// register pairs hold 32-bit values low word in the lower register.
#include "tests/optimiser/support/CompilerShapes.h"

#include <algorithm>
#include <array>
#include <set>

namespace qor::test {

namespace {

// A seeded generator (SplitMix64) that supplies the random choices of this file. Its unsigned
// 64-bit arithmetic wraps in a defined way, so a seed gives the same sequence on each platform.
// Every draw moves the state on: adding, dropping or reordering one changes the later choices for
// the same seed.
class Random {
public:
    // Multiplying by an odd number keeps different seeds at different states, and the added
    // constant keeps seed 0 from starting at state 0.
    explicit Random(uint64_t seed) : state_(seed * 0x2545F4914F6CDD1Dull + 0x9E3779B97F4A7C15ull) {}

    uint64_t Next() {
        state_ += 0x9E3779B97F4A7C15ull;
        uint64_t value = state_;
        value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
        value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
        return value ^ (value >> 31);
    }
    // Gives 0 to count - 1. A count of zero or less gives 0 and draws nothing, so the sequence
    // does not move on.
    int Below(int count) { return count <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(count)); }
    bool Chance(int percent) { return Below(100) < percent; }
    template <typename T>
    const T& Pick(const std::vector<T>& items) {
        // The list must not be empty: Below(0) gives 0, and there would be no element 0. Lists
        // that can be empty, such as a function's locals and parameters, are tested before they
        // get here.
        return items[static_cast<size_t>(Below(static_cast<int>(items.size())))];
    }

private:
    uint64_t state_;
};

std::string Reg(int r) {
    return "R" + std::to_string(r);
}

// A negative number brings its own minus sign: -3 gives "BP-3", while 2 gives "BP+2".
std::string Offset(int offset) {
    return offset < 0 ? "BP" + std::to_string(offset) : "BP+" + std::to_string(offset);
}

// A variable of the frame. For a two-word value the offset is that of the word at the lower
// address, so a long at -3 covers BP-3 and BP-2.
struct Local {
    int offset = 0;
    // Two words from offset on; lowFirst: the low word at the lower address (a far pointer),
    // else the high word there (a long).
    bool isLong = false;
    bool lowFirst = false;
};

// The buffer is the array a pointer parameter points to; it stays empty for a plain word
// parameter.
struct Parameter {
    int offset = 0;
    std::string buffer;
};

// The words are the argument words Call pushes. For a register callee they have to match the
// number of parameter registers in its interface string.
struct Callee {
    std::string name;
    int words = 0;
};

// The names one file's functions share. The writer picks from these lists without testing them, so
// each needs at least one entry. The two kinds of two-word statics are kept apart because their
// word order differs: longs have the high word first, farLongs the low word.
struct FileNames {
    std::vector<std::string> statics;
    std::vector<std::string> arrays;
    std::vector<std::string> longs;
    std::vector<std::string> farLongs;
    std::vector<Callee> stackCallees;
    std::vector<Callee> registerCallees;
};

// Writes one function, statement by statement, onto the end of the shared text. The generator,
// names, label counter and text are references and must outlive the writer. Frame, line number and
// jump tables build up in the fields and are not reset, so each function needs a writer of its
// own. Registers are tracked by a busy set passed down through the value methods: whoever takes a
// register from it gives it back.
class FunctionWriter {
public:
    FunctionWriter(Random& random, const FileNames& names, int& label, std::vector<std::string>& text)
        : random_(random), names_(names), label_(label), text_(text) {}

    // Writes the function; the frame offsets of its pointer parameters and their buffers go to
    // pointers.
    void Write(const std::string& name, std::map<int, std::string>& pointers) {
        // Six functions in ten return an int (1); the others are split evenly between no value (0)
        // and a long (2).
        const int returnKind = random_.Below(10) < 6 ? 1 : random_.Chance(50) ? 0 : 2;
        text_.push_back("\t.area\ttext");
        text_.push_back("\t.dbfile\tgen.c");
        text_.push_back("\t.dbfunc e " + name.substr(1) + " " + name + " f" +
                        (returnKind == 0   ? "V"
                         : returnKind == 2 ? "L"
                                           : "I"));
        text_.push_back(name);
        MakeFrame(pointers);
        text_.push_back("\t.dbline\t" + std::to_string(++line_));
        // frameWords_ is set by MakeFrame, which therefore has to run before this line.
        if (frameWords_ > 0 || random_.Chance(30))
            Emit("SXSP", std::to_string(frameWords_));
        // Two to six statements at the outermost depth; only there does Statement choose branches
        // and loops.
        const int statements = 2 + random_.Below(5);
        for (int k = 0; k < statements; ++k)
            Statement(0);
        Comment("return");
        if (returnKind == 1) {
            Expression(0, 0);
        } else if (returnKind == 2) {
            // The long is built in R4 (low) and R5 (high) and then copied, so it is returned with
            // its low word in R0 and its high word in R1.
            LoadLong(4, 5);
            Emit("LW", "R0,R4");
            Emit("LW", "R1,R5");
        }
        // Compiled code leaves the arguments to the caller: its XRET takes no word count.
        Emit("XRET");
        text_.push_back("\t.dbend");
        // The switch tables are collected while the statements are written and placed behind the
        // XRET, where control does not run into their words.
        text_.insert(text_.end(), tables_.begin(), tables_.end());
    }

private:
    void Emit(const std::string& mnemonic, const std::string& operands = {}) {
        // Without operands the line ends at the mnemonic, with no trailing tab, as in "\tXRET".
        text_.push_back("\t" + mnemonic + (operands.empty() ? "" : "\t" + operands));
    }

    void Label(const std::string& label) { text_.push_back(label); }

    // The counter is raised before use and shared by NewLabel and JoinLabel across the functions
    // of a file, so a number is not given out twice, whatever the prefix.
    std::string NewLabel(bool joinLabel = false) { return (joinLabel ? "XL" : "L") + std::to_string(++label_); }

    // A label where paths join, as the compiler or a hand-written part of the C text names it:
    // "X" labels are no region starts for the optimiser, the others are.
    std::string JoinLabel() {
        // "L" is listed twice to double its share: two picks in seven.
        static const std::vector<std::string> prefixes = {"L", "L", "X", "XL", "XX", "LL", "J"};
        return random_.Pick(prefixes) + std::to_string(++label_);
    }

    // Each call takes a new line number, so a statement's .dbline and its C text stay together and
    // the numbers rise through the function.
    void Comment(const std::string& cText) {
        text_.push_back("\t.dbline\t" + std::to_string(++line_));
        text_.push_back("; " + cText);
    }

    void MakeFrame(std::map<int, std::string>& pointers) {
        parameters_ = random_.Below(4);
        std::vector<std::string> comments;
        for (int k = 0; k < parameters_; ++k) {
            // Parameters lie upward from BP+2, one word each: the third is at BP+4.
            Parameter parameter{2 + k, {}};
            if (random_.Chance(35)) {
                parameter.buffer = random_.Pick(names_.arrays);
                // The caller learns from this map which buffer each pointer offset has to point
                // to; plain words are not entered.
                pointers[parameter.offset] = parameter.buffer;
                pointerParameters_.push_back(parameter);
            } else {
                wordParameters_.push_back(parameter.offset);
            }
            comments.push_back("; int " + std::string(parameter.buffer.empty() ? "p" : "*q") + std::to_string(k) +
                               " -> " + Offset(parameter.offset));
        }
        // Locals: words and two-word values, laid down from BP-1.
        int offset = 0;
        const int count = 1 + random_.Below(5);
        std::vector<std::pair<int, std::string>> declared;
        for (int k = 0; k < count; ++k) {
            Local local;
            local.isLong = random_.Chance(25);
            local.lowFirst = local.isLong && random_.Chance(50);
            // The offset moves down before it is used, by the size of the local. An int, a long
            // and an int get -1, -3 and -4, the long covering BP-3 and BP-2, and the frame is then
            // 4 words.
            offset -= local.isLong ? 2 : 1;
            local.offset = offset;
            (local.isLong ? longLocals_ : wordLocals_).push_back(local);
            // The order of declaration is kept apart from the locals themselves, so sorting it
            // below changes the comment lines but not the layout of the frame.
            declared.emplace_back(local.offset, std::string(local.isLong ? "long" : "int") + " v" + std::to_string(k) +
                                                    " -> " + Offset(local.offset));
        }
        frameWords_ = -offset;
        // The compiler declares locals from BP-1 downward or in ascending offsets.
        if (random_.Chance(50))
            std::sort(declared.begin(), declared.end());
        else
            std::sort(declared.begin(), declared.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [at, comment] : declared)
            comments.push_back("; " + comment);
        text_.insert(text_.end(), comments.begin(), comments.end());
    }

    // Takes the first register of the pool that is not busy and marks it busy; the order of the
    // pool is the order of preference. The caller has to erase it from the set when done. With
    // none left it returns -1 and the set is unchanged.
    int FreeRegister(std::set<int>& busy, const std::vector<int>& pool) {
        for (int r : pool)
            if (!busy.contains(r)) {
                busy.insert(r);
                return r;
            }
        return -1;
    }

    // A leaf value into target; index registers taken from busy's complement and given back.
    void Leaf(int target, std::set<int>& busy) {
        const int kind = random_.Below(8);
        const std::vector<int> indexPool = {1, 2, 3};
        // A parameter kind that this function has no parameter for becomes a constant as well, so
        // the picks further down do not meet an empty list.
        if (kind == 0 || (kind == 1 && wordParameters_.empty()) || (kind == 4 && pointerParameters_.empty())) {
            const int form = random_.Below(4);
            // Four ranges of constant: 0 to 255, 256 to 65535, -1 to -300, and 0 to 15.
            const int value = form == 0   ? random_.Below(256)
                              : form == 1 ? 256 + random_.Below(65280)
                              : form == 2 ? -1 - random_.Below(300)
                                          : random_.Below(16);
            Emit("LI", Reg(target) + "," + std::to_string(value));
            return;
        }
        if (kind == 1) {
            Emit("LXS", Reg(target) + "," + Offset(random_.Pick(wordParameters_)));
            return;
        }
        // Without a word local, kind 2 goes on to the branch that reads a static or an array
        // element.
        if (kind == 2 && !wordLocals_.empty()) {
            Emit("LXS", Reg(target) + "," + Offset(random_.Pick(wordLocals_).offset));
            return;
        }
        // The index register is sought upward or downward with equal odds, which varies the
        // registers neighbouring statements use. The target is expected to be busy already;
        // otherwise it could be chosen as its own index.
        const int index = FreeRegister(busy, random_.Chance(50) ? indexPool : std::vector<int>{3, 2, 1});
        if (index < 0) {
            Emit("LI", Reg(target) + "," + std::to_string(random_.Below(256)));
            return;
        }
        if (kind == 3 && index == 1 && random_.Chance(25)) {
            // The element's address computed in R1 and the element loaded over it.
            Emit("LI", "R1," + random_.Pick(names_.arrays));
            // Elements 1 to 7 stay inside the eight words the arrays are given at the end of the
            // file.
            Emit("ADI", "R1," + std::to_string(1 + random_.Below(7)));
            Emit("LX", "R1,DP0+R1");
            Emit("LW", Reg(target) + ",R1");
        } else if (kind == 3 || kind == 2) {
            if (random_.Chance(50)) {
                Emit("LI", Reg(index) + "," + random_.Pick(names_.statics));
                Emit("LX", Reg(target) + ",DP0+" + Reg(index));
            } else {
                const std::string array = random_.Pick(names_.arrays);
                const int element = random_.Below(8);
                // The same element is reached in two ways: element 3 is either in the address (LI
                // R1,_a0+3) or in the load (LX R4,DP0+R1+3). Element 0 is written without "+0".
                if (random_.Chance(50)) {
                    Emit("LI", Reg(index) + "," + array + (element ? "+" + std::to_string(element) : ""));
                    Emit("LX", Reg(target) + ",DP0+" + Reg(index));
                } else {
                    Emit("LI", Reg(index) + "," + array);
                    Emit("LX", Reg(target) + ",DP0+" + Reg(index) + (element ? "+" + std::to_string(element) : ""));
                }
            }
        } else if (kind == 4) {
            const Parameter& pointer = random_.Pick(pointerParameters_);
            // The pointer sometimes through the target register first, copied into the index.
            const bool copied = random_.Chance(25);
            // For a pointer at BP+2 with target R4 and index R1 this gives LXS R4,BP+2 and LW
            // R1,R4. The load that follows overwrites R4, so just the copy in R1 still holds the
            // pointer.
            if (copied) {
                Emit("LXS", Reg(target) + "," + Offset(pointer.offset));
                Emit("LW", Reg(index) + "," + Reg(target));
            } else {
                Emit("LXS", Reg(index) + "," + Offset(pointer.offset));
            }
            // Through the copy, the word pointed to itself as often as one behind it.
            const int element = copied && random_.Chance(50) ? 0 : random_.Below(8);
            Emit("LX", Reg(target) + ",DP0+" + Reg(index) + (element ? "+" + std::to_string(element) : ""));
        } else if (kind == 5 && !wordLocals_.empty()) {
            // A local read through its address.
            Emit("LW", Reg(index) + ",BP");
            Emit("ADI", Reg(index) + "," + std::to_string(random_.Pick(wordLocals_).offset));
            Emit("LX", Reg(target) + ",DP0+" + Reg(index));
        } else if (kind == 6) {
            // Several statics addressed at once through R1, R2 and R3, then summed.
            std::vector<int> indexes;
            // The register taken above counts as busy, so this collects the index registers that
            // remain. With R1 taken and target R4, R2 and R3 address two statics, which are loaded
            // into R4 and R5 and added up in R4.
            for (int r : {1, 2, 3})
                if (!busy.contains(r))
                    indexes.push_back(r);
            std::vector<int> values = {target};
            for (size_t k = 1; k < indexes.size(); ++k) {
                const int value = FreeRegister(busy, {4, 5, 6, 0});
                // Running out of value registers shortens the sum instead of failing: the count
                // below is cut to the pairs that have both an index and a value register.
                if (value < 0)
                    break;
                values.push_back(value);
            }
            const size_t count = std::min(indexes.size(), values.size());
            for (size_t k = 0; k < count; ++k) {
                busy.insert(indexes[k]);
                Emit("LI", Reg(indexes[k]) + "," + random_.Pick(names_.statics));
            }
            for (size_t k = 0; k < count; ++k)
                Emit("LX", Reg(values[k]) + ",DP0+" + Reg(indexes[k]));
            for (size_t k = 1; k < count; ++k) {
                Emit("ADD", Reg(target) + "," + Reg(values[k]));
                // A value register is free again once it has been added; the target, at position
                // 0, stays with the caller.
                busy.erase(values[k]);
            }
            for (size_t k = 0; k < count; ++k)
                busy.erase(indexes[k]);
        } else {
            Emit("LI", Reg(index) + "," + random_.Pick(names_.statics));
            Emit("LX", Reg(target) + ",DP0+" + Reg(index));
        }
        busy.erase(index);
    }

    // A value into target, keeping the live registers.
    void Expression(int target, int depth, std::set<int> live = {}) {
        // The set is taken by value, so registers used on the way do not show in the caller's set.
        // The target is entered first because Value and Leaf rely on finding it busy.
        live.insert(target);
        Value(target, depth, live);
    }

    void Value(int target, int depth, std::set<int>& busy) {
        // Depth 2 always ends in a leaf and a lesser depth does so in 35 of 100 cases, which
        // bounds the recursion. Starting at depth 1 thus gives at most one level of operations.
        if (depth >= 2 || random_.Chance(35)) {
            Leaf(target, busy);
            return;
        }
        // The first operand is built in the target itself. If no operation can be added below for
        // lack of a register, the target still holds this complete value.
        Value(target, depth + 1, busy);
        const int form = random_.Below(10);
        if (form < 4) {
            // The second operand gets a register of its own, and the target stays busy while it is
            // worked out, so the first operand survives until the two are combined.
            const int other = FreeRegister(busy, {4, 5, 6, 0});
            if (other < 0)
                return;
            Value(other, depth + 1, busy);
            static const std::vector<std::string> operations = {"ADD", "SUB", "AND", "OR", "ADD", "SUB"};
            Emit(random_.Pick(operations), Reg(target) + "," + Reg(other));
            busy.erase(other);
        } else if (form < 8) {
            static const std::vector<std::string> immediates = {"ADI", "SBI", "ANI", "ORI", "XRI",
                                                                "SHL", "SHR", "SAR", "ADI"};
            const std::string operation = random_.Pick(immediates);
            const bool shift = operation == "SHL" || operation == "SHR" || operation == "SAR";
            // Shift counts run from 1 to 15, so each shift moves something and leaves at least one
            // bit of the word. Other constants are 0 to 255 or, less often, 256 to 4255. For a SHR
            // by 4 the mask that may follow is (1 << 12) - 1 = 4095.
            const int value = shift                ? 1 + random_.Below(15)
                              : random_.Chance(70) ? random_.Below(256)
                                                   : 256 + random_.Below(4000);
            Emit(operation, Reg(target) + "," + std::to_string(value));
            // An unsigned field taken out: the shift, then the mask of the bits it leaves.
            if (operation == "SHR" && random_.Chance(40))
                Emit("ANI", Reg(target) + "," + std::to_string((1 << (16 - value)) - 1));
        } else if (form == 8 && shiftLoops_ && !busy.contains(6) && random_.Chance(30)) {
            // A shift by a constant count, looped one bit at a time with the counter in R6 (not
            // among a call's arguments, where the call's parameter check allows no label).
            static const std::vector<std::string> shifts = {"SHL", "SHR", "SAR"};
            const std::string top = NewLabel();
            // The count starts at 1 or more because the loop tests after counting down; from 0 it
            // would be stepped past zero before the first test. R6 is not entered as busy, since
            // nothing but the shift of the target is written before the loop ends.
            Emit("LI", "R6," + std::to_string(1 + random_.Below(15)));
            Label(top);
            Emit(random_.Pick(shifts), Reg(target) + ",1");
            Emit("SBI", "R6,1");
            Emit("JNZ", top);
        } else if (form == 8) {
            Emit(random_.Chance(50) ? "NEG" : "NOT", Reg(target));
        } else if (!busy.contains(7)) {
            // A product: the other factor in R7, the product left there.
            busy.insert(7);
            // R7 is reserved before the other factor is built, so a nested expression finds it
            // busy and makes no product of its own that would overwrite it.
            const int other = FreeRegister(busy, {4, 5, 6, 0});
            if (other >= 0) {
                Value(other, depth + 1, busy);
                Emit("LW", "R7," + Reg(other));
                Emit("UMUL", Reg(target));
                Emit("LW", Reg(target) + ",R7");
                busy.erase(other);
            }
            busy.erase(7);
        }
    }

    // Where a statement's value goes.
    void Store(int source) {
        // The source is R0, R4 or R5 in the calls made here. It must not be an index register: the
        // last two branches load an address into R1, R2 or R3 without looking at the source. A
        // kind whose variable is lacking falls through to a static or an array element.
        const int kind = random_.Below(6);
        if (kind <= 1 && !wordLocals_.empty()) {
            const std::string local = Offset(random_.Pick(wordLocals_).offset);
            Emit("STXS", Reg(source) + "," + local);
            // The next statement's use of the variable, loaded from where it was just stored.
            if (random_.Chance(20))
                Emit("LXS", Reg(source) + "," + local);
        } else if (kind == 2 && !pointerParameters_.empty()) {
            const int index = source == 1 ? 2 : 1;
            Emit("LXS", Reg(index) + "," + Offset(random_.Pick(pointerParameters_).offset));
            const int element = random_.Below(8);
            Emit("STX", Reg(source) + ",DP0+" + Reg(index) + (element ? "+" + std::to_string(element) : ""));
        } else if (kind == 3 && !wordLocals_.empty()) {
            Emit("LW", "R3,BP");
            Emit("ADI", "R3," + std::to_string(random_.Pick(wordLocals_).offset));
            Emit("STX", Reg(source) + ",DP0+R3");
        } else {
            const int index = 1 + random_.Below(3);
            if (random_.Chance(50)) {
                Emit("LI", Reg(index) + "," + random_.Pick(names_.statics));
                Emit("STX", Reg(source) + ",DP0+" + Reg(index));
            } else {
                const std::string array = random_.Pick(names_.arrays);
                const int element = random_.Below(8);
                Emit("LI", Reg(index) + "," + array);
                Emit("STX", Reg(source) + ",DP0+" + Reg(index) + (element ? "+" + std::to_string(element) : ""));
            }
        }
    }

    // A 32-bit value into the pair low:high, keeping the live registers.
    void LoadLong(int low, int high, std::set<int> live = {}) {
        // Keeps the high register out of the expression that may build the low word. For the pair
        // R6:R7 it also rules out a product there, as that needs R7.
        live.insert(high);
        const int kind = random_.Below(4);
        if (kind == 0 && !longLocals_.empty()) {
            const Local& local = random_.Pick(longLocals_);
            // With the high word first, a long at BP-3 has its high word at BP-3 and its low word
            // at BP-2; with the low word first it is the other way round. StoreLong has to use the
            // same order.
            const int lowAt = local.lowFirst ? local.offset : local.offset + 1;
            const int highAt = local.lowFirst ? local.offset + 1 : local.offset;
            // Either half may be loaded first; the two loads do not depend on each other.
            if (random_.Chance(50)) {
                Emit("LXS", Reg(low) + "," + Offset(lowAt));
                Emit("LXS", Reg(high) + "," + Offset(highAt));
            } else {
                Emit("LXS", Reg(high) + "," + Offset(highAt));
                Emit("LXS", Reg(low) + "," + Offset(lowAt));
            }
        } else if (kind == 1) {
            // A long static keeps its high word first, a far pointer its low word.
            const bool far = random_.Chance(50);
            // R1 is used without asking the live set, so a caller must not keep a value there.
            Emit("LI", "R1," + random_.Pick(far ? names_.farLongs : names_.longs));
            Emit("LX", Reg(low) + ",DP0+R1" + (far ? "" : "+1"));
            Emit("LX", Reg(high) + ",DP0+R1" + (far ? "+1" : ""));
        } else if (kind == 2) {
            const uint32_t value = static_cast<uint32_t>(random_.Next());
            // In 40 of 100 cases just the low byte of each half is kept, and of the rest 30 in 100
            // become zero. 0x12345678 shaped by the mask is 0x00340078, loaded as 120 into the low
            // and 52 into the high register. Equal or small halves thus come up far more often
            // than in plain random numbers.
            const uint32_t shaped = random_.Chance(40) ? value & 0xFF00FF : random_.Chance(30) ? 0 : value;
            Emit("LI", Reg(low) + "," + std::to_string(shaped & 0xFFFF));
            Emit("LI", Reg(high) + "," + std::to_string(shaped >> 16));
        } else {
            Expression(low, 1, live);
            // An int widened to a long: the copy shifted right by 15 with its sign fills the high
            // word with the sign bit, so 0x8000 gives 0xFFFF and 0x7FFF gives 0.
            Emit("LW", Reg(high) + "," + Reg(low));
            Emit("SAR", Reg(high) + ",15");
        }
    }

    void StoreLong(int low, int high) {
        // The low word is stored first in both places, at the offset the local's word order asks
        // for. The static is addressed through R1, so the pair must not include it.
        if (!longLocals_.empty() && random_.Chance(60)) {
            const Local& local = random_.Pick(longLocals_);
            Emit("STXS", Reg(low) + "," + Offset(local.lowFirst ? local.offset : local.offset + 1));
            Emit("STXS", Reg(high) + "," + Offset(local.lowFirst ? local.offset + 1 : local.offset));
            return;
        }
        const bool far = random_.Chance(50);
        Emit("LI", "R1," + random_.Pick(far ? names_.farLongs : names_.longs));
        Emit("STX", Reg(low) + ",DP0+R1" + (far ? "" : "+1"));
        Emit("STX", Reg(high) + ",DP0+R1" + (far ? "+1" : ""));
    }

    void Call(bool registerInterface) {
        const std::vector<Callee>& callees = registerInterface ? names_.registerCallees : names_.stackCallees;
        const Callee& callee = random_.Pick(callees);
        Comment(callee.name.substr(1) + "(...)");
        // Pushes exactly as many words as the callee takes. Each argument is pushed before the
        // next is worked out, so no register has to stay live between them and all can go through
        // the same few registers.
        for (int k = callee.words - 1; k >= 0; --k) {
            const int form = random_.Below(4);
            if (form == 0) {
                Emit("XPUSHI", std::to_string(random_.Chance(50) ? random_.Below(4) : random_.Below(2000)));
            } else if (form == 1 && !wordLocals_.empty()) {
                // The address of a local.
                Emit("LW", "R4,BP");
                Emit("ADI", "R4," + std::to_string(random_.Pick(wordLocals_).offset));
                Emit("XPUSH", "R4");
            } else {
                // Half of these arguments go through R4, the others in equal parts through R0 and
                // R5.
                const int value = random_.Chance(50) ? 4 : random_.Chance(50) ? 0 : 5;
                Expression(value, 1);
                Emit("XPUSH", Reg(value));
            }
        }
        // The result is taken from R0, and in the remaining cases it is left unread.
        Emit("XCALL", callee.name);
        if (random_.Chance(60))
            Store(0);
    }

    // Writes a test that jumps to otherwise when the condition fails and falls through into the
    // body when it holds. The caller has to place the label.
    void Condition(const std::string& otherwise) {
        Expression(4, 1);
        const int form = random_.Below(5);
        if (form == 0) {
            Emit("CPI", "R4," + std::to_string(random_.Chance(50) ? 0 : random_.Below(300)));
            Emit(random_.Chance(50) ? "JZ" : "JNZ", otherwise);
        } else if (form == 1) {
            // R4 is entered as busy so that working out the second operand leaves the first one
            // intact for the compare.
            std::set<int> busy = {4, 5};
            Value(5, 1, busy);
            Emit("CMP", "R4,R5");
            static const std::vector<std::string> jumps = {"JC", "JNC", "JZ", "JNZ", "JAE", "JB"};
            const std::string jump = random_.Pick(jumps);
            if (random_.Chance(25)) {
                // The jump on the condition into the body, and an unconditional one past it.
                static const std::map<std::string, std::string> inverse = {{"JC", "JNC"}, {"JNC", "JC"}, {"JZ", "JNZ"},
                                                                           {"JNZ", "JZ"}, {"JAE", "JB"}, {"JB", "JAE"}};
                // For a JZ to L20 this gives JNZ L21, SJMP L20 and the label L21: the same outcome
                // with the sense reversed. The table needs an entry for every jump in the list
                // above, because at() throws on a missing key.
                const std::string body = NewLabel();
                Emit(inverse.at(jump), body);
                Emit("SJMP", otherwise);
                Label(body);
                return;
            }
            Emit(jump, otherwise);
        } else if (form == 2) {
            // This form names the register in the jump itself, so no compare is written before it.
            Emit(random_.Chance(50) ? "JRZ" : "JRNZ", "R4," + otherwise);
        } else if (form == 3 && random_.Chance(50)) {
            // A char in a byte register.
            const std::string byte = random_.Chance(50) ? "R4L" : "R4H";
            Emit("CPI", byte + "," + std::to_string(random_.Chance(50) ? 0 : random_.Below(200)));
            Emit(random_.Chance(50) ? "JZ" : "JNZ", otherwise);
        } else if (form == 3) {
            // Tests one bit of the low byte, with a mask from 1 to 128.
            Emit("TSTI", "R4," + std::to_string(1 << random_.Below(8)));
            Emit(random_.Chance(50) ? "JZ" : "JNZ", otherwise);
        } else {
            // Adding 0 leaves R4 as it is; the line is there for the flags the next jump reads.
            Emit("ADI", "R4,0");
            Emit(random_.Chance(50) ? "JZ" : "JNZ", otherwise);
        }
    }

    // "if (x < y)" or "if (x <= y)" of signed ints, x in R4 or in R5, jumping to otherwise when it
    // fails: equality first, then operands of different signs by their signs, then the unsigned
    // order; or the sign test first, with the equality of "<=" settled after it.
    void SignedLess(const std::string& otherwise, bool orEqual) {
        Expression(4, 1);
        std::set<int> busy = {4, 5};
        Value(5, 1, busy);
        // Changes just which register plays x and which y; the operands have been worked out by
        // now.
        const bool swapped = random_.Chance(30);
        const std::string x = swapped ? "R5" : "R4";
        const std::string y = swapped ? "R4" : "R5";
        const bool equalityFirst = random_.Chance(70);
        const std::string negative = NewLabel();
        const std::string same = NewLabel();
        const std::string holds = NewLabel();
        if (equalityFirst) {
            Emit("CMP", x + "," + y);
            // Equal operands are settled here: they satisfy "<=" and fail "<".
            Emit("JZ", orEqual ? holds : otherwise);
        }
        // For x = -1 and y = 2, the first JS goes to the negative label and JNS then jumps to
        // holds. For x = 2 and y = -1, the second JS jumps to otherwise. Operands of like sign
        // meet at the same label.
        Emit("CPI", x + ",0");
        Emit("JS", negative);
        Emit("CPI", y + ",0");
        Emit("JS", otherwise);
        Emit("SJMP", same);
        Label(negative);
        Emit("CPI", y + ",0");
        Emit("JNS", holds);
        Label(same);
        // With like signs the unsigned order is the signed one: -5 and -3 compare as 65531 and
        // 65533, so -5 is less. When equality was not settled first, the JZ for "<=" has to stand
        // before the JAE, which equal operands would also take. For "<" that JAE is what rejects
        // them.
        Emit("CMP", x + "," + y);
        if (!equalityFirst && orEqual)
            Emit("JZ", holds);
        Emit("JAE", otherwise);
        Label(holds);
    }

    // "do ... while (--n)" with the counter in a register the body leaves alone: an int, or a char
    // in a byte register (decremented by an ADI of -1, which has a byte form where SBI has none).
    void CountDown() {
        Comment("do ... while (--n)");
        const bool byte = random_.Chance(40);
        const std::string counter = byte ? "R6L" : "R6";
        // One to four rounds. The body uses R1 and R4 alone, which leaves the counter in R6
        // intact; a change to the body has to keep it so.
        Emit("LI", counter + "," + std::to_string(1 + random_.Below(4)));
        const std::string top = byte ? JoinLabel() : NewLabel();
        Label(top);
        const std::string array = random_.Pick(names_.arrays);
        const std::string element = std::to_string(random_.Below(8));
        Emit("LI", "R1," + array);
        Emit("LX", "R4,DP0+R1+" + element);
        Emit("ADI", "R4," + std::to_string(1 + random_.Below(300)));
        Emit("STX", "R4,DP0+R1+" + element);
        // The JNZ below tests the flags of this decrement directly, or, half the time, those of a
        // compare with 0 put in between.
        Emit(byte ? "ADI" : "SBI", counter + (byte ? ",-1" : ",1"));
        if (random_.Chance(50))
            Emit("CPI", counter + ",0");
        // Nothing that changes the flags may be written between the decrement or compare and this
        // jump.
        Emit("JNZ", top);
    }

    // "x = k + _rdt0()" and the like: an intrinsic's value in arithmetic, the intrinsic called
    // first as the compiler calls it, its value taken from R0.
    void IntrinsicSum() {
        // These names have to agree with the EXTRN lines GenerateCompilerOutput writes.
        static const std::vector<std::string> intrinsics = {"__rdt0", "__rdt1", "__rdtr0", "__rdtr1"};
        const std::string intrinsic = random_.Pick(intrinsics);
        Comment("x = k + " + intrinsic.substr(1) + "()");
        Emit("XCALL", intrinsic);
        const int target = random_.Chance(50) ? 4 : 5;
        // R0 is passed as live, so the expression works around the intrinsic's value, which is
        // read only after it.
        Expression(target, 1, {0});
        if (random_.Chance(50)) {
            Emit("ADD", Reg(target) + ",R0");
        } else {
            // Through a char: the low bytes added, the sum sign-extended.
            Emit("LW", "R6,R0");
            Emit("ADB", Reg(target) + "L,R6L");
            Emit("LWBS", Reg(target) + "," + Reg(target) + "L");
        }
        Store(target);
    }

    // Writes one statement of a random kind. Values pass from one statement to the next through
    // memory, so a kind can be added or reordered without regard to what registers the one before
    // it left.
    void Statement(int depth) {
        // Inside a block only kinds 0 to 5 are drawn. Branches, loops and switches therefore do
        // not nest, and the recursion through Block ends after one level.
        const int kind = random_.Below(depth >= 1 ? 6 : 12);
        if (kind <= 1) {
            Comment("x = expression");
            const int target = random_.Chance(70) ? 4 : random_.Chance(50) ? 5 : 0;
            // The flag admits looped shifts for this one expression. It has to be cleared again
            // before the division's arguments are pushed, since no label may come among them.
            shiftLoops_ = true;
            Expression(target, 0);
            shiftLoops_ = false;
            // Divided by a power of two through the library's division routine, which returns the
            // quotient in R0 and keeps no register.
            if (random_.Chance(15)) {
                // The divisor is a power of two from 2 to 256, pushed before the dividend. The
                // quotient is copied back so that Store finds it in the target, whichever register
                // that is.
                Emit("XPUSHI", std::to_string(2 << random_.Below(8)));
                Emit("XPUSH", Reg(target));
                Emit("XCALL", "__DIV16");
                if (target != 0)
                    Emit("LW", Reg(target) + ",R0");
            }
            Store(target);
        } else if (kind == 2) {
            Call(false);
        } else if (kind == 3) {
            Call(true);
        } else if (kind == 4) {
            Comment("long arithmetic");
            LoadLong(4, 5);
            const int operation = random_.Below(3);
            if (operation == 0) {
                // The first long stays live in R4 and R5 while the second is loaded into R6 and
                // R7.
                LoadLong(6, 7, {4, 5});
                Emit("ADD", "R4,R6");
                // The carry of the low words goes into the high word before the high words are
                // added, as that addition sets the carry anew. The third operation, 2, writes
                // nothing between load and store and so copies a long.
                Emit("ADC", "R5");
                Emit("ADD", "R5,R7");
            } else if (operation == 1 && random_.Chance(50)) {
                Emit("NOT", "R5");
                Emit("NEG", "R4");
                Emit("ADC", "R5");
            } else if (operation == 1) {
                // The compiler's negate: the complement plus one, carried into the high word.
                Emit("NOT", "R4");
                Emit("NOT", "R5");
                Emit("ADI", "R4,1");
                // The carry is set only when the low word was 0. For 0x00010000 the low word
                // becomes 0xFFFF + 1 = 0 with a carry, and the high word 0xFFFE + 1 = 0xFFFF,
                // which together make -65536.
                Emit("ADC", "R5");
            }
            StoreLong(4, 5);
        } else if (kind == 5) {
            Comment("x = a[0] + b[0] + c[0]");
            std::set<int> busy = {4};
            // The three addresses are loaded before any is used, so R1, R2 and R3 are live
            // together. The picks are independent and may name the same static more than once.
            std::vector<int> indexes = {1, 2, 3};
            for (int r : indexes)
                Emit("LI", Reg(r) + "," + random_.Pick(names_.statics));
            Emit("LX", "R4,DP0+R1");
            Emit("LX", "R5,DP0+R2");
            Emit("LX", "R6,DP0+R3");
            Emit("ADD", "R4,R5");
            Emit("ADD", "R4,R6");
            Store(4);
        } else if (kind <= 7) {
            // The label is made before the condition, which jumps to it, and placed after the
            // block, or between the two blocks when there is an else part.
            const std::string otherwise = JoinLabel();
            if (random_.Chance(25)) {
                const bool orEqual = random_.Chance(50);
                // The C text need not say what the code does: a negated or rewritten condition,
                // both operators in one statement, or none at all.
                static const std::vector<std::string> asWritten = {"if (x < y)",           "if (x <= y)",
                                                                   "if (!(y < x))",        "if (!(y <= x))",
                                                                   "if (x < y && a <= b)", "if (below(x, y))"};
                Comment(random_.Chance(50) ? std::string("if (x ") + (orEqual ? "<=" : "<") + " y)"
                                           : random_.Pick(asWritten));
                SignedLess(otherwise, orEqual);
            } else {
                Comment("if (condition)");
                Condition(otherwise);
            }
            Block(depth + 1);
            if (random_.Chance(50)) {
                const std::string end = JoinLabel();
                // Takes the first block past the else part, which would otherwise run as well.
                Emit("SJMP", end);
                Label(otherwise);
                Block(depth + 1);
                Label(end);
            } else {
                Label(otherwise);
            }
        } else if (kind == 10) {
            CountDown();
        } else if (kind == 11) {
            IntrinsicSum();
        } else if (kind == 8 && !wordLocals_.empty()) {
            Comment("for (i = 0; i < n; i++)");
            // The counter lives in one of the function's word locals and is reloaded from the
            // frame after the body, so it survives whatever the body does to registers.
            const int counter = random_.Pick(wordLocals_).offset;
            // The test stands at the end, so the body runs 1 to 4 times. With 3 rounds the counter
            // is compared as 1, 2 and 3, and the last compare leaves the loop. As it rises by one,
            // "not equal" and "below" end at the same round.
            const int rounds = 1 + random_.Below(4);
            Emit("LI", "R4,0");
            Emit("STXS", "R4," + Offset(counter));
            const std::string top = NewLabel();
            Label(top);
            Block(depth + 1, counter);
            Emit("LXS", "R4," + Offset(counter));
            Emit("ADI", "R4,1");
            Emit("STXS", "R4," + Offset(counter));
            Emit("CPI", "R4," + std::to_string(rounds));
            Emit(random_.Chance(50) ? "JNZ" : "JB", top);
        } else {
            Comment("switch (x & 3)");
            const int selector = random_.Chance(50) ? 4 : 1;
            Expression(selector, 1);
            // Limits the selector to 0 to 3, matching the four words of the table.
            Emit("ANI", Reg(selector) + ",3");
            // Has to differ from the selector, as it receives the table's address before the
            // selector is added: R2 beside R1, or any index register beside R4.
            const int jumpRegister = selector == 1 ? 2 : 1 + random_.Below(3);
            const std::string table = NewLabel();
            Emit("LI", Reg(jumpRegister) + "," + table);
            Emit("ADD", Reg(jumpRegister) + "," + Reg(selector));
            // The case's address replaces the table address in the same register. The table is
            // read through DP1, unlike the data reads, which go through DP0.
            Emit("LX", Reg(jumpRegister) + ",DP1+" + Reg(jumpRegister));
            Emit("RJMP", Reg(jumpRegister));
            const std::string end = NewLabel();
            std::vector<std::string> cases;
            const int distinct = 2 + random_.Below(3);
            for (int k = 0; k < distinct; ++k) {
                cases.push_back(NewLabel());
                Label(cases.back());
                Block(depth + 1);
                // Every case but the last jumps to the end; the last one does so half the time and
                // otherwise runs straight into the end label.
                if (k + 1 < distinct || random_.Chance(50))
                    Emit("SJMP", end);
            }
            Label(end);
            tables_.push_back(table + "\tDW\t" + cases[0]);
            // There are always four entries; with fewer cases the last is repeated. Two cases fill
            // the table as first, second, second, second, so selectors 2 and 3 also land on a
            // label.
            for (int k = 1; k < 4; ++k)
                tables_.push_back("\tDW\t" + cases[static_cast<size_t>(std::min(k, distinct - 1))]);
        }
    }

    // One to three statements; a loop's counter is kept out of them.
    void Block(int depth, int counter = 0) {
        std::vector<Local> saved = wordLocals_;
        // Taking the counter off the list keeps the body from storing to it, by name or through
        // its address, which could keep the loop from ending. Offsets of locals are negative, so 0
        // can stand for no counter.
        if (counter != 0)
            std::erase_if(wordLocals_, [counter](const Local& local) { return local.offset == counter; });
        // Below(2) gives 0 or 1, so a block has one or two statements.
        const int count = 1 + random_.Below(2);
        for (int k = 0; k < count; ++k)
            Statement(depth);
        // The counter becomes an ordinary local again for the statements after the loop.
        wordLocals_ = saved;
    }

    Random& random_;
    const FileNames& names_;
    int& label_;
    std::vector<std::string>& text_;
    // DW lines waiting for the end of the function, where Write appends them.
    std::vector<std::string> tables_;
    int line_ = 0;
    // A value may be shifted in a loop: the statement is an assignment.
    bool shiftLoops_ = false;
    int parameters_ = 0;
    int frameWords_ = 0;
    std::vector<int> wordParameters_;
    std::vector<Parameter> pointerParameters_;
    // Can be empty, when all locals are two words long or the only word is a loop's counter, so it
    // is tested before each pick.
    std::vector<Local> wordLocals_;
    std::vector<Local> longLocals_;
};

// The names are the same for every seed; only the argument counts of the three stack callees, 0 to
// 3 words, are drawn. The draws come before those of the functions.
FileNames MakeNames(Random& random) {
    FileNames names;
    for (int k = 0; k < 4; ++k)
        names.statics.push_back("_s" + std::to_string(k));
    for (int k = 0; k < 3; ++k)
        names.arrays.push_back("_a" + std::to_string(k));
    for (int k = 0; k < 2; ++k) {
        names.longs.push_back("_l" + std::to_string(k));
        names.farLongs.push_back("_fp" + std::to_string(k));
    }
    for (int k = 0; k < 3; ++k)
        names.stackCallees.push_back({"_g" + std::to_string(k), random.Below(4)});
    // These counts are fixed because they follow from the interface strings in
    // GenerateCompilerOutput: two, one and three parameter registers.
    names.registerCallees.push_back({"_h0", 2});
    names.registerCallees.push_back({"_h1", 1});
    names.registerCallees.push_back({"_h2", 3});
    return names;
}

} // namespace

// Builds one assembler file from a seed: declarations, one or two functions, then the storage for
// the statics they use. Beside the text it returns what a run of it needs to know: the callees'
// argument words, the register interfaces and the buffers behind pointer parameters. One generator
// feeds all choices in turn, so a file can be made again from its seed.
GeneratedFile GenerateCompilerOutput(uint64_t seed) {
    Random random(seed);
    const FileNames names = MakeNames(random);
    GeneratedFile file;
    // Register interfaces as an assembler function declares them: parameter registers, then the
    // registers it keeps.
    const std::array<std::string, 3> interfaces = {"_h0$R0R1$R2R3R4R5R6R7", "_h1$R4$R1R2R3", "_h2$R0R4R5$R1R2R3R6R7"};
    // Matched by position, so the order of the strings has to be that of the register callees in
    // MakeNames.
    for (size_t k = 0; k < names.registerCallees.size(); ++k)
        file.registerCallees[names.registerCallees[k].name] = interfaces[k];
    for (const Callee& callee : names.stackCallees)
        file.calleeWords[callee.name] = callee.words;
    const int functions = 1 + random.Below(2);
    std::vector<std::string>& text = file.text;
    for (int k = 0; k < functions; ++k)
        text.push_back("\tPUBLIC\t_f" + std::to_string(k));
    for (const std::vector<Callee>* callees : {&names.stackCallees, &names.registerCallees})
        for (const Callee& callee : *callees)
            text.push_back("\tEXTRN\t" + callee.name);
    text.push_back("\tEXTRN\t__DIV16");
    for (const char* intrinsic : {"__rdt0", "__rdt1", "__rdtr0", "__rdtr1"})
        text.push_back(std::string("\tEXTRN\t") + intrinsic);
    // Declared outside the loop so that numbering runs on from one function to the next and labels
    // do not clash within the file; the first one made is number 11.
    int label = 10;
    for (int k = 0; k < functions; ++k) {
        const std::string name = "_f" + std::to_string(k);
        FunctionWriter writer(random, names, label, text);
        // Indexing creates the entry, so a function without pointer parameters is listed too, with
        // an empty map.
        writer.Write(name, file.pointerParameters[name]);
    }
    text.push_back("\t.area\tbss");
    // A static takes one word, a long or a far pointer two. The arrays below get eight, which
    // covers the elements 0 to 7 the writer addresses; a larger element there needs more storage
    // here.
    for (const std::vector<std::string>* group : {&names.statics, &names.longs, &names.farLongs})
        for (const std::string& name : *group)
            text.push_back(name + "\tDS\t" + std::to_string(group == &names.statics ? 1 : 2));
    for (const std::string& name : names.arrays)
        text.push_back(name + "\tDS\t8");
    return file;
}

} // namespace qor::test
