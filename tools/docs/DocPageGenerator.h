// The documentation pages of the loaded libraries as Markdown, generated on request from the
// library index: the list of libraries, a library's groups, a group's members and the page of
// one function, type or symbol, each with a navigation line back up its group chain. Names in
// descriptions become links where the index knows them. The viewer shows the text; following a
// "~name" link jumps to the source instead of showing a page.
#pragma once
#include "tools/docs/LibraryIndexFile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// How a search of the index matches names.
enum DocSearchFlags : uint32_t {
    DocSearchMatchCase = 1,
    DocSearchWithAsmArguments = 2,
    DocSearchWholeName = 8,
    // The text may begin anywhere in the name; what stands before it may hold ";" only together
    // with DocSearchPseudoPages.
    DocSearchAnywhere = 0x20,
    DocSearchPseudoPages = 0x200,
};

// What the pages read of the loaded library index.
class DocIndexIf {
public:
    virtual ~DocIndexIf() = default;
    // The entries whose names begin with the text (see DocSearchFlags), in index order, at most
    // maxCount; entries of kind 7 only with DocSearchPseudoPages.
    virtual std::vector<const LibraryIndexRecord*> FindMatches(std::string_view text, size_t maxCount,
                                                               uint32_t flags) const = 0;
    // The entry one step up the chain; null at the top.
    virtual const LibraryIndexRecord* ParentOf(const LibraryIndexRecord& entry) const = 0;
};

// Where the sources of documented names are: the build pane's own index of them.
class DocLocatorIf {
public:
    virtual ~DocLocatorIf() = default;
    // The first entry whose name is the text or continues after it with "$"; -1 when none.
    virtual int FindDocEntry(const std::string& name) = 0;
    // Opens the entry's source at its lines; false for -1.
    virtual bool LocateDocEntry(int index) = 0;
};

class DocPageGenerator {
public:
    DocPageGenerator(const DocIndexIf& index, DocLocatorIf& locator) : index_(index), locator_(locator) {}

    // The page of a link target in `page`; false when there is none. A "~name" target jumps to
    // the name's source and answers true without a page.
    bool GenerateDocPage(const std::string& target, std::string& page);

    // Appends a description with links to the entries it names; with raw the text is Markdown
    // already, otherwise every copied character is escaped.
    void LinkifyText(std::string& out, bool raw, std::string_view text, std::string_view ownName = {}) const;
    std::string RenderGroupList(const LibraryIndexRecord& entry, std::string_view fallbackTitle,
                                std::string_view linkPrefix) const;
    // "type **name**\(arguments\)" of a function entry; empty for other kinds.
    std::string FormatFunctionSignature(const LibraryIndexRecord& entry, bool withLinks) const;

private:
    // The one entry a search finds; null for none or several.
    const LibraryIndexRecord* FindOne(std::string_view text, uint32_t flags) const;
    bool AppendGroupPage(const std::string& target, std::string& page, const LibraryIndexRecord*& last) const;
    bool AppendEntryPage(const std::string& target, std::string& page, const LibraryIndexRecord*& last) const;
    std::string NavigationLine(const LibraryIndexRecord& last, bool skipFirst);

    const DocIndexIf& index_;
    DocLocatorIf& locator_;
};

// An identifier at the start of text: letters, digits and "_" (also written "\_"); a leading
// "@" makes it a reference, which may also hold "?", and ":" or "." before a printable
// character. The name comes without backslashes; length counts what was read, "@" included.
// False when no identifier starts there.
bool ScanIdentifier(std::string_view text, std::string& name, bool& isReference, size_t& length);

} // namespace qor
