/*
 * Turns style configuration text into a parsed tree, and the tree and an editor's message log into
 * plain strings that a test can compare. Parsing goes through the resource loading path of the
 * config source, with error lines gathered in the result. The dump walks the tree depth first,
 * writing a node's key and attributes before its children. The readers of sent messages scan the
 * editor's log from the start, so they rely on it being in sending order.
 */
#include "tests/shell/StyleTestSupport.h"

#include "shell/editor/SciConfigSource.h"
#include "shell/editor/StyleLoad.h"

#include <cstdio>

namespace qor::test {

// A text the source refuses to load leaves the set cleared and `accepted` false, with any reports
// made up to then kept. The callback writes into the local `result` by reference, which works
// because `source` is destroyed before the caller gets the value.
StyleParse ParseStyleText(StylePropertySet& set, std::string_view text) {
    StyleParse result;
    SciConfigSource source(nullptr, [&result](const std::string& line) { result.reports.push_back(line); });
    if (!source.LoadFromResource(text)) {
        set.Clear();
        return result;
    }
    result.accepted = ParseStyleSource(set, source, nullptr);
    return result;
}

namespace {

// The word list kind is tested first and its words are joined by single blanks, as in $[if else].
// The name is the last resort, for a key that is no word list, wildcard or number.
std::string KeyText(const PropertyNode& node) {
    if (node.kind == PropertyWordlistKey) {
        std::string text = "$[";
        for (const WordElement* w = node.Words(); w; w = w->next)
            text += std::string(w->word) + (w->next ? " " : "");
        return text + "]";
    }
    if (node.IsWildcard())
        return "*";
    if (node.IsNumber())
        return std::to_string(node.Number());
    return node.Name();
}

// Climbs from the node to its root and puts each parent's key in front, so a node c under b under
// a gives "a.b.c". A null node gives an empty text.
std::string PathText(const PropertyNode* node) {
    std::string text;
    for (; node; node = node->parent)
        text = KeyText(*node) + (text.empty() ? "" : "." + text);
    return text;
}

// Pads to six digits, so 0xFF becomes "#0000FF". A value with its top byte set prints eight
// digits, which still fit the buffer.
std::string Hex(uint32_t colour) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06X", colour);
    return text;
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The lambdas cast to a concrete attribute class only when called, so a case must call the one
// that fits its type. Size is stored as either an integer or a float, hence the IsFloat test
// before choosing the cast.
std::string AttributeText(const SciProperties::Attribute& a) {
    using namespace SciProperties;
    auto integer = [&a] { return std::to_string(static_cast<const IntegerAttribute&>(a).value); };
    auto real = [&a] { return Number(static_cast<const FloatAttribute&>(a).value); };
    auto colour = [&a] { return Hex(static_cast<const ColorAttribute&>(a).value); };
    switch (a.Type()) {
    case Unresolved:
        return "unresolved";
    case EolFilled:
        return "eolfilled";
    case Italics:
        return "italics";
    case Bold:
        return "bold";
    case Underline:
        return "underline";
    case Font:
        return "font:'" + std::string(static_cast<const StringAttribute&>(a).value) + "'";
    case Size:
        return "size:" + (a.IsFloat() ? real() : integer());
    case Fore:
        return "fore:" + colour();
    case Back:
        return "back:" + colour();
    case PlainInteger:
        return "int:" + integer();
    case PlainFloat:
        return "float:" + real();
    case PlainColour:
        return "colour:" + colour();
    case Selector:
        return "->" + PathText(static_cast<const SelectorAttribute&>(a).target);
    case Wordlist: {
        std::string text = "words(";
        for (const WordElement* w = static_cast<const WordlistAttribute&>(a).first; w; w = w->next)
            text += std::string(w->word) + (w->next ? " " : "");
        return text + ")";
    }
    default:
        return "type" + std::to_string(a.Type());
    }
}

// Siblings are handled by the loop and children by recursion, so the call depth grows with the
// nesting of the tree and not with its width. A null node writes nothing, which ends the recursion
// at a leaf.
void DumpNodes(const PropertyNode* node, int depth, std::string& out) {
    for (; node; node = node->next) {
        out += std::string(static_cast<size_t>(depth) * 2, ' ') + KeyText(*node);
        if (node->firstAttribute) {
            out += ":";
            for (const SciProperties::Attribute* a = node->firstAttribute; a; a = a->next)
                out += std::string(a == node->firstAttribute ? " " : ", ") + AttributeText(*a);
        }
        out += "\n";
        DumpNodes(node->firstChild, depth + 1, out);
    }
}

} // namespace

std::string DumpStyleSet(const StylePropertySet& set) {
    std::string out;
    DumpNodes(set.Sections(), 0, out);
    return out;
}

std::vector<std::string> SentLines(const FakeEditorControl& editor) {
    std::vector<std::string> lines;
    // A message that carries text is shown by that text in quotes, in place of its lParam.
    for (const auto& m : editor.SentMessages())
        lines.push_back(std::to_string(m.message) + " " + std::to_string(m.wParam) + " " +
                        (m.text ? "'" + *m.text + "'" : std::to_string(m.lParam)));
    return lines;
}

// Runs through the whole log and overwrites the value on each match, so a later message wins over
// an earlier one.
long long LastSent(const FakeEditorControl& editor, int message, std::uintptr_t wParam) {
    long long value = -1;
    for (const auto& m : editor.SentMessages())
        if (m.message == message && m.wParam == wParam)
            value = m.lParam;
    return value;
}

std::optional<std::string> LastKeywords(const FakeEditorControl& editor, int list) {
    std::optional<std::string> words;
    for (const auto& m : editor.SentMessages())
        if (m.message == EditorMessage::SetKeywords && m.wParam == static_cast<std::uintptr_t>(list))
            words = m.text;
    return words;
}

} // namespace qor::test
