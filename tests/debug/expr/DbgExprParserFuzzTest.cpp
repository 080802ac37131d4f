// Expressions come from the user and from the text under the mouse: any text must scan and
// parse to a tree or a message, never a crash, a leak or undefined behaviour.
#include "debug/expr/DbgExprParser.h"
#include "debug/expr/DbgExpressionDump.h"
#include "debug/expr/DbgExpressionSource.h"
#include "debug/info/DebugInfo.h"

#include "tests/support/MutationFuzz.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

TEST(DbgExprParseFuzz, MutatedExpressionsAreSafe) {
    DebugInfo info;
    bool iram = false;
    info.ParseTypeSpec(iram, "S[tagpoint]", false);
    info.FinishTypes();
    DbgNodePool pool;
    DbgExpr parser; // reused across parses, as the evaluation places do
    std::vector<std::string> messages;

    test::MutationFuzzOptions options;
    options.seed = 0xE495;
    options.iterations = 60000;
    options.dictionary = {"(",     ")",    "[",     "]",    "->", ".",  "<<",  ">>", "far",
                          "const", "WORD", "point", "'52:", "I:", "P:", "#4x", "0x", "10bh",
                          "1f:20", "DR4",  "R8",    "*",    "-",  "~",  "|"};
    const std::vector<std::string> seeds = {"1f:20",
                                            "0x1f:0x20",
                                            "a+b*c<<2",
                                            "(long*)p",
                                            "s.m[3]->n",
                                            "'52:counter",
                                            "DR4+R8",
                                            "x#4x",
                                            "(point far*const)DP0",
                                            "-a[2]",
                                            "*p.x",
                                            "I:0x20+p:3",
                                            "10b|10bh^0b101&1E3"};
    size_t parsed = 0;
    test::RunMutationFuzz(seeds, options, [&](std::string_view text) {
        messages.clear();
        pool.Reset();
        DbgExpressionSource source(messages);
        source.SetInput(text, false);
        DbgExpressionLexer lexer(source, pool, info);
        if (ParseDbgExpression(parser, lexer, source) == 0) {
            ++parsed;
            EXPECT_FALSE(DumpDbgTree(pool.Root()).empty());
            EXPECT_TRUE(messages.empty());
        } else {
            EXPECT_EQ(messages.size(), 1u);
        }
    });
    // The mutations keep a share of the inputs well-formed, so the tree builder is exercised.
    EXPECT_GT(parsed, 1000u);
}

} // namespace
} // namespace qor
