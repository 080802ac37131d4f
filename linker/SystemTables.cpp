// Entries are kept twice: in their table's sorted order (for the layout) and in their module's
// order of offsets (an entry's size is the distance to the module's next entry, and the fixups
// of a module's system-table area are moved entry by entry). Keys point into the area data
// the reader made, which lives as long as the link.
#include "linker/SystemTables.h"

#include "linker/Binding.h"
#include "linker/LinkLog.h"
#include "linker/Segments.h"
#include "linker/Symbols.h"

#include "common/TextHelpers.h"

#include <cstring>
#include <string_view>

namespace qor::kyvbind {

namespace {

// Collects table entries from the symbols of modules, sorts them into tables and writes the tables
// into the "systab" segment. RegisterSystemTableEntries feeds a module's symbols to
// CheckSystemTableEntry, which parses the name, reads the sort key and links the entry into both
// of its lists. BuildSystemTable then settles sizes and positions, relative to the segment, and
// defines the table symbols. PlaceSystemTables runs after that, once the segment has its base and
// image, and turns positions into addresses. References to tables that do not exist can be bound
// to an empty NULL table placed behind the others.
constexpr std::string_view Prefix = "___systable_";
constexpr uint16_t StringPointerMarker = 0x78FE; // the bytes 0xFE, 'x'

// Area data is stored low byte first: the bytes 34h, 12h give 1234h.
uint16_t WordAt(const uint8_t* bytes, size_t wordIndex) {
    return static_cast<uint16_t>(bytes[wordIndex * 2] | (bytes[wordIndex * 2 + 1] << 8));
}

struct ParsedName {
    std::string_view table; // "___systable_<table>"
    bool unique = false;
    SystemTableValue type = SystemTableValue::Symbol;
    bool typed = false;
    // Length of the name up to the double underscore, which is not included. Unique tables sorted
    // by symbol compare just this part of the names.
    uint32_t prefixLength = 0;
};

enum class NameFault { None, TableName, Separator };

// Splits a name at its underscores until an empty word, the double underscore, ends the
// attributes. "___systable_cmd_string_unique__help" gives table "___systable_cmd", type String,
// unique, and prefix length 29. A word that is no known attribute is accepted and merely lengthens
// the prefix. The results in parsed are complete only when None is returned.
NameFault ParseEntryName(std::string_view name, ParsedName& parsed) {
    if (name.substr(0, Prefix.size()) != Prefix)
        return NameFault::TableName;
    const size_t tableStart = Prefix.size();
    const size_t tableEnd = name.find('_', tableStart);
    if (tableEnd == std::string_view::npos || tableEnd == tableStart || !IsAsciiLetter(name[tableStart]))
        return NameFault::TableName;
    parsed.table = name.substr(0, tableEnd);
    size_t at = tableEnd + 1;
    while (at < name.size() && name[at] != '_') {
        const std::string_view word = name.substr(at);
        static constexpr struct {
            std::string_view word;
            SystemTableValue type;
        } Types[] = {{"word_", SystemTableValue::Word},
                     {"long_", SystemTableValue::Long},
                     {"string_", SystemTableValue::String},
                     {"stringptr_", SystemTableValue::StringPointer}};
        for (const auto& t : Types) {
            // The first type word wins, and later ones are passed over like unknown words. The
            // underscore in the patterns keeps "string_" from matching "stringptr_".
            if (!parsed.typed && word.substr(0, t.word.size()) == t.word) {
                parsed.type = t.type;
                parsed.typed = true;
            }
        }
        if (word.substr(0, 7) == "unique_")
            parsed.unique = true;
        const size_t end = name.find('_', at);
        if (end == std::string_view::npos)
            return NameFault::Separator;
        at = end + 1;
    }
    // Reached by a name that ends right after a single underscore, such as "___systable_cmd_".
    if (at >= name.size())
        return NameFault::Separator;
    parsed.prefixLength = static_cast<uint32_t>(at - 1);
    return NameFault::None;
}

// Gives null for an index past the areas read so far, so callers test the result before they use
// it.
const Area* AreaOf(const Module* module, uint32_t index) {
    return index < module->areasRead ? &module->areas[index] : nullptr;
}

// A zero-terminated string of the area from a word offset, cut at the area's end.
void StringKey(SystemTableEntry* entry, const Area* area, uint32_t wordOffset) {
    // Returning early leaves hasKey false, and CompareEntries then falls back to the symbol names.
    if (area == nullptr || area->data == nullptr || wordOffset >= area->size)
        return;
    const uint8_t* text = area->data + size_t{wordOffset} * 2;
    // The room is counted in bytes: an area of 10 words and a word offset of 8 leave 4 bytes to
    // search for the zero.
    const size_t room = (size_t{area->size} - wordOffset) * 2;
    size_t length = 0;
    while (length < room && text[length] != 0)
        ++length;
    entry->keyText = text;
    entry->keyLength = static_cast<uint32_t>(length);
    entry->hasKey = true;
}

// Takes the sort key from the entry's contents, following the table's value type. An entry whose
// contents are missing or too short gets no key but still stays in the table.
void MakeKey(LinkContext& ctx, SystemTableEntry* entry, const Area* area, SystemTableValue type) {
    if (area == nullptr || area->data == nullptr)
        return;
    const uint32_t offset = entry->offset;
    switch (type) {
    case SystemTableValue::Symbol:
        return;
    case SystemTableValue::Word:
        if (offset < area->size) {
            entry->keyValue = WordAt(area->data, offset);
            entry->hasKey = true;
        }
        return;
    case SystemTableValue::Long:
        // The sum is formed in 64 bits so that a large offset cannot wrap and pass the test.
        if (uint64_t{offset} + 2 <= area->size) {
            // A long has its high word first: the words 0001h, 2345h give 00012345h. The string
            // pointer below is read the other way round.
            entry->keyValue = (uint32_t{WordAt(area->data, offset)} << 16) | WordAt(area->data, offset + 1u);
            entry->hasKey = true;
        }
        return;
    case SystemTableValue::String:
        StringKey(entry, area, offset);
        return;
    case SystemTableValue::StringPointer: {
        uint32_t value = 0;
        // The first word is the string's offset and the second the marker: the words 0010h, 78FEh
        // give 78FE0010h, that is, offset 10h in the target area.
        if (uint64_t{offset} + 2 <= area->size)
            value = WordAt(area->data, offset) | (uint32_t{WordAt(area->data, offset + 1u)} << 16);
        const Fixup* pointer = nullptr;
        // The pointer's words do not say which area the string is in. The local word fixup at the
        // same place does, through its index; byteOffset counts bytes, hence the doubled word
        // offset.
        for (const Fixup* f = area->fixups; f != nullptr; f = f->next)
            if (f->byteOffset == offset * 2u && f->code == FixupLocal && f->kind == FixupWord)
                pointer = f;
        const Area* target = pointer != nullptr ? AreaOf(entry->module, pointer->index) : nullptr;
        const uint32_t at = value & 0xFFFFu;
        if ((value >> 16) != StringPointerMarker || target == nullptr || target->data == nullptr ||
            at >= target->size) {
            LinkError(ctx, "SysTab entry %s (%08X): Not a valid string pointer\n", entry->symbol->name, value);
            return;
        }
        StringKey(entry, target, at);
        return;
    }
    }
}

std::string KeyText(const SystemTableEntry* e) {
    return std::string(reinterpret_cast<const char*>(e->keyText), e->keyLength);
}

// Compares without regard to case, and a text that is the beginning of the other sorts first:
// "Help" equals "help", and "ab" comes before "abc". The mask makes characters above 7Fh compare
// as unsigned values.
int CompareNoCase(const uint8_t* a, size_t aLength, const uint8_t* b, size_t bLength) {
    const size_t n = aLength < bLength ? aLength : bLength;
    for (size_t i = 0; i < n; ++i) {
        const int ca = AsciiToLower(static_cast<char>(a[i])) & 0xFF;
        const int cb = AsciiToLower(static_cast<char>(b[i])) & 0xFF;
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return aLength == bLength ? 0 : aLength < bLength ? -1 : 1;
}

// Keys decide only when both entries have one; otherwise the symbol names do. The table's type
// selects the key field, which works because MakeKey was given the same type.
int CompareEntries(const SystemTable* table, const SystemTableEntry* a, const SystemTableEntry* b) {
    if (table->valueType != SystemTableValue::Symbol && a->hasKey && b->hasKey) {
        switch (table->valueType) {
        case SystemTableValue::Word:
        case SystemTableValue::Long:
            return a->keyValue == b->keyValue ? 0 : a->keyValue < b->keyValue ? -1 : 1;
        default:
            return CompareNoCase(a->keyText, a->keyLength, b->keyText, b->keyLength);
        }
    }
    const std::string_view an = a->symbol->name;
    const std::string_view bn = b->symbol->name;
    return CompareNoCase(reinterpret_cast<const uint8_t*>(an.data()), an.size(),
                         reinterpret_cast<const uint8_t*>(bn.data()), bn.size());
}

// Expects both entries to have a key, which InsertIntoTable checks before the call.
void ReportUnique(LinkContext& ctx, const SystemTable* table, const SystemTableEntry* added,
                  const SystemTableEntry* existing) {
    const char* a = added->symbol->name;
    const char* b = existing->symbol->name;
    switch (table->valueType) {
    case SystemTableValue::Word:
        LinkError(ctx, "SysTab entry %s (%04X) unique violation with %s (%04X)\n", a, added->keyValue, b,
                  existing->keyValue);
        break;
    case SystemTableValue::Long:
        LinkError(ctx, "SysTab entry %s (%08X) unique violation with %s (%08X)\n", a, added->keyValue, b,
                  existing->keyValue);
        break;
    default:
        LinkError(ctx, "SysTab entry %s (%s) unique violation with %s (%s)\n", a, KeyText(added).c_str(), b,
                  KeyText(existing).c_str());
        break;
    }
}

// Puts the entry at its sorted place. In a unique table the list is first searched for a
// collision, which is reported, but the entry is still linked in, directly before the one it
// collides with, so the counts stay right.
void InsertIntoTable(LinkContext& ctx, SystemTable* table, SystemTableEntry* entry) {
    SystemTableEntry** link = &table->entries;
    if (table->unique) {
        for (SystemTableEntry** l = &table->entries; *l != nullptr; l = &(*l)->nextInTable) {
            const SystemTableEntry* other = *l;
            bool collides;
            // Without two keys to compare, only tables sorted by symbol can collide, and there the
            // names need to agree just up to the prefix length. A keyed table does not treat a
            // missing key as a collision.
            if (table->valueType == SystemTableValue::Symbol || !entry->hasKey || !other->hasKey)
                collides = table->valueType == SystemTableValue::Symbol &&
                           std::strncmp(entry->symbol->name, other->symbol->name, table->prefixLength) == 0;
            else
                collides = CompareEntries(table, entry, other) == 0;
            if (!collides)
                continue;
            if (table->valueType == SystemTableValue::Symbol || !entry->hasKey || !other->hasKey)
                LinkError(ctx, "SysTab entry %s unique violation with %s\n", entry->symbol->name, other->symbol->name);
            else
                ReportUnique(ctx, table, entry, other);
            entry->nextInTable = *l;
            *l = entry;
            return;
        }
    }
    // Going past equal entries keeps them in the order in which they were added.
    while (*link != nullptr && CompareEntries(table, *link, entry) <= 0)
        link = &(*link)->nextInTable;
    entry->nextInTable = *link;
    *link = entry;
}

// Keeps the tables sorted by name, which also fixes their order in the segment. The search stops
// at the NULL table, so that one stays last although its name takes no part in the sorting.
SystemTable* FindOrAddTable(LinkContext& ctx, std::string_view name, bool& created) {
    SystemTable** link = &ctx.systemTables;
    while (*link != nullptr && *link != ctx.nullTable) {
        const int order = std::string_view((*link)->name).compare(name);
        if (order == 0) {
            created = false;
            return *link;
        }
        if (order > 0)
            break;
        link = &(*link)->next;
    }
    SystemTable* table = ctx.pool.New<SystemTable>();
    table->name = Keep(ctx, name);
    table->next = *link;
    *link = table;
    created = true;
    return table;
}

// Relies on the entry sizes that BuildSystemTable sets, so the result is of use only after it has
// run.
uint32_t EndOfTables(const LinkContext& ctx) {
    uint32_t end = 0;
    for (const SystemTable* t = ctx.systemTables; t != nullptr; t = t->next)
        end += SystemTableHeaderWords + t->entrySize * t->count;
    return end;
}

// GetSymbol returns the symbol that objects already refer to, if there is one, so their references
// get defined here. The count is final at this point, while the table symbol receives its address
// later, in PlaceSystemTables.
void DefineTableSymbols(LinkContext& ctx, SystemTable* table) {
    Symbol* symbol = GetSymbol(ctx, table->name);
    symbol->module = ctx.defaultModule;
    symbol->segment = ctx.systemTableSegment;
    symbol->kind = SymbolKind::Linker;
    symbol->systemTable = table;
    table->tableSymbol = symbol;
    Symbol* count = GetSymbol(ctx, std::string(table->name) + SystemTableCountSuffix);
    count->module = ctx.defaultModule;
    count->kind = SymbolKind::Linker;
    count->value = table->count;
    table->countSymbol = count;
}

} // namespace

void CheckSystemTableEntry(LinkContext& ctx, Module* module, Symbol* symbol) {
    ParsedName parsed;
    switch (ParseEntryName(symbol->name, parsed)) {
    case NameFault::TableName:
        LinkError(ctx, "SysTab entry skipped %s, improper table name\n", symbol->name);
        return;
    case NameFault::Separator:
        LinkError(ctx, "SysTab entry skipped %s, entity name not properly separated by two underscores\n",
                  symbol->name);
        return;
    case NameFault::None:
        break;
    }
    SystemTableEntry* entry = ctx.pool.New<SystemTableEntry>();
    entry->symbol = symbol;
    entry->module = module;
    entry->offset = symbol->offset;
    SystemTableEntry** link = &module->systemEntries;
    // Keeps the module's list sorted by offset, which BuildSystemTable needs to take the distance
    // to the next entry as the size.
    while (*link != nullptr && (*link)->offset <= entry->offset)
        link = &(*link)->nextInModule;
    entry->nextInModule = *link;
    *link = entry;

    bool created = false;
    SystemTable* table = FindOrAddTable(ctx, parsed.table, created);
    if (created) {
        table->unique = parsed.unique;
        table->valueType = parsed.type;
        table->prefixLength = parsed.prefixLength;
    } else if (table->unique != parsed.unique || table->valueType != parsed.type ||
               (table->unique && table->valueType == SystemTableValue::Symbol &&
                table->prefixLength != parsed.prefixLength)) {
        LinkError(ctx, "SysTab entry %s, mismatch in sort attribute\n", symbol->name);
    }
    // The key follows the table's type, not the type in the entry's own name, so that entries of
    // one table are comparable. It has to exist before InsertIntoTable sorts by it.
    MakeKey(ctx, entry, AreaOf(module, symbol->areaIndex), table->valueType);
    InsertIntoTable(ctx, table, entry);
    ++table->count;
    symbol->systemEntry = entry;
}

void RegisterSystemTableEntries(LinkContext& ctx, Module* module) {
    const Segment* systab = ctx.systemTableSegment;
    if (systab == nullptr)
        return;
    // Only the module's first area in the segment is considered; areasRead stands for "none
    // found".
    uint32_t first = module->areasRead;
    for (uint32_t i = 0; i < module->areasRead; ++i) {
        if (module->areas[i].segment == systab) {
            first = i;
            break;
        }
    }
    if (first == module->areasRead)
        return;
    for (uint32_t i = 0; i < module->symbolsRead; ++i) {
        Symbol* s = module->symbols[i];
        // The module test leaves out symbols that this module refers to but another defines. The
        // systemEntry test makes a repeated call harmless.
        if (s != nullptr && s->module == module && s->areaIndex == first && s->systemEntry == nullptr)
            CheckSystemTableEntry(ctx, module, s);
    }
}

void BuildSystemTable(LinkContext& ctx) {
    for (Module* m = ctx.modules; m != nullptr; m = m->next) {
        const SystemTableEntry* first = m->systemEntries;
        if (first == nullptr)
            continue;
        const uint32_t areaIndex = first->symbol->areaIndex;
        const Area* area = AreaOf(m, areaIndex);
        for (SystemTableEntry* e = m->systemEntries; e != nullptr; e = e->nextInModule) {
            if (e->symbol->areaIndex != areaIndex)
                LinkLog(ctx, "SysTable entry %s differs in Segment (%d/%d)\n", e->symbol->name,
                        static_cast<int>(areaIndex), static_cast<int>(e->symbol->areaIndex));
            // The last entry extends to the end of the area: offsets 0, 4 and 8 in an area of 12
            // words give three sizes of 4. Of two entries at the same offset, the first gets size
            // 0.
            const uint32_t end = e->nextInModule != nullptr ? e->nextInModule->offset
                                 : area != nullptr          ? area->size
                                                            : e->offset;
            e->size = end > e->offset ? end - e->offset : 0;
        }
    }
    uint32_t position = 0;
    for (SystemTable* table = ctx.systemTables; table != nullptr; table = table->next) {
        // A table's position is that of its first entry, behind the header.
        position += SystemTableHeaderWords;
        table->position = position;
        LinkProgress(ctx, "Processing %d Entries in SystemTable %s at %d\n", static_cast<int>(table->count),
                     table->name, static_cast<int>(position));
        // The first entry in sorted order sets the size recorded for the table. Entries that
        // differ are logged, and the positions still advance by their real sizes.
        table->entrySize = table->entries != nullptr ? table->entries->size : 0;
        for (SystemTableEntry* e = table->entries; e != nullptr; e = e->nextInTable) {
            e->position = position;
            LinkProgress(ctx, "Element %s allocated at %d\n", e->symbol->name, static_cast<int>(position));
            position += e->size;
            if (e->size != table->entrySize)
                LinkLog(ctx, "SysTable %s entry %s differs in Size (%d/%d)\n", table->name, e->symbol->name,
                        static_cast<int>(e->size), static_cast<int>(table->entrySize));
        }
        DefineTableSymbols(ctx, table);
    }
}

// True for a bare table name, with or without the count suffix. "___systable_cmd" qualifies;
// "___systable_cmd__help" names an entry and does not. The suffix is removed first so that an
// underscore in it does not count.
bool IsNullTableReference(const char* name) {
    std::string_view text = name;
    if (text.substr(0, Prefix.size()) != Prefix)
        return false;
    text.remove_prefix(Prefix.size());
    const std::string_view suffix = SystemTableCountSuffix;
    if (text.size() > suffix.size() && text.substr(text.size() - suffix.size()) == suffix)
        text.remove_suffix(suffix.size());
    return !text.empty() && text.find('_') == std::string_view::npos;
}

void LinkToNullTable(LinkContext& ctx, Symbol* symbol) {
    if (ctx.nullTable == nullptr) {
        LinkProgress(ctx, "Synthesizing System Table NULL\n");
        SystemTable* table = ctx.pool.New<SystemTable>();
        table->name = Keep(ctx, "NULL");
        // Computed before the new table joins the list, so it covers the tables already there and
        // leaves room for this one's header.
        table->position = EndOfTables(ctx) + SystemTableHeaderWords;
        SystemTable** link = &ctx.systemTables;
        while (*link != nullptr)
            link = &(*link)->next;
        *link = table;
        ctx.nullTable = table;
    }
    LinkProgress(ctx, "Linking %s to System Table NULL\n", symbol->name);
    symbol->module = ctx.defaultModule;
    symbol->kind = SymbolKind::Linker;
    const std::string_view name = symbol->name;
    const std::string_view suffix = SystemTableCountSuffix;
    // A count symbol is finished with the value 0. It gets no systemTable, because
    // PlaceSystemTables would otherwise replace the 0 with an address.
    if (name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix) {
        symbol->value = 0;
        return;
    }
    symbol->segment = ctx.systemTableSegment;
    symbol->systemTable = ctx.nullTable;
}

// Entries are reached through their table rather than by name, so no reference need lead to their
// module. Modules with entries are therefore bound here if nothing else has done so.
void BindSystemTableModules(LinkContext& ctx) {
    for (Module* m = ctx.modules; m != nullptr; m = m->next) {
        if (m->systemEntries == nullptr || m->bound != BoundState::NotBound)
            continue;
        LinkProgress(ctx, "Enforce binding for Module %s due to use of System Table\n", m->name);
        ResolveModule(ctx, m);
    }
}

// Includes the NULL table, which needs room for a header although it has no entries.
uint32_t SystemTableHeaderCount(const LinkContext& ctx) {
    uint32_t count = 0;
    for (const SystemTable* t = ctx.systemTables; t != nullptr; t = t->next)
        ++count;
    return count;
}

// Matches the start of an entry exactly; an offset inside an entry gives null. If several entries
// share the offset, the first in the module's list is returned.
const SystemTableEntry* FindEntryAt(const Module* module, uint32_t oldOffset) {
    for (const SystemTableEntry* e = module->systemEntries; e != nullptr; e = e->nextInModule)
        if (e->offset == oldOffset)
            return e;
    return nullptr;
}

void PlaceSystemTables(LinkContext& ctx) {
    Segment* systab = ctx.systemTableSegment;
    if (ctx.systemTables == nullptr)
        return;
    LinkProgress(ctx, "Building System Tables...\n");
    // Only the NULL table exists when no object named the "systab" segment: its symbols still
    // get their positions, and there are no words to write.
    const uint32_t base = systab != nullptr ? systab->base : 0;
    // Zero words turn put into a no-op, which also keeps it from touching a null segment or image.
    const uint32_t words = systab != nullptr && systab->image != nullptr ? systab->initialised : 0;
    auto put = [&](uint32_t at, uint16_t value) {
        if (at < words) {
            systab->image[size_t{at} * 2] = static_cast<uint8_t>(value);
            systab->image[size_t{at} * 2 + 1] = static_cast<uint8_t>(value >> 8);
        }
    };
    for (SystemTable* table = ctx.systemTables; table != nullptr; table = table->next) {
        const uint32_t address = base + table->position;
        LinkProgress(ctx, "System Table %s at %05X\n", table->name, address);
        // The header is the three words before the table's position: magic, entry size and count.
        put(table->position - 3, SystemTableMagic);
        put(table->position - 2, static_cast<uint16_t>(table->entrySize));
        put(table->position - 1, static_cast<uint16_t>(table->count));
        for (const SystemTableEntry* e = table->entries; e != nullptr; e = e->nextInTable) {
            const Area* area = AreaOf(e->module, e->symbol->areaIndex);
            if (area == nullptr || area->data == nullptr)
                continue;
            // Words are copied from the entry's place in its area to its sorted place: offset 4,
            // size 4 and position 20 move words 4 to 7 to 20 to 23. The area's end also limits the
            // copy.
            for (uint32_t i = 0; i < e->size && uint64_t{e->offset} + i < area->size; ++i)
                put(e->position + i, WordAt(area->data, size_t{e->offset} + i));
        }
    }
    // Covers the symbols made by DefineTableSymbols as well as those that LinkToNullTable pointed
    // at the NULL table; both carry systemTable.
    for (Symbol* s = ctx.symbols; s != nullptr; s = s->nextGlobal)
        if (s->systemTable != nullptr)
            s->value = base + s->systemTable->position;
}

} // namespace qor::kyvbind
