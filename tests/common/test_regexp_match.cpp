/*
 * Compiles one pattern and checks the bounds of its match: in "aaaax" the group can keep only
 * "aa", because \1 has to repeat it before the x.
 */
#include "common/RegExp.h"
#include "common/RegExpResult.h"

#include <gtest/gtest.h>

#include <string>

namespace qor {
namespace {

TEST(RegExpMatch, Smoke)
{
    RegExp re;
    ASSERT_TRUE(re.Compile("(a*)\\1x"));
    RegExpResult r;
    std::string text = "aaaax";
    ASSERT_TRUE(r.Evaluate(re.getProgram(), text.c_str()));
    EXPECT_EQ(r.getParenBegin(0) - text.c_str(), 0);
    EXPECT_EQ(r.getParenEnd(0) - text.c_str(), 5);
    EXPECT_EQ(r.getParenEnd(1) - text.c_str(), 2);
}

} // namespace
} // namespace qor
