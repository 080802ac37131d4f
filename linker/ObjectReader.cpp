// The object-line state machine. States: 0 outside a module, 1 after XH, 2 after H, 3 after M
// (area and symbol lines), 5 after T (a U must follow), 4 after U or V.
#include "linker/ObjectReader.h"

#include "linker/DebugDirectives.h"
#include "linker/FileNames.h"
#include "linker/HexText.h"
#include "linker/LibraryReader.h"
#include "linker/LinkLog.h"
#include "linker/Segments.h"
#include "linker/Symbols.h"

#include "common/Paths.h"
#include "common/TextHelpers.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace qor::kyvbind {

// Turns the text of an object file into module records with areas, symbols, bytes and fixups,
// entered in the link's name table. ReadObjectFile finds the file, registers it once by its
// identity and hands its bytes to ObjectReader, which dispatches lines on their first letter. XH,
// H, M, A and S lines build the current module; T with U, or V alone, then store bytes into its
// areas. The handlers share the state, the current module and area and the last error, which
// refuses later content lines until an XH clears it.
const char* ReaderErrorName(int code) {
    static const char* const names[] = {nullptr,        "eInvalidToken",   "eWrongState",      "eDuplicateSymbol",
                                        "eDupModule",   "eSymbolMismatch", "eExpectedVariant", "eUnexpectedVariant",
                                        "eDupVariant",  "eVariants",       "eBadOption",       "eByteOffset",
                                        "eSegMismatch", "eSegFlags",       "eSegBaseMismatch", "eFixupType"};
    // The table order must follow the numeric error codes. Slot 0 is null, so code 0 goes to the
    // fallback together with codes past 15.
    return code >= 1 && code <= 15 ? names[code] : "OtherError";
}

namespace {

using Tokens = std::vector<std::string_view>;

// Compares as unsigned, so bytes from 0x80 up, negative where char is signed, do not count as
// blanks.
bool Below(char c, unsigned char limit) {
    return static_cast<unsigned char>(c) < limit;
}

bool StartsIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && StrEqualNoCase(text.substr(0, prefix.size()), prefix);
}

// Cuts a line into tokens at runs of characters below '!'; a line that begins with a blank
// has an empty first token.
Tokens Tokenize(std::string_view line) {
    // The tokens are views into the line and not copies, so the file bytes must stay in place
    // while they are used.
    Tokens tokens;
    size_t i = 0;
    while (i < line.size()) {
        size_t end = i;
        while (end < line.size() && !Below(line[end], '!'))
            ++end;
        tokens.push_back(line.substr(i, end - i));
        i = end;
        while (i < line.size() && Below(line[i], '!'))
            ++i;
    }
    return tokens;
}

// A line as the reader sees it: trailing characters below '!' cut, leading controls skipped.
std::string_view TrimLine(std::string_view line) {
    while (!line.empty() && Below(line.back(), '!'))
        line.remove_suffix(1);
    // Skips only characters below the space, so a leading space survives and gives the empty first
    // token.
    while (!line.empty() && Below(line.front(), ' '))
        line.remove_prefix(1);
    return line;
}

// Holds the state for one file: ReadLines is called once, then Result gives the modules in link
// order. They come from the link's pool, so the list does not depend on the reader's lifetime.
class ObjectReader {
public:
    ObjectReader(LinkContext& ctx, FileRecord* file, std::string_view askedName)
        : ctx_(ctx), file_(file), asked_(askedName), filePart_(PathFileName(askedName)) {}

    void ReadLines(std::string_view bytes, bool hasVersionLine) {
        hasVersionLine_ = hasVersionLine;
        size_t start = 0;
        while (start <= bytes.size()) {
            size_t end = bytes.find('\n', start);
            if (end == std::string_view::npos)
                end = bytes.size();
            // Empty lines are counted too, so the number in a message is the line in the file.
            ++lineNumber_;
            const std::string_view line = TrimLine(bytes.substr(start, end - start));
            if (!line.empty())
                ReadLine(line);
            start = end + 1;
        }
    }

    Module* Result() const { return first_; }

private:
    // The order of the tests matters. Directives come first, so .end closes a skipped variant or a
    // failed module as well. Lines of a skipped variant are dropped before their letter is
    // checked, and D lines are passed on even after an error.
    void ReadLine(std::string_view line) {
        // ReadLines passes no empty line, so tokens_[0] exists. It is empty when the line begins
        // with a space, which gives kind '\0'.
        tokens_ = Tokenize(line);
        detail_.clear();
        const std::string_view first = tokens_[0];
        const char kind = first.empty() ? '\0' : AsciiToUpper(first[0]);
        if (kind == '.') {
            OnDirective(first);
            return;
        }
        if (kind == 'X') {
            OnHeaderStart(first);
            return;
        }
        if (state_ == 3 && module_ == nullptr)
            return; // a variant that was not taken
        if (kind == 'D') {
            OnDebug();
            return;
        }
        if (kind != 'H' && kind != 'M' && kind != 'A' && kind != 'S' && kind != 'T' && kind != 'U' && kind != 'V') {
            Fail(eInvalidToken);
            return;
        }
        // After an error the remaining lines of the module are refused without being parsed.
        // Failing again with the same code prints nothing, because lastReported_ already holds it.
        if (error_ != eNone) {
            Fail(error_);
            return;
        }
        switch (kind) {
        case 'H':
            OnHeader();
            break;
        case 'M':
            OnModule();
            break;
        case 'A':
            OnArea();
            break;
        case 'S':
            OnSymbol();
            break;
        case 'T':
            OnData();
            break;
        case 'U':
            OnCommit();
            break;
        case 'V':
            OnDataWithFixup();
            break;
        default:
            break;
        }
    }

    // Prints detail_ when a handler has set it, otherwise the tokens joined by blanks. A run of
    // the same code gives one message, while a different code is printed again. It only records
    // the failure, so the handler must return by itself.
    void Fail(int code) {
        if (code != lastReported_) {
            std::string text;
            if (!detail_.empty()) {
                text = detail_;
            } else {
                for (size_t i = 0; i < tokens_.size(); ++i) {
                    if (i > 0)
                        text += ' ';
                    text += tokens_[i];
                }
            }
            LinkError(ctx_, "%s[%u]: %s %s\n", asked_.c_str(), lineNumber_, ReaderErrorName(code), text.c_str());
            lastReported_ = code;
        }
        error_ = code;
    }

    // Each accepted directive brings the state back to 0, which the next XH needs. None of them
    // clears an error.
    void OnDirective(std::string_view first) {
        if (StrEqualNoCase(first, ".start")) {
            state_ = 0;
        } else if (StrEqualNoCase(first, ".end")) {
            state_ = 0;
            module_ = nullptr;
        } else if (StrEqualNoCase(first, ".version") && tokens_.size() == 2) {
            state_ = 0;
            Field(tokens_[1], file_->version);
        } else {
            Fail(eInvalidToken);
        }
    }

    void OnHeaderStart(std::string_view first) {
        if (!StrEqualNoCase(first, "XH") || tokens_.size() > 2) {
            Fail(eInvalidToken);
            return;
        }
        if (state_ != 0) {
            Fail(eWrongState);
            return;
        }
        state_ = 1;
        module_ = nullptr;
        area_ = nullptr;
        // The error ends with its module, so a bad module does not block the next one in the same
        // file.
        error_ = eNone;
        lastReported_ = eNone;
    }

    void OnHeader() {
        // Example: "H 2 areas 1F global symbols" declares 2 areas and 0x1F = 31 symbols. A seventh
        // token can only be linkfirst, in lower case.
        if (tokens_.size() != 6 && tokens_.size() != 7) {
            Fail(eInvalidToken);
            return;
        }
        if (!StrEqualNoCase(tokens_[2], "areas") || !StrEqualNoCase(tokens_[4], "global") ||
            !StrEqualNoCase(tokens_[5], "symbols")) {
            Fail(eInvalidToken);
            return;
        }
        if (state_ != 1) {
            Fail(eWrongState);
            return;
        }
        linkFirst_ = false;
        if (tokens_.size() == 7) {
            if (tokens_[6] != "linkfirst") {
                Fail(eBadOption);
                return;
            }
            linkFirst_ = true;
        }
        // Area indexes are two hex digits and symbol indexes four in every line that names
        // them, so larger counts cannot be meant and would only ask for memory.
        if (!Field(tokens_[1], declaredAreas_) || !Field(tokens_[3], declaredSymbols_))
            return;
        if (declaredAreas_ > 0xFF || declaredSymbols_ > 0xFFFF) {
            Fail(eInvalidToken);
            return;
        }
        state_ = 2;
    }

    void OnModule() {
        if (tokens_.size() != 2 && tokens_.size() != 3) {
            Fail(eInvalidToken);
            return;
        }
        if (state_ != 2) {
            Fail(eWrongState);
            return;
        }
        std::string moduleName(tokens_[1]);
        // Blanks separate tokens, so a blank in a module name is written as '?': "my?mod" becomes
        // "my mod".
        for (char& c : moduleName)
            if (c == '?')
                c = ' ';
        // The key joins the file part and the module name with '$', so equal module names in files
        // with different names stay apart.
        std::string key(filePart_);
        key += '$';
        key += moduleName;
        const bool hasVariant = tokens_.size() == 3;
        const auto decision = variants_.Select(ctx_, key, hasVariant ? tokens_[2] : std::string_view(), hasVariant);
        if (decision.choice == VariantSelector::Choice::Fail) {
            Fail(decision.error);
            return;
        }
        // Not an error: state 3 without a module is the mark by which ReadLine drops the lines of
        // this variant.
        if (decision.choice == VariantSelector::Choice::Skip) {
            state_ = 3;
            module_ = nullptr;
            return;
        }
        // Looked up before anything is allocated, because Insert would hand back the existing
        // entry and leave the new module out of the table.
        if (Module* existing = ctx_.names.FindAs<Module>(NameKind::Module, key)) {
            detail_ = "in ";
            detail_ += existing->file != nullptr ? existing->file->path : existing->source;
            Fail(eDupModule);
            return;
        }
        Module* module = ctx_.pool.New<Module>();
        module->NameEntry::kind = NameKind::Module;
        module->name = Keep(ctx_, key);
        module->source = Keep(ctx_, moduleName);
        module->variant = hasVariant ? Keep(ctx_, tokens_[2]) : nullptr;
        module->file = file_;
        module->linkClass = linkFirst_ ? LinkClass::LinkFirst : LinkClass::Normal;
        module->fileHasVersion = hasVersionLine_;
        module->areaCount = declaredAreas_;
        module->symbolCount = declaredSymbols_;
        // Both arrays have the sizes declared by the H line. OnArea and OnSymbol fill them in
        // order and store nothing past these counts.
        module->areas = ctx_.pool.NewArray<Area>(declaredAreas_);
        module->symbols = ctx_.pool.NewArray<Symbol*>(declaredSymbols_);
        ctx_.names.Insert(module);
        AddToResult(module);
        module_ = module;
        area_ = nullptr;
        areaIndex_ = 0;
        state_ = 3;
    }

    // A library may hold thousands of modules: normal ones are appended at the kept tail.
    void AddToResult(Module* module) {
        // LinkFirst modules go behind earlier LinkFirst ones but ahead of the first normal one,
        // each group in file order: N1, F1, N2, F2 gives F1, F2, N1, N2.
        Module** link = resultTail_;
        if (module->linkClass == LinkClass::LinkFirst) {
            link = &first_;
            while (*link != nullptr && (*link)->linkClass != LinkClass::Normal)
                link = &(*link)->nextInFile;
        }
        module->nextInFile = *link;
        *link = module;
        // Only a module that landed at the end moves the tail. One put ahead of normal modules
        // leaves the kept tail valid.
        if (module->nextInFile == nullptr)
            resultTail_ = &module->nextInFile;
    }

    // Reads a hex field of up to `digits` digits; an invalid one fails the line with the field
    // named.
    bool Field(std::string_view text, uint32_t& value, size_t digits = SIZE_MAX) {
        // The limit counts characters, leading zeros included, so "001" fails as a two-digit field
        // although its value would fit.
        if (ReadHexField(text, value) && text.size() <= digits)
            return true;
        detail_ = "Invalid hex field " + std::string(text) + " in";
        for (const std::string_view token : tokens_) {
            detail_ += ' ';
            detail_ += token;
        }
        Fail(eInvalidToken);
        return false;
    }

    bool ByteField(std::string_view text, uint32_t& value) { return Field(text, value, 2); }

    bool InModule() {
        // State 3 lasts from an accepted M to the first data line, so area and symbol lines cannot
        // follow a T, U or V.
        if (state_ != 3 || module_ == nullptr) {
            Fail(eWrongState);
            return false;
        }
        return true;
    }

    void OnArea() {
        if ((tokens_.size() != 6 && tokens_.size() != 8) || !StrEqualNoCase(tokens_[2], "size") ||
            !StrEqualNoCase(tokens_[4], "flags")) {
            Fail(eInvalidToken);
            return;
        }
        if (!InModule())
            return;
        // Two more tokens place the area at a fixed address, which is read from the last one.
        const bool absolute = tokens_.size() == 8;
        uint32_t address = 0;
        uint32_t flagsField = 0;
        uint32_t size = 0;
        // All fields are read before the segment is looked up, so a bad number does not create a
        // segment.
        if ((absolute && !Field(tokens_[7], address)) || !Field(tokens_[5], flagsField) || !Field(tokens_[3], size))
            return;
        Segment* segment = FindSegment(ctx_, tokens_[1]);
        if (segment == nullptr) {
            segment = CreateSegment(ctx_, tokens_[1]);
            segment->base = address;
            AddObjectSegment(ctx_, segment);
            // Set in advance as the text for a failure further down this line. When the line
            // passes, it is cleared with the next one.
            detail_ = "Segment " + std::string(tokens_[1]) + " undefined";
        }
        if (absolute) {
            module_->placedAbsolutely = true;
            // Store takes this origin, counted in words, off the byte offsets of the data lines.
            segment->origin = address;
            // A base still at the image start is moved to the address, counted from the image
            // start. Another base must equal the address.
            if (segment->base == ctx_.options.imageStart) {
                segment->base = address + ctx_.options.imageStart;
            } else if (address != segment->base) {
                Fail(eSegBaseMismatch);
                return;
            }
        }
        // The segment named cst gets the constant flags whatever its line says.
        int32_t flags = segment->name == std::string_view("cst") ? SegmentFlagsConst : static_cast<int32_t>(flagsField);
        // A segment already marked as initialised data accepts an area whose flags are 0 instead
        // of failing with a mismatch.
        if (segment->flags == SegmentFlagsInitData && flags == 0)
            flags = SegmentFlagsInitData;
        // The first area fixes the flags of the segment, to one of four known values, and later
        // areas must agree with them.
        if (segment->flags == SegmentFlagsUnset) {
            if (flags != SegmentFlagsCode && flags != SegmentFlagsData && flags != SegmentFlagsInitData &&
                flags != SegmentFlagsConst) {
                Fail(eSegFlags);
                return;
            }
            segment->flags = flags;
        } else if (segment->flags != flags) {
            Fail(eSegMismatch);
            return;
        }
        // The array has room for the declared areas only, so a further line must not reach the
        // indexing below.
        if (module_->areasRead >= module_->areaCount)
            return;
        // Bounds the size before it is stored, since Store later allocates two bytes for each word
        // of it.
        if (size > MaxAreaWords) {
            if (detail_.empty())
                detail_ = "Area size " + std::string(tokens_[3]) + " too large";
            Fail(eInvalidToken);
            return;
        }
        Area* area = &module_->areas[module_->areasRead];
        area->segment = segment;
        area->module = module_;
        // Pads the area to a multiple of the alignment: with 4 and a size of 6 words, 6 % 4 = 2,
        // so 2 words are added and the size becomes 8. A size of 0 gets no padding.
        if (segment->alignment > 1 && size % segment->alignment != 0) {
            area->alignWords = segment->alignment - size % segment->alignment;
            size += area->alignWords;
            LinkProgress(ctx_, "%s: Aligning Segment %s by %u to %u Words\n", module_->name, segment->name,
                         area->alignWords, size);
        }
        area->size = size;
        // The area becomes current only after all checks. Definitions that follow take their
        // segment and area index from here, and debug lines the index.
        area_ = area;
        areaIndex_ = module_->areasRead++;
    }

    void OnSymbol() {
        if (tokens_.size() != 3) {
            Fail(eInvalidToken);
            return;
        }
        // The offset is joined to the word and counts bytes: "Def0010" is byte 0x10 = 16, stored
        // as word offset 8. What follows Ref is not read.
        const bool definition = StartsIgnoringCase(tokens_[2], "Def");
        if (!definition && !StartsIgnoringCase(tokens_[2], "Ref")) {
            Fail(eInvalidToken);
            return;
        }
        if (!InModule())
            return;
        if (module_->symbolsRead >= module_->symbolCount)
            return;
        Symbol* symbol = GetSymbol(ctx_, tokens_[1]);
        // Entered for Ref and Def alike, before the definition is checked, so the position in the
        // array matches the order of the symbol lines.
        module_->symbols[module_->symbolsRead++] = symbol;
        if (!definition)
            return;
        if (symbol->module != nullptr) {
            // A second definition is an error of the link, not only of this file: the program
            // must not link silently with the first one.
            const Module* owner = symbol->module;
            LinkError(ctx_, "%s[%u]: %s Symbol %s(%s) already defined in %s[%s]\n", asked_.c_str(), lineNumber_,
                      ReaderErrorName(eDuplicateSymbol), symbol->name, module_->name, owner->name, owner->source);
            // error_ is left alone, so the rest of the module is still read. The symbol keeps its
            // first owner.
            return;
        }
        if (area_ == nullptr) {
            detail_ = "Symbol " + std::string(tokens_[1]) + " defined outside an area";
            Fail(eWrongState);
            return;
        }
        uint32_t byteOffset = 0;
        if (!Field(tokens_[2].substr(3), byteOffset))
            return;
        // Symbol offsets are kept in words, so an odd byte offset cannot be represented.
        if (byteOffset % 2 != 0) {
            Fail(eByteOffset);
            return;
        }
        symbol->module = module_;
        symbol->kind = SymbolKind::Object;
        symbol->areaIndex = areaIndex_;
        symbol->segment = area_->segment;
        symbol->offset = byteOffset / 2;
    }

    // The first data line of a module checks the declared counts.
    bool CheckCounts() {
        // In state 4 an earlier data line has passed the check already. On a mismatch the state
        // stays 3 and the recorded error refuses the lines that follow.
        if (state_ != 3)
            return true;
        if (module_->symbolsRead != module_->symbolCount || module_->areasRead != module_->areaCount) {
            char text[96];
            std::snprintf(text, sizeof text, "Symbol (%u/%u) or Segment (%u/%u) Mismatch", module_->symbolsRead,
                          module_->symbolCount, module_->areasRead, module_->areaCount);
            detail_ = text;
            Fail(eSymbolMismatch);
            return false;
        }
        return true;
    }

    void OnData() {
        if (tokens_.size() != 5 && tokens_.size() != 7) {
            Fail(eInvalidToken);
            return;
        }
        if ((state_ != 3 && state_ != 4) || module_ == nullptr) {
            Fail(eWrongState);
            return;
        }
        if (!CheckCounts())
            return;
        uint32_t bytes[6] = {};
        for (size_t i = 1; i < tokens_.size(); ++i)
            if (!ByteField(tokens_[i], bytes[i - 1]))
                return;
        // The offset has its high byte first, and each data word is swapped: "T 00 10 12 34" gives
        // offset 0x0010 and the pending bytes 34 12. Seven tokens carry two words.
        pendingOffset_ = (bytes[0] << 8) | bytes[1];
        pendingCount_ = 0;
        for (size_t i = 2; i + 1 < tokens_.size() - 1; i += 2) {
            pending_[pendingCount_++] = static_cast<uint8_t>(bytes[i + 1]); // low byte first
            pending_[pendingCount_++] = static_cast<uint8_t>(bytes[i]);
        }
        // Nothing is stored yet, because the area is named only by the U line. State 5 makes sure
        // that line comes next.
        state_ = 5;
    }

    // Bounded by the areas read and not by the declared count. Null means no such area, so callers
    // must test it before Store.
    Area* AreaAt(uint32_t index) const { return index < module_->areasRead ? &module_->areas[index] : nullptr; }

    // Stores bytes at a byte offset of the object, less the segment's origin; never outside the area.
    uint32_t Store(Area* area, uint32_t byteOffset, const uint8_t* bytes, uint32_t count) {
        // The origin counts words and the offset bytes: with origin 0x100 the area starts at byte
        // 0x200, so offset 0x204 is stored at 4.
        const uint64_t originBytes = uint64_t{area->segment->origin} * 2u;
        if (byteOffset < originBytes)
            return UINT32_MAX;
        const uint64_t at = byteOffset - originBytes;
        if (area->data == nullptr) {
            area->data = ctx_.pool.NewArray<uint8_t>(size_t{area->size} * 2u);
            // The buffer is made by the first store and filled with 0xFF, which stays in the bytes
            // that no data line writes.
            std::fill_n(area->data, size_t{area->size} * 2u, uint8_t{0xFF});
        }
        const uint64_t areaBytes = uint64_t{area->size} * 2u;
        // Bytes past the end of the area are dropped, so a word across the end is stored in part.
        for (uint32_t i = 0; i < count && at + i < areaBytes; ++i)
            area->data[at + i] = bytes[i];
        return static_cast<uint32_t>(at);
    }

    // Appends through lastFixup, so the list keeps the order of the lines without being walked for
    // each new fixup.
    void AddFixup(Area* area, uint32_t at, uint8_t code, uint8_t kind, uint32_t index, int8_t scale) {
        Fixup* fixup = ctx_.pool.New<Fixup>();
        fixup->area = area;
        fixup->byteOffset = at;
        fixup->code = code;
        fixup->kind = kind;
        fixup->index = index;
        fixup->scale = scale;
        if (area->lastFixup != nullptr)
            area->lastFixup->next = fixup;
        else
            area->fixups = fixup;
        area->lastFixup = fixup;
    }

    // A scale read as none would write an unscaled address that looks valid.
    void InvalidScale(std::string_view text) {
        detail_ = "Invalid Fixup Scale " + std::string(text);
        Fail(eInvalidToken);
    }

    // Completes the T line before it: the pending bytes go to the area named here, and with 9 or
    // 10 tokens a fixup is added at the same place.
    void OnCommit() {
        if (tokens_.size() != 5 && tokens_.size() != 9 && tokens_.size() != 10) {
            Fail(eInvalidToken);
            return;
        }
        if (state_ != 5 || module_ == nullptr) {
            Fail(eWrongState);
            return;
        }
        uint32_t fields[8] = {};
        // Stops after eight fields, since a tenth token is the scale and is not read as hex.
        for (size_t i = 1; i < tokens_.size() && i <= 8; ++i)
            if (!ByteField(tokens_[i], fields[i - 1]))
                return;
        // The area index takes four bytes, high byte first: "00 00 00 02" is area 2.
        const uint32_t index = (fields[0] << 24) | (fields[1] << 16) | (fields[2] << 8) | fields[3];
        uint8_t code = 0;
        uint8_t kind = 0;
        uint32_t symbolIndex = 0;
        int8_t scale = 0;
        if (tokens_.size() >= 9) {
            code = static_cast<uint8_t>(fields[4]);
            kind = static_cast<uint8_t>(fields[5]);
            symbolIndex = (fields[6] << 8) | fields[7];
            // U lines accept plain word fixups only. The negated codes and the other widths are
            // read from V lines.
            if ((code != FixupLocal && code != FixupExternal) || kind != FixupWord) {
                Fail(eFixupType);
                return;
            }
            if (tokens_.size() == 10) {
                const std::string_view text = tokens_[9];
                // The star is optional here: "*2" and "2" both give scale 2. An empty text or a
                // second digit fails.
                const std::string_view digit = text.substr(!text.empty() && text[0] == '*' ? 1 : 0);
                if (digit.size() != 1 || digit[0] < '0' || digit[0] > '8') {
                    InvalidScale(text);
                    return;
                }
                scale = static_cast<int8_t>(digit[0] - '0');
            }
        }
        // Set before the area is looked up, so the T and U pair is closed even when the index
        // names no area.
        state_ = 4;
        Area* area = AreaAt(index);
        if (area == nullptr)
            return;
        const uint32_t at = Store(area, pendingOffset_, pending_, pendingCount_);
        if (tokens_.size() >= 9 && at != UINT32_MAX)
            AddFixup(area, at, code, kind, symbolIndex, scale);
    }

    void OnDataWithFixup() {
        if (tokens_.size() < 3 || tokens_.size() > 5) {
            Fail(eInvalidToken);
            return;
        }
        if ((state_ != 3 && state_ != 4) || module_ == nullptr) {
            Fail(eWrongState);
            return;
        }
        if (!CheckCounts())
            return;
        const std::string_view place = tokens_[1];
        const std::string_view valueText = tokens_[2];
        uint32_t index = 0;
        uint32_t byteOffset = 0;
        uint32_t value = 0;
        // The first two digits are the area index and the rest is the byte offset, 0 when absent:
        // "010020" is area 1, offset 0x20.
        if (!ByteField(place.substr(0, 2), index) || (place.size() > 2 && !Field(place.substr(2), byteOffset)) ||
            !Field(valueText, value))
            return;
        // The number of digits sets the width, leading zeros included: "1234" stores 34 12, while
        // "001234" stores the three bytes 34 12 00.
        const uint32_t count = valueText.size() <= 4 ? 2 : valueText.size() <= 6 ? 3 : 4;
        const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                  static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        uint8_t code = 0;
        uint8_t kind = 0;
        uint32_t fixupIndex = 0;
        int8_t scale = 0;
        if (tokens_.size() >= 4) {
            const std::string_view fixup = tokens_[3];
            const char codeChar = fixup.size() >= 1 ? fixup[0] : '\0';
            const char kindChar = fixup.size() >= 2 ? fixup[1] : '\0';
            // Letters are matched in upper case only. A missing or unknown one gives 0, which is
            // refused below.
            code = codeChar == 'A'   ? FixupLocal
                   : codeChar == 'B' ? FixupLocalNegated
                   : codeChar == 'R' ? FixupExternal
                   : codeChar == 'S' ? FixupExternalNegated
                                     : 0;
            kind = kindChar == 'B'   ? FixupByte
                   : kindChar == 'W' ? FixupWord
                   : kindChar == 'L' ? FixupLong
                   : kindChar == 'D' ? FixupDouble
                                     : 0;
            if (code == 0 || kind == 0) {
                Fail(eFixupType);
                return;
            }
            // Both letters were recognised, so the text has at least two characters and substr(2)
            // stays in range. "RW0005" is an external word fixup with index 5.
            if (!Field(fixup.substr(2), fixupIndex))
                return;
            if (tokens_.size() == 5) {
                const std::string_view text = tokens_[4];
                // Here the star is required, unlike on a U line. "*O" is the letter O and not the
                // digit 0: it selects the low word, "*S" the high word.
                if (text.size() == 2 && text[0] == '*' && text[1] >= '0' && text[1] <= '8')
                    scale = static_cast<int8_t>(text[1] - '0');
                else if (text == "*O")
                    scale = FixupScaleLowWord;
                else if (text == "*S")
                    scale = FixupScaleHighWord;
                else {
                    InvalidScale(text);
                    return;
                }
            }
        }
        state_ = 4;
        Area* area = AreaAt(index);
        if (area == nullptr)
            return;
        const uint32_t at = Store(area, byteOffset, bytes, count);
        // The fixup takes the offset returned by Store, which counts from the start of the area
        // and no longer includes the origin.
        if (tokens_.size() >= 4 && at != UINT32_MAX)
            AddFixup(area, at, code, kind, fixupIndex, scale);
    }

    // Needs a current module but no particular state, so debug lines may stand between its other
    // lines. The area index passed on is 0 until the module's first area.
    void OnDebug() {
        if (module_ == nullptr) {
            Fail(eWrongState);
            return;
        }
        debug_.Add(module_, areaIndex_, lineNumber_, tokens_, asked_);
    }

    LinkContext& ctx_;
    FileRecord* file_;
    std::string asked_;
    std::string filePart_;
    bool hasVersionLine_ = false;
    unsigned lineNumber_ = 0;
    Tokens tokens_;
    // Message text for the current line. ReadLine clears it, so a handler may set it before it
    // knows whether it will fail.
    std::string detail_;
    int state_ = 0;
    int error_ = eNone;
    int lastReported_ = eNone;
    bool linkFirst_ = false;
    uint32_t declaredAreas_ = 0;
    uint32_t declaredSymbols_ = 0;
    // Null outside a module and in a skipped variant, so handlers test it as well as the state.
    Module* module_ = nullptr;
    Area* area_ = nullptr;
    uint32_t areaIndex_ = 0;
    // Offset and bytes of the last T line, held until its U line names the area.
    uint32_t pendingOffset_ = 0;
    uint8_t pending_[4] = {};
    uint32_t pendingCount_ = 0;
    VariantSelector variants_;
    DebugDirectiveReader debug_{ctx_};
    Module* first_ = nullptr;
    // Address of the link that the next normal module fills, which is first_ itself while the list
    // is empty.
    Module** resultTail_ = &first_;
};

// The tokens of the first line, when it is a version line.
bool FirstLineIsVersion(std::string_view bytes, uint32_t& version) {
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        const std::string_view line = TrimLine(bytes.substr(start, end - start));
        // The first line with any content decides, and later ones are not looked at. A version
        // line without a number counts as version 0.
        if (!line.empty()) {
            const Tokens tokens = Tokenize(line);
            if (!StrEqualNoCase(tokens[0], ".version"))
                return false;
            version = tokens.size() >= 2 ? HexValue(tokens[1]) : 0;
            return true;
        }
        start = end + 1;
    }
    return false;
}

} // namespace

// Tries the library folders in list order when asked to, then the name as given. An empty result
// means that no file could be read.
ReadResult ReadObjectFile(LinkContext& ctx, bool searchFolders, std::string_view name) {
    std::optional<InputFile> input;
    if (searchFolders) {
        // The first folder that has the file wins. Folder text and name are joined as they are, so
        // the folder text must end with its own separator.
        for (const NameListItem* folder = ctx.options.libraryFolders; folder != nullptr && !input;
             folder = folder->next)
            input = ReadInputFile(std::string(folder->text) + std::string(name));
    }
    if (!input)
        input = ReadInputFile(name);
    if (!input)
        return {};
    // Compared by identity and not by the name asked for. A repeated file gives no modules and
    // only a progress line.
    if (ctx.names.Find(NameKind::File, input->identity) != nullptr) {
        LinkProgress(ctx, "File %s already loaded\n", input->path.c_str());
        return {false, true, nullptr};
    }
    FileRecord* file = ctx.pool.New<FileRecord>();
    file->NameEntry::kind = NameKind::File;
    file->name = Keep(ctx, input->identity);
    file->path = Keep(ctx, input->path);
    file->writeTime = input->writeTime;
    file->size = input->size;
    // Registered before its lines are read, so the file stays in the table and the list even when
    // they fail.
    ctx.names.Insert(file);
    if (ctx.filesLast != nullptr)
        ctx.filesLast->next = file;
    else
        ctx.files = file;
    ctx.filesLast = file;

    uint32_t version = 0;
    const bool versionLine = FirstLineIsVersion(input->bytes, version);
    std::tm local{};
    const std::time_t when = static_cast<std::time_t>(file->writeTime);
    localtime_r(&when, &local);
    char versionText[32] = "";
    // Bits 12 to 15 come before the point and the low 12 bits after it as three digits: 0x2105 is
    // shown as V2.105.
    if (versionLine)
        std::snprintf(versionText, sizeof versionText, " V%X.%03X", (version >> 12) & 0xFu, version & 0xFFFu);
    LinkProgress(ctx, "Reading %s [%04u-%02u-%02u %02u:%02u%s]\n", file->path,
                 static_cast<unsigned>(local.tm_year + 1900), static_cast<unsigned>(local.tm_mon + 1),
                 static_cast<unsigned>(local.tm_mday), static_cast<unsigned>(local.tm_hour),
                 static_cast<unsigned>(local.tm_min), versionText);
    ObjectReader reader(ctx, file, name);
    reader.ReadLines(input->bytes, versionLine);
    // The file counts as loaded even when lines failed. Those errors went out through LinkError,
    // and the modules entered so far are in the list.
    return {true, false, reader.Result()};
}

} // namespace qor::kyvbind
