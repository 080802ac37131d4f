// The evaluation context over a target: values fetched through TargetValue, names resolved at
// the context's source position, Wyx locals found through the core table, and the texts that
// the watch list, the memory view and the hover tip show for a value.
#include "debug/expr/DbgExpressionContext.h"

#include "buildsys/MapFileReader.h"
#include "common/TextHelpers.h"
#include "debug/expr/TargetValue.h"

#include <cstdarg>
#include <cstdio>

namespace qor {

using dbginfo::BaseType;
using dbginfo::TypeKind;

namespace {

// Structures never hold themselves, but a broken debug file can say they do.
constexpr int MaxMemberDepth = 16;
// Limit that FormatMembers hands to ReadString as the maximum for an array member; the array's own
// element count goes along as a separate argument.
constexpr int MemberStringCharacters = 25;

// Counterpart of IsFarPointer that accepts null, so the result of SkipConstTypes can be tested
// without a check of its own.
bool IsNearPointerType(const BaseType* t) {
    return t != nullptr && t->Kind() == TypeKind::Pointer && !t->IsFar();
}

std::string TypeCode(const BaseType* type) {
    std::string code;
    dbginfo::FormatTypeCode(code, type);
    return code;
}

} // namespace

// The text is built in a fixed buffer: vsnprintf cuts it at MaxReportLength characters and still
// terminates it, so a long symbol or type name shortens the message instead of overrunning the
// array.
void DbgExpression::Context::ReportFormatted(int level, const char* format, ...) {
    char text[MaxReportLength + 1];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    Report(level, text);
}

bool DbgExpressionContext::FetchValue(TargetLocation& record) {
    // Const wrappers are peeled off for the test only; the messages still show the record's type
    // as declared.
    const BaseType* type = dbginfo::SkipConstTypes(record.type);
    if (!dbginfo::IsScalarType(type)) {
        // FetchProblem lies below Error, so Report does not add this text to the error list. The
        // message must be built before the next statement replaces the record's kind.
        ReportFormatted(FetchProblem, "Not a Scalar value (%s@%s)", TypeCode(record.type).c_str(),
                        DebugInfo::SymbolKindName(static_cast<int>(record.kind)));
        record.Set(LocationKind::Literal, 0);
        return false;
    }
    uint32_t value = 0;
    if (!TargetValue(target_, record).ReadValue(value)) {
        // Reported as an error, not dropped: a value that could not be read must not show as 0.
        ReportFormatted(Error, "Unable to fetch Address %x (%s@%s)", record.address, TypeCode(record.type).c_str(),
                        DebugInfo::SymbolKindName(static_cast<int>(record.kind)));
        return false;
    }
    // The value takes the place of the address in the record, which is why the evaluator reads
    // operands from record.address after a fetch. After a failed read the record keeps its
    // location.
    record.Set(LocationKind::Literal, value);
    return true;
}

BaseType* DbgExpressionContext::LookupWyxSymbol(uint32_t core, uint32_t& value, std::string_view name) {
    // The range test has to come before the subtraction below, because core is unsigned and a core
    // under 48 would wrap to a huge index. Core 50, for example, reads slot 2 of the table.
    if (core < FirstWyxCore || core >= FirstWyxCore + WyxCoreSlots || wyxPrograms_ == nullptr)
        return nullptr;
    const DebugInfo::Function* program = info_.FindModule((*wyxPrograms_)[core - FirstWyxCore]);
    if (program == nullptr)
        return nullptr;
    for (const DebugInfo::Symbol& symbol : program->locals) {
        // Case is ignored here, unlike the exact comparison used for structure members. The first
        // match wins, and value is written only on a match.
        if (StrEqualNoCase(symbol.name, name)) {
            value = static_cast<uint32_t>(symbol.value);
            return symbol.type;
        }
    }
    return nullptr;
}

bool DbgExpressionContext::ResolveLocation(TargetLocation& record, BaseType* type) {
    uint32_t address = 0;
    // The address is resolved while the record still has its former type. On failure the record
    // has taken the new type but keeps its old kind and address.
    const LocationKind kind = TargetValue(target_, record).ResolveAddress(address);
    record.type = type;
    if (kind == LocationKind::Invalid)
        return false;
    record.kind = kind;
    record.address = address;
    return true;
}

void DbgExpressionContext::Report(int level, const std::string& text) {
    if (level >= Error)
        errors_.push_back(text);
}

bool DbgExpressionContext::ResolveSymbol(DebugInfo::SymbolLookupResult& result, std::string_view name) {
    // The stored file and line decide which symbol a name means. Typing and evaluation both look
    // names up through here, so the source position must not change between the two passes over
    // one tree.
    return info_.ResolveSymbol(result, fileName_, line_, name);
}

bool DbgExpressionContext::ReadStringValue(const TargetLocation& record, std::string& text, int maximum, int count) {
    return TargetValue(target_, record).ReadString(text, maximum, count);
}

void DbgExpressionContext::AppendPointerTarget(std::string& text, const BaseType* type, uint32_t value) {
    const BaseType* t = dbginfo::SkipConstTypes(type);
    TargetLocation pointer;
    // The kind of type decides how value is read as an address: far pointers and four-byte scalars
    // carry a full address, near pointers only an offset in the constant or data page. Other
    // types, such as a two-byte scalar, get no symbol.
    if (IsFarPointer(t)) {
        pointer.Set(LocationKind::FullAddress, value);
        pointer.type = t->Base();
    } else if (t != nullptr && t->Kind() == TypeKind::Scalar && t->SizeInBytes() == 4) {
        pointer.Set(LocationKind::FullAddress, value);
        pointer.type = const_cast<BaseType*>(t);
    } else if (IsNearPointerType(t)) {
        const bool toConst = t->Base() != nullptr && t->Base()->Kind() == TypeKind::Const;
        pointer.Set(toConst ? LocationKind::ConstantPage : LocationKind::DataPage, value);
        pointer.type = t->Base();
    } else {
        return;
    }
    PointerTarget target;
    std::string name;
    if (TargetValue(target_, pointer).FindPointedSymbol(target, *map_) && target.Format(name))
        text += " " + name;
}

bool DbgExpressionContext::FormatScalar(std::string& text, const BaseType* type, uint32_t value) {
    const uint32_t size = type != nullptr ? type->SizeInBytes() : 0;
    // Two hex digits per byte, at most eight: the two-byte value 18 shows as "18 (0x0012)".
    // Without a type the width is 0 and the digits are not padded.
    const int width = size == 4 || size < 4 ? static_cast<int>(2 * size) : 8;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%d (0x%0*X)", static_cast<int32_t>(value), width, value);
    text = buffer;
    // A value whose low word is zero gets no symbol. The map test is required because
    // AppendPointerTarget dereferences map_ unchecked.
    if ((value & 0xFFFF) != 0 && map_ != nullptr)
        AppendPointerTarget(text, type, value);
    return !text.empty();
}

bool DbgExpressionContext::FormatMembers(std::vector<std::string>& lines, bool withLocation,
                                         const TargetLocation& record, int depth) {
    if (depth >= MaxMemberDepth)
        return false;
    // The structure's location is resolved once on a copy; members are then addressed from it by
    // adding their offsets, and the caller's record stays as it was.
    TargetLocation structure = record;
    const BaseType* type = dbginfo::SkipConstTypes(record.type);
    if (type == nullptr || type->Kind() != TypeKind::StructUnion ||
        !ResolveLocation(structure, const_cast<BaseType*>(type)))
        return false;
    for (const DebugInfo::Member& member : *type->Members()) {
        if (member.type == nullptr)
            continue;
        TargetLocation at;
        at.Set(structure.kind, structure.address + member.offset);
        at.type = member.type;
        // Same rule as the wordOrder the evaluator gives a member node, so that a member shows the
        // same value in this list as in an expression.
        at.highWordFirst = !member.lowWordFirst && !IsFarPointer(dbginfo::SkipConstTypes(member.type));
        const TargetValue value(target_, at);

        std::string line;
        if (withLocation)
            value.DescribeAddress(line);
        // Two spaces at depth 0, four at depth 1, and so on.
        line.append(2 * static_cast<size_t>(depth) + 2, ' ');
        std::string typeName;
        dbginfo::FormatTypeName(typeName, member.type);
        line += typeName + " " + member.name;
        const BaseType* memberType = dbginfo::SkipConstTypes(member.type);
        uint32_t number = 0;
        std::string text;
        // A member that cannot be read still gets its line, with type and name but no value.
        if (dbginfo::IsScalarType(memberType) && value.ReadValue(number) && FormatScalar(text, member.type, number)) {
            line += " " + text;
        } else if (memberType->Kind() == TypeKind::Array &&
                   value.ReadString(text, MemberStringCharacters, static_cast<int>(memberType->ElementCount()))) {
            line += " \"" + text + "\"";
        }
        // The line goes in before the recursion so that a nested structure's heading stands above
        // its own members. The result of the nested call is not used: if it fails, the heading
        // stays and the walk goes on with the next member.
        lines.push_back(line);
        if (memberType->Kind() == TypeKind::StructUnion)
            FormatMembers(lines, withLocation, at, depth + 1);
    }
    return true;
}

} // namespace qor
