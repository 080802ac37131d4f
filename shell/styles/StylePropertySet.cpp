// The key tree of a style configuration: insertion with its merge rules and reference lookup.
#include "shell/styles/StylePropertySet.h"

namespace qor {

using SciProperties::Attribute;

// The kind test has to come first, because the key of a single key is a name or a number and not a
// word list. Words are compared by address, so the word must have been interned by this same set.
bool PropertyNode::ListHolds(const char* word) const {
    if (kind != PropertyWordlistKey)
        return false;
    for (const WordElement* w = Words(); w; w = w->next)
        if (w->word == word)
            return true;
    return false;
}

void StylePropertySet::Clear() {
    sections_ = nullptr;
    // Free nodes lie in pool memory too. If this head outlived the reset, NewNode would hand out a
    // node from memory the pool is free to give away again.
    freeList_ = nullptr;
    pool_.Reset();
}

PropertyNode* StylePropertySet::FindSection(const char* name) const {
    // Compares addresses, not text, so a name that did not come from Intern finds nothing even
    // when it is spelled the same.
    for (PropertyNode* s = sections_; s; s = s->next)
        if (s->KeyValue() == PropertyNameKey(name))
            return s;
    return nullptr;
}

void* StylePropertySet::Allocate(size_t size) {
    void* memory = pool_.Alloc(size);
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

const char* StylePropertySet::Intern(std::string_view name) {
    const char* interned = pool_.Intern(name, true);
    if (!interned)
        throw std::bad_alloc();
    return interned;
}

// The whole struct is assigned, whichever source the node came from, so a recycled node keeps none
// of its old links, children or attributes.
PropertyNode* StylePropertySet::NewNode(int kind, uintptr_t key) {
    PropertyNode* node = freeList_;
    if (node)
        freeList_ = node->next;
    else
        node = static_cast<PropertyNode*>(Allocate(sizeof(PropertyNode)));
    *node = PropertyNode{nullptr, nullptr, nullptr, kind, key, nullptr};
    return node;
}

WordElement* StylePropertySet::NewWord(const char* interned) {
    auto* element = static_cast<WordElement*>(Allocate(sizeof(WordElement)));
    *element = WordElement{nullptr, interned};
    return element;
}

void StylePropertySet::Recycle(PropertyNode* chain) {
    while (chain) {
        // The successor is read before next is overwritten with the free list's head. Only the
        // chain itself is given back, not the children or attributes of its nodes.
        PropertyNode* following = chain->next;
        chain->next = freeList_;
        freeList_ = chain;
        chain = following;
    }
}

void StylePropertySet::MergeAttributes(Attribute** first, Attribute* added) {
    while (added) {
        Attribute* following = added->next;
        // Cut from its chain first; otherwise appending this attribute would drag along the ones
        // not yet merged.
        added->next = nullptr;
        Attribute** link = first;
        bool replaced = false;
        // Example: merging size:12, fore into size:9, bold gives size:12, bold, fore. Selectors
        // and word lists never match here, so they accumulate. A type that occurs twice in the
        // added chain ends with its later value, since the earlier one is already in the list by
        // then.
        for (; *link; link = &(*link)->next) {
            const int type = added->Type();
            if (type != SciProperties::Selector && type != SciProperties::Wordlist && (*link)->Type() == type) {
                // The new attribute takes the old one's place, so the list keeps its order even
                // when the value changes class (size:9 then size:9.5).
                added->next = (*link)->next;
                *link = added;
                replaced = true;
                break;
            }
        }
        // Without a match the loop has run to the end, so link is the null next of the last
        // attribute, or the empty head itself.
        if (!replaced)
            *link = added;
        added = following;
    }
}

// Walks down one level for each part, taking over the nodes of the key. With a.b present,
// inserting a.b.c merges a and b into their existing nodes and links only c as new, below b. Since
// merged parts go to the free list, the caller must not use the chain afterwards. A null key still
// creates the section.
void StylePropertySet::Insert(const char* section, PropertyNode* key) {
    PropertyNode* current = FindSection(section);
    if (!current) {
        current = NewNode(PropertySingleKey, PropertyNameKey(section));
        PropertyNode** link = &sections_;
        while (*link)
            link = &(*link)->next;
        *link = current;
    }
    while (key) {
        PropertyNode* part = key;
        key = key->next;
        part->next = nullptr;
        PropertyNode* match = nullptr;
        for (PropertyNode* child = current->firstChild; child; child = child->next)
            if (child->KeyValue() == part->KeyValue()) {
                match = child;
                break;
            }
        if (match) {
            MergeAttributes(&match->firstAttribute, part->firstAttribute);
            // The attributes now belong to the matched node's list, so the spent part lets go of
            // them before it joins the free list.
            part->firstAttribute = nullptr;
            part->next = freeList_;
            freeList_ = part;
            current = match;
            continue;
        }
        // Wildcards stay behind the named and numbered children.
        PropertyNode** link = &current->firstChild;
        // Lookup takes the first child that fits, so a wildcard standing ahead of a name would
        // hide it. A new part is therefore linked before the first wildcard, or at the end if
        // there is none.
        while (*link && !(*link)->IsWildcard())
            link = &(*link)->next;
        part->next = *link;
        *link = part;
        part->parent = current;
        current = part;
    }
}

// The first part is matched against the sections and each later one against the children of the
// node just found. An empty path gives null.
PropertyNode* StylePropertySet::Lookup(const PropertyNode* path) const {
    PropertyNode* level = sections_;
    PropertyNode* found = nullptr;
    for (; path; path = path->next) {
        found = nullptr;
        for (PropertyNode* node = level; node; node = node->next) {
            if (node->IsWildcard() || (node->kind == PropertySingleKey && node->key == path->key) ||
                (path->IsName() && node->ListHolds(path->Name()))) {
                found = node;
                break;
            }
        }
        // There is no way back: once a named child has matched, a wildcard beside it is not tried,
        // even if the rest of the path is missing below the named one.
        if (!found)
            return nullptr;
        level = found->firstChild;
    }
    return found;
}

} // namespace qor
