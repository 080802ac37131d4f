// Markdown page benchmark: a page of 2 MB (headings, paragraphs with emphasis and links, lists,
// quotes, code blocks, rules) is parsed and measured, then laid out for a window 800 pixels
// wide, as the viewer does for every new page. Words are measured at a fixed advance per
// character, so the figures are the model's own, without a font. The best of five wall times of
// each step is printed beside the time to copy the page's text once.
#include "bench/BenchTiming.h"
#include "tools/markdown/MarkdownDoc.h"
#include "tools/markdown/MarkdownLayout.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/resource.h>

namespace {

constexpr int kRuns = 5;
constexpr size_t kPageBytes = 2 * 1024 * 1024;

class AdvanceMeasurer : public qor::TextMeasurer {
public:
    int TextWidth(const qor::MarkdownFontKey& font, std::string_view text) override {
        return static_cast<int>(text.size()) * font.points * 7 / 12;
    }
    int LineHeight(const qor::MarkdownFontKey& font) override { return font.points * 5 / 4; }
};

std::string MakePage() {
    std::string page;
    for (int section = 0; page.size() < kPageBytes; ++section) {
        const std::string n = std::to_string(section);
        page += "## Section " + n + "\n\n";
        page += "[Index](;ROOT;) > [Library](;ROOT;lib) > Group " + n + "\n\n";
        for (int p = 0; p < 4; ++p)
            page += "The filter *state* of channel " + n +
                    " is kept in **two** words; see [dsp_fir_init](dsp_fir_init) "
                    "and http://example.com/doc/" +
                    n +
                    " for the\ncoefficient layout, which uses_underscores and "
                    "escaped \\*stars\\* throughout.  \nA second line follows the break.\n\n";
        page += " - **first** item of the list\n - second item with a [link][ref" + n + "]\n1. numbered\n\n";
        page += "> A quoted remark about section " + n + ".\n\n";
        page += "```\nint filter_" + n + "(int x)\n{\n\treturn x * 2;\n}\n```\n\n---\n\n";
        page += "[ref" + n + "]: ;IDX;lib;group" + n + " \"Group\"\n\n";
    }
    return page;
}

double BestOf(const std::function<void()>& work) {
    return qor::bench::BestOfMilliseconds(kRuns, work);
}

} // namespace

int main() {
    const std::string page = MakePage();
    std::string copy;
    const double copyTime = BestOf([&] {
        copy.clear();
        copy.shrink_to_fit();
        copy = page;
    });
    AdvanceMeasurer measurer;
    qor::MarkdownDoc doc;
    const double parse = BestOf([&] { doc.Parse(page, measurer); });
    qor::MarkdownExtent extent;
    const double layout = BestOf([&] { extent = qor::LayoutMarkdown(doc, 800); });
    std::printf("%zu bytes, %zu blocks, %zu words, %zu links, %d pixels high\n", page.size(), doc.blocks.size(),
                doc.words.size(), doc.links.size(), extent.height);
    std::printf("copy the text once:  %8.2f ms\n", copyTime);
    std::printf("parse and measure:   %8.2f ms (%.0fx the copy)\n", parse, parse / copyTime);
    std::printf("lay out:             %8.2f ms (%.0fx the copy)\n", layout, layout / copyTime);
    // The page, its copy and the model are all alive here, so the high-water mark is the
    // viewer's cost for one such page on top of the text.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory:         %8.1f MB (page %.1f MB)\n", usage.ru_maxrss / 1024.0,
                static_cast<double>(page.size()) / (1024.0 * 1024.0));
    return 0;
}
