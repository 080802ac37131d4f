// The grammar of the debug file's record sequence. The database is a small state machine over
// the records: top level, structure or union descriptions, functions, Wyx programs and the
// blocks inside functions. A record that does not fit the state is written to the message sink
// and drops back to the top level, so a damaged file loses at most the function it is in.
#include "common/Numbers.h"
#include "debug/info/DebugInfo.h"
#include "debug/info/DebugRecord.h"

namespace qor {

using namespace dbginfo;

namespace {

namespace State {
// The order matters: ParseTagRecord takes every state from FunctionStruct upwards as a description
// inside a function. The numbers also appear in the messages.
constexpr int Top = 0;
constexpr int Struct = 1;
constexpr int Union = 2;
constexpr int Wyx = 3;
constexpr int Function = 4;
constexpr int Block = 5;
constexpr int FunctionStruct = 6;
constexpr int FunctionUnion = 7;
} // namespace State

// An optional '-' and the leading decimal digits, wrapping like the 32-bit number it becomes.
int32_t SignedDecimal(std::string_view text) {
    bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // Unsigned arithmetic makes the wrap well defined; a signed overflow would not be.
        value = value * 10u + static_cast<uint32_t>(c - '0');
    }
    // Subtracting from 0u negates modulo 2^32: "-12" gives 0xFFFFFFF4, which converts to -12. A
    // lone "-" gives 0.
    return static_cast<int32_t>(negative ? 0u - value : value);
}

bool IsHexWord(std::string_view text) {
    return !text.empty() && ConsistsOfChars(text, "0123456789abcdefABCDEF");
}

std::string_view WithoutColon(std::string_view name) {
    if (!name.empty() && name.back() == ':')
        name.remove_suffix(1);
    return name;
}

} // namespace

void DebugInfo::ParseLine(std::string_view text) {
    DebugRecord record;
    record.Parse(text);
    ParseRecord(record);
}

// An IRAM prefix is only reported here. The type is still returned and iram stays set, so the
// caller can pass the flag on to the symbol and the record is not refused.
BaseType* DebugInfo::RecordType(const DebugRecord& record, std::string_view typeText, bool dropConst, bool& iram) {
    BaseType* type = ParseTypeSpec(iram, typeText, dropConst);
    if (iram)
        Message("Unexpected IRAM " + std::to_string(record.Code()) + " in State " + std::to_string(parserState_) +
                ": " + record.Text());
    return type;
}

// A false result makes ParseRecord report the record. The state is changed only after the function
// or program has been made, so a failed one leaves the parser at the top level.
bool DebugInfo::ParseTopLevelRecord(const DebugRecord& record) {
    bool iram = false;
    switch (record.Code()) {
    case DebugCode::File:
    case DebugCode::FilePath:
        SelectFile(record.Word(2));
        return true;
    case DebugCode::Func: {
        std::string_view name = record.Word(2);
        BaseType* type = RecordType(record, record.Word(4), false, iram);
        // A trailing colon marks a Wyx program: "FUNC blink: 8000 i" opens the program blink with
        // the number 0x8000, while "FUNC blink 8000 i" opens a C function.
        if (!name.empty() && name.back() == ':') {
            if (AddWyxProgram(WithoutColon(name), record.SecondNumber(), type, false) == nullptr)
                return false;
            parserState_ = State::Wyx;
            return true;
        }
        if (AddFunction(name, record.SecondNumber(), type) == nullptr)
            return false;
        parserState_ = State::Function;
        return true;
    }
    case DebugCode::WyxName:
        if (AddWyxProgram(record.Word(2), record.SecondNumber(), nullptr, true) == nullptr)
            return false;
        parserState_ = State::Wyx;
        return true;
    case DebugCode::DefStatic: {
        std::string_view typeText = record.Word(4);
        // The text before '@' is the type and the text behind it the owning function: "i@main" is
        // a static of type "i" in main. Without '@' the symbol is stored as a global.
        size_t at = typeText.find('@');
        if (at == std::string_view::npos) {
            AddGlobalRecord(record);
            return true;
        }
        BaseType* type = RecordType(record, typeText.substr(0, at), false, iram);
        std::string_view owner = typeText.substr(at + 1);
        // The owner must already have been declared and match with case; the first function of
        // that name gets the symbol. With no match the static is dropped, but the record still
        // counts as accepted.
        for (const auto& function : functions_) {
            if (owner == function->name) {
                AddLocal(*function, record.Word(2), false, static_cast<int32_t>(record.SecondNumber()), type, iram);
                break;
            }
        }
        return true;
    }
    case DebugCode::DefLocal:
        // There is no function to hold the local, so the type is read only for its messages and
        // the nodes it creates.
        RecordType(record, record.Word(4), false, iram);
        return true;
    case DebugCode::Struct:
    case DebugCode::Union:
        OpenTag(record.Word(3), record.FirstNumber(), record.Code() == DebugCode::Union);
        parserState_ = record.Code() == DebugCode::Union ? State::Union : State::Struct;
        return true;
    // Accepted without effect, because a refused record would cost a message and a reset.
    case DebugCode::Kyv:
    case DebugCode::KyvList:
        return true;
    default:
        return ParseAnyStateRecord(record);
    }
}

bool DebugInfo::ParseFunctionRecord(const DebugRecord& record) {
    int state = parserState_;
    bool iram = false;
    switch (record.Code()) {
    case DebugCode::File:
    case DebugCode::FilePath:
        // For FILEPATH the second word is the rest of the line, so a path with blanks arrives
        // whole. Inside a block the flag passed is false, whatever wyxFlag_ holds.
        SwitchFile(record.Word(2), state != State::Block && wyxFlag_);
        return true;
    case DebugCode::Func:
        // Within a Wyx program a FUNC record may only repeat that program's name, with or without
        // the colon, and then changes nothing. Any other FUNC before the FUNCEND is refused.
        return state == State::Wyx && currentFunction_ != nullptr &&
               WithoutColon(record.Word(2)) == std::string_view(currentFunction_->name);
    case DebugCode::FuncEnd:
        if (state == State::Block)
            return false;
        EndFunction(record.FirstNumber());
        parserState_ = State::Top;
        return true;
    case DebugCode::Block:
        if (state == State::Block)
            return false; // blocks do not nest in the database
        parserState_ = State::Block;
        return true;
    case DebugCode::BlockEnd:
        if (state != State::Block)
            return false;
        parserState_ = State::Function;
        return true;
    case DebugCode::DefLocal: {
        if (currentFunction_ == nullptr)
            return false;
        // Const is dropped from the types of locals in a Wyx program and kept in C functions and
        // blocks.
        BaseType* type = RecordType(record, record.Word(4), state == State::Wyx, iram);
        // An unreadable type falls back to the assembler short, so a local from this path has a
        // type, unlike globals and statics, which may have none.
        if (type == nullptr)
            type = GetScalar(ScalarKind::Short, true);
        // The offset is read from the word itself because it is signed decimal; SecondNumber would
        // take the same digits as hex.
        AddLocal(*currentFunction_, record.Word(2), true, SignedDecimal(record.Word(3)), type, iram);
        return true;
    }
    case DebugCode::Struct:
    case DebugCode::Union:
        if (state == State::Block)
            return false;
        OpenTag(record.Word(3), record.FirstNumber(), record.Code() == DebugCode::Union);
        // Separate states for descriptions inside a function let END return to the function
        // instead of the top level.
        parserState_ = record.Code() == DebugCode::Union ? State::FunctionUnion : State::FunctionStruct;
        return true;
    case DebugCode::WyxName:
        return state != State::Block;
    default:
        return ParseAnyStateRecord(record);
    }
}

bool DebugInfo::ParseTagRecord(const DebugRecord& record) {
    bool iram = false;
    switch (record.Code()) {
    case DebugCode::Field: {
        BaseType* type = RecordType(record, record.Word(4), false, iram);
        // The offset is hex, but FirstNumber reads this record's second word as decimal: "FIELD 10
        // next i" puts next at offset 16. A field with a malformed offset is left out while the
        // record is accepted, so the fields after it still count.
        if (IsHexWord(record.Word(2)))
            AddMember(record.Word(3), ParseHex(record.Word(2)), type);
        return true;
    }
    case DebugCode::End:
        CloseTag();
        parserState_ = parserState_ >= State::FunctionStruct ? State::Function : State::Top;
        return true;
    default:
        return false;
    }
}

void DebugInfo::AddGlobalRecord(const DebugRecord& record) {
    bool iram = false;
    BaseType* type = RecordType(record, record.Word(4), false, iram);
    AddGlobal(record.Word(2), static_cast<int32_t>(record.SecondNumber()), type, iram, record.CaseSensitive());
}

// The records that mean the same at the top level and inside functions, Wyx programs and
// blocks.
bool DebugInfo::ParseAnyStateRecord(const DebugRecord& record) {
    switch (record.Code()) {
    case DebugCode::DefGlobal:
        AddGlobalRecord(record);
        return true;
    case DebugCode::Line:
        AddLine(record.SecondNumber(), static_cast<int32_t>(record.FirstNumber()));
        return true;
    default:
        return false;
    }
}

void DebugInfo::ParseRecord(const DebugRecord& record) {
    int state = parserState_;
    bool accepted = false;
    switch (state) {
    case State::Top:
        accepted = ParseTopLevelRecord(record);
        break;
    case State::Wyx:
    case State::Function:
    case State::Block:
        accepted = ParseFunctionRecord(record);
        break;
    // The four structure and union states share one handler.
    default:
        accepted = ParseTagRecord(record);
        break;
    }
    if (accepted)
        return;
    // A line without a known keyword has the code -1, which the unsigned cast prints as
    // 4294967295.
    Message("Unexpected Token " + std::to_string(static_cast<unsigned>(record.Code())) + " in State " +
            std::to_string(state) + ": " + record.Text());
    // The refused record is not tried again at the top level. Clearing the function keeps later
    // records from being added to it.
    currentFunction_ = nullptr;
    parserState_ = State::Top;
}

} // namespace qor
