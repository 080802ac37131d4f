// The font table of a whole font against FreeType's own rendering of its glyphs: the gap is
// what the export adds (measuring, cropping, the text). The table is made in memory, so the
// figures hold no disk time.
#include "glyphkiln/FontTableExport.h"
#include "glyphkiln/FreeTypeRasterFont.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>

namespace {

using namespace qor::glyphkiln;

FontDescription DejaVuSans(int points) {
    return FontDescription{"DejaVu Sans", FontCharacterSet::Ansi, points, 0, false};
}

void ExportTable(benchmark::State& state) {
    const FontDescription description = DejaVuSans(static_cast<int>(state.range(0)));
    std::string error;
    const std::unique_ptr<FreeTypeRasterFont> font = FreeTypeRasterFont::Open(description, error);
    if (!font) {
        state.SkipWithError(error.c_str());
        return;
    }
    const CharacterSelection selection = ParseCharacterPattern("*");
    std::string text;
    for (auto _ : state) {
        const ExportFontOutcome outcome = FormatFontTable(*font, "dejavu_sans.s", description, selection, text);
        if (outcome.result != ExportFontResult::Written) {
            state.SkipWithError(outcome.reason.c_str());
            return;
        }
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["glyphs"] = selection.count;
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(ExportTable)->Arg(12)->Arg(48)->Unit(benchmark::kMillisecond);

// FreeType alone: each glyph loaded and rendered in one bit per pixel.
void FreeTypeRender(benchmark::State& state) {
    std::string error;
    const std::unique_ptr<FreeTypeRasterFont> font =
        FreeTypeRasterFont::Open(DejaVuSans(static_cast<int>(state.range(0))), error);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (!font || FT_Init_FreeType(&library) != 0 || FT_New_Face(library, font->File().c_str(), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(font->PixelSize())) != 0) {
        state.SkipWithError("DejaVu Sans not loaded");
    } else {
        for (auto _ : state) {
            for (FT_ULong code = 0x20; code <= 0xFF; ++code) {
                FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
                benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
            }
        }
    }
    if (face != nullptr) {
        FT_Done_Face(face);
    }
    if (library != nullptr) {
        FT_Done_FreeType(library);
    }
}
BENCHMARK(FreeTypeRender)->Arg(12)->Arg(48)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
