// Documentation pages from the library index. A search counts only when it finds exactly one
// entry, so a name that two libraries share, or that differs from another only in case where
// case is ignored, is shown as text rather than linked to the wrong page.
#include "tools/docs/DocPageGenerator.h"

#include "common/TextHelpers.h"

#include <algorithm>

namespace qor {
namespace {

// Turns a link target into Markdown. GenerateDocPage picks the path by the target's prefix: "~"
// goes to the locator, ";ROOT;" to the library list or one library, ";IDX;" to AppendGroupPage,
// and the rest to AppendEntryPage. The chosen path leaves the index record it ended on in `last`,
// from which NavigationLine builds the line put in front of the page. Descriptions run through
// LinkifyText, which finds names with ScanIdentifier and resolves them with FindOne; a description
// line that begins with the mark below is shown as code.
constexpr char CodeLineMark = '\x7F';
// The group chain of an index is a few levels deep; a longer one is damaged data.
constexpr int MaxChainLength = 256;

std::string Esc(std::string_view text) {
    return MarkdownEscape(text, false);
}

// LinkifyText gets this result with raw set, so that the text is not escaped a second time.
std::string Esc1(std::string_view text) {
    return MarkdownEscape(text, true);
}

// Gives the whole text when c does not occur, and an empty view when c is the last character.
std::string_view TextAfterLast(std::string_view text, char c) {
    const size_t at = text.rfind(c);
    return at == std::string_view::npos ? text : text.substr(at + 1);
}

bool IsIdentifierStart(char c) {
    return IsAsciiLetter(c) || c == '_';
}

bool IsIdentifierChar(char c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_';
}

// Leaves out the blank, control characters and bytes from 127 up. ScanIdentifier uses this to tell
// a separator inside a reference from punctuation at the end of a sentence.
bool IsPrintable(char c) {
    return static_cast<unsigned char>(c) > 32 && static_cast<unsigned char>(c) < 127;
}

} // namespace

// When this returns false, name is empty and length is not written, so callers may read length
// only after true.
bool ScanIdentifier(std::string_view text, std::string& name, bool& isReference, size_t& length) {
    size_t pos = 0;
    isReference = !text.empty() && text[0] == '@';
    if (isReference)
        ++pos;
    name.clear();
    auto escapedUnderscore = [&](size_t at) { return at + 1 < text.size() && text[at] == '\\' && text[at + 1] == '_'; };
    if (pos < text.size() && IsIdentifierStart(text[pos])) {
        name += text[pos++];
    } else if (escapedUnderscore(pos)) {
        name += '_';
        pos += 2;
    } else {
        return false;
    }
    while (pos < text.size()) {
        const char c = text[pos];
        // Looks one character ahead for ":" and ".": "@lib:item. Next" yields "lib:item" with
        // length 9 and leaves the dot in the text.
        const bool printableNext = pos + 1 < text.size() && IsPrintable(text[pos + 1]);
        if (IsIdentifierChar(c)) {
            name += c;
            ++pos;
        } else if (escapedUnderscore(pos)) {
            name += '_';
            pos += 2;
        } else if (isReference && c == '?') {
            name += c;
            ++pos;
        } else if (isReference && (c == ':' || c == '.') && printableNext) {
            name += c;
            ++pos;
        } else if (isReference && c == '\\' && pos + 2 < text.size() && text[pos + 1] == '.' &&
                   IsPrintable(text[pos + 2])) {
            // The backslash counts towards the length but not the name: "@a\.b" gives "a.b" with
            // length 5.
            name += '.';
            pos += 2;
        } else {
            break;
        }
    }
    length = pos;
    return true;
}

const LibraryIndexRecord* DocPageGenerator::FindOne(std::string_view text, uint32_t flags) const {
    // Two results are enough to tell a unique match from an ambiguous one, so no more are
    // requested.
    const std::vector<const LibraryIndexRecord*> found = index_.FindMatches(text, 2, flags);
    return found.size() == 1 ? found.front() : nullptr;
}

// Walks the text once with two states: lineStart, under which the code mark is recognized, and
// inCode, which spans consecutive marked lines and turns linking off.
void DocPageGenerator::LinkifyText(std::string& out, bool raw, std::string_view text, std::string_view ownName) const {
    bool lineStart = true;
    bool inCode = false;
    auto copy = [&](std::string_view part) { out += raw ? std::string(part) : Esc(part); };
    size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (lineStart) {
            if (c == CodeLineMark) {
                // Only the first of several marked lines opens a fence; the mark itself is
                // dropped. The first line without a mark closes the fence again.
                if (!inCode)
                    out += "```\n\n";
                inCode = true;
                ++pos;
                lineStart = false;
                continue;
            }
            if (inCode) {
                out += "```\n\n";
                inCode = false;
            }
        }
        lineStart = false;
        // Has to come before the identifier scan, which would read "___" as a name. "a---b"
        // becomes a rule on its own line between a and b, while in "a___b" the scan starting at a
        // has already taken the underscores.
        if ((c == '*' || c == '-' || c == '_') && pos + 2 < text.size() && text[pos + 1] == c && text[pos + 2] == c) {
            out += "\n" + std::string(3, c) + "\n";
            pos += 3;
            continue;
        }
        std::string name;
        bool isReference = false;
        size_t length = 0;
        if (!inCode && ScanIdentifier(text.substr(pos), name, isReference, length)) {
            const std::string_view scanned = text.substr(pos, length);
            pos += length;
            // The length includes the "@", so "@ab" is copied without a search and "@abc" is
            // looked up. Skipping ownName keeps a page from linking to itself.
            if (length <= 3 || name == ownName) {
                copy(scanned);
                continue;
            }
            // A reference holding "?" becomes a link without asking the index: "@page?part" shows
            // "page" and points to "page?part".
            if (isReference && name.find('?') != std::string::npos) {
                out += "[" + Esc(name.substr(0, name.find('?'))) + "](" + Esc(name) + ")";
                continue;
            }
            const LibraryIndexRecord* entry = nullptr;
            if (isReference) {
                // The ";" in front ties the match to the start of a chain part, so "@grp" can
                // match ";IDX;lib;grp" but not a name ending in "mygrp".
                entry = FindOne(";" + name, DocSearchWholeName | DocSearchAnywhere | DocSearchPseudoPages);
                // Second try through the group's member list: a found ";IDX;lib;grp;?" loses its
                // last two characters, and ";IDX;lib;grp" is then looked up as the group itself.
                if (!entry)
                    if (const LibraryIndexRecord* members =
                            FindOne(";" + name + ";?", DocSearchAnywhere | DocSearchPseudoPages))
                        entry = FindOne(std::string_view(members->name).substr(0, members->name.size() - 2),
                                        DocSearchWholeName);
            } else {
                // Plain words must match in case and in full, which keeps ordinary prose from
                // turning into links by accident.
                entry = FindOne(name, DocSearchMatchCase | DocSearchWholeName);
            }
            // Copies the scanned text rather than name, so an "@" or a backslash that the scan
            // removed from the name is still shown.
            if (!entry) {
                copy(scanned);
                continue;
            }
            // A reference is labelled with the entry's text if it has one, a plain word with the
            // word itself. The target is the full name from the index, which GenerateDocPage can
            // resolve.
            out += "[" + (isReference && !entry->text.empty() ? Esc(entry->text) : Esc(name)) + "](" +
                   Esc(entry->name) + ")";
            continue;
        }
        ++pos;
        // Of the control characters only tab and line end survive; a line end is doubled because
        // Markdown needs an empty line to start a new paragraph. The unsigned cast lets bytes
        // above 127 through.
        if (c == '\t') {
            out += c;
        } else if (c == '\n') {
            out += "\n\n";
            lineStart = true;
        } else if (static_cast<unsigned char>(c) >= 32) {
            copy(std::string_view(&text[pos - 1], 1));
        }
    }
    // Closes a fence still open at the end of the text. If the last line had no line end, one is
    // added first, because a closing fence must stand on its own line.
    if (inCode) {
        if (!lineStart)
            out += "\n\n";
        out += "```\n\n";
    }
}

// The entry's text is a ";"-separated list of group names; linkPrefix plus a name gives both the
// link target and the name to search for.
std::string DocPageGenerator::RenderGroupList(const LibraryIndexRecord& entry, std::string_view fallbackTitle,
                                              std::string_view linkPrefix) const {
    std::string page = "####";
    if (!entry.description.empty()) {
        page += Esc1(entry.description);
    } else {
        std::string title(fallbackTitle);
        // With no description the title comes from the end of the path: "lib;a:Files" becomes
        // "lib/a:Files", then "a:Files", then "Files".
        std::replace(title.begin(), title.end(), ';', '/');
        page += Esc(TextAfterLast(TextAfterLast(title, '/'), ':'));
    }
    if (!entry.arguments.empty()) {
        page += "\n\n";
        LinkifyText(page, true, Esc1(entry.arguments));
        page += "\n___\n";
    }
    std::vector<std::string> pieces;
    if (!entry.text.empty())
        SplitAtSeparator(pieces, entry.text, ";", true);
    if (!pieces.empty()) {
        page += "\n\n";
        for (const std::string& piece : pieces) {
            const std::string link = std::string(linkPrefix) + piece;
            page += " - [" + Esc(TextAfterLast(piece, ':'));
            // The search only supplies an additional title. The link is written even when nothing
            // or more than one entry is found, and a title equal to the name is not repeated.
            const LibraryIndexRecord* group = FindOne(link, DocSearchWholeName | DocSearchPseudoPages);
            if (group && !group->text.empty() && group->text != piece)
                page += " - " + Esc(group->text);
            page += "](" + Esc(link) + ")\n";
        }
        page += "\n";
    }
    return page;
}

// withLinks must be false where the signature becomes a link label, as in AppendGroupPage, because
// Markdown links cannot be nested.
std::string DocPageGenerator::FormatFunctionSignature(const LibraryIndexRecord& entry, bool withLinks) const {
    if (entry.kind != LibraryEntryKind::Function)
        return std::string();
    std::string out;
    auto part = [&](const std::string& text) {
        if (withLinks)
            LinkifyText(out, false, text);
        else
            out += Esc(text);
    };
    if (!entry.text.empty()) {
        part(entry.text);
        out += " ";
    }
    out += "**" + Esc(entry.name) + "**\\(";
    part(entry.arguments);
    out += "\\)";
    return out;
}

// The target must begin with ";IDX;", whose five characters are cut off for the title. An entry
// ending in ";@" lists subgroups and is preferred to the group's own entry; one ending in ";?"
// lists the members. On false, page and last are unchanged.
bool DocPageGenerator::AppendGroupPage(const std::string& target, std::string& page,
                                       const LibraryIndexRecord*& last) const {
    constexpr uint32_t Flags = DocSearchWholeName | DocSearchPseudoPages;
    if (const LibraryIndexRecord* level = FindOne(target + ";@", Flags)) {
        page = RenderGroupList(*level, target.substr(5), target + ";");
        last = level;
    } else if (const LibraryIndexRecord* group = FindOne(target, Flags)) {
        std::string title = group->name.substr(std::min<size_t>(5, group->name.size()));
        std::replace(title.begin(), title.end(), ';', '/');
        page = "####" + Esc(TextAfterLast(title, ':'));
        if (!group->text.empty())
            page += " - " + Esc(group->text);
        page += "\n\n";
        if (!group->description.empty()) {
            LinkifyText(page, true, Esc1(group->description));
            page += "\n___\n";
        }
        last = group;
    } else {
        return false;
    }
    // A group without members is still a complete page; last then stays on the entry found above.
    const LibraryIndexRecord* members = FindOne(target + ";?", Flags);
    if (!members || members->text.empty())
        return true;
    last = members;
    std::vector<std::string> names;
    SplitAtChars(members->text, " ", names);
    // Empty pieces would otherwise become links with neither label nor target.
    std::erase(names, std::string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // A name the index cannot resolve uniquely keeps its plain label and still gets its link.
        const LibraryIndexRecord* entry = FindOne(name, DocSearchMatchCase | DocSearchWholeName);
        std::string label = Esc(name);
        if (entry && entry->kind == LibraryEntryKind::Function)
            label = FormatFunctionSignature(*entry, false);
        else if (entry && entry->kind == LibraryEntryKind::Symbol && !entry->text.empty())
            label += " - " + Esc(entry->text);
        page += "[" + label + "](" + Esc(name) + ")\n\n";
    }
    return true;
}

bool DocPageGenerator::AppendEntryPage(const std::string& target, std::string& page,
                                       const LibraryIndexRecord*& last) const {
    const LibraryIndexRecord* entry = FindOne(target, DocSearchMatchCase | DocSearchWholeName);
    if (!entry)
        return false;
    last = entry;
    switch (entry->kind) {
    case LibraryEntryKind::Function:
        page = "####Function: " + Esc(target) + "\n\n" + FormatFunctionSignature(*entry, true);
        if (!entry->list.empty()) {
            page += "\n\nParameters:\n\n";
            for (const std::string& parameter : entry->list) {
                page += "\n\n - ";
                std::vector<std::string> lines;
                SplitAtSeparator(lines, parameter, "\n", false);
                // The first line of a parameter holds its name and the start of its description;
                // later lines only continue the description.
                for (size_t i = 0; i < lines.size(); ++i) {
                    if (i > 0) {
                        page += "\n";
                        LinkifyText(page, false, lines[i]);
                        continue;
                    }
                    // "size bytes to read" gives a bold "size" followed by " bytes to read", with
                    // the blank kept. Without a blank the whole line is the name and nothing
                    // follows it.
                    const size_t blank = lines[i].find(' ');
                    page += "**" + Esc(lines[i].substr(0, blank)) + "**";
                    if (blank != std::string::npos)
                        LinkifyText(page, false, std::string_view(lines[i]).substr(blank));
                }
            }
        }
        break;
    case LibraryEntryKind::Structure:
    case LibraryEntryKind::Enumeration: {
        const bool structure = entry->kind == LibraryEntryKind::Structure;
        page = "####";
        // A non-empty text names another type: the structure a pointer refers to or the
        // enumeration an element belongs to. The heading then links there instead of presenting
        // the target as the type itself.
        if (!entry->text.empty())
            page += Esc(target) + (structure ? " is pointer to structure [" : " is element of enumeration [") +
                    Esc(entry->text) + "](" + entry->text + ")";
        else
            page += (structure ? "Structure: " : "Enumeration: ") + Esc(target);
        if (!entry->list.empty()) {
            page += "\n\nMembers:\n\n";
            for (const std::string& element : entry->list) {
                page += "\n\n - ";
                // An element is split at its first ";" into name and description, so later
                // semicolons stay in the description. An element without one is appended whole.
                const size_t semicolon = element.find(';');
                if (semicolon == std::string::npos) {
                    page += element;
                    continue;
                }
                page += "**" + Esc(element.substr(0, semicolon)) + "**\n";
                LinkifyText(page, true, std::string_view(element).substr(semicolon + 1));
            }
        }
        break;
    }
    default:
        page = Esc(entry->name);
        if (!entry->text.empty())
            page += " - " + Esc(entry->text);
        break;
    }
    if (!entry->description.empty()) {
        page += "\n\n";
        // The entry's own name is passed along so that its description does not link back to the
        // page being shown.
        LinkifyText(page, true, Esc1(entry->description), entry->name);
    }
    return true;
}

// Collects the chain from the page upwards and reverses it when joining. With skipFirst it begins
// at the parent, because group pages end on a list entry rather than on a place worth showing.
std::string DocPageGenerator::NavigationLine(const LibraryIndexRecord& last, bool skipFirst) {
    std::vector<std::string> items;
    const LibraryIndexRecord* entry = skipFirst ? index_.ParentOf(last) : &last;
    for (int step = 0; entry && step < MaxChainLength; ++step, entry = index_.ParentOf(*entry)) {
        const bool byName = entry->kind == LibraryEntryKind::Function || entry->kind == LibraryEntryKind::Structure ||
                            entry->kind == LibraryEntryKind::Enumeration || entry->text.empty();
        const std::string label(TextAfterLast(byName ? entry->name : entry->text, ';'));
        // The first item is the current place, so it is no link, but gets a "~" link if the
        // locator knows the name. That target comes back to GenerateDocPage, which then jumps to
        // the source.
        if (items.empty()) {
            std::string item = Esc(label);
            if (locator_.FindDocEntry(label) >= 0)
                item += " [\\[Locate\\]](~" + Esc(label) + ")";
            items.push_back(item);
        } else {
            items.push_back("[" + Esc(label) + "](" + Esc(entry->name) + ")");
        }
    }
    // An entry left over here means the step limit was reached before the top; no navigation is
    // shown rather than a path with its upper part cut off.
    if (entry || items.empty())
        return std::string();
    // Added last because the join reverses the order: f, g, Index reads "Index > g > f".
    items.push_back("[Index](;ROOT;)");
    return JoinStringsReversed(items, " > ") + "\n\n";
}

bool DocPageGenerator::GenerateDocPage(const std::string& target, std::string& page) {
    if (target.empty())
        return false;
    if (target[0] == '~') {
        // An unknown name passes -1 on, for which LocateDocEntry answers false. The answer here is
        // true either way, and page keeps its old content.
        locator_.LocateDocEntry(locator_.FindDocEntry(target.substr(1)));
        return true;
    }
    std::string text;
    const LibraryIndexRecord* last = nullptr;
    bool skipFirst = true;
    if (StrEqualNoCase(target, ";ROOT;")) {
        text = "## Kelvo Qorlan Documentation";
        for (const LibraryIndexRecord* library : index_.FindMatches(";ROOT;", 20, DocSearchPseudoPages))
            if (!library->text.empty())
                text += "\n - ####[" + Esc(library->name.substr(6)) + " - " + Esc(library->text) + "](" +
                        library->name + ")";
    } else if (target.starts_with(";ROOT;")) {
        // ";ROOT;lib" gives the base "lib" and the prefix ";IDX;lib;", under which "@" finds the
        // list of groups and "?" the list of members.
        const std::string base = target.substr(6);
        const std::string prefix = ";IDX;" + base + ";";
        const std::vector<const LibraryIndexRecord*> levels =
            index_.FindMatches(prefix + "@", 100, DocSearchPseudoPages);
        if (levels.size() == 1) {
            text = RenderGroupList(*levels.front(), base, prefix);
            last = levels.front();
        }
        const std::vector<const LibraryIndexRecord*> members =
            index_.FindMatches(prefix + "?", 100, DocSearchPseudoPages);
        // Both lists may be present: the members then follow the groups, and last moves on to the
        // member entry.
        if (members.size() == 1 && !members.front()->text.empty()) {
            text += members.front()->text + "\n\n";
            last = members.front();
        }
    } else if (target.starts_with(";IDX;")) {
        AppendGroupPage(target, text, last);
    } else {
        AppendEntryPage(target, text, last);
        skipFirst = false;
    }
    // Navigation can only be added now, since the paths above determine last. When none of them
    // finds anything, text stays empty and the caller's page is left untouched.
    if (last)
        text = NavigationLine(*last, skipFirst) + text;
    if (text.empty())
        return false;
    page = std::move(text);
    return true;
}

} // namespace qor
