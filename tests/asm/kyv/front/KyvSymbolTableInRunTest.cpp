// The Kyv symbol table as a run leaves it once its source is read: the chip's predefined names
// and '$' entered, the name checks reported against the source's line, the case rule of a
// relocatable source, EQU texts evaluated at their first use, and '$' references.
#include "support/KyvFrontParts.h"

#include "asm/kyv/front/KyvInstruction.h"
#include "common/UnknownValue.h"

#include <gtest/gtest.h>

#include <string>

namespace qor::test {
namespace {

// The front parts after a run of a source of one END line, for the generic chip: the
// predefined names and '$' (at 0, as pass 2 starts it) entered, pass 2 over. A relocatable
// source (".s") keeps the case of its names.
struct SymbolRun {
    explicit SymbolRun(const std::string& sourceName) {
        front.options.sourceFolder = "/work/src/";
        front.options.sourceFileName = sourceName;
        front.options.outputFolder = front.environment.outputFolder;
        front.switches.relocatable = sourceName.ends_with(".s");
        front.switches.keepCase = front.switches.relocatable;
        front.lines.AddLine("\tEND").SetFile(front.options.sourceFolder + sourceName, 1);
        symbols.Clear();
        symbols.DefinePredefined();
        symbols.EnterDollar().value = AsmValue::FromInt(0);
        front.position.passIndex = 1;
    }

    KyvFrontParts front;
    KyvSymbolTable& symbols = front.symbols;
};

TEST(Asm16Symbols, ValidateNewSymbol) {
    static const Asm16Instruction add[] = {{0x1000, 0x20, "ADD", 0, 1, 0, {}}};
    struct Case {
        const char* name;
        const char* message;         // null: valid
        const char* shown = nullptr; // the name as the message shows it, when decoded
    } cases[] = {
        {"a:b", ": Invalid symbol syntax[1]"},
        {"ADD", ": reserved keyword"},
        {"add", ": reserved keyword"},
        {"XDATA", ": reserved keyword"},
        {"1abc", ": Invalid symbol syntax[2]"},
        {"a-b", ": Invalid symbol syntax[2]"},
        {"a\xC5"
         "b",
         ": Invalid symbol syntax[2]", "a&&b"},
        {"R0", ": Symbol already defined"},
        {"EQU", nullptr}, // statements are not reserved as names
        {"_a.b$9", nullptr},
    };
    SymbolRun a("v.asm");
    a.front.keywords.LoadInstructions(0x1000, add);
    for (const Case& c : cases) {
        const int32_t before = a.front.reporter.ErrorCount();
        const bool ok = a.symbols.ValidateNewName(KyvSourceLocation{}, c.name, false);
        EXPECT_EQ(ok, c.message == nullptr) << c.name;
        if (c.message) {
            EXPECT_EQ(a.front.reporter.ErrorCount(), before + 1);
            EXPECT_EQ(a.front.reporter.Lines().Last(),
                      "!E /work/src/v.asm(1): " + std::string(c.shown ? c.shown : c.name) + c.message);
        }
    }
    EXPECT_TRUE(a.symbols.ValidateNewName(KyvSourceLocation{}, "R0", true)); // redefinable names may exist
}

TEST(Asm16Symbols, DefineLookupAndRemove) {
    SymbolRun a("d.s");
    uint32_t value = 0, flags = 0;
    EXPECT_TRUE(a.symbols.Define(KyvSourceLocation{}, "Count", 5, 0x80));
    EXPECT_TRUE(a.symbols.Define(KyvSourceLocation{}, "Count", 6, 0x80));
    EXPECT_TRUE(a.symbols.Define(KyvSourceLocation{}, "Plain", 1, 0x1));
    EXPECT_FALSE(a.symbols.Define(KyvSourceLocation{}, "Plain", 2, 0x81));
    ASSERT_TRUE(a.symbols.Lookup(KyvSourceLocation{}, "Count", &value));
    EXPECT_EQ(value, 6u);
    // Names keep their case in a relocatable source; predefined ones are found in any case.
    ASSERT_TRUE(a.symbols.Lookup(KyvSourceLocation{}, "r0", &value, &flags));
    EXPECT_EQ(flags, 0x11u);
    EXPECT_FALSE(a.symbols.Lookup(KyvSourceLocation{}, "count"));
    EXPECT_FALSE(a.symbols.Lookup(KyvSourceLocation{}, ""));
    ASSERT_TRUE(a.symbols.Lookup(KyvSourceLocation{}, "$", &value));
    EXPECT_EQ(value, 0u);
    uint32_t newValue = 9, newFlags = 0x81;
    std::string text = "attached";
    ASSERT_TRUE(a.symbols.Lookup(KyvSourceLocation{}, "Count", &newValue, &newFlags, true, false, false, &text));
    std::string out;
    ASSERT_TRUE(a.symbols.Lookup(KyvSourceLocation{}, "Count", &value, &flags, false, false, false, &out));
    EXPECT_EQ(value, 9u);
    EXPECT_EQ(flags, 0x81u);
    EXPECT_EQ(out, "attached");
    EXPECT_TRUE(a.symbols.Remove("Count"));
    EXPECT_FALSE(a.symbols.Remove("Count"));
    EXPECT_FALSE(a.symbols.Lookup(KyvSourceLocation{}, "Count"));
}

TEST(Asm16Symbols, DeferredDefinitionsEvaluateOnceAndRefuseCycles) {
    SymbolRun a("e.asm");
    a.front.host.evaluate = [&a](const std::string& text, AsmValue& v, uint32_t& flags) {
        uint32_t word = 0;
        if (!a.symbols.Lookup(KyvSourceLocation{}, text.substr(0, 1), &word, &flags))
            return false;
        v = AsmValue::FromInt(static_cast<int32_t>(word) + (text.size() > 1 ? 1 : 0));
        return true;
    };
    SymbolRecord* x = a.symbols.Records().Define("X", static_cast<int32_t>(UnknownValue), 0x80, 0);
    x->deferredExpression = "B+";
    EXPECT_FALSE(a.symbols.Lookup(KyvSourceLocation{}, "X"));
    EXPECT_EQ(x->deferredExpression, "B+");
    a.symbols.Define(KyvSourceLocation{}, "B", 41, 0x1);
    uint32_t value = 0, flags = 0;
    ASSERT_TRUE(a.symbols.Lookup(KyvSourceLocation{}, "X", &value, &flags));
    EXPECT_EQ(value, 42u);
    EXPECT_EQ(flags, 0x81u); // the record's own redefinable bit stays
    EXPECT_TRUE(x->deferredExpression.empty());

    SymbolRecord* p = a.symbols.Records().Define("P", static_cast<int32_t>(UnknownValue), 0, 0);
    SymbolRecord* q = a.symbols.Records().Define("Q", static_cast<int32_t>(UnknownValue), 0, 0);
    p->deferredExpression = "Q";
    q->deferredExpression = "P";
    EXPECT_FALSE(a.symbols.Lookup(KyvSourceLocation{}, "P"));
    EXPECT_EQ(p->deferredExpression, "Q");
    EXPECT_EQ(q->deferredExpression, "P");
}

TEST(Asm16Symbols, DollarReferenceMustBeDelimited) {
    SymbolRun a("e.asm");
    a.front.host.evaluate = [](const std::string&, AsmValue&, uint32_t&) { return false; };
    uint32_t value = 1, flags = 0;
    EXPECT_FALSE(a.symbols.EvaluateDollarReference(KyvSourceLocation{}, "ABC", value, flags));
    EXPECT_FALSE(a.symbols.EvaluateDollarReference(KyvSourceLocation{}, "A$B", value, flags));
    EXPECT_FALSE(a.symbols.EvaluateDollarReference(KyvSourceLocation{}, "$A", value, flags));
    EXPECT_TRUE(a.symbols.EvaluateDollarReference(KyvSourceLocation{}, "$+2", value, flags));
    EXPECT_EQ(value, UnknownValue); // no evaluator here: the value is unknown
    EXPECT_TRUE(a.symbols.EvaluateDollarReference(KyvSourceLocation{}, "$", value, flags));
    EXPECT_TRUE(a.symbols.EvaluateDollarReference(KyvSourceLocation{}, "2\xC7$", value, flags));
}

} // namespace
} // namespace qor::test
