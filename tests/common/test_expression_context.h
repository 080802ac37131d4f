// A parse context with its buffers for the formula-language tests: names compare ignoring
// case, every error text is collected.
#pragma once
#include "common/Expression.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace qor::test {

// The context holds raw pointers into the vectors and the error list of this object. A copy would
// still point into the original, so keep one object in place and pass it by reference.
class FormulaContext {
public:
    explicit FormulaContext(std::vector<const char*> predefined = {"X"}, int nameCapacity = 1, int rootCapacity = 8,
                            int codeSize = 1000, int constantCapacity = 50)
        : code(static_cast<std::size_t>(codeSize)), constants(static_cast<std::size_t>(constantCapacity)),
          names(predefined), roots(static_cast<std::size_t>(rootCapacity)) {
        // There is a slot for every predefined name even if the capacity is smaller; the slots
        // beyond them start as null pointers.
        names.resize(static_cast<std::size_t>(nameCapacity) > names.size() ? static_cast<std::size_t>(nameCapacity)
                                                                           : names.size());
        holder.errors = &errors;
        ExContext& c = holder.context;
        c.code = code.data();
        c.codeSize = codeSize;
        c.constants = constants.data();
        c.constantCapacity = constantCapacity;
        c.errorCallback = &Collect;
        c.names = names.data();
        c.compareNames = &CompareIgnoringCase;
        c.nameCapacity = nameCapacity;
        c.nameCount = static_cast<int>(predefined.size());
        c.roots = roots.data();
        c.rootCapacity = rootCapacity;
    }

    // The formula is copied into a member first because the context keeps only a pointer to its
    // characters. Errors of an earlier parse are dropped, and only the result 1 counts as success.
    bool Parse(const std::string& formula) {
        text = formula;
        errors.clear();
        holder.context.source = text.c_str();
        return ExParse(&holder.context) == 1;
    }

    ExContext& Context() { return holder.context; }
    // The finished block starts at codeFree and not at the front of the buffer, so it is valid
    // only after a successful parse and until the next one.
    const unsigned char* Block() const { return code.data() + holder.context.codeFree; }
    int BlockSize() const { return holder.context.codeUsed; }
    // The root follows 8 bytes of header and 8 bytes for each constant: with two constants it is
    // at offset 24.
    const unsigned char* Root() const { return Block() + 8 + 8 * holder.context.constantCount; }

    double EvaluateTree(std::vector<double>& variables) const {
        return ExEvaluate(Block(), BlockSize(), variables.data(), static_cast<int>(variables.size()));
    }

    // The flat form of the compiled block, or an empty vector when flattening failed.
    std::vector<unsigned char> Flat() const {
        std::vector<unsigned char> out(1 << 18);
        int length = ExFlatten(Block(), BlockSize(), out.data(), static_cast<int>(out.size()));
        out.resize(static_cast<std::size_t>(length));
        return out;
    }

    std::vector<std::string> errors;

private:
    // The context must stay the first member, because Collect turns the pointer to it back into a
    // pointer to the Holder.
    struct Holder {
        ExContext context{};
        std::vector<std::string>* errors = nullptr;
    };

    static void Collect(ExContext* context, const char* message) {
        reinterpret_cast<Holder*>(context)->errors->push_back(message);
    }

    // Only the letters a to z are folded. The closing zero takes part in the comparison, so "AB"
    // against "abc" compares 0 with 'C' and gives -1.
    static int CompareIgnoringCase(const char* name, const char* text) {
        for (;; ++name, ++text) {
            char a = (*name >= 'a' && *name <= 'z') ? static_cast<char>(*name - 32) : *name;
            char b = (*text >= 'a' && *text <= 'z') ? static_cast<char>(*text - 32) : *text;
            if (a != b)
                return a < b ? -1 : 1;
            if (a == 0)
                return 0;
        }
    }

    std::vector<unsigned char> code;
    std::vector<double> constants;
    std::vector<const char*> names;
    std::vector<const unsigned char*> roots;
    std::string text;
    Holder holder;
};

// Compares the bits, so 0.0 and -0.0 differ, while two NaNs are the same whatever their bits.
inline bool SameValue(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace qor::test
