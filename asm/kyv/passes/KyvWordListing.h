// The listing lines of a statement's words (instructions and data), composed in the listing's
// own line buffer (KyvWordEmitter::ListingBuffer): a listing line per word would otherwise build
// several strings. The buffer only grows; a line is written into it in place and listed as a
// view of its start.
#pragma once
#include "asm/kyv/front/KyvLexSteps.h"
#include "asm/kyv/front/KyvWordEmitter.h"
#include "common/Numbers.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

// The head of a listing line with a word: the 5-digit address, a tab and the 4-digit word,
// written at out, which has room for 2 * MaxHexWidth + 1 characters; gives their end.
inline char* WriteAddressAndWord(char* out, int32_t location, uint32_t word) {
    out = WriteHexWidth(out, static_cast<uint32_t>(location), 5);
    *out++ = '\t';
    return WriteHexWidth(out, word & 0xFFFF, 4);
}

class WordListing {
public:
    // buffer: the emitter's ListingBuffer, which its user looks up once rather than per statement;
    // at: the statement whose words are listed.
    WordListing(KyvWordEmitter& listing, std::string& buffer, const KyvSourceLocation& at)
        : listing_(listing), buffer_(buffer), at_(at) {}

    // The first word of a statement (an instruction's opcode word or a data word): its address,
    // the word, its marks and the source text. Inline at every call: the encoder lists an
    // instruction's first word through it, once a statement.
    [[gnu::always_inline]] void Opcode(int32_t location, uint32_t word, std::string_view marker,
                                       std::string_view text) {
        char* const start = Room(2 * MaxHexWidth + 2 + MaxMarker + text.size());
        char* end = WriteAddressAndWord(start, location, word);
        end = WriteMarker(end, marker);
        *end++ = '\t';
        end = std::copy(text.begin(), text.end(), end);
        listing_.ListLine(at_, std::string_view(start, static_cast<size_t>(end - start)), location);
    }
    // A data word: its address, the word and its marks, without a text.
    void Word(int32_t location, uint32_t word, std::string_view marker) {
        char* const start = Room(2 * MaxHexWidth + 1 + MaxMarker);
        char* end = WriteAddressAndWord(start, location, word);
        end = WriteMarker(end, marker);
        listing_.ListLine(at_, std::string_view(start, static_cast<size_t>(end - start)), location);
    }
    // A byte of DB: its address, then the byte in its half of the word ("..XX" for the low,
    // "XX.." for the high) and the text, which only the first byte of a statement shows.
    void Byte(int32_t location, uint32_t byte, bool highHalf, std::string_view text) {
        char* const start = Room(MaxHexWidth + 6 + text.size());
        char* end = WriteHexWidth(start, static_cast<uint32_t>(location), 5);
        *end++ = '\t';
        if (highHalf) {
            end = WriteHexWidth(end, byte, 2);
            *end++ = '.';
            *end++ = '.';
        } else {
            *end++ = '.';
            *end++ = '.';
            end = WriteHexWidth(end, byte, 2);
        }
        *end++ = '\t';
        end = std::copy(text.begin(), text.end(), end);
        listing_.ListLine(at_, std::string_view(start, static_cast<size_t>(end - start)), -1);
    }
    // A further word, listed under the opcode word without an address.
    void Further(uint32_t word, std::string_view marker) {
        char* const start = Room(1 + MaxHexWidth + MaxMarker);
        start[0] = '\t';
        char* end = WriteHexWidth(start + 1, word & 0xFFFF, 4);
        end = WriteMarker(end, marker);
        listing_.ListLine(at_, std::string_view(start, static_cast<size_t>(end - start)), -1);
    }

private:
    // A blank and at most three mark letters (" RE", " S").
    static constexpr size_t MaxMarker = 4;
    static char* WriteMarker(char* out, std::string_view marker) {
        for (size_t i = 0; i < marker.size() && i < MaxMarker; ++i)
            *out++ = marker[i];
        return out;
    }
    char* Room(size_t size) { return kyv::RoomFor(buffer_, size); }

    KyvWordEmitter& listing_;
    std::string& buffer_;
    const KyvSourceLocation& at_;
};

} // namespace qor
