// Register tracking on its own: operand texts evaluate through a table of names, the
// instructions come from the chip's keyword tables, so no assembler is built.
#include "asm/kyv/front/KyvRegisterTracking.h"

#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KeywordTrie.h"
#include "asm/kyv/front/KyvDirectiveTable.h"
#include "asm/kyv/front/KyvOperandValues.h"
#include "asm/kyv/front/KyvPreprocess.h"
#include "common/ChipClasses.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qor {
namespace {

// Statement texts are the source's own here; a name of the table or a decimal number evaluates.
class TableValues : public KyvOperandValues {
public:
    void Scan(std::string& out, std::string_view source) override { out.assign(source); }
    // Looks in the name table first, then accepts a decimal number with at most one leading sign.
    // Other texts, such as "BP" or "R0++", return false and leave value as it was, though kind has
    // already been set to 1.
    bool Evaluate(const KyvSourceLocation&, std::string_view text, int32_t& value, uint32_t& kind) override {
        kind = 1;
        const auto known = names.find(std::string(text));
        if (known != names.end()) {
            value = known->second;
            return true;
        }
        // The sign is dropped for the digit check only. A lone "+" leaves no digits and is refused
        // here, because std::stoi would throw on it.
        const std::string digits(text.substr(text.starts_with("+") || text.starts_with("-") ? 1 : 0));
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        value = std::stoi(std::string(text));
        return true;
    }
    std::map<std::string, int32_t> names{{"R0", 0}, {"R1", 1}, {"R2", 2}, {"R3", 3}, {"R4", 4}, {"R7", 7}};
};

// The tracking member comes last because members are built in the order of declaration and its
// initialiser names the three before it.
struct TrackingBench {
    TrackingBench() {
        keywords.LoadDirectives(Asm16DirectiveTable());
        keywords.LoadInstructions(FindChipClass("QORB620")->classMask | 0x1000, Asm16InstructionTable());
        options.registerTracking = true;
        // Has to follow the option, since the outcome depends on it: with tracking on no register
        // is left "?", with tracking off all of them are.
        tracking.InvalidateRegisters();
    }
    PreprocessStatement Statement(const char* operation, const char* operand1, const char* operand2 = "") {
        PreprocessStatement statement;
        statement.operation = operation;
        statement.operands[0] = operand1;
        statement.operands[1] = operand2;
        return statement;
    }

    TableValues values;
    KeywordTrie keywords;
    Asm16Options options;
    KyvRegisterTracking tracking{values, keywords, options};
};

TEST(KyvRegisterTracking, TheBaseRegisterNearestBelowTheFrameAddressWithinSixteen) {
    struct Case {
        const char* r1;
        const char* r2;
        const char* r3;
        const char* frameAddress;
        int reg; // -1: none
        int32_t delta;
    };
    // With R2 at BP16 and R3 at BP, BP+20 is 4 above R2 and 20 above R3, so R2 wins with delta 4.
    // BP-10 lies below both and goes to R3 with -10. A distance of 15 is still reached, 20 is not.
    // A name that cannot be resolved, in the address or in the register's content, gives no match.
    const Case cases[] = {
        {"", "", "BP", "BP+20", -1, 0},        {"", "BP16", "BP", "BP+20", 2, 4}, {"", "BP16", "BP", "BP-10", 3, -10},
        {"BP+7", "", "", "BP+7", 1, 0},        {"", "", "BP", "BP+15", 3, 15},    {"", "", "BP", "BP+UNKNOWN", -1, 0},
        {"BP+UNKNOWN", "", "", "BP+2", -1, 0}, {"", "", "BP", "BP", 3, 0},
    };
    for (const Case& c : cases) {
        TrackingBench bench;
        bench.tracking.Table().Set(1, c.r1, true);
        bench.tracking.Table().Set(2, c.r2, true);
        bench.tracking.Table().Set(3, c.r3, true);
        int32_t delta = 0;
        EXPECT_EQ(bench.tracking.FindBaseRegister(KyvSourceLocation{}, c.frameAddress, delta), c.reg) << c.frameAddress;
        // Where no register is expected, the table's delta of 0 is only a filler and is not
        // compared.
        if (c.reg >= 0) {
            EXPECT_EQ(delta, c.delta) << c.frameAddress;
        }
    }
}

TEST(KyvRegisterTracking, AStatementMakesTheRegistersItWritesUnknown) {
    struct Case {
        const char* operation;
        const char* operand1;
        const char* operand2;
        const char* unknown; // registers left "?", as digits
    };
    // LW and ADD lose their first operand, STW its second, and RDSP loses 5 and 6 without naming
    // them. STBI, and LW with R0++ as its source, cost all eight registers. An operation missing
    // from the keyword tables changes nothing.
    const Case cases[] = {
        {"LW", "R2", "X", "2"},           {"STW", "R1", "R4", "4"},         {"ADD", "R3", "BP", "3"},
        {"STBI", "R1", "R0", "01234567"}, {"LW", "R1", "R0++", "01234567"}, {"RDSP", "", "", "56"},
        {"NOSUCH", "R1", "", ""},
    };
    for (const Case& c : cases) {
        TrackingBench bench;
        bench.tracking.TrackClobbers(KyvSourceLocation{}, bench.Statement(c.operation, c.operand1, c.operand2));
        std::string unknown;
        for (int r = 0; r < RegisterTable::Count; ++r)
            if (bench.tracking.Table().content[static_cast<size_t>(r)] == "?")
                unknown += static_cast<char>('0' + r);
        EXPECT_EQ(unknown, c.unknown) << c.operation << " " << c.operand1 << "," << c.operand2;
    }
}

TEST(KyvRegisterTracking, SwitchedOffEveryRegisterIsReliedOnAndNoSearchFindsOne) {
    TrackingBench bench;
    bench.options.registerTracking = false;
    // The bench has already invalidated once with tracking on, so this must run again for the
    // option to show in the table.
    bench.tracking.InvalidateRegisters();
    for (int r = 0; r < RegisterTable::Count; ++r)
        EXPECT_EQ(bench.tracking.Table().content[static_cast<size_t>(r)], "?");
    // With tracking on, this content would make R3 the base for BP+2, and the LW below would turn
    // it into "?".
    bench.tracking.Table().Set(3, "BP", true);
    int32_t delta = 0;
    EXPECT_EQ(bench.tracking.FindBaseRegister(KyvSourceLocation{}, "BP+2", delta), -1);
    EXPECT_EQ(bench.tracking.FindFreeRegister(), -1);
    bench.tracking.TrackClobbers(KyvSourceLocation{}, bench.Statement("LW", "R3", "X"));
    EXPECT_EQ(bench.tracking.Table().content[3], "BP") << "nothing is tracked";
}

} // namespace
} // namespace qor
