// Records keep what they need to be applied more than once (the image, the sealed copy): an
// expression is compiled at option time and evaluated for each image; a file is read once.
#include "linker/PatchLists.h"

#include "linker/Binding.h"
#include "linker/FileNames.h"
#include "linker/HexText.h"
#include "linker/LinkExpression.h"
#include "linker/LinkLog.h"
#include "linker/Segments.h"
#include "linker/Symbols.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace qor::kyvbind {

namespace {

// Bounds the symbol name of a write target ("@name:"); a longer one is rejected as an invalid
// write spec.
constexpr size_t MaxTargetNameLength = 99;
// A longer file name is reported as not found without an attempt to open it.
constexpr size_t MaxFileNameLength = 1023;

// Adds a record at the end of the list and moves the caller's `position` on by `words`, which
// places the items of one option side by side. "100:1234,5678L,9" gives positions 100, 101 and
// 103, since the item with L takes two words. `words` must match what RecordWords returns for the
// same record.
PatchRecord* Append(LinkContext& ctx, PatchList& list, Symbol* target, uint32_t& position, PatchKind kind,
                    uint32_t value, uint32_t words) {
    PatchRecord* record = ctx.pool.New<PatchRecord>();
    record->target = target;
    record->position = position;
    record->kind = kind;
    record->value = value;
    if (list.last != nullptr)
        list.last->next = record;
    else
        list.first = record;
    list.last = record;
    position += words;
    return record;
}

// Both the length of a list and the bounds check in ApplyPatches rest on this count. A new kind
// that writes more than one word needs a case here, or it would be counted as one.
uint32_t RecordWords(const PatchRecord* r) {
    switch (r->kind) {
    case PatchLong:
    case PatchSizeLong:
        return 2;
    case PatchFile:
        return r->dataBytes / 2;
    default:
        return 1;
    }
}

size_t ItemEnd(std::string_view text, size_t from) {
    const size_t comma = text.find(',', from);
    return comma == std::string_view::npos ? text.size() : comma;
}

// The end of the text ends an item just as a comma does, so the last item needs no comma.
bool AtItemEnd(std::string_view text, size_t at) {
    return at >= text.size() || text[at] == ',';
}

// A symbol without a module, or whose module is not bound, counts as 0. User values and linker
// symbols are exempt from the second test: their value holds without their module being bound.
uint32_t SymbolValue(const Symbol* s) {
    if (s == nullptr || s->module == nullptr)
        return 0;
    return s->module->bound != BoundState::NotBound || s->kind == SymbolKind::UserValue || s->kind == SymbolKind::Linker
               ? s->value
               : 0;
}

// Keeps the low 16 bits of `value`, so a caller that wants the high half shifts first. An index
// outside the image is dropped.
void Put(std::span<uint16_t> words, uint32_t at, uint32_t value) {
    if (at < words.size())
        words[at] = static_cast<uint16_t>(value);
}

} // namespace

// Each turn of the loop recognises one item by its first character, appends its records and moves
// `at` to the end of that item. A return of false does not promise a message, so the callers print
// one of their own. ":" alone is a valid, empty list.
bool ParseDataList(LinkContext& ctx, PatchList& list, Symbol* target, uint32_t position, std::string_view text) {
    if (text.empty() || text[0] != ':')
        return false;
    size_t at = 1;
    if (at >= text.size())
        return true;
    for (;;) {
        const std::string_view rest = text.substr(at);
        // `at` may equal the text length here, for which substr gives an empty view. That is how a
        // trailing comma ends the list without an error.
        if (rest.empty())
            break;
        const char c = rest[0];
        if (c == '~') {
            const size_t end = ItemEnd(text, at + 1);
            const std::string name(text.substr(at + 1, end - at - 1));
            if (name.size() > MaxFileNameLength) {
                LinkError(ctx, "File not found: %s\n", name.c_str());
                return false;
            }
            auto file = ReadInputFile(name);
            if (!file) {
                LinkError(ctx, "File not found: %s\n", name.c_str());
                return false;
            }
            size_t bytes = file->bytes.size();
            if (bytes % 2 != 0) {
                // An uneven file is reported but still used without its last byte, because the
                // image is made of 16 bit words: 5 bytes give 2 words.
                LinkError(ctx, "File %s has uneven size\n", name.c_str());
                --bytes;
            }
            // The limit is itself even, so the cast to 32 bits loses nothing and the halving below
            // stays exact.
            bytes = std::min<size_t>(bytes, UINT32_MAX - 1);
            // The record outlives `file`, so the bytes are copied into the pool. At least one byte
            // is requested, which avoids an array of length 0 for an empty file.
            uint8_t* data = ctx.pool.NewArray<uint8_t>(bytes == 0 ? 1 : bytes);
            std::memcpy(data, file->bytes.data(), bytes);
            PatchRecord* r = Append(ctx, list, target, position, PatchFile, 0, static_cast<uint32_t>(bytes / 2));
            r->data = data;
            r->dataBytes = static_cast<uint32_t>(bytes);
            r->name = Keep(ctx, name);
            at = end;
        } else if (c == '@') {
            const size_t end = ItemEnd(text, at + 1);
            if (end == at + 1)
                return false;
            // The symbol itself is stored, not its value, which may not be known while options are
            // read. SymbolValue looks it up each time the list is applied.
            PatchRecord* r = Append(ctx, list, target, position, PatchSymbol, 0, 1);
            r->symbol = GetSymbol(ctx, text.substr(at + 1, end - at - 1));
            r->name = r->symbol->name;
            at = end;
        } else if (c == '[') {
            // The closing bracket is searched, not the next comma, so commas between the brackets
            // are data.
            const size_t close = text.find(']', at + 1);
            if (close == std::string_view::npos)
                return false;
            const std::string_view chars = text.substr(at + 1, close - at - 1);
            // Packs two characters into a word, the first in the low byte; an odd last one gets a
            // high byte of 0. "[abc]" gives 6261 and 0063.
            for (size_t i = 0; i < chars.size(); i += 2) {
                uint32_t word = static_cast<uint8_t>(chars[i]);
                if (i + 1 < chars.size())
                    word |= uint32_t{static_cast<uint8_t>(chars[i + 1])} << 8;
                Append(ctx, list, target, position, PatchWord, word, 1);
            }
            at = close + 1;
        } else if (c == '\'') {
            const size_t close = text.find('\'', at + 1);
            if (close == std::string_view::npos)
                return false;
            // Unlike the bracket form, each character gets a word of its own: 'ab' gives 0061 and
            // 0062.
            for (size_t i = at + 1; i < close; ++i)
                Append(ctx, list, target, position, PatchWord, static_cast<uint8_t>(text[i]), 1);
            at = close + 1;
        } else if (c == '#' && (AtItemEnd(text, at + 1) ||
                                ((rest.size() > 1 && (rest[1] == 'L' || rest[1] == 'l')) && AtItemEnd(text, at + 2)))) {
            // The condition above let through "#" or "#L" alone, so if the item does not end right
            // after "#", the L must be there.
            const bool wide = !AtItemEnd(text, at + 1);
            Append(ctx, list, target, position, wide ? PatchSizeLong : PatchSize, 0, wide ? 2 : 1);
            at += wide ? 2 : 1;
        } else if (c == '#' && rest.size() > 1 && rest[1] == '<') {
            // The number is an upper bound for the size. With "#<1000", a size of 1200 is written
            // as 1000 and a size of 800 as 800.
            const HexRead limit = ReadHexDigits(rest.substr(2));
            Append(ctx, list, target, position, PatchSizeLimited, limit.value, 1);
            at += 2 + limit.length;
        } else {
            // A plain number is tried before an expression, and it counts as one only if the item
            // ends after it or after a following L. "12" is a word and "12L" takes two words,
            // while "12+3" goes on to the expression parser although it starts with digits.
            const HexRead number = ReadHexDigits(rest);
            const size_t after = at + number.length;
            if (number.length > 0 && AtItemEnd(text, after)) {
                // Without the L the number is cut to 16 bits: "12345" stores 2345.
                Append(ctx, list, target, position, PatchWord, number.value & 0xFFFFu, 1);
                at = after;
            } else if (number.length > 0 && after < text.size() && (text[after] == 'L' || text[after] == 'l') &&
                       AtItemEnd(text, after + 1)) {
                Append(ctx, list, target, position, PatchLong, number.value, 2);
                at = after + 1;
            } else {
                auto expression = std::make_unique<LinkExpression>();
                // The parser gets all the remaining text, not one item, and reports how much it
                // used. The comma check at the end of the loop then decides whether what follows
                // is acceptable.
                const ExpressionParse parsed = ParseExpression(rest, *expression);
                if (!parsed.ok) {
                    if (!parsed.undefined.empty())
                        LinkError(ctx, "Undefined: %s\n", parsed.undefined.c_str());
                    LinkError(ctx, "Parse Error: %s\n", parsed.error.c_str());
                    return false;
                }
                PatchRecord* r = Append(ctx, list, target, position, PatchExpression, 0, 1);
                // The record holds a plain pointer and `ctx.expressions` takes ownership below.
                // Moving the unique_ptr does not move the expression, so the pointer stays valid
                // as long as the context keeps it.
                r->expression = expression.get();
                r->name = Keep(ctx, rest.substr(0, parsed.length));
                ctx.expressions.push_back(std::move(expression));
                at += parsed.length;
            }
        }
        if (at >= text.size())
            break;
        // An item must reach up to a comma or the end, so "[ab]c" is refused after its closing
        // bracket.
        if (text[at] != ',')
            return false;
        ++at;
    }
    return true;
}

// A target is either a symbol ("@name:") or a hex address. With a symbol, positions start at 0 and
// count from its value, which is added when the patch is applied; with an address, they start at
// that address.
bool ParsePatchOption(LinkContext& ctx, PatchList& list, std::string_view text) {
    Symbol* target = nullptr;
    uint32_t position = 0;
    std::string_view listText;
    if (!text.empty() && text[0] == '@') {
        const size_t colon = text.find(':');
        if (colon == std::string_view::npos) {
            // A string_view need not end in a zero byte, so its length is passed along with the
            // text.
            LinkError(ctx, "Missing colon: %.*s\n", static_cast<int>(text.size()), text.data());
            return false;
        }
        const std::string_view name = text.substr(1, colon - 1);
        if (name.empty() || name.size() > MaxTargetNameLength) {
            LinkError(ctx, "Invalid Write Spec: %.*s\n", static_cast<int>(text.size()), text.data());
            return false;
        }
        target = GetSymbol(ctx, name);
        // The colon stays in the text, because ParseDataList expects it as the first character.
        listText = text.substr(colon);
    } else {
        const HexRead address = ReadHexDigits(text);
        if (address.length >= text.size() || text[address.length] != ':')
            return true;
        position = address.value;
        listText = text.substr(address.length);
    }
    if (!ParseDataList(ctx, list, target, position, listText)) {
        LinkError(ctx, "Invalid Write Spec: %.*s\n", static_cast<int>(text.size()), text.data());
        return false;
    }
    return true;
}

// Defines a symbol by building a small module around it, with one area and one symbol, so that it
// goes through the link like a symbol read from an object. The area gets its size and bytes later,
// in PrepareStaticDataSymbols and FillStaticDataSymbols.
bool ParseStaticDataOption(LinkContext& ctx, std::string_view text) {
    const size_t colon = text.find(':');
    const int length = static_cast<int>(text.size());
    if (colon == std::string_view::npos || colon == 0 || colon > MaxOptionNameLength) {
        LinkError(ctx, "Bad Definition: %.*s\n", length, text.data());
        return false;
    }
    const std::string_view name = text.substr(0, colon);
    Symbol* existing = FindSymbol(ctx, name);
    // A symbol that exists without a module has been named but not defined, for example by "@name"
    // in an earlier patch, and may be defined here.
    if (existing != nullptr && existing->module != nullptr) {
        LinkError(ctx, "Duplicate Definition: %.*s\n", length, text.data());
        return false;
    }
    StaticDataSymbol* item = ctx.pool.New<StaticDataSymbol>();
    // With no target and a start of 0, the positions are offsets into the symbol's own data.
    // Parsing comes before the module is built, so a bad list does not leave the symbol defined.
    if (!ParseDataList(ctx, item->list, nullptr, 0, text.substr(colon))) {
        LinkError(ctx, "Invalid Symbol Spec: %.*s\n", length, text.data());
        return false;
    }
    Symbol* symbol = GetSymbol(ctx, name);
    Module* module = ctx.pool.New<Module>();
    module->NameEntry::kind = NameKind::Module;
    module->name = Keep(ctx, std::string(name) + ".internal");
    module->source = "static";
    ctx.names.Insert(module);
    module->areaCount = module->areasRead = 1;
    module->areas = ctx.pool.NewArray<Area>(1);
    module->areas[0].module = module;
    module->symbolCount = module->symbolsRead = 1;
    module->symbols = ctx.pool.NewArray<Symbol*>(1);
    module->symbols[0] = symbol;
    // From here on the symbol counts as defined, and a second option with the same name fails the
    // duplicate test above.
    symbol->module = module;
    symbol->kind = SymbolKind::Object;
    symbol->isStaticData = true;
    item->symbol = symbol;
    item->module = module;
    item->words = PatchListWords(item->list);
    // New items go to the front, so this list runs from the last option to the first.
    // PrepareStaticDataSymbols turns the order round again.
    item->next = ctx.options.staticDataSymbols;
    ctx.options.staticDataSymbols = item;
    return true;
}

// Takes the furthest end of the records, not the sum of their lengths. ":1,2L" has records at 0
// and 1 that end at 1 and 3, so the result is 3; an empty list gives 0.
uint32_t PatchListWords(const PatchList& list) {
    uint32_t end = 0;
    for (const PatchRecord* r = list.first; r != nullptr; r = r->next)
        end = std::max(end, r->position + RecordWords(r));
    return end;
}

// Applies the records in list order, so where two overlap the later one wins. `size` is the value
// written for "#" items, and `limit` bounds the addresses. The list is not changed, which allows
// it to be applied to several images.
void ApplyPatches(LinkContext& ctx, const PatchList& list, std::span<uint16_t> words, uint32_t limit, uint32_t size) {
    // Lowering the limit to the length of `words` is what allows the file loop below to index the
    // span directly.
    limit = static_cast<uint32_t>(std::min<size_t>(limit, words.size()));
    for (const PatchRecord* r = list.first; r != nullptr; r = r->next) {
        const uint32_t address = r->position + (r->target != nullptr ? SymbolValue(r->target) : 0);
        if (r->kind == PatchFile) {
            const uint32_t count = r->dataBytes / 2;
            // Comparing with the room left avoids the sum address + count, which could wrap
            // around. The first test must come first, or the subtraction itself would wrap. With a
            // limit of 100 and an address of F0, up to 10 words fit (all hex).
            if (address < limit && count <= limit - address) {
                LinkProgress(ctx, "%04X = %u Bytes from %s\n", address, r->dataBytes, r->name);
                // The bytes of a file are read low byte first: 34 12 becomes the word 1234.
                for (uint32_t i = 0; i < count; ++i)
                    words[address + i] = static_cast<uint16_t>(r->data[i * 2] | (r->data[i * 2 + 1] << 8));
            } else {
                LinkProgress(ctx, "Embedded File %s too big (%u)...\n", r->name, r->dataBytes);
            }
            continue;
        }
        // A record of two words at the last address is refused as a whole and not written by half.
        // The remaining patches are still applied.
        if (address >= limit || RecordWords(r) > limit - address) {
            LinkError(ctx, "Error: Patch at %04X outside Image (%04X)\n", address, limit);
            continue;
        }
        switch (r->kind) {
        case PatchExpression: {
            // Evaluated anew on each call, since the result may depend on the size of the image
            // being patched.
            const uint32_t value = static_cast<uint32_t>(EvalExpression(*r->expression, static_cast<int32_t>(size)));
            LinkProgress(ctx, "%04X = %04X <= %s\n", address, value, r->name);
            Put(words, address, value);
            break;
        }
        case PatchLong:
            LinkProgress(ctx, "%04X = %08X\n", address, r->value);
            Put(words, address, r->value >> 16);
            Put(words, address + 1, r->value);
            break;
        case PatchSizeLong:
            LinkProgress(ctx, "%04X = %08X\n", address, size);
            Put(words, address, size);
            Put(words, address + 1, size >> 16);
            break;
        default: {
            // Covers the kinds that write one word; a kind without a branch of its own, such as
            // PatchWord, writes its stored value. The log shows the full value, while Put stores
            // its low 16 bits.
            const uint32_t value = r->kind == PatchSize          ? size
                                   : r->kind == PatchSizeLimited ? std::min(size, r->value)
                                   : r->kind == PatchSymbol      ? SymbolValue(r->symbol)
                                                                 : r->value;
            LinkProgress(ctx, "%04X = %04X\n", address, value);
            Put(words, address, value);
            break;
        }
        }
    }
}

// Goes through the symbols a list writes to and those whose values it writes. One without a module
// is recorded as undefined; for the others ResolveModule is called, except for symbols of the
// default module.
void BindPatchReferences(LinkContext& ctx, const PatchList& list) {
    const Symbol* lastTarget = nullptr;
    for (const PatchRecord* r = list.first; r != nullptr; r = r->next) {
        // The records of one option share their target, so comparing with the previous record
        // handles it once per run instead of once per item.
        Symbol* const referenced[] = {r->kind == PatchSymbol ? r->symbol : nullptr,
                                      r->target != lastTarget ? r->target : nullptr};
        for (Symbol* s : referenced) {
            if (s == nullptr)
                continue;
            if (s->module == nullptr)
                AddUndefined(ctx, s);
            else if (s->module != ctx.defaultModule)
                ResolveModule(ctx, s->module);
        }
        lastTarget = r->target;
    }
}

// Gives each static symbol its place in the text segment and an area of the right size. It reads
// the fill word, so it has to run after the options are parsed, and before FillStaticDataSymbols,
// which works on the bytes allocated here.
void PrepareStaticDataSymbols(LinkContext& ctx) {
    Segment* text = FindSegment(ctx, "text");
    for (StaticDataSymbol* s = ctx.options.staticDataSymbols; s != nullptr; s = s->next) {
        Area* area = &s->module->areas[0];
        area->segment = text;
        area->size = s->words;
        // The two extra bytes keep the request above 0 for a symbol with an empty list.
        area->data = ctx.pool.NewArray<uint8_t>(size_t{s->words} * 2 + 2);
        for (uint32_t i = 0; i < s->words; ++i) {
            // The fill pattern goes in low byte first, the order in which FillStaticDataSymbols
            // reads the words back. It remains wherever a patch is not applied.
            area->data[size_t{i} * 2] = static_cast<uint8_t>(ctx.options.fillWord);
            area->data[size_t{i} * 2 + 1] = static_cast<uint8_t>(ctx.options.fillWord >> 8);
        }
        s->symbol->segment = text;
    }
    // The module list gets them in the order they were given.
    std::vector<Module*> modules;
    // The option list starts with the newest item, so it is collected first and then walked
    // backwards.
    for (StaticDataSymbol* s = ctx.options.staticDataSymbols; s != nullptr; s = s->next)
        modules.push_back(s->module);
    for (auto it = modules.rbegin(); it != modules.rend(); ++it) {
        (*it)->nextInFile = nullptr;
        // The link to the next module was cleared just before, so each call inserts a chain of
        // one.
        InsertModules(ctx, *it);
    }
}

// Binds what the data refers to and writes no data yet. That waits for FillStaticDataSymbols, once
// the modules are placed.
void CreateStaticDataSymbols(LinkContext& ctx) {
    for (StaticDataSymbol* s = ctx.options.staticDataSymbols; s != nullptr; s = s->next) {
        LinkProgress(ctx, "Creating User Symbol %s...\n", s->symbol->name);
        BindPatchReferences(ctx, s->list);
    }
}

// Runs after placement, when the symbols named in the data can have their values. The bytes of
// each area are turned into words, patched like an image, and written back in the same byte order.
void FillStaticDataSymbols(LinkContext& ctx) {
    for (StaticDataSymbol* s = ctx.options.staticDataSymbols; s != nullptr; s = s->next) {
        Area* area = &s->module->areas[0];
        // A module that was not placed is left out, so its area keeps the fill pattern.
        if (s->module->bound != BoundState::Placed || area->data == nullptr)
            continue;
        std::vector<uint16_t> words(s->words);
        for (uint32_t i = 0; i < s->words; ++i)
            words[i] = static_cast<uint16_t>(area->data[size_t{i} * 2] | (area->data[size_t{i} * 2 + 1] << 8));
        ApplyPatches(ctx, s->list, words, s->words, 0);
        for (uint32_t i = 0; i < s->words; ++i) {
            area->data[size_t{i} * 2] = static_cast<uint8_t>(words[i]);
            area->data[size_t{i} * 2 + 1] = static_cast<uint8_t>(words[i] >> 8);
        }
    }
}

} // namespace qor::kyvbind
