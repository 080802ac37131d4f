// The parsed form of an editor style configuration: a tree of keys, each carrying a list of
// typed attributes. Top-level nodes are the sections ("style", "global", "colour", ...); below
// them every part of a key is one node. Names, nodes, attributes and word lists all live in the
// set's name pool, so names compare by pointer and emptying the set for the next parse is one
// pool reset.
#pragma once
#include "common/NamePool.h"

#include <cstdint>
#include <new>
#include <string_view>

namespace qor {

struct PropertyNode;

// One word of a word list.
struct WordElement {
    WordElement* next;
    const char* word; // interned
};

namespace SciProperties {

// Attribute type codes.
enum AttributeType : int {
    Unresolved = 0,
    EolFilled = 1,
    Italics = 2,
    Bold = 3,
    Underline = 4,
    Font = 5,
    Size = 6,
    Fore = 7,
    Back = 8,
    PlainInteger = 9,
    PlainFloat = 10,
    PlainColour = 11,
    Selector = 12,
    Wordlist = 13,
};

// Attributes live in the pool and are never destroyed one by one: none of them owns anything.
class Attribute {
public:
    explicit Attribute(int type) : type_(type) {}
    virtual bool IsFloat() const { return false; }
    virtual bool IsInteger() const { return false; }
    virtual bool IsColor() const { return false; }
    virtual bool IsString() const { return false; }
    virtual bool IsSelector() const { return false; }
    virtual bool IsWordlist() const { return false; }

    int Type() const { return type_; }
    Attribute* next = nullptr;

protected:
    ~Attribute() = default;

private:
    int type_;
};

class IntegerAttribute final : public Attribute {
public:
    IntegerAttribute(int type, int32_t value) : Attribute(type), value(value) {}
    bool IsInteger() const override { return true; }
    int32_t value;
};

class FloatAttribute final : public Attribute {
public:
    FloatAttribute(int type, double value) : Attribute(type), value(value) {}
    bool IsFloat() const override { return true; }
    double value;
};

class StringAttribute final : public Attribute {
public:
    StringAttribute(int type, const char* value) : Attribute(type), value(value) {}
    bool IsString() const override { return true; }
    const char* value; // interned
};

class ColorAttribute final : public Attribute {
public:
    ColorAttribute(int type, uint32_t value) : Attribute(type), value(value) {}
    bool IsColor() const override { return true; }
    uint32_t value; // 0x00BBGGRR
};

class SelectorAttribute final : public Attribute {
public:
    explicit SelectorAttribute(PropertyNode* target) : Attribute(Selector), target(target) {}
    bool IsSelector() const override { return true; }
    PropertyNode* target;
};

class WordlistAttribute final : public Attribute {
public:
    explicit WordlistAttribute(WordElement* first) : Attribute(Wordlist), first(first) {}
    bool IsWordlist() const override { return true; }
    WordElement* first;
};

} // namespace SciProperties

// Key values of single keys besides interned names.
inline constexpr uintptr_t PropertyWildcard = ~uintptr_t{0};
inline constexpr uintptr_t PropertyNumberTag = 0xFE000000u;
inline constexpr uint32_t PropertyNumberMask = 0xFFFFFu;

inline constexpr int PropertySingleKey = 2;
inline constexpr int PropertyWordlistKey = 3;

struct PropertyNode {
    PropertyNode* next;
    PropertyNode* parent;
    PropertyNode* firstChild;
    int kind;
    // A kind-2 node: an interned name, PropertyNumberTag | n, or PropertyWildcard. A kind-3
    // node: the WordElement list it stands for.
    uintptr_t key;
    SciProperties::Attribute* firstAttribute;

    // The key of a single key, 0 for a word-list key (so all word-list keys compare equal).
    uintptr_t KeyValue() const { return kind == PropertySingleKey ? key : 0; }
    bool IsWildcard() const { return kind == PropertySingleKey && key == PropertyWildcard; }
    bool IsNumber() const {
        return kind == PropertySingleKey && key != PropertyWildcard &&
               (key & ~uintptr_t{PropertyNumberMask}) == PropertyNumberTag;
    }
    int Number() const { return static_cast<int>(key & PropertyNumberMask); }
    bool IsName() const { return kind == PropertySingleKey && key != PropertyWildcard && !IsNumber(); }
    const char* Name() const { return reinterpret_cast<const char*>(key); }
    const WordElement* Words() const { return reinterpret_cast<const WordElement*>(key); }
    // A word-list key holding that interned word.
    bool ListHolds(const char* word) const;
};

inline uintptr_t PropertyNumberKey(uint32_t n) {
    return PropertyNumberTag | (n & PropertyNumberMask);
}
inline uintptr_t PropertyNameKey(const char* interned) {
    return reinterpret_cast<uintptr_t>(interned);
}

class StylePropertySet {
public:
    StylePropertySet() = default;
    StylePropertySet(const StylePropertySet&) = delete;
    StylePropertySet& operator=(const StylePropertySet&) = delete;

    // Forgets every section and node; all pointers handed out before become invalid.
    void Clear();

    PropertyNode* Sections() const { return sections_; }
    // The top-level section of that interned name, or null.
    PropertyNode* FindSection(const char* name) const;

    // Interned copy of name (case kept).
    const char* Intern(std::string_view name);

    // A fresh key node (from the free list first).
    PropertyNode* NewNode(int kind, uintptr_t key);
    // An attribute of class T made in the pool.
    template <typename T, typename... Args>
    T* Make(Args... args) {
        return new (Allocate(sizeof(T))) T(args...);
    }
    WordElement* NewWord(const char* interned);

    // Inserts a key path (a chain of nodes linked by `next`, the last carrying the attributes)
    // under the named section, merging parts with existing children.
    void Insert(const char* section, PropertyNode* key);

    // The node a reference path names (a chain of kind-2 nodes linked by `next`), or null.
    PropertyNode* Lookup(const PropertyNode* path) const;

    // Appends `added` to the list at `*first`, except that an attribute of a type the list
    // already holds (selectors and word lists excepted) takes the place of that one.
    static void MergeAttributes(SciProperties::Attribute** first, SciProperties::Attribute* added);

    // Gives a chain of nodes no longer needed (a resolved reference path) back for reuse.
    void Recycle(PropertyNode* chain);

private:
    void* Allocate(size_t size);

    NamePool pool_;
    PropertyNode* sections_ = nullptr;
    PropertyNode* freeList_ = nullptr;
};

} // namespace qor
