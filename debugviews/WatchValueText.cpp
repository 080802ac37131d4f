// Formatting the value column; reads go through the item's change mark, so a value is read once
// per refresh and a changed one is marked.
#include "debugviews/WatchValueText.h"

#include "common/TextHelpers.h"
#include "debug/expr/PointerTarget.h"
#include "debug/expr/TargetValue.h"

#include <cstdio>

namespace qor {

using dbginfo::BaseType;
using dbginfo::TypeKind;

namespace {

// The longest strings shown behind a pointer and for a character array.
constexpr int PointerStringCharacters = 15;
constexpr int ArrayStringCharacters = 30;

// The buffer holds 47 characters and a terminator; snprintf cuts anything longer. `second` is
// passed on each call, and a format with a single conversion ignores it.
std::string Printf(const char* format, uint32_t first, uint32_t second = 0) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, format, first, second);
    return buffer;
}

// A missing type counts as signed, so callers may pass the null that skipping const types can
// give.
bool IsUnsignedType(const BaseType* type) {
    return type != nullptr && type->AssemblerFlag();
}

// The value comes out of the item's change mark, not from a read of its own, so the text and the
// changed marking rest on the same number. On false `value` is left as it was, and the callers
// show the read failure text instead.
bool ReadMarked(WatchItem& item, WatchEnvironment& env, const TargetLocation& at, uint32_t& value) {
    if (env.target == nullptr || !TargetValue(*env.target, at).UpdateChangeMark(item.Mark()))
        return false;
    value = item.Mark().value;
    return true;
}

// " symbol" when the value points into a map symbol, else nothing.
std::string PointedSymbol(WatchEnvironment& env, const TargetLocation& pointee) {
    // The leading blank belongs to the result, so callers can append it without asking whether a
    // symbol was found.
    if (env.map == nullptr || env.target == nullptr)
        return {};
    PointerTarget target;
    std::string text;
    if (!TargetValue(*env.target, pointee).FindPointedSymbol(target, *env.map) || !target.Format(text))
        return {};
    return " " + text;
}

std::string PointerText(WatchItem& item, WatchEnvironment& env, const TargetLocation& own, const BaseType* type) {
    uint32_t value = 0;
    if (!ReadMarked(item, env, own, value))
        return std::string(WatchReadFailedText);
    const bool far = type->Kind() == TypeKind::FarPointer || type->IsFar();
    BaseType* pointee = type->Base();
    // A near pointer holds only an offset; whether it points to const decides the page. An offset
    // of 0x1234 shows as "&DP1H:1234" for a const pointee and as "&DP0H:1234" otherwise.
    const bool toConst = pointee != nullptr && pointee->Kind() == TypeKind::Const;
    std::string text;
    if (far)
        text = value == 0 ? "NULL" : Printf("&%08X", value);
    else
        text = (toConst ? "&DP1H:" : "&DP0H:") + (value == 0 ? std::string("NULL") : Printf("%04X", value & 0xFFFF));
    // A null pointer ends here, so nothing is read from the target at address 0 and no symbol is
    // looked up.
    if (value == 0)
        return text;
    // The pointer's value becomes a location in its own right, with the same page choice as the
    // text above. It needs the pointee type before ReadString uses it.
    TargetLocation target;
    if (far)
        target.Set(LocationKind::FullAddress, value);
    else
        target.Set(toConst ? LocationKind::ConstantPage : LocationKind::DataPage, value & 0xFFFF);
    target.type = pointee;
    std::string characters;
    // `env.target` needs no test here: ReadMarked has succeeded, which it does only with a target.
    // When no string is read, the text keeps just the address and perhaps a symbol.
    if (TargetValue(*env.target, target).ReadString(characters, PointerStringCharacters, -1))
        text += " \"" + characters + "\"";
    return text + PointedSymbol(env, target);
}

std::string ScalarText(WatchItem& item, WatchEnvironment& env, const TargetLocation& own, const BaseType* type,
                       WatchFormat listFormat) {
    uint32_t value = 0;
    if (!ReadMarked(item, env, own, value))
        return std::string(WatchReadFailedText);
    std::string text = FormatWatchScalar(value, *type, EffectiveWatchFormat(item, listFormat));
    // A long named "..._far" holds a linear address.
    const std::string name = item.GetName();
    // The length test asks for at least one character before the suffix, so an item named just
    // "_far" gets no symbol.
    if (!type->IsBitfield() && type->SizeInBytes() == 4 && name.size() > 4 && HasSuffixNoCase(name, "_far")) {
        TargetLocation linear;
        linear.Set(LocationKind::FullAddress, value);
        text += PointedSymbol(env, linear);
    }
    return text;
}

// Shows where the item lies and does not touch its change mark. An array is first tried as a
// string, bounded by its element count; if that fails it shows its address like a structure.
std::string LocationText(WatchEnvironment& env, const TargetLocation& own, const BaseType* type) {
    uint32_t address = 0;
    if (env.target == nullptr || TargetValue(*env.target, own).ResolveAddress(address) == LocationKind::Invalid)
        return std::string(WatchNoAddressText);
    if (type->Kind() == TypeKind::Array) {
        std::string characters;
        if (TargetValue(*env.target, own)
                .ReadString(characters, ArrayStringCharacters, static_cast<int>(type->ElementCount())))
            return "\"" + characters + "\"";
    }
    const uint32_t low = address & 0xFFFF;
    // The location's own kind picks the notation, not the kind ResolveAddress answers. An address
    // of 0x00801234 reads "0080:1234" as a full address but "&DP0H:1234" on the data page.
    switch (own.kind) {
    case LocationKind::ConstantPage:
        return Printf("&DP1H:%04X", low);
    case LocationKind::ConstantZero:
        return Printf("&%04X:%04X", address >> 16, low);
    case LocationKind::DataPage:
    case LocationKind::FrameLocal:
        return Printf("&DP0H:%04X", low);
    case LocationKind::IoRegister:
        return Printf("&P:%04X", low);
    case LocationKind::InternalRam:
        return Printf("&I:%04X", low);
    case LocationKind::WyxMemory:
        return Printf("`Wyx:%04X", low);
    case LocationKind::FullAddress:
        return Printf("%04X:%04X", address >> 16, low);
    default:
        return Printf("&%08X (%u)", address, static_cast<uint32_t>(own.kind));
    }
}

} // namespace

// The walk starts at the item itself, so its own choice wins over a parent's, and the first format
// other than Default ends it.
WatchFormat EffectiveWatchFormat(const WatchItem& item, WatchFormat listFormat) {
    for (const WatchItem* at = &item; at != nullptr; at = at->Parent())
        if (at->Format() != WatchFormat::Default)
            return at->Format();
    if (listFormat == WatchFormat::UnsignedDecimal)
        return IsUnsignedType(dbginfo::SkipConstTypes(item.GetType())) ? WatchFormat::UnsignedDecimal
                                                                       : WatchFormat::SignedDecimal;
    return listFormat == WatchFormat::Default ? WatchFormat::SignedDecimal : listFormat;
}

std::string WatchValueText(WatchItem& item, WatchEnvironment& env, WatchFormat listFormat) {
    TargetLocation own;
    if (!item.GetLocation(env, own))
        return std::string(WatchNoLocationText);
    // Const layers are taken off before the switch, so a const scalar is shown as a scalar and not
    // by its location.
    const BaseType* type = dbginfo::SkipConstTypes(own.type);
    if (type == nullptr)
        return std::string(WatchNoLocationText);
    switch (type->Kind()) {
    case TypeKind::Pointer:
    case TypeKind::FarPointer:
        return PointerText(item, env, own, type);
    case TypeKind::Scalar:
    case TypeKind::Bitfield:
        return ScalarText(item, env, own, type, listFormat);
    default:
        return LocationText(env, own, type);
    }
}

} // namespace qor
