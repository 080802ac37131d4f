// The call tips of library entries; see CallTipText.h.
#include "shell/editor/CallTipText.h"

#include "tools/docs/LibraryIndex.h"

#include <algorithm>

namespace qor {

namespace {

// Turns a caret position in a source line into a call tip. The word found by FindCallTipWord suits
// FindCallTipEntry, whose entry BuildCallTip renders, and CallTipArgumentRange works on the
// finished tip text with the word's start column. While a tip is built, its text and its link list
// grow together through TipWriter: a link in the text carries the position of its target in the
// list, so targets must not be reordered or removed afterwards. Nothing is kept between calls.
constexpr char LinkStart = 0x1E;
constexpr char LinkEnd = 0x1F;
constexpr size_t MaxLinks = 10;
constexpr int DocumentationLines = 5;
constexpr size_t ShownMembers = 8;

// The non-empty pieces between tab and ';' characters.
std::vector<std::string> Parts(std::string_view text) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == '\t' || c == ';') {
            if (!part.empty())
                parts.push_back(std::move(part));
            // The moved-from string has an unspecified value, so it must be cleared before the
            // next piece is collected.
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(std::move(part));
    return parts;
}

// The views point into `text`, which must outlive them. There is always at least one line: an
// empty text gives one empty line, and a final '\n' gives an empty last line.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t from = 0;
    for (size_t end; (end = text.find('\n', from)) != std::string_view::npos; from = end + 1)
        lines.push_back(text.substr(from, end - from));
    lines.push_back(text.substr(from));
    for (std::string_view& line : lines)
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
    return lines;
}

// Appends to a tip owned by the caller, which must outlive the writer. WriteDocumentation makes a
// second writer on the same tip and its links continue the numbering, because the next index is
// read from the tip and not stored here.
class TipWriter {
public:
    explicit TipWriter(CallTip& tip) : tip_(tip) {}

    void Text(std::string_view text) { tip_.text += text; }
    // A link of the next index to `target`, shown as `shown`.
    void Link(const std::string& target, std::string_view shown) {
        // Written before the target is added, while the list size is still the index the target
        // will get.
        Write(tip_.links.size(), shown);
        tip_.links.push_back(target);
    }
    // `shown` goes behind ':'; the documentation link has '>' in its place, as part of its text.
    void Write(size_t index, std::string_view shown, bool documentation = false) {
        tip_.text += LinkStart;
        tip_.text += char('0' + index);
        if (!documentation)
            tip_.text += ':';
        tip_.text += shown;
        tip_.text += LinkEnd;
    }

private:
    CallTip& tip_;
};

bool HasSingleEntry(const LibraryIndex& index, std::string_view name) {
    LibraryMatchList matches;
    // A maximum of 2 is enough to tell a unique name from an ambiguous one; with 1, a duplicate
    // could pass as unique.
    index.FindMatches(matches, name, 2, LibraryLookup::MatchCase | LibraryLookup::ExactEntry);
    return matches.Count() == 1 && matches[0]->IsEntry();
}

// The documentation behind the declaration: plain text, at most five lines, and names of other
// entries as links to their tips.
void WriteDocumentation(const LibraryIndex& index, std::string_view name, std::string extra, CallTip& tip) {
    if (extra.starts_with("#MARKDOWN")) {
        extra.erase(0, 9);
        std::string unescaped;
        // Drops each escaping backslash and keeps the character after it, so "mem\_copy" becomes
        // "mem_copy" and a doubled backslash becomes one. A lone backslash at the very end stays.
        for (size_t i = 0; i < extra.size(); ++i) {
            if (extra[i] == '\\' && i + 1 < extra.size())
                ++i;
            unescaped += extra[i];
        }
        extra = std::move(unescaped);
    }
    TipWriter writer(tip);
    tip.text += '\n';
    int lineEnds = 0;
    for (size_t i = 0; i < extra.size();) {
        const unsigned char c = static_cast<unsigned char>(extra[i]);
        if (c == '\n') {
            tip.text += '\n';
            ++i;
            // The cut needs another '\n' after the fifth, so a last line without a line end is
            // still written in full instead of being replaced by "...".
            if (++lineEnds == DocumentationLines && extra.find('\n', i) != std::string::npos) {
                tip.text += "...";
                return;
            }
            continue;
        }
        // A word starts with a letter or '_' but may contain digits: "x86" is one word, while "3D"
        // writes '3' as a plain character and then takes "D" as the word.
        if (IsIdentifierChar(char(c)) && !(c >= '0' && c <= '9')) {
            size_t end = i;
            while (end < extra.size() && IsIdentifierChar(extra[end]))
                ++end;
            const std::string word = extra.substr(i, end - i);
            i = end;
            // The index is searched last, only for words that pass the cheap tests. Once the list
            // is full, even a word that already has a link is written as plain text.
            if (word.size() >= 4 && word != name && tip.links.size() < MaxLinks && HasSingleEntry(index, word)) {
                // A repeated word reuses the index of its first link and takes no new slot.
                // Targets starting with '@' never equal a word, so a name linked to its page above
                // can still get a link to its tip.
                const auto known = std::find(tip.links.begin(), tip.links.end(), word);
                if (known == tip.links.end())
                    writer.Link(word, word);
                else
                    writer.Write(size_t(known - tip.links.begin()), word);
            } else {
                tip.text += word;
            }
            continue;
        }
        // Other control characters and bytes from 0x80 up are dropped. That includes 0x1E and
        // 0x1F, which would otherwise be read as link marks.
        if (c == '\t')
            tip.text += ' ';
        else if (c >= 0x20 && c < 0x80)
            tip.text += char(c);
        ++i;
    }
}

} // namespace

bool IsIdentifierChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

std::optional<CallTipWord> FindCallTipWord(std::string_view line, int caretColumn) {
    // Starts at the character left of the caret; a caret at column 0 or below skips the loop and
    // finds nothing.
    int position = std::min(caretColumn, int(line.size())) - 1;
    int depth = 0;
    while (position >= 0) {
        const char c = line[size_t(position)];
        if (c == ')') {
            ++depth;
        } else if (c == '(') {
            // A "(" that pairs with a ")" already passed belongs to a finished call. In "f(g(x), "
            // with the caret at the end, the one after g is skipped and f is found.
            if (depth > 0) {
                --depth;
            } else {
                int end = position;
                while (end > 0 && (line[size_t(end - 1)] == ' ' || line[size_t(end - 1)] == '\t'))
                    --end;
                // Without an identifier the bracket only groups, and the scan goes on outwards at
                // the same depth: "foo((a" still yields foo, columns 0 to 3.
                if (end > 0 && IsIdentifierChar(line[size_t(end - 1)])) {
                    int start = end;
                    while (start > 0 && IsIdentifierChar(line[size_t(start - 1)]))
                        --start;
                    return CallTipWord{std::string(line.substr(size_t(start), size_t(end - start))), start, end};
                }
            }
        }
        --position;
    }
    return std::nullopt;
}

const LibraryIndexNode* FindCallTipEntry(const LibraryIndex& index, std::string_view word, bool exactOnly) {
    LibraryMatchList matches;
    index.FindMatches(matches, word, 2,
                      LibraryLookup::MatchCase | LibraryLookup::ExactEntry | LibraryLookup::KindFunction |
                          LibraryLookup::KindStruct | LibraryLookup::KindEnum);
    // Values are tried when the first search finds several entries as well as when it finds none.
    if (!exactOnly && matches.Count() != 1)
        index.FindMatches(matches, word, 2,
                          LibraryLookup::MatchCase | LibraryLookup::ExactEntry | LibraryLookup::KindValue);
    return matches.Count() == 1 && matches[0]->IsEntry() ? matches[0] : nullptr;
}

CallTip BuildCallTip(const LibraryIndex& index, const LibraryIndexNode& entry, TipSourceKind source) {
    CallTip tip;
    TipWriter writer(tip);
    const std::string name = entry.name;
    // The meaning of `detail` depends on the kind: text before a function's name, the field lines
    // of an assembler structure, the structure a C pointer type refers to, or the enumeration an
    // element belongs to.
    const std::string detail = entry.detail ? entry.detail : "";
    auto nameAndDetail = [&] {
        writer.Text(name);
        if (!detail.empty())
            writer.Text(" - " + detail);
    };
    switch (entry.kind) {
    case LibraryEntryKind::Function:
        // The parentheses are written even without arguments, since CallTipArgumentRange looks for
        // "(" in the tip.
        if (source == TipSourceKind::Asm) {
            writer.Text(name + "(" + (entry.asmArgs ? entry.asmArgs : "") + ")");
        } else {
            if (!detail.empty())
                writer.Text(detail + " ");
            writer.Text(name + "(" + (entry.cArgs ? entry.cArgs : "") + ")");
        }
        break;
    case LibraryEntryKind::Structure:
        if (source == TipSourceKind::Asm) {
            writer.Text("structdef " + name + "\n");
            for (std::string_view line : Lines(detail)) {
                const std::vector<std::string> parts = Parts(line);
                // A field needs two pieces and may have a third as comment: "dd\tcount;items"
                // becomes "   dd count ; items". Shorter lines, including the single empty one of
                // an empty detail, are left out.
                if (parts.size() < 2)
                    continue;
                writer.Text("   " + parts[0] + " " + parts[1] + (parts.size() >= 3 ? " ; " + parts[2] : "") + "\n");
            }
            writer.Text("structend");
        } else {
            if (!detail.empty()) {
                writer.Text(name + " is pointer to structure ");
                writer.Link("@" + detail, detail);
                writer.Text("\n");
            } else {
                writer.Text("Structure " + name + "\n");
            }
            if (!entry.members.empty()) {
                writer.Text("Elements:\n");
                for (const char* member : entry.members)
                    writer.Text(std::string(member) + "\n");
            }
        }
        break;
    case LibraryEntryKind::Enumeration:
        if (!detail.empty()) {
            writer.Text(name + ", element of ");
            writer.Link("@" + detail, detail);
            writer.Text("\n");
        } else {
            writer.Text("Enumeration " + name + "\n");
            if (!entry.members.empty()) {
                writer.Text("Elements:\n");
                // The limit counts members looked at, so one skipped for lack of a second piece
                // still uses up a place.
                for (size_t i = 0; i < entry.members.size() && i < ShownMembers; ++i) {
                    const std::vector<std::string> parts = Parts(entry.members[i]);
                    if (parts.size() < 2)
                        continue;
                    writer.Link("@" + parts[0], parts[0]);
                    writer.Text(" - " + parts[1] + "\n");
                }
                if (entry.members.size() > ShownMembers)
                    writer.Text("...\n");
            }
        }
        break;
    default:
        // Kind 0 returns before the documentation link is added, leaving the text empty as the
        // sign for no tip.
        if (int(entry.kind) == 0)
            return tip;
        nameAndDetail();
        break;
    }
    if (entry.extra && *entry.extra)
        WriteDocumentation(index, name, entry.extra, tip);
    writer.Text("\n\n");
    // Link cannot be used here, as it would put ':' before the text; so the target is added by
    // hand, again after the writing.
    writer.Write(tip.links.size(), ">Go to documentation...", true);
    tip.links.push_back("@" + name);
    return tip;
}

std::pair<int, int> CallTipArgumentRange(std::string_view line, int wordStart, int caretColumn,
                                         std::string_view tipText) {
    int commas = 0;
    int depth = 0;
    const int end = std::min(caretColumn, int(line.size()));
    for (int i = std::max(wordStart, 0); i < end; ++i) {
        // Only commas directly inside the word's own parentheses count: "f(a, g(b, c), " gives 2,
        // as the one between b and c is at depth 2.
        const char c = line[size_t(i)];
        if (c == '(')
            ++depth;
        else if (c == ')' && depth > 0)
            --depth;
        else if (c == ',' && depth == 1)
            ++commas;
    }
    size_t position = tipText.find('(');
    if (position == std::string_view::npos)
        return {0, 0};
    ++position;
    // Stops on the last comma to skip, which is stepped over below. With 2 commas, "f(x, y, z)"
    // gives the range 7 to 9, the text " z". With more commas than the tip has arguments, the walk
    // ends at ")" and the range is empty.
    for (int skipped = 0; skipped < commas && position < tipText.size(); ++skipped) {
        const size_t stop = tipText.find_first_of(",)", position);
        position = stop == std::string_view::npos ? tipText.size() : stop;
        if (position < tipText.size() && tipText[position] == ')')
            break;
        if (skipped + 1 < commas)
            ++position;
    }
    if (position < tipText.size() && tipText[position] == ',')
        ++position;
    const size_t stop = tipText.find_first_of(",)", position);
    return {int(position), int(stop == std::string_view::npos ? tipText.size() : stop)};
}

} // namespace qor
