// The Wyx symbol table on its own: the link that evaluates and takes the reports, the including
// program's symbols and the instruction index are all it needs, so no assembler is built.
#include "asm/wyx/front/WyxSymbolTable.h"

#include "asm/wyx/front/WyxIncluder.h"
#include "asm/wyx/front/WyxInstructionIndex.h"
#include "test_wyx_link.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace qor {
namespace {

class FakeIncluder : public WyxIncluder {
public:
    bool LookupIncluderSymbol(std::string_view name, uint32_t* value, uint32_t* flags) const override {
        const auto it = symbols.find(std::string(name));
        if (it == symbols.end())
            return false;
        *value = it->second.first;
        *flags = it->second.second;
        return true;
    }
    bool IncluderRelocatable() const override { return false; }
    int32_t IncluderWarningLevel() const override { return 3; }
    int32_t IncluderObjectRecordFormat() const override { return 0; }

    std::map<std::string, std::pair<uint32_t, uint32_t>> symbols;
};

// The evaluator looks its names up in the table under test, as the assembler's link does.
class TableLink : public WyxTestLink {
public:
    bool LookupSymbol(const WyxSourceLocation& at, std::string_view name, WyxValue& value) override {
        return table->Lookup(at, name, value);
    }
    WyxSymbolTable* table = nullptr;
};

struct SymbolBench {
    SymbolBench() {
        instructions.LoadInstructionTable(0x1000);
        link.table = &table;
        table.Clear();
    }

    TableLink link;
    FakeIncluder includer;
    WyxInstructionIndex instructions;
    WyxSymbolTable table{link, link, includer, instructions};
};

TEST(WyxSymbolTable, AColonNameIsTheIncludingProgramsSymbol) {
    SymbolBench bench;
    bench.includer.symbols["K"] = {0x140, 0x80030000u};
    WyxValue value;
    ASSERT_TRUE(bench.table.Lookup(WyxSourceLocation{}, ":K", value));
    EXPECT_EQ(value.value.IntValue(), 0x140);
    EXPECT_EQ(static_cast<uint32_t>(value.relocationClass), 0x80030000u);
    EXPECT_FALSE(bench.table.Lookup(WyxSourceLocation{}, ":MISSING", value));
    // The program's own names are a table of their own.
    EXPECT_FALSE(bench.table.Lookup(WyxSourceLocation{}, "K", value));
}

TEST(WyxSymbolTable, AnEquOfUnknownNamesIsEvaluatedAtItsFirstLookUp) {
    SymbolBench bench;
    ASSERT_TRUE(bench.table.DefineFromExpression(WyxSourceLocation{}, "A", "B+1", false));
    WyxValue value;
    EXPECT_FALSE(bench.table.Lookup(WyxSourceLocation{}, "A", value));
    ASSERT_TRUE(bench.table.Define(WyxSourceLocation{}, "B", 4, 0));
    ASSERT_TRUE(bench.table.Lookup(WyxSourceLocation{}, "A", value));
    EXPECT_EQ(value.value.IntValue(), 5);
    EXPECT_TRUE(bench.link.errors.empty());
}

TEST(WyxSymbolTable, ACircularEquStaysUndefinedInsteadOfRecursing) {
    SymbolBench bench;
    ASSERT_TRUE(bench.table.DefineFromExpression(WyxSourceLocation{}, "A", "B", false));
    ASSERT_TRUE(bench.table.DefineFromExpression(WyxSourceLocation{}, "B", "A", false));
    WyxValue value;
    EXPECT_FALSE(bench.table.Lookup(WyxSourceLocation{}, "A", value));
    EXPECT_FALSE(bench.table.Lookup(WyxSourceLocation{}, "B", value));
    // Still pending: defining nothing new, a second look-up answers the same.
    EXPECT_FALSE(bench.table.Lookup(WyxSourceLocation{}, "A", value));
}

TEST(WyxSymbolTable, ANameItRefusesIsReportedThroughTheLink) {
    SymbolBench bench;
    ASSERT_TRUE(bench.table.Define(WyxSourceLocation{}, "TAKEN", 1, 0));
    const std::pair<const char*, const char*> refused[] = {
        {"iret", "iret: reserved keyword"},          {"X2", "X2: reserved keyword"},
        {"A:B", "A:B: Invalid symbol syntax"},       {"1AB", "1AB: Invalid symbol syntax"},
        {"A-B", "A-B: Illegal character in symbol"}, {"TAKEN", "TAKEN: Symbol already defined"},
    };
    for (const auto& [name, message] : refused) {
        bench.link.errors.clear();
        EXPECT_FALSE(bench.table.ValidateNewSymbol(WyxSourceLocation{}, name, false)) << name;
        EXPECT_EQ(bench.link.errors, std::vector<std::string>{message}) << name;
    }
    EXPECT_TRUE(bench.table.ValidateNewSymbol(WyxSourceLocation{}, "TAKEN", true));
    EXPECT_TRUE(bench.table.ValidateNewSymbol(WyxSourceLocation{}, "_FREE", false));
}

} // namespace
} // namespace qor
