// System tables: modules contribute entries by defining "___systable_<table>_..." symbols in
// the "systab" segment; the linker sorts each table's entries and lays the tables out one after
// the other, each behind a three-word header, so that code can walk a table it never names
// entry by entry.
#pragma once
#include "linker/LinkContext.h"

#include <string>

namespace qor::kyvbind {

inline constexpr const char* SystemTablePrefix = "___systable_";
inline constexpr const char* SystemTableCountSuffix = "_CountAsAddress";
inline constexpr uint16_t SystemTableMagic = 0x5354;
inline constexpr uint32_t SystemTableHeaderWords = 3;

// Registers a symbol that `module` defines in its first area of the "systab" segment.
void CheckSystemTableEntry(LinkContext& ctx, Module* module, Symbol* symbol);

// The symbols of a command-line file's first module that are entries of system tables.
void RegisterSystemTableEntries(LinkContext& ctx, Module* module);

// Entry sizes, table positions and the table and count symbols.
void BuildSystemTable(LinkContext& ctx);

// An undefined reference that names a table ("___systable_<table>") or its count; such a
// symbol is bound to the NULL table, which is made on the first need.
bool IsNullTableReference(const char* name);
void LinkToNullTable(LinkContext& ctx, Symbol* symbol);

// Modules with entries that nothing refers to are bound all the same.
void BindSystemTableModules(LinkContext& ctx);

// After allocation: table symbols, headers and entries in the segment image.
void PlaceSystemTables(LinkContext& ctx);

// The entry of a module that was at `oldOffset` (words in its area); none when there is none.
const SystemTableEntry* FindEntryAt(const Module* module, uint32_t oldOffset);

// The ".systab" listing (only when the "systab" segment has an image).
void WriteSystemTablesListing(LinkContext& ctx, const std::string& path);

// Words of every header and entry: the size the "systab" segment must have.
uint32_t SystemTableHeaderCount(const LinkContext& ctx);

} // namespace qor::kyvbind
