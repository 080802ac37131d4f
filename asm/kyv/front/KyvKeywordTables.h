// The keyword tables of a Kyv run: the directives, and the instructions of the chip row the run
// assembles for. Loaded when the assembler is built and again when $TARGET changes the chip.
#pragma once

namespace qor {

class KeywordTrie;
struct Asm16Options;
struct KyvChipState;

void LoadKyvKeywordTables(KeywordTrie& keywords, KyvChipState& chip, const Asm16Options& options);

} // namespace qor
