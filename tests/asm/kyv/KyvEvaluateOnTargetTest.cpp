// An expression evaluated on a target outside any source: the syntax chosen applies, and the
// reports are the evaluation's own, without the lines of the empty assembly that defined the
// target's symbols before it.
#include "asm/kyv/KyvEvaluateOnTarget.h"

#include "asm/HeadlessBuildEnvironment.h"
#include "common/ChipClasses.h"

#include <gtest/gtest.h>

#include <string>

namespace qor {
namespace {

TEST(KyvEvaluateOnTarget, SyntaxValuesAndReports) {
    struct Case {
        const char* expression;
        bool oldSyntax;
        bool evaluated;
        int32_t value;
        const char* report; // the one report expected, or null for none
    };
    const Case cases[] = {
        {"-2+3", false, true, 1, nullptr},
        {"-2+3", true, true, -5, nullptr}, // the old syntax reads the operators right to left
        {"7 %% 0", false, false, 0, "Division by zero"},
    };
    for (const Case& c : cases) {
        HeadlessBuildEnvironment env;
        env.target.cpu = FindChipClass("QOR_GENERIC");
        const KyvEvaluation evaluation = EvaluateOnTarget(env, env.target, true, c.expression, c.oldSyntax);
        EXPECT_EQ(evaluation.evaluated, c.evaluated) << c.expression;
        if (c.evaluated) {
            EXPECT_EQ(evaluation.value, c.value) << c.expression;
        }
        if (c.report) {
            ASSERT_EQ(evaluation.reports.size(), 1u) << c.expression;
            EXPECT_NE(evaluation.reports[0].find(c.report), std::string::npos) << evaluation.reports[0];
        } else {
            EXPECT_TRUE(evaluation.reports.empty()) << c.expression;
        }
    }
}

} // namespace
} // namespace qor
