/*
 * Evaluates a source expression against the debug session's target and turns the result into the
 * fields of a hover tip. Evaluate prepares a context with the debug information, the source
 * position, the map and the Wyx programs, then parses, types and evaluates the text into a target
 * location. DescribeHoverValue takes that location and chooses by its type between number,
 * pointer, array and structure. The helpers share the context's error list: each notes its length
 * before a read, so a failed read shows its own message instead of an older one.
 */
#include "shell/frame/FrameHoverEvaluator.h"

#include "debug/expr/DbgExprParser.h"
#include "debug/expr/DbgExpressionEval.h"
#include "debug/expr/DbgExpressionSource.h"
#include "debug/expr/TargetValue.h"
#include "debug/info/CBuild.h"
#include "debug/views/DebugBarIf.h"

#include <cstdio>

namespace qor {

using dbginfo::BaseType;
using dbginfo::TypeKind;

namespace {

// Run states above this one are a halted Kyv core.
constexpr int LastRunningState = 3;
// A Wyx core's locals are addressed from 0x800 + its number; slot s holds core 63 - s.
constexpr uint32_t WyxCoreBase = 0x800;
constexpr int FirstCoreNumber = 63;
// The longest texts a tip line shows of a pointed-to or array text.
constexpr int TipTextCharacters = 350;

std::string TypeText(const BaseType* type) {
    std::string text;
    dbginfo::FormatTypeName(text, type);
    return text;
}

// A far pointer comes in two forms, as a kind of its own or as a plain pointer with the far flag,
// and both must count. A null type counts as not far.
bool IsFar(const BaseType* t) {
    return t != nullptr && (t->Kind() == TypeKind::FarPointer || (t->Kind() == TypeKind::Pointer && t->IsFar()));
}

// The first error the context reported, or a general reason.
std::string ReadProblem(const std::vector<std::string>& errors, size_t first) {
    // `first` is the number of errors before the read, so the entry at that index is the first one
    // the read itself added.
    return errors.size() > first ? errors[first] : std::string("<read failed>");
}

// A scalar's or pointer's value as the debugger formats it, or why it could not be read. A
// value narrower than 32 bits reads as the watch list reads it, signed, with the hexadecimal
// digits of its own width: one variable shows one number wherever it is looked at.
std::string ScalarText(DbgExpressionContext& context, const TargetLocation& at) {
    // The fetch works on a copy, because the caller's location must keep its address and type.
    // Afterwards `value.address` holds the value read, no longer a place.
    TargetLocation value = at;
    const size_t first = context.Errors().size();
    // A literal already carries its value in `address`, so there is nothing to fetch from the
    // target.
    if (value.kind != LocationKind::Literal && !context.FetchValue(value))
        return ReadProblem(context.Errors(), first);
    const BaseType* type = dbginfo::SkipConstTypes(at.type);
    const uint32_t size = type != nullptr ? type->SizeInBytes() : 0;
    if (type != nullptr && type->Kind() == TypeKind::Scalar && !type->IsBitfield() && size >= 1 && size <= 3) {
        // Sign extension by hand: for one byte `sign` is 0x80 and the mask 0xFF. A value of 0xFE
        // gives (0xFE ^ 0x80) - 0x80 = 0x7E - 0x80 = -2 and prints as "-2 (0xFE)".
        const uint32_t sign = 1u << (8 * size - 1);
        const uint32_t bits = value.address & ((sign << 1) - 1);
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%d (0x%0*X)", static_cast<int32_t>((bits ^ sign) - sign),
                      static_cast<int>(2 * size), bits);
        return buffer;
    }
    // Bitfields, pointers, four-byte values and values without a type are left to the context's
    // own formatting.
    std::string text;
    context.FormatScalar(text, at.type, value.address);
    return text;
}

// Structures, arrays and other values without a number: where they lie.
std::string PlaceText(DbgExpressionContext& context, const TargetLocation& at) {
    std::string text;
    TargetValue(context.Target(), at).DescribeAddress(text);
    return "[" + text + "]";
}

// Reads the pointer itself first, then builds a second location for what it addresses. A failed
// read leaves its message as the value, and a null pointer returns before anything is read at
// address 0.
void DescribePointer(DbgExpressionContext& context, const TargetLocation& record, const BaseType* type,
                     HoverValue& value) {
    value.kind = IsFar(type) ? HoverValue::Kind::FarPointer : HoverValue::Kind::Pointer;
    TargetLocation pointer = record;
    const size_t first = context.Errors().size();
    if (pointer.kind != LocationKind::Literal && !context.FetchValue(pointer)) {
        value.valueText = ReadProblem(context.Errors(), first);
        return;
    }
    if (pointer.address == 0) {
        value.null = true;
        return;
    }
    // What the pointer addresses: a far pointer holds a full address, a near one an offset in
    // the data page (the constant page for a pointer to const).
    TargetLocation pointee;
    BaseType* target = type->Base();
    if (value.kind == HoverValue::Kind::FarPointer) {
        pointee.Set(LocationKind::FullAddress, pointer.address);
    } else {
        // Const is tested on the direct target type, before SkipConstTypes removes it below, since
        // it decides which page is read.
        const bool toConst = target != nullptr && target->Kind() == TypeKind::Const;
        // Only the low 16 bits are the offset of a near pointer: 0x00011234 reads at 0x1234.
        pointee.Set(toConst ? LocationKind::ConstantPage : LocationKind::DataPage, pointer.address & 0xFFFF);
    }
    pointee.type = target;
    const BaseType* shown = dbginfo::SkipConstTypes(target);
    std::string text;
    // One-byte targets are tried as text first. If no string can be read there, the same location
    // falls through to the number below. The -1 stands where an array passes its element count, as
    // a pointer's type gives none.
    if (shown != nullptr && shown->Kind() == TypeKind::Scalar && shown->SizeInBytes() == 1 &&
        context.ReadStringValue(pointee, text, TipTextCharacters, -1)) {
        value.pointeeIsText = true;
        value.valueText = text;
    } else if (dbginfo::IsScalarType(shown)) {
        value.valueText = ScalarText(context, pointee);
    } else {
        value.valueText = PlaceText(context, pointee);
    }
    // Members are listed through near pointers only; a far pointer to a structure shows just the
    // place.
    if (value.kind == HoverValue::Kind::Pointer && shown != nullptr && shown->Kind() == TypeKind::StructUnion)
        context.FormatMembers(value.memberLines, false, pointee, 0);
}

void DescribeArray(DbgExpressionContext& context, const TargetLocation& record, const BaseType* type,
                   HoverValue& value) {
    value.kind = HoverValue::Kind::Array;
    BaseType* element = type->Base();
    const int count = static_cast<int>(type->ElementCount());
    // The text is tried for each array whatever its elements are. The result of the call is not
    // needed, because the element values below are filled in either case.
    context.ReadStringValue(record, value.arrayText, TipTextCharacters, count);
    value.simpleElements = dbginfo::IsScalarType(element);
    if (!value.simpleElements)
        return;
    value.elementType = TypeText(element);
    value.elementCount = type->ElementCount();
    // Addresses count 16-bit words: elements of one byte lie two to a word, low byte first.
    const uint32_t size = element != nullptr ? element->SizeInBytes() : 0;
    const uint32_t elementSize = size == 3 ? 2 : size;
    // The list stops at HoverElementLines, while `elementCount` keeps the full size of the array.
    for (uint32_t index = 0; index < value.elementCount && index < HoverElementLines; ++index) {
        TargetLocation at = record;
        // Byte offset to word address: four-byte element 3 lies 4 * 3 / 2 = 6 words on. One-byte
        // element 5 lies 5 / 2 = 2 words on, and its odd index picks the high byte.
        at.Set(record.kind, record.address + elementSize * index / 2);
        at.highWordFirst = record.highWordFirst;
        at.type = element;
        if (elementSize == 1)
            at.lane = index % 2 ? TargetLocation::ByteLane::High : TargetLocation::ByteLane::Low;
        value.elementValues.push_back(ScalarText(context, at));
    }
}

} // namespace

HoverEvaluation DescribeHoverValue(DbgExpressionContext& context, const TargetLocation& record) {
    HoverEvaluation result;
    HoverLocation& location = result.location;
    location.kindName = DebugInfo::SymbolKindName(static_cast<int>(record.kind));
    if (record.kind == LocationKind::FrameLocal) {
        location.scopeRelative = true;
        // A frame offset can be negative, so the unsigned address is read as signed: 0xFFFFFFFE
        // becomes -2.
        location.offset = static_cast<int32_t>(record.address);
    } else {
        location.address = record.address;
    }
    HoverValue& value = result.value;
    value.typeText = TypeText(record.type);
    const BaseType* type = dbginfo::SkipConstTypes(record.type);
    if (type == nullptr)
        return result;
    // The switch looks through const, but the helpers get the record with its declared type. Kinds
    // not listed leave only the location and the type name.
    switch (type->Kind()) {
    case TypeKind::Pointer:
    case TypeKind::FarPointer:
        DescribePointer(context, record, type, value);
        break;
    case TypeKind::Scalar:
        value.kind = HoverValue::Kind::Scalar;
        value.valueText = ScalarText(context, record);
        break;
    case TypeKind::Array:
        DescribeArray(context, record, type, value);
        break;
    case TypeKind::StructUnion:
        value.kind = HoverValue::Kind::Structure;
        context.FormatMembers(value.memberLines, false, record, 0);
        break;
    default:
        break;
    }
    return result;
}

// Evaluate asks only for a target and not for the run state, so a caller that needs a halted core
// has to ask here first.
bool FrameHoverEvaluator::KyvHalted() const {
    return parts_.bar.RunState() > LastRunningState && parts_.target && parts_.target() != nullptr;
}

// Gives nothing without a target, or when the text does not parse, type or evaluate to a valid
// location. A value that evaluates but cannot be read still gives a result, with the error as its
// text.
std::optional<HoverEvaluation> FrameHoverEvaluator::Evaluate(const std::string& expression, const std::string& path,
                                                             int line) {
    ITargetAccess* target = parts_.target ? parts_.target() : nullptr;
    if (target == nullptr)
        return std::nullopt;
    std::vector<std::string> errors;
    DbgExpressionContext context(parts_.debug.Info(), *target, errors);
    context.SetSourcePosition(path, line);
    context.SetMap(&parts_.debug.Map());
    DbgExpressionContext::WyxCorePrograms programs;
    // The bar counts slots down from core 63, the context's array counts cores up from
    // FirstWyxCore. Slot 0 therefore fills the entry 63 - FirstWyxCore.
    for (int slot = 0; slot < DbgExpressionContext::WyxCoreSlots; ++slot)
        programs[static_cast<size_t>(FirstCoreNumber - slot) - DbgExpressionContext::FirstWyxCore] =
            parts_.bar.WyxCoreProgram(slot);
    // Handed over by address, so `programs` has to stay in scope for as long as the context is
    // used.
    context.SetWyxCorePrograms(&programs);
    if (parts_.inWyxCode && parts_.inWyxCode()) {
        const int slot = parts_.bar.SelectedWyxCore();
        // With slot 2 selected the core is 61 and the base 0x800 + 61 = 0x83D. A negative slot
        // means no core is selected and gives base 0.
        context.SetWyxBase(slot >= 0 ? WyxCoreBase + static_cast<uint32_t>(FirstCoreNumber - slot) : 0);
    }

    DbgNodePool pool;
    DbgExpressionSource source(errors);
    source.SetInput(expression, false);
    DbgExpressionLexer lexer(source, pool, context.Info());
    DbgExpr parser;
    if (ParseDbgExpression(parser, lexer, source) != 0 || pool.Root() == nullptr)
        return std::nullopt;
    DbgExpression& root = *pool.Root();
    TargetLocation record;
    // Typing must come first, and the short circuit keeps an expression that fails it from being
    // evaluated.
    if (!TypeDbgExpression(root, context) || !EvaluateDbgExpression(root, context, record) ||
        record.kind == LocationKind::Invalid)
        return std::nullopt;
    // A location that came back without a type takes the expression's; with none, the description
    // would stop after the location.
    if (record.type == nullptr)
        record.type = root.resultType;
    return DescribeHoverValue(context, record);
}

} // namespace qor
