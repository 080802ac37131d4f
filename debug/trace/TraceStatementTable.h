// The trace statements of the loaded program, numbered by their position from 0: where each
// one is in the source, what it traces and how its records are shown. Texts are interned in a
// string pool. Beside the table a small open-addressing hash keeps each statement id's enabled
// flag, so that the user's choices survive a rebuild as long as a statement's format text and
// file stay the same.
#pragma once
#include "common/NamePool.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qor {

struct TraceStatement {
    std::string_view file;
    std::string_view variable;
    std::string_view type;
    std::string_view format;
    int32_t line = 0; // 0-based
    uint32_t id = 0;
    uint32_t address = 0;
    int32_t byteCount = -1; // -1: the record length follows from the type text
    uint8_t enabled = 1;
};

// The id of a statement: the hashes of its format text and its file name, XOR-ed, bit 31 set.
uint32_t TraceStatementId(std::string_view format, std::string_view file);

class TraceStatementTable {
public:
    static constexpr size_t FirstCapacity = 32;
    static constexpr uint32_t IdBuckets = 509;

    TraceStatementTable();

    // Empties the table and the string pool; the enabled flags of the ids stay.
    void Clear();
    // A format text that begins with '~' gives a disabled statement (the '~' is not kept).
    void Add(std::string_view file, int32_t line, std::string_view variable, std::string_view type,
             std::string_view format, uint32_t address, int32_t byteCount);
    // Every statement takes the flag its id had before; ids seen for the first time keep the
    // statement's own flag.
    void RebuildIdHash();
    // Sets the statement's and its id's flag; numbers outside the table are ignored.
    void SetEntryEnabled(int32_t number, bool enabled);

    int32_t Count() const { return static_cast<int32_t>(statements_.size()); }
    const TraceStatement& operator[](int32_t number) const { return statements_[static_cast<size_t>(number)]; }
    const TraceStatement* Find(int32_t number) const {
        return number >= 0 && number < Count() ? &statements_[static_cast<size_t>(number)] : nullptr;
    }

private:
    struct IdSlot {
        uint32_t id = 0; // 0: empty
        uint8_t enabled = 0;
    };
    // The slot of the id, or the empty slot where it would go; null when the hash is full.
    IdSlot* SlotOf(uint32_t id);
    std::string_view Intern(std::string_view text);

    std::vector<TraceStatement> statements_;
    NamePool pool_;
    std::array<IdSlot, IdBuckets> ids_{};
};

} // namespace qor
