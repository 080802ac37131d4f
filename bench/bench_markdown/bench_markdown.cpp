// Markdown page benchmark: a page of 2 MB (headings, paragraphs with emphasis and links, lists,
// quotes, code blocks, rules) is parsed and measured, then laid out for a window 800 pixels
// wide, as the viewer does for every new page. Words are measured at a fixed advance per
// character, so the figures are the model's own, without a font. The parse runs beside cmark's
// (the CommonMark reference parser in C) on the same page, which builds its document tree and
// measures nothing; the layout, which has no such peer, beside one copy of the page's text.
// Five runs of each (--runs R); memory is what each step added to the process.
//
// Goal: the parse within 2x cmark's.
//
//   bench_markdown [--quick] [--runs R]
//
// Quick mode: a page of 64 KB, once.
#include "bench/support/BenchHarness.h"
#include "tools/markdown/MarkdownDoc.h"
#include "tools/markdown/MarkdownLayout.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include <cmark.h>

namespace {

constexpr double kParseGoal = 2;

class AdvanceMeasurer : public qor::TextMeasurer {
public:
    int TextWidth(const qor::MarkdownFontKey& font, std::string_view text) override {
        return static_cast<int>(text.size()) * font.points * 7 / 12;
    }
    int LineHeight(const qor::MarkdownFontKey& font) override { return font.points * 5 / 4; }
};

std::string MakePage(size_t pageBytes) {
    std::string page;
    for (int section = 0; page.size() < pageBytes; ++section) {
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

} // namespace

int main(int argc, char** argv) {
    const qor::bench::BenchOptions options = qor::bench::ReadBenchOptions(argc, argv, 5);
    if (argc > 1) {
        std::fprintf(stderr, "usage: bench_markdown [--quick] [--runs R]\n");
        return 2;
    }
    const std::string page = MakePage(options.quick ? 64 * 1024 : 2 * 1024 * 1024);
    std::string copy;
    const qor::bench::Series copyTime = qor::bench::MeasureWork("copy the text once", options.runs, [&] {
        copy.clear();
        copy.shrink_to_fit();
        copy = page;
        return true;
    });
    AdvanceMeasurer measurer;
    qor::MarkdownDoc doc;
    const qor::bench::Series parse = qor::bench::MeasureWork("parse and measure", options.runs, [&] {
        doc.Parse(page, measurer);
        return !doc.blocks.empty();
    });
    const qor::bench::Series peer = qor::bench::MeasureWork("cmark: parse", options.runs, [&] {
        cmark_node* root = cmark_parse_document(page.data(), page.size(), CMARK_OPT_DEFAULT);
        const bool ok = root && cmark_node_first_child(root);
        cmark_node_free(root);
        return ok;
    });
    qor::MarkdownExtent extent;
    const qor::bench::Series layout = qor::bench::MeasureWork("lay out", options.runs, [&] {
        extent = qor::LayoutMarkdown(doc, 800);
        return extent.height > 0;
    });
    std::printf("%zu bytes, %zu blocks, %zu words, %zu links, %d pixels high\n", page.size(), doc.blocks.size(),
                doc.words.size(), doc.links.size(), extent.height);
    qor::bench::PrintSeriesHeader();
    for (const qor::bench::Series* series : {&copyTime, &parse, &peer, &layout})
        qor::bench::PrintSeries(*series);
    const double ratio = qor::bench::PrintRatio(parse, peer);
    qor::bench::PrintRatio(layout, copyTime);
    std::printf("  parse: %.1f MB/s, cmark %.1f MB/s\n", static_cast<double>(page.size()) / 1e3 / parse.Min(),
                static_cast<double>(page.size()) / 1e3 / peer.Min());
    qor::bench::Goals goals(options);
    goals.Require(copyTime.ok && parse.ok && peer.ok && layout.ok, "every step makes its result");
    goals.AtMost(ratio, kParseGoal, "the parse against cmark's");
    return goals.ExitCode();
}
