// Type nodes of the debug information. A debug file describes every symbol's type by a compact
// text ("pC", "A[10:5]I", "S[tag]"); the database turns each into a chain of shared
// nodes from the outermost declarator down to a scalar, a structure or void. Nodes are never
// freed one by one: the database owns them all through its all-types list and frees them on
// Clear, so every user may keep plain pointers until the next load.
//
// Each node answers two questions for the views: its short code (the type text again, sizes
// in bytes) and its part of the C declaration text. FormatTypeCode and FormatTypeName walk a
// chain and let every node add its part.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qor {
class DebugInfo;
}

namespace qor::dbginfo {

enum class TypeKind : uint8_t {
    Void = 0,
    Address = 1,
    Const = 2,
    Pointer = 3,
    FarPointer = 4,
    Function = 5,
    Scalar = 6,
    Bitfield = 7,
    Array = 8,
    StructUnion = 9,
};

// The value is also the size in bytes.
enum class ScalarKind : uint8_t { Char = 1, Short = 2, TByte = 3, Long = 4 };

class BaseType;
class StructUnionType;

struct Member {
    const char* name = nullptr;
    uint32_t offset = 0;
    BaseType* type = nullptr;
    // Names ending in "_LE" or "_Far" hold 32-bit values with the low word at the lower address.
    bool lowWordFirst = false;
};

// One per structure or union name.
struct Tag {
    const char* name = nullptr;
    // In bytes; -1 while the tag is only referenced and its record has not been read.
    int32_t size = -1;
    bool isUnion = false;
    // A structure of a pointer and a pointer to tagSEGMENT_MARKER: the compiler's far pointer.
    bool segmentMarker = false;
    std::vector<Member> members;
    StructUnionType* type = nullptr;
};

class BaseType {
public:
    virtual ~BaseType() = default;
    BaseType(const BaseType&) = delete;
    BaseType& operator=(const BaseType&) = delete;

    TypeKind Kind() const { return kind_; }

    // Element type of an array, pointed-to type, qualified type of a const, return type.
    virtual BaseType* Base() const { return base_; }
    // Turns a segment-marker structure into a far pointer; true when it is one now.
    virtual bool Resolve() { return false; }
    virtual void AppendShortCode(std::string& text) const = 0;
    // Adds this node's part to the declaration text built so far.
    virtual void ApplyCText(std::string& text) const = 0;
    virtual const char* TagName() const { return nullptr; }
    virtual Tag* TagRecord() const { return nullptr; }
    virtual const std::vector<Member>* Members() const { return nullptr; }
    virtual uint32_t ElementCount() const { return 0; }
    virtual uint32_t SizeInBytes() const { return 0; }
    virtual uint32_t BitWidth() const { return 0; }
    virtual uint32_t BitOffset() const { return 0; }
    virtual bool IsBitfield() const { return false; }
    virtual bool AssemblerFlag() const { return false; }
    virtual bool IsFar() const { return false; }

    // The base type with const nodes skipped.
    BaseType* NextUnqualified() const;

    // The lists that hold the node: the types made from it, and the next node of the list that
    // holds it (its base type's derived list or the database's root list).
    BaseType* FirstDerived() const { return firstDerived_; }
    BaseType* NextInList() const { return nextInList_; }

protected:
    // Links the node at the head of the all-types list and of its base type's derived list.
    BaseType(TypeKind kind, BaseType* base, BaseType*& allTypes);

    // Puts node at the head of base's derived list.
    static void LinkDerived(BaseType* base, BaseType* node);

    TypeKind kind_;
    BaseType* base_;

private:
    friend class qor::DebugInfo;
    BaseType* firstDerived_ = nullptr;
    BaseType* nextInList_ = nullptr;
    BaseType* nextOfAll_ = nullptr;
};

class VoidType final : public BaseType {
public:
    explicit VoidType(BaseType*& allTypes) : BaseType(TypeKind::Void, nullptr, allTypes) {}
    void AppendShortCode(std::string& text) const override;
    void ApplyCText(std::string& text) const override;
};

class AddressType final : public BaseType {
public:
    explicit AddressType(BaseType*& allTypes) : BaseType(TypeKind::Address, nullptr, allTypes) {}
    void AppendShortCode(std::string& text) const override;
    void ApplyCText(std::string& text) const override;
};

class ConstType final : public BaseType {
public:
    ConstType(BaseType* base, BaseType*& allTypes) : BaseType(TypeKind::Const, base, allTypes) {}
    void AppendShortCode(std::string& text) const override;
    void ApplyCText(std::string& text) const override;
    uint32_t SizeInBytes() const override;
};

class PointerType final : public BaseType {
public:
    PointerType(BaseType* base, bool far, BaseType*& allTypes)
        : BaseType(TypeKind::Pointer, base, allTypes), far_(far) {}
    void AppendShortCode(std::string& text) const override;
    void ApplyCText(std::string& text) const override;
    uint32_t SizeInBytes() const override { return far_ ? 4 : 2; }
    bool IsFar() const override { return far_; }

private:
    bool far_;
};

class FarPointerType final : public BaseType {
public:
    FarPointerType(BaseType* base, BaseType*& allTypes) : BaseType(TypeKind::FarPointer, base, allTypes) {}
    void AppendShortCode(std::string& text) const override;
    void ApplyCText(std::string& text) const override;
    uint32_t SizeInBytes() const override { return 4; }
    bool IsFar() const override { return true; }
};

// A far pointer type, or a pointer type marked far.
inline bool IsFarPointer(const BaseType* type) {
    return type != nullptr &&
           (type->Kind() == TypeKind::FarPointer || (type->Kind() == TypeKind::Pointer && type->IsFar()));
}

class FunctionType final : public BaseType {
public:
    FunctionType(BaseType* returnType, BaseType*& allTypes) : BaseType(TypeKind::Function, returnType, allTypes) {}
    void AppendShortCode(std::string& text) const override;
    void ApplyCText(std::string& text) const override;
};

class ScalarType final : public BaseType {
public:
    // assembler: the assembler's word types, shown with upper-case names (BYTE, WORD, ...).
    ScalarType(ScalarKind scalar, bool assembler, BaseType*& allTypes)
        : BaseType(TypeKind::Scalar, nullptr, allTypes), scalar_(scalar), assembler_(assembler) {}
    ScalarKind Scalar() const { return scalar_; }
    void AppendShortCode(std::string& text) const override;
    void ApplyCText(std::string& text) const override;
    uint32_t SizeInBytes() const override { return static_cast<uint32_t>(scalar_); }
    bool AssemblerFlag() const override { return assembler_; }

private:
    ScalarKind scalar_;
    bool assembler_;
};

class BitfieldType final : public BaseType {
public:
    BitfieldType(uint32_t offset, uint32_t width, BaseType*& allTypes)
        : BaseType(TypeKind::Bitfield, nullptr, allTypes), offset_(offset), width_(width) {}
    void AppendShortCode(std::string& text) const override;
    void ApplyCText(std::string& text) const override;
    uint32_t BitWidth() const override { return width_; }
    uint32_t BitOffset() const override { return offset_; }
    bool IsBitfield() const override { return true; }
    // Bit fields live in the assembler's words.
    bool AssemblerFlag() const override { return true; }

private:
    uint32_t offset_;
    uint32_t width_;
};

class ArrayType final : public BaseType {
public:
    ArrayType(BaseType* element, uint32_t totalBytes, uint32_t count, BaseType*& allTypes)
        : BaseType(TypeKind::Array, element, allTypes), totalBytes_(totalBytes), count_(count) {}
    void AppendShortCode(std::string& text) const override;
    void ApplyCText(std::string& text) const override;
    uint32_t ElementCount() const override { return count_; }
    uint32_t SizeInBytes() const override { return totalBytes_; }

private:
    uint32_t totalBytes_;
    uint32_t count_;
};

class StructUnionType final : public BaseType {
public:
    StructUnionType(Tag& tag, BaseType*& allTypes) : BaseType(TypeKind::StructUnion, nullptr, allTypes), tag_(tag) {}
    // A segment marker becomes a far pointer to what its first member points to, unless that
    // would make the type its own base (a marker whose first member points back at itself).
    bool Resolve() override;
    void AppendShortCode(std::string& text) const override;
    void ApplyCText(std::string& text) const override;
    const char* TagName() const override { return tag_.name; }
    Tag* TagRecord() const override { return &tag_; }
    const std::vector<Member>* Members() const override { return &tag_.members; }
    uint32_t SizeInBytes() const override;

private:
    Tag& tag_;
};

// The first node from type on that is not a const.
const BaseType* SkipConstTypes(const BaseType* type);
BaseType* SkipConstTypes(BaseType* type);
// The bytes a value of the type takes; 0 for no type.
uint32_t SizeOfType(const BaseType* type);
// Skipping const nodes: pointer, far pointer or scalar.
bool IsScalarType(const BaseType* type);
// Skipping const nodes: pointer, far pointer, array or structure.
bool IsExpandableDebugType(const BaseType* type);

// The short code of the whole chain ("pC", "A[20:5]S").
void FormatTypeCode(std::string& text, const BaseType* type);
// The C text of the whole chain ("char *", "short[5]", "struct tagPOINT").
void FormatTypeName(std::string& text, const BaseType* type);

} // namespace qor::dbginfo
