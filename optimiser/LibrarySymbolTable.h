// The project-wide symbol table of one build: every name the runtime libraries, the project's
// libraries, its object files and its C files define or refer to, with who defines it and who
// refers to it. A $XCALL callee name ("_f$R1R2$R4") shares its entry with the plain name and
// gets a variant entry of its own for the full name.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct LibrarySymbol {
    // The next entry of the bucket.
    LibrarySymbol* next = nullptr;
    // An entry for the same plain name whose name carries a register-set suffix.
    LibrarySymbol* variant = nullptr;
    std::string name;
    // Who defines it: "<reserved>", a C module, an object path or "library:module"; empty while
    // only references are known.
    std::string definer;
    // The base names of the referring modules, separated by ",".
    std::string referrers;
    std::string area;
    bool fromLibrary = false;
    int referenceCount = 0;
};

class LibrarySymbolTable {
public:
    // A prime; the table is never resized.
    static constexpr uint32_t BucketCount = 32749;

    LibrarySymbolTable();

    void Clear();
    // The entry that records the name: the plain name's entry, or for a name with a "$" suffix
    // its variant entry; created (and the plain entry with it) when missing.
    LibrarySymbol& Enter(std::string_view name);
    // With wantVariant: the plain name's first variant entry, else the plain entry. Without: the
    // entry whose name is exactly the given one. Null when the plain name is unknown.
    const LibrarySymbol* Find(std::string_view name, bool wantVariant) const;
    // Every entry, variants included, in the order they were made.
    const std::deque<LibrarySymbol>& Entries() const { return entries_; }

private:
    LibrarySymbol* FindPlain(std::string_view key) const;

    std::vector<LibrarySymbol*> buckets_;
    // Stable addresses for the bucket and variant links.
    std::deque<LibrarySymbol> entries_;
};

// The name up to its first "$".
std::string_view PlainSymbolName(std::string_view name);

} // namespace qor
