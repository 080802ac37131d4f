// The name table keeps names case-sensitively and per kind; the pool counts what it hands out.
#include "linker/LinkContext.h"
#include "linker/Symbols.h"

#include <gtest/gtest.h>

namespace qor::kyvbind {
namespace {

TEST(NameTable, CaseDistinctSymbolsStayDistinct) {
    LinkContext ctx;
    Symbol* lower = GetSymbol(ctx, "_main");
    Symbol* upper = GetSymbol(ctx, "_MAIN");
    EXPECT_NE(lower, upper);
    EXPECT_EQ(GetSymbol(ctx, "_main"), lower);
    EXPECT_EQ(ctx.symbols, lower);
    EXPECT_EQ(lower->nextGlobal, upper);
}

TEST(NameTable, KindIsPartOfTheKey) {
    LinkContext ctx;
    const char* text = ctx.names.Intern("text");
    EXPECT_EQ(ctx.names.Intern("text"), text);
    EXPECT_EQ(ctx.names.Find(NameKind::Symbol, "text"), nullptr);
    GetSymbol(ctx, "text");
    EXPECT_NE(ctx.names.Find(NameKind::Symbol, "text"), nullptr);
}

TEST(LinkPool, BlocksAndLargeRequests) {
    LinkPool pool;
    void* a = pool.Alloc(10);
    void* b = pool.Alloc(10);
    EXPECT_EQ(static_cast<char*>(a) - static_cast<char*>(b), 16); // from the end downwards, rounded
    EXPECT_EQ(pool.HeapBytes(), 65536u);
    pool.Alloc(9000); // a block of its own
    EXPECT_EQ(pool.HeapBytes(), 65536u + 9000u);
    for (int i = 0; i < 8; ++i)
        pool.Alloc(8000); // 64032 of the first block's 65528 bytes used
    EXPECT_EQ(pool.HeapBytes(), 65536u + 9000u);
    pool.Alloc(8000); // no room left in the first block: a new one
    EXPECT_EQ(pool.Allocations(), 12u);
    EXPECT_EQ(pool.HeapBytes(), 2u * 65536u + 9000u);
}

} // namespace
} // namespace qor::kyvbind
