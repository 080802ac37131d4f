// The library index as the documentation pages see it, over the entries of one or more index
// files read with the index reader, and a locator that records what the pages asked of it.
#pragma once
#include "common/TextHelpers.h"
#include "tools/docs/DocPageGenerator.h"

#include <set>
#include <string>
#include <vector>

namespace qor::test {

// Answers searches from a list that is never changed after construction. The results are pointers
// into that list, so they hold only as long as this object does.
class DocIndexDouble : public DocIndexIf {
public:
    // The entries of one file; their parent indices refer to this list.
    explicit DocIndexDouble(std::vector<LibraryIndexRecord> entries) : entries_(std::move(entries)) {}

    std::vector<const LibraryIndexRecord*> FindMatches(std::string_view text, size_t maxCount,
                                                       uint32_t flags) const override {
        std::vector<const LibraryIndexRecord*> found;
        for (const LibraryIndexRecord& entry : entries_) {
            // Tested before an entry is added, so a maximum of 0 gives an empty result; otherwise
            // the first matches in list order win.
            if (found.size() >= maxCount)
                break;
            if (entry.kind == LibraryEntryKind::PseudoPage && (flags & DocSearchPseudoPages) == 0)
                continue;
            if ((flags & DocSearchWithAsmArguments) && entry.asmArguments.empty())
                continue;
            if (Matches(entry.name, text, flags))
                found.push_back(&entry);
        }
        return found;
    }
    const LibraryIndexRecord* ParentOf(const LibraryIndexRecord& entry) const override {
        // A negative parent means none. Any other value is used as an index unchecked, so it must
        // lie within the list.
        return entry.parent < 0 ? nullptr : &entries_[static_cast<size_t>(entry.parent)];
    }

private:
    static bool Matches(std::string_view name, std::string_view text, uint32_t flags) {
        // Without the anywhere flag only start 0 is tried, which makes the search a prefix match.
        const size_t lastStart = (flags & DocSearchAnywhere) ? name.size() : 0;
        for (size_t start = 0; start <= lastStart && start <= name.size(); ++start) {
            // Unless pseudo pages are asked for, no match may start right behind a ";". In "ab;cd"
            // a search anywhere finds "ab" and "b;c", but not "cd".
            if (start > 0 && name[start - 1] == ';' && (flags & DocSearchPseudoPages) == 0)
                return false;
            const std::string_view rest = name.substr(start);
            // Whole name compares with what is left from this start, so together with the anywhere
            // flag it accepts a matching tail.
            if (rest.size() < text.size() || ((flags & DocSearchWholeName) && rest.size() != text.size()))
                continue;
            const std::string_view head = rest.substr(0, text.size());
            if ((flags & DocSearchMatchCase) ? head == text : StrEqualNoCase(head, text))
                return true;
        }
        return false;
    }

    std::vector<LibraryIndexRecord> entries_;
};

class RecordingDocLocator : public DocLocatorIf {
public:
    // Sorted, so an index is the place in alphabetical order: with "b" and "a" known, "b" is 1.
    // Adding a name can shift the others.
    std::set<std::string> known;
    std::vector<int> located;

    int FindDocEntry(const std::string& name) override {
        const auto at = known.find(name);
        return at == known.end() ? -1 : static_cast<int>(std::distance(known.begin(), at));
    }
    bool LocateDocEntry(int index) override {
        // Recorded before the check, so a failed lookup passed on as -1 shows up too.
        located.push_back(index);
        return index >= 0;
    }
};

} // namespace qor::test
