/*
 * Builds synthetic assembler text from a seed, line by line, as input for the optimiser benchmark.
 * Each entry point makes a fresh Writer, which appends the declarations, one function per name,
 * then the jump tables and the statics. Statement picks a random kind and calls itself for nested
 * bodies, with Value and Store supplying the loads and stores. Every choice comes from one
 * generator, so adding or moving a single draw changes the text after it and any digest taken of
 * it.
 */
#include "bench/bench_optimiser/LargeFunction.h"

namespace qor::bench {

namespace {

constexpr int kLocals = 6;
constexpr int kStatics = 8;
// Functions shorter than this many lines are small.
constexpr int kSmallFunctionLimit = 100;

// Unsigned arithmetic wraps by definition, and no standard library distribution, whose results may
// differ between implementations, takes part: a seed gives the same sequence everywhere.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed * 0x2545F4914F6CDD1Dull + 0x9E3779B97F4A7C15ull) {}
    // count must be positive: zero would divide by zero, and a negative one would become a huge
    // unsigned divisor. The result runs from 0 to count - 1.
    int Below(int count) {
        state_ += 0x9E3779B97F4A7C15ull;
        uint64_t value = state_;
        value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
        value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
        value ^= value >> 31;
        return static_cast<int>(value % static_cast<uint64_t>(count));
    }

private:
    uint64_t state_;
};

class Writer {
public:
    explicit Writer(uint64_t seed) : random_(seed) {}

    // One function of about each size, named by names.
    std::vector<std::string> Write(const std::vector<std::string>& names, const std::vector<int>& sizes) {
        for (const std::string& name : names)
            text_.push_back("\tPUBLIC\t" + name);
        text_.insert(text_.end(), {"\tEXTRN\t_g0", "\tEXTRN\t_g1", "\t.area\ttext", "\t.dbfile\tmachine.c"});
        // sizes is read at the same index as names, so it needs at least as many entries.
        for (size_t f = 0; f < names.size(); ++f)
            Function(names[f], sizes[f]);
        // The table rows wait in tables_ until every function is out, because they belong to
        // another area than the case bodies written alongside them.
        text_.push_back("\t.area\tconst");
        text_.insert(text_.end(), tables_.begin(), tables_.end());
        text_.push_back("\t.area\tbss");
        for (int k = 0; k < kStatics; ++k)
            text_.push_back("_s" + std::to_string(k) + "\tDS\t1");
        return text_;
    }

private:
    // A small function takes its statements one level down: ifs, calls, loads and stores, but no
    // loops or switches, which would make it large.
    void Function(const std::string& name, int lines) {
        // The first character is dropped for the plain name, so "_machine" is announced as
        // "machine"; names must not be empty.
        text_.insert(text_.end(), {"\t.dbfunc e " + name.substr(1) + " " + name + " fI", name, "; int p0 -> BP+2"});
        for (int k = 1; k <= kLocals; ++k)
            text_.push_back("; int v" + std::to_string(k) + " -> BP-" + std::to_string(k));
        Line();
        Emit("SXSP", std::to_string(kLocals));
        const size_t start = text_.size();
        // The 4 counts the closing lines below (.dbline, LXS, XRET, .dbend). With lines at 14,
        // statements are added while fewer than 10 lines stand after start; the last one is never
        // cut, so a function can run over.
        while (text_.size() - start + 4 < static_cast<size_t>(lines))
            Statement(lines < kSmallFunctionLimit ? 1 : 0);
        Line();
        Emit("LXS", "R0," + Local());
        Emit("XRET");
        text_.push_back("\t.dbend");
    }

    void Emit(const std::string& mnemonic, const std::string& operands = {}) {
        text_.push_back("\t" + mnemonic + (operands.empty() ? "" : "\t" + operands));
    }
    void Line() { text_.push_back("\t.dbline\t" + std::to_string(++cLine_)); }
    std::string NewLabel() { return "L" + std::to_string(++label_); }
    std::string Local() { return "BP-" + std::to_string(1 + random_.Below(kLocals)); }
    std::string Static() { return "_s" + std::to_string(random_.Below(kStatics)); }
    std::string Small() { return std::to_string(random_.Below(200)); }

    // A value into R4: a local, a static through an index register, or a sum of both.
    void Value() {
        const int kind = random_.Below(3);
        if (kind == 0) {
            Emit("LXS", "R4," + Local());
        } else {
            const std::string index = "R" + std::to_string(1 + random_.Below(3));
            Emit("LI", index + "," + Static());
            Emit("LX", "R4,DP0+" + index);
        }
        if (kind == 2) {
            Emit("LXS", "R5," + Local());
            Emit("ADD", "R4,R5");
        } else if (random_.Below(2) == 0) {
            Emit("ADI", "R4," + Small());
        }
    }

    void Store() {
        if (random_.Below(2) == 0) {
            Emit("STXS", "R4," + Local());
        } else {
            const std::string index = "R" + std::to_string(1 + random_.Below(3));
            Emit("LI", index + "," + Static());
            Emit("STX", "R4,DP0+" + index);
        }
    }

    void Statement(int depth) {
        // The range bounds the recursion: depth 0 may draw all seven kinds, depth 1 only up to
        // if-else, and depth 2 just the straight-line ones, so nesting ends there.
        const int kind = random_.Below(depth >= 2 ? 3 : depth == 1 ? 5 : 7);
        Line();
        if (kind <= 1) {
            Value();
            Store();
        } else if (kind == 2) {
            Emit("LXS", "R4," + Local());
            Emit("XPUSH", "R4");
            Emit("XPUSHI", Small());
            Emit("XCALL", random_.Below(2) == 0 ? "_g0" : "_g1");
            Emit("STXS", "R0," + Local());
        } else if (kind == 3 || kind == 4) {
            const std::string otherwise = NewLabel();
            Value();
            Emit("CPI", "R4," + Small());
            static const char* const jumps[] = {"JZ", "JNZ", "JC", "JNC"};
            Emit(jumps[random_.Below(4)], otherwise);
            Statement(depth + 1);
            if (kind == 4) {
                const std::string end = NewLabel();
                Emit("SJMP", end);
                text_.push_back(otherwise);
                Statement(depth + 1);
                text_.push_back(end);
            } else {
                text_.push_back(otherwise);
            }
        } else if (kind == 5) {
            // Runs 2 to 6 times. R6 holds the count because Value and Store write only R1 to R5.
            Emit("LI", "R6," + std::to_string(2 + random_.Below(5)));
            const std::string top = NewLabel();
            text_.push_back(top);
            Value();
            Store();
            Emit("SBI", "R6,1");
            Emit("JNZ", top);
        } else {
            Value();
            // Keeps the index within 0 to 3, matching the four table rows written below.
            Emit("ANI", "R4,3");
            const std::string table = NewLabel();
            Emit("LI", "R1," + table);
            Emit("ADD", "R1,R4");
            Emit("LX", "R1,DP1+R1");
            Emit("RJMP", "R1");
            const std::string end = NewLabel();
            for (int k = 0; k < 4; ++k) {
                const std::string label = NewLabel();
                // Only the first row carries the table's label. The four rows stay adjacent
                // because the nested statements, at depth 1 or deeper, cannot draw another switch.
                tables_.push_back((k ? "" : table) + "\tDW\t" + label);
                text_.push_back(label);
                Statement(depth + 1);
                Statement(depth + 1);
                Emit("SJMP", end);
            }
            text_.push_back(end);
        }
    }

    Random random_;
    std::vector<std::string> text_;
    std::vector<std::string> tables_;
    int label_ = 0;
    int cLine_ = 0;
};

} // namespace

std::vector<std::string> MakeLargeFunction(int lines, uint64_t seed) {
    return Writer(seed).Write({"_machine"}, {lines});
}

std::vector<std::string> MakeSmallFunctions(int functions, int lines, uint64_t seed) {
    std::vector<std::string> names;
    for (int f = 0; f < functions; ++f)
        names.push_back("_f" + std::to_string(f));
    // Every function gets the same length; under kSmallFunctionLimit, none has loops or switches.
    return Writer(seed).Write(names, std::vector<int>(static_cast<size_t>(functions), lines));
}

} // namespace qor::bench
