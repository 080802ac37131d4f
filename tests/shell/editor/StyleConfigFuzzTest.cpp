// Mutated configurations parse and apply without crashing: every fault is a report.
#include "shell/editor/StyleApplier.h"
#include "shell/styles/BuiltinStyles.h"
#include "tests/shell/StyleTestSupport.h"
#include "tests/support/MutationFuzz.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// Feeds mutated style texts through the parser and then applies the resulting set to a fake
// editor, once for cpp and once for asm. The apply step runs even when the parse was rejected,
// because a set can hold what was read before an error. A new set and a new editor per input keep
// one text from influencing the next.
TEST(StyleConfigFuzz, MutatedConfigurationsNeverCrash) {
    std::vector<std::string> seeds = {
        "style.*.32=font:Consolas,size:9.4\nstyle.cpp.5=$(c.k),bold\nc.k=fore:#123,back:#456789\n",
        "f.asm=asm wyx\nglobal.$(f.asm).tabwidth=6\nwordlist.$(f.asm).6=\"$if\" lfunc\n/* x */ [Sec tion]\n",
        "a.b=a.b\na.b=$(a.b)\nstyle.*.1=$(a.b)\nindicator.word.alpha=0.3\nfolding.flags=0\ncaret.lineback=#555\n",
    };
    // The cut at 3000 characters can end a text in the middle of a statement, and it leaves
    // mutations room to grow below the limit of 4096.
    for (int id : {StyleResource::DarkDefault, StyleResource::QorlanClassic})
        seeds.emplace_back(BuiltinStyleText(id).substr(0, 3000));
    test::MutationFuzzOptions options;
    options.seed = 30;
    options.iterations = 3000;
    options.maxLength = 4096;
    options.dictionary = {"style.", "wordlist.", "$(", ")", "font:", "size:", "fore:#", "back:#",
                          "bold",   ",",         "=",  ".", "*",     "\n",    "/*",     "*/",
                          "//",     "#",         "\"", "[", "]",     "\\\n",  "1.5E3",  "0x"};
    size_t accepted = 0;
    const size_t runs = test::RunMutationFuzz(seeds, options, [&accepted](std::string_view text) {
        StylePropertySet set;
        const test::StyleParse parse = test::ParseStyleText(set, text);
        accepted += parse.accepted;
        FakeEditorControl editor;
        for (const char* language : {"cpp", "asm"})
            ApplyEditorProperties(set, editor, language);
    });
    EXPECT_GT(runs, options.iterations);
    // If no text had been accepted, the run would have covered little beyond error handling.
    EXPECT_GT(accepted, 0u);
}

} // namespace
} // namespace qor
