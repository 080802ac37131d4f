// Patch lists (-W, -w, -y) write words into the image at fixed addresses or at symbols: header
// words, the image size, symbol values, strings, whole files and link-time expressions.
// Static data symbols (-Y) are symbols whose contents are such a list.
#pragma once
#include "linker/LinkContext.h"

#include <span>
#include <string_view>

namespace qor::kyvbind {

// The data list from the ':' of an option on; appends records to the list. A bad item (with
// its own message for files and expressions) or text left after an item gives false.
bool ParseDataList(LinkContext& ctx, PatchList& list, Symbol* target, uint32_t position, std::string_view text);

// -W, -w and -y: "{<Addr>|@<Sym>}:" and a data list.
bool ParsePatchOption(LinkContext& ctx, PatchList& list, std::string_view text);

// -Y: "<Sym>:" and a data list.
bool ParseStaticDataOption(LinkContext& ctx, std::string_view text);

// Words a list occupies from its position.
uint32_t PatchListWords(const PatchList& list);

// Writes the records below `limit`; `size` is the image size the list sees.
void ApplyPatches(LinkContext& ctx, const PatchList& list, std::span<uint16_t> words, uint32_t limit, uint32_t size);

// Binds the modules that the '@' items (and the target) of a list refer to.
void BindPatchReferences(LinkContext& ctx, const PatchList& list);

// After the files are loaded: the -Y modules join the module list with their area in "text".
void PrepareStaticDataSymbols(LinkContext& ctx);
// After binding: what the -Y lists refer to is bound.
void CreateStaticDataSymbols(LinkContext& ctx);
// After the symbol values are known: the -Y lists fill their areas.
void FillStaticDataSymbols(LinkContext& ctx);

} // namespace qor::kyvbind
