// Type texts come from debug files that may be broken or hostile: mutated
// texts must give a type or none, never a crash, a leak or undefined behaviour.
#include "debug/info/DebugInfo.h"

#include "tests/support/MutationFuzz.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

TEST(DebugTypesFuzz, MutatedTypeTextsAreSafe) {
    DebugInfo info;
    test::MutationFuzzOptions options;
    options.seed = 0x5EC5;
    options.iterations = 60000;
    options.dictionary = {"A[", "F[", "S[", "]", ":", "p", "P", "k", "f", "w", "tag", "_tag", "12", "0", "@"};
    const std::vector<std::string> seeds = {"pC", "A[10:5]I", "A[12:2:3]C", "kA[2:2]C", "S[foo]", "F[3:4]",
                                            "12", "x12",      "wpfV",       "A[2:2]kC", "I@main", "PS[tagFARP]"};
    size_t calls = test::RunMutationFuzz(seeds, options, [&](std::string_view typeText) {
        bool iram = false;
        DebugInfo::BaseType* type = info.ParseTypeSpec(iram, typeText, false);
        std::string code, name;
        dbginfo::FormatTypeCode(code, type);
        dbginfo::FormatTypeName(name, type);
        if (type != nullptr) {
            (void)type->SizeInBytes();
            EXPECT_FALSE(code.empty());
        }
        // Tags made by the type texts take structure records like the reader's.
        info.OpenTag(std::string(typeText), 2, false);
        info.AddMember("m", 0, type);
        info.AddMember("n", 1, type);
        info.CloseTag();
        if (typeText.size() % 64 == 0) {
            info.FinishTypes();
            if (typeText.size() % 128 == 0)
                info.Clear();
        }
    });
    EXPECT_EQ(calls, seeds.size() + options.iterations);
    info.FinishTypes();
}

} // namespace
} // namespace qor
