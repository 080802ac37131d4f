// Short codes and C texts of the type nodes, and the walks over a type chain.
#include "debug/info/DebugTypes.h"

#include "common/TextHelpers.h"

#include <cstdio>

namespace qor::dbginfo {

namespace {

void PutInFront(std::string& text, const char* part) {
    text.insert(0, part);
}

// The longest result, a letter and two ten-digit numbers in "[:]", is 24 characters, so with its
// terminator it fits the 32-byte buffer.
std::string Bracketed(char letter, uint32_t first, uint32_t second) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%c[%u:%u]", letter, first, second);
    return buffer;
}

} // namespace

// allTypes is the caller's list head taken by reference, so constructing a node already makes it
// the new head. A node without a base joins no derived list here.
BaseType::BaseType(TypeKind kind, BaseType* base, BaseType*& allTypes) : kind_(kind), base_(base) {
    nextOfAll_ = allTypes;
    allTypes = this;
    if (base != nullptr)
        LinkDerived(base, this);
}

// A node has a single nextInList_ link, which this overwrites, so it can be in one such list at a
// time. Linking the current head again would make it point at itself.
void BaseType::LinkDerived(BaseType* base, BaseType* node) {
    node->nextInList_ = base->firstDerived_;
    base->firstDerived_ = node;
}

// The search starts at the base, so a const node asked here skips itself too.
BaseType* BaseType::NextUnqualified() const {
    return SkipConstTypes(Base());
}

void VoidType::AppendShortCode(std::string& text) const {
    text += 'V';
}
void VoidType::ApplyCText(std::string& text) const {
    PutInFront(text, "void");
}

void AddressType::AppendShortCode(std::string& text) const {
    text += '$';
}
void AddressType::ApplyCText(std::string& text) const {
    PutInFront(text, "&");
}

void ConstType::AppendShortCode(std::string& text) const {
    text += 'k';
}
// The base adds its name in front afterwards: a const char grows from " const" to "char const".
void ConstType::ApplyCText(std::string& text) const {
    PutInFront(text, " const");
}
uint32_t ConstType::SizeInBytes() const {
    return base_ != nullptr ? base_->SizeInBytes() : 0;
}

void PointerType::AppendShortCode(std::string& text) const {
    text += far_ ? 'P' : 'p';
}
void PointerType::ApplyCText(std::string& text) const {
    PutInFront(text, far_ ? " far*" : " *");
}

void FarPointerType::AppendShortCode(std::string& text) const {
    text += 'P';
}
void FarPointerType::ApplyCText(std::string& text) const {
    PutInFront(text, " far*");
}

void FunctionType::AppendShortCode(std::string& text) const {
    text += 'f';
}
void FunctionType::ApplyCText(std::string& text) const {
    text += "(*)()";
}

void ScalarType::AppendShortCode(std::string& text) const {
    // Ordered by ScalarKind, which starts at 1, hence the index minus one: Short is 2 and picks
    // 'S', or 's' for the assembler type.
    static const char codes[] = "CSDL";
    char code = codes[static_cast<int>(scalar_) - 1];
    text += assembler_ ? AsciiToLower(code) : code;
}

void ScalarType::ApplyCText(std::string& text) const {
    static const char* const cNames[] = {"char", "short", "tbyte", "long"};
    static const char* const asmNames[] = {"BYTE", "WORD", "TBYTE", "DWORD"};
    int index = static_cast<int>(scalar_) - 1;
    PutInFront(text, assembler_ ? asmNames[index] : cNames[index]);
}

void BitfieldType::AppendShortCode(std::string& text) const {
    text += Bracketed('F', offset_, width_);
}
// Only the width shows in C text; offset 3 and width 2 give ":2" here but "F[3:2]" as short code.
void BitfieldType::ApplyCText(std::string& text) const {
    text += ":" + std::to_string(width_);
}

void ArrayType::AppendShortCode(std::string& text) const {
    text += Bracketed('A', totalBytes_, count_);
}
// Appending keeps nested dimensions in declaration order: 2 arrays of 5 shorts grow from "[2]" to
// "[2][5]" to "short[2][5]".
void ArrayType::ApplyCText(std::string& text) const {
    text += "[" + std::to_string(count_) + "]";
}

// Safe to repeat: a node already turned into a far pointer returns true before it could be linked
// a second time.
bool StructUnionType::Resolve() {
    if (!tag_.segmentMarker || kind_ == TypeKind::FarPointer || tag_.members.empty())
        return kind_ == TypeKind::FarPointer;
    const BaseType* pointer = SkipConstTypes(tag_.members.front().type);
    // A null target passes the loop below, and the node becomes a far pointer without a base.
    BaseType* target = pointer != nullptr ? pointer->Base() : nullptr;
    // Base chains are short, but a chain that reached this node again would never end; such
    // a structure stays a plain structure.
    for (const BaseType* at = target; at != nullptr; at = at->Base()) {
        if (at == this) {
            // With the mark cleared, later calls return false at once and both texts show the
            // structure's tag again.
            tag_.segmentMarker = false;
            return false;
        }
    }
    // The constructor got no base for a structure, so the derived list of the target learns of
    // this node only now.
    base_ = target;
    if (target != nullptr)
        LinkDerived(target, this);
    kind_ = TypeKind::FarPointer;
    return true;
}

void StructUnionType::AppendShortCode(std::string& text) const {
    // Tests the mark, not the kind, so a marked structure prints as a far pointer even before
    // Resolve has run.
    if (tag_.segmentMarker) {
        text += 'P';
        return;
    }
    text += "S[";
    text += tag_.name;
    text += ']';
}

void StructUnionType::ApplyCText(std::string& text) const {
    if (tag_.segmentMarker) {
        PutInFront(text, " far*");
        return;
    }
    std::string part = tag_.isUnion ? "union " : "struct ";
    part += tag_.name;
    text.insert(0, part);
}

// A tag whose record has not been read has size -1 and counts as 0 bytes.
uint32_t StructUnionType::SizeInBytes() const {
    return tag_.size < 0 ? 0 : static_cast<uint32_t>(tag_.size);
}

const BaseType* SkipConstTypes(const BaseType* type) {
    while (type != nullptr && type->Kind() == TypeKind::Const)
        type = type->Base();
    return type;
}

BaseType* SkipConstTypes(BaseType* type) {
    while (type != nullptr && type->Kind() == TypeKind::Const)
        type = type->Base();
    return type;
}

uint32_t SizeOfType(const BaseType* type) {
    return type != nullptr ? type->SizeInBytes() : 0;
}

// Kinds are compared after const nodes are skipped, so a segment marker counts only once Resolve
// has changed its kind.
bool IsScalarType(const BaseType* type) {
    type = SkipConstTypes(type);
    if (type == nullptr)
        return false;
    TypeKind kind = type->Kind();
    return kind == TypeKind::Pointer || kind == TypeKind::FarPointer || kind == TypeKind::Scalar;
}

bool IsExpandableDebugType(const BaseType* type) {
    type = SkipConstTypes(type);
    if (type == nullptr)
        return false;
    TypeKind kind = type->Kind();
    return kind == TypeKind::Pointer || kind == TypeKind::FarPointer || kind == TypeKind::Array ||
           kind == TypeKind::StructUnion;
}

// Codes are appended from the outermost node inwards: an array of 5 shorts gives "A[10:5]", then
// "A[10:5]S". Any earlier content of text is dropped, and a null type leaves it empty.
void FormatTypeCode(std::string& text, const BaseType* type) {
    text.clear();
    for (; type != nullptr; type = type->Base())
        type->AppendShortCode(text);
}

// Each node edits the text its outer nodes built, so the order of the walk matters: an array of 5
// near pointers to char goes from "[5]" to " *[5]" to "char *[5]".
void FormatTypeName(std::string& text, const BaseType* type) {
    text.clear();
    for (; type != nullptr; type = type->Base())
        type->ApplyCText(text);
}

} // namespace qor::dbginfo
