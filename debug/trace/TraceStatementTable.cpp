// The trace statement table and the enabled flags of the statement ids; see TraceStatementTable.h.
#include "debug/trace/TraceStatementTable.h"

#include "common/StringHash.h"

namespace qor {

namespace {
// Stores the trace statements and remembers an enabled flag per statement id across reloads. Add
// fills the table without touching the remembered flags; RebuildIdHash, run once the statements
// are in, hands earlier flags back to them, and SetEntryEnabled records later changes in both
// places. Clear drops statements and texts together, since the statements hold views into the
// pool.
constexpr uint32_t IdHashBuckets = 0x40000000;
// Keeps an id from being 0, which SlotOf reads as an empty slot.
constexpr uint32_t IdMark = 0x80000000;
} // namespace

uint32_t TraceStatementId(std::string_view format, std::string_view file) {
    return (StringHash(format, IdHashBuckets) ^ StringHash(file, IdHashBuckets)) | IdMark;
}

TraceStatementTable::TraceStatementTable() {
    statements_.reserve(FirstCapacity);
}

void TraceStatementTable::Clear() {
    statements_.clear();
    pool_.Reset();
}

std::string_view TraceStatementTable::Intern(std::string_view text) {
    // A text ends at its first zero byte, as the pool keeps it.
    const char* stored = pool_.Intern(text, true);
    return stored ? std::string_view(stored) : std::string_view();
}

void TraceStatementTable::Add(std::string_view file, int32_t line, std::string_view variable, std::string_view type,
                              std::string_view format, uint32_t address, int32_t byteCount) {
    TraceStatement statement;
    const bool disabled = !format.empty() && format.front() == '~';
    // The '~' goes before interning and hashing, so adding or removing it in the source leaves the
    // id unchanged.
    if (disabled)
        format.remove_prefix(1);
    statement.file = Intern(file);
    statement.variable = Intern(variable);
    statement.type = Intern(type);
    statement.format = Intern(format);
    statement.line = line;
    statement.id = TraceStatementId(statement.format, statement.file);
    statement.address = address;
    statement.byteCount = byteCount;
    statement.enabled = disabled ? 0 : 1;
    statements_.push_back(statement);
}

TraceStatementTable::IdSlot* TraceStatementTable::SlotOf(uint32_t id) {
    const uint32_t start = id % IdBuckets;
    // Linear probing with wrap-around: after slot 508 comes slot 0. Slots are never freed, so
    // reaching an empty one proves the id is absent.
    for (uint32_t i = 0; i < IdBuckets; ++i) {
        IdSlot& slot = ids_[(start + i) % IdBuckets];
        if (slot.id == id || slot.id == 0)
            return &slot;
    }
    return nullptr;
}

void TraceStatementTable::RebuildIdHash() {
    for (TraceStatement& statement : statements_) {
        IdSlot* slot = SlotOf(statement.id);
        if (!slot)
            continue;
        if (slot->id == statement.id) {
            statement.enabled = slot->enabled;
        } else {
            slot->id = statement.id;
            slot->enabled = statement.enabled;
        }
    }
}

void TraceStatementTable::SetEntryEnabled(int32_t number, bool enabled) {
    if (number < 0 || number >= Count())
        return;
    TraceStatement& statement = statements_[static_cast<size_t>(number)];
    statement.enabled = enabled ? 1 : 0;
    // Other statements with the same id take the new flag only at the next RebuildIdHash.
    if (IdSlot* slot = SlotOf(statement.id)) {
        slot->id = statement.id;
        slot->enabled = statement.enabled;
    }
}

} // namespace qor
