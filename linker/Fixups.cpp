// A fixup works on the bytes of one buffer: the segment image slice of its area, or, in the
// "systab" segment, the whole segment image (entries were moved there and their fixups with
// them). Every read and write is checked against that buffer, so a fixup the reader stored at
// the edge of an area cannot touch its neighbour.
#include "linker/Fixups.h"

#include "linker/LinkLog.h"
#include "linker/SystemTables.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace qor::kyvbind {

namespace {

// Places the data of areas in the segment images and patches the addresses in it. ApplyFixups
// first moves the fixups of system table entries to where the entries went, then copies each area
// of a placed module and hands its fixups to one AreaFixer. That reads the addend from the image
// bytes, adds the address of an area or symbol, checks the range and writes the sum back over the
// addend. Since the bytes are both input and output, a fixup must be applied only once.
constexpr uint32_t LongAddressLimit = 0x80000;
constexpr uint16_t LongJumpInstruction = 0xD0CE;

struct Buffer {
    uint8_t* bytes;
    size_t size;

    // Compares by subtraction, so a huge offset cannot wrap around and pass. Word and SetWord do
    // not check; callers ask Has first.
    bool Has(size_t at, size_t count) const { return at <= size && count <= size - at; }
    uint16_t Word(size_t at) const { return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)); }
    void SetWord(size_t at, uint32_t value) {
        bytes[at] = static_cast<uint8_t>(value);
        bytes[at + 1] = static_cast<uint8_t>(value >> 8);
    }
};

bool IsCode(const Segment* s) {
    return s != nullptr && s->flags == SegmentFlagsCode;
}
bool HalfScale(int8_t scale) {
    return scale == FixupScaleHighWord || scale == FixupScaleLowWord;
}
bool SamePage(uint32_t a, uint32_t b) {
    return (a >> 16) == (b >> 16);
}

// Scale 0 leaves the address as it is, 1 doubles it, and so on; a negative scale also leaves it
// unchanged here.
uint32_t Scaled(uint32_t target, int8_t scale) {
    return scale >= 0 ? target * static_cast<uint32_t>(scale + 1) : target;
}

// Byte and word fixups must stay below 64K unless only one half of the address is wanted; pageRule
// rejects them whatever the target. All kinds but the double one end at 19 bits. So 0x12345
// overflows a word but fits a long fixup, and 0x80000 overflows both.
bool Overflows(uint8_t kind, int8_t scale, uint32_t target, bool pageRule) {
    return ((kind == FixupByte || kind == FixupWord) && !HalfScale(scale) && (target >= PageWords || pageRule)) ||
           (kind != FixupDouble && target >= LongAddressLimit);
}

// Entries of the "systab" segment were moved; their fixups follow them.
void MoveSystemTableFixups(LinkContext& ctx) {
    const Segment* systab = ctx.systemTableSegment;
    if (systab == nullptr)
        return;
    for (Module* m = ctx.modules; m != nullptr; m = m->next) {
        if (m->bound != BoundState::Placed)
            continue;
        for (uint32_t i = 0; i < m->areasRead; ++i) {
            if (m->areas[i].segment != systab)
                continue;
            for (Fixup* f = m->areas[i].fixups; f != nullptr; f = f->next) {
                // Without an entry the fixup's bytes were never copied into the segment: at
                // its old offset it would overwrite some other table's words.
                f->misplaced = true;
                if (m->systemEntries == nullptr)
                    continue;
                const uint32_t word = f->byteOffset / 2;
                const SystemTableEntry* entry = nullptr;
                // The subtraction runs only once word is known to be at or after the entry's
                // offset, so it cannot wrap.
                for (const SystemTableEntry* e = m->systemEntries; e != nullptr; e = e->nextInModule)
                    if (word >= e->offset && word - e->offset < e->size)
                        entry = e;
                // Left out, the fixup's word would keep its unfixed value in a good-looking image.
                if (entry == nullptr) {
                    LinkError(ctx, "Fixup Offset %d not corrected!\n", static_cast<int>(f->byteOffset));
                    continue;
                }
                // Keeps the distance into the entry and the odd byte. With an entry at old offset
                // 4 and new position 32, byte offset 11 is word 5, and becomes (32 + 1) * 2 + 1 =
                // 67.
                f->byteOffset = (entry->position + (word - entry->offset)) * 2 + f->byteOffset % 2;
                f->misplaced = false;
            }
        }
    }
}

// Resolves the fixups of one area, one call of Fix for each. The target functions return an
// address and collect complaints in message_, which Fix logs as one error before it writes the
// value.
class AreaFixer {
public:
    // The area must have a segment; ApplyFixups skips those without one before it gets here.
    AreaFixer(LinkContext& ctx, Module* module, const Area* area, Buffer buffer)
        : ctx_(ctx), module_(module), own_(area->segment), buffer_(buffer),
          current_(area->segment->base + area->offset) {}

    void Fix(const Fixup* fixup) {
        const size_t at = fixup->byteOffset;
        uint8_t kind = fixup->kind;
        const size_t width = kind == FixupDouble ? 4 : 2;
        // Byte fixups also read and write a whole word, hence the width of 2. A long fixup changes
        // the byte two places before its offset as well, so it cannot sit at the very start.
        if (!buffer_.Has(at, width) || (kind == FixupLong && at < 2)) {
            LinkError(ctx_, "Fixup outside its Area in %s(%s,%05X+%05X)\n", module_->name, own_->name, current_,
                      static_cast<uint32_t>(at / 2));
            return;
        }
        // The bytes 0xFE 'x' behind a word mark it as a 32-bit field. They are cleared before the
        // addend is read, or 0x78FE would count as its upper half.
        if (kind == FixupWord && buffer_.Has(at + 2, 2) && buffer_.bytes[at + 2] == 0xFE &&
            buffer_.bytes[at + 3] == 'x') {
            kind = FixupDouble;
            buffer_.bytes[at + 2] = 0;
            buffer_.bytes[at + 3] = 0;
        }
        uint32_t addend = buffer_.Word(at);
        if (kind == FixupDouble)
            addend |= uint32_t{buffer_.Word(at + 2)} << 16;
        message_.clear();
        uint32_t target = 0;
        switch (fixup->code) {
        case FixupLocal:
        case FixupLocalNegated:
            target = LocalTarget(fixup, kind, addend);
            break;
        case FixupExternal:
        case FixupExternalNegated:
            target = ExternalTarget(fixup, kind, at);
            break;
        default:
            Report("Invalid Fixup Code %02Xh\n", fixup->code);
            break;
        }
        if (kind == FixupByte) {
            // Only the low byte of the word is the operand. A word of 0x2810 with target 0x20
            // becomes 0x2830; with target 0xF8 the sum is 0x108, which would carry into the upper
            // byte and is reported.
            const uint32_t sum = target + (addend & 0xFFu);
            if (sum > 0xFFu) {
                if (fixup->code == FixupExternal || fixup->code == FixupExternalNegated)
                    Report("Byte Fixup Overflow in %s(%s,%05X+%05X): Symbol %s (%s, %s,%05Xh)\n", module_->name,
                           own_->name, current_, WordOffset(at), symbolName_, definer_, symbolSegment_, sum);
                else
                    Report("Local Byte Fixup Overflow in %s(%s,%05X+%05X): Reference %05Xh in %s\n", module_->name,
                           own_->name, current_, WordOffset(at), sum, targetSegment_);
            }
        }
        // The text goes through "%s" because names in it could contain percent signs.
        if (!message_.empty())
            LinkError(ctx_, "%s", message_.c_str());
        // The half is taken after the addition so that a carry counts: 0x10 + 0x1FFF8 = 0x20008
        // gives high word 2 and low word 8. Negation comes last and applies to the half already
        // chosen.
        uint32_t result = addend + target;
        if (fixup->scale == FixupScaleHighWord)
            result >>= 16;
        else if (fixup->scale == FixupScaleLowWord)
            result &= 0xFFFFu;
        if (fixup->code == FixupLocalNegated || fixup->code == FixupExternalNegated)
            result = 0u - result;
        Write(kind, at, result);
    }

private:
    static uint32_t WordOffset(size_t at) { return static_cast<uint32_t>(at / 2); }

    // Appends to message_, so one fixup can gather several complaints; each is cut at 1023
    // characters.
    void Report(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char text[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        message_ += text;
    }

    // The addend is passed by reference because a reference into the system tables replaces it.
    uint32_t LocalTarget(const Fixup* fixup, uint8_t kind, uint32_t& addend) {
        if (fixup->index >= module_->areasRead) {
            Report("Fixup to unknown Area %u in %s(%s,%05X+%05X)\n", fixup->index, module_->name, own_->name, current_,
                   WordOffset(fixup->byteOffset));
            return 0;
        }
        const Area* referenced = &module_->areas[fixup->index];
        const Segment* segment = referenced->segment;
        targetSegment_ = segment->name;
        uint32_t target = segment->base + referenced->offset;
        // The addend still holds the entry's offset from before the move, so it is exchanged for
        // the new position. Without this the reference would point at whatever now lies at the old
        // offset.
        if (segment == ctx_.systemTableSegment) {
            const SystemTableEntry* entry = FindEntryAt(module_, addend);
            if (entry != nullptr) {
                LinkProgress(ctx_, "LocalFixup: Symbol %s(%s) from Offset %04X to %04X\n", entry->symbol->name,
                             module_->name, addend, entry->position);
                addend = entry->position;
            } else {
                LinkError(ctx_, "ERROR: SysTable Entry not found for Module %s Address %05X+%04X\n", module_->name,
                          current_, WordOffset(fixup->byteOffset));
            }
        }
        target = Scaled(target, fixup->scale);
        // Two cases need no range check: a reference from outside code to the 64K words from
        // imageStart, and an unscaled word whose target shares the area's page. With imageStart
        // 0x20000, a data word may name 0x21234.
        const bool exempt =
            (!IsCode(own_) && target >= ctx_.options.imageStart && target - ctx_.options.imageStart < PageWords) ||
            (fixup->scale == 0 && kind == FixupWord && SamePage(target, current_));
        if (!exempt && Overflows(kind, fixup->scale, target, IsCode(segment) && current_ >= PageWords))
            Report("Fixup Overflow on local Symbol in %s(%s,%05X+%05X): Segment %s (%05Xh,%u)\n", module_->name,
                   own_->name, current_, WordOffset(fixup->byteOffset), segment->name, target, kind);
        // The virtual offset is added after the checks, which therefore work on the address
        // without it.
        return target + segment->virtualOffset;
    }

    uint32_t ExternalTarget(const Fixup* fixup, uint8_t kind, size_t at) {
        const Symbol* symbol = fixup->index < module_->symbolsRead ? module_->symbols[fixup->index] : nullptr;
        if (symbol == nullptr) {
            Report("Fixup to unknown Symbol %u in %s(%s,%05X+%05X)\n", fixup->index, module_->name, own_->name,
                   current_, WordOffset(at));
            // With target 0 a byte sum cannot exceed 0xFF, so the names left by an earlier fixup
            // do not reach a message.
            return 0;
        }
        const Segment* segment = symbol->segment;
        symbolName_ = symbol->name;
        definer_ = symbol->module != nullptr ? symbol->module->name : "<NULL>";
        symbolSegment_ = segment != nullptr ? segment->name : "<NULL>";
        // A CurrentSegment symbol has no value of its own: it yields the page of the area using
        // it, 2 for an area at 0x2A000.
        uint32_t target = symbol->kind == SymbolKind::CurrentSegment ? current_ >> 16 : symbol->value;
        target = Scaled(target, fixup->scale);
        // User values and static data symbols are exempt from the range checks.
        if (symbol->kind != SymbolKind::UserValue && !symbol->isStaticData) {
            const bool exempt = (target < PageWords && (!IsCode(segment) || !IsCode(own_))) ||
                                (fixup->scale == 0 && kind == FixupWord && SamePage(target, current_));
            const bool linkerCode = symbol->kind == SymbolKind::Linker && IsCode(segment) && current_ >= PageWords;
            if (!exempt && Overflows(kind, fixup->scale, target, linkerCode))
                Report("Fixup Overflow on external Symbol in %s(%s,%05X+%05X): Symbol %s (%s,%s,%05Xh,%u)\n",
                       module_->name, own_->name, current_, WordOffset(at), symbolName_, definer_, symbolSegment_,
                       target, kind);
        }
        if (segment != nullptr)
            target += segment->virtualOffset;
        const char* variant = ctx_.options.targetVariant;
        // Looked at only when nothing else was reported for this fixup. The word before the
        // operand tells whether it belongs to a long jump; at >= 2 keeps that read inside the
        // buffer.
        if (message_.empty() && variant != nullptr && variant[0] == 'C' && segment != nullptr &&
            segment->name[0] == 't' && kind == FixupWord && at >= 2 && buffer_.Word(at - 2) == LongJumpInstruction)
            Report("Cross Module LJMP on external Symbol in %s(%s,%05X+%05X): Symbol %s (%s,%s,%05Xh,%u)\n",
                   module_->name, own_->name, current_, WordOffset(at), symbolName_, definer_, symbolSegment_, target,
                   2u);
        return target;
    }

    void Write(uint8_t kind, size_t at, uint32_t result) {
        buffer_.SetWord(at, result);
        // A long address keeps its low 16 bits in the word and adds bits 16 to 18 to the earlier
        // byte, whose other bits stay. For 0x2ABCD the word becomes 0xABCD and the byte grows by
        // 2.
        if (kind == FixupLong)
            buffer_.bytes[at - 2] = static_cast<uint8_t>(buffer_.bytes[at - 2] + ((result >> 16) & 7u));
        else if (kind == FixupDouble)
            buffer_.SetWord(at + 2, result >> 16);
    }

    LinkContext& ctx_;
    Module* module_;
    const Segment* own_;
    Buffer buffer_;
    // Word address where the area starts, not that of the fixup; the page tests use it as it is.
    uint32_t current_;
    std::string message_;
    // Set by the target functions for the byte overflow messages in Fix, which runs after they
    // return.
    const char* symbolName_ = "";
    const char* definer_ = "";
    const char* symbolSegment_ = "<NULL>";
    const char* targetSegment_ = "";
};

} // namespace

void ApplyFixups(LinkContext& ctx) {
    LinkProgress(ctx, "Fixing Fixups...\n");
    // Must come before the loop, which relies on the new offsets and on the misplaced marks.
    MoveSystemTableFixups(ctx);
    LinkProgress(ctx, "Symbols fixed, creating Code...\n");
    for (Module* m = ctx.modules; m != nullptr; m = m->next) {
        if (m->bound != BoundState::Placed)
            continue;
        for (uint32_t i = 0; i < m->areasRead; ++i) {
            Area* area = &m->areas[i];
            Segment* segment = area->segment;
            if (area->data == nullptr || segment == nullptr || segment->image == nullptr)
                continue;
            const size_t imageBytes = size_t{segment->initialised} * 2;
            Buffer buffer{segment->image, imageBytes};
            // Fixup offsets count from the start of the area, so the buffer is narrowed to its
            // slice: offset 0x10 and size 8 give bytes 32 to 47. System table fixups already count
            // from the start of the segment and keep the whole image.
            if (segment != ctx.systemTableSegment) {
                const size_t at = size_t{area->offset} * 2;
                const size_t bytes = size_t{area->size} * 2;
                if (at > imageBytes || bytes > imageBytes - at)
                    continue; // an area past the initialised words has no data to place
                std::memcpy(segment->image + at, area->data, bytes);
                buffer = {segment->image + at, bytes};
            }
            AreaFixer fixer(ctx, m, area, buffer);
            for (const Fixup* f = area->fixups; f != nullptr; f = f->next)
                if (!f->misplaced)
                    fixer.Fix(f);
        }
    }
}

} // namespace qor::kyvbind
