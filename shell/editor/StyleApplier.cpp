// The style applier. A setting is read only from a named key (never from a wildcard or a
// word-list key), and only the key's first attribute counts; an attribute of the wrong kind
// leaves the default.
#include "shell/editor/StyleApplier.h"

#include "shell/editor/EditorControl.h"

#include <cmath>
#include <cstring>
#include <string>

namespace qor {

using SciProperties::Attribute;
namespace msg = EditorMessage;

namespace {

// References may point at keys that point back; applying stops at this depth.
constexpr int MaxSelectorDepth = 16;

// Drops the fraction towards zero, 12.9 giving 12. Converting a double outside int's range is
// undefined, so such values give 0; the condition is negated so that NaN, which fails every
// comparison, gives 0 as well.
int Truncate(double value) {
    if (!(value > -2147483648.0 && value < 2147483648.0))
        return 0;
    return static_cast<int>(value);
}

// One setting read from a key of the configuration.
struct Setting {
    const char* key;
    enum Kind { Integer, Colour, IntegerOrFraction } kind;
    // Holds the default until a key replaces it.
    int value;
    // Tells a value that was read from a default of the same number, which matters for colours,
    // where 0 is black.
    bool given = false;
};

// Overwrites only the settings it finds, so a second call with other keys overrides the first and
// leaves the rest alone. Within one list a later key of the same name wins. A null list changes
// nothing.
void ReadSettings(const PropertyNode* firstChild, Setting* settings, size_t count) {
    for (const PropertyNode* child = firstChild; child; child = child->next) {
        if (!child->IsName() || !child->firstAttribute)
            continue;
        const Attribute* a = child->firstAttribute;
        for (size_t i = 0; i < count; ++i) {
            Setting& s = settings[i];
            if (std::strcmp(child->Name(), s.key) != 0)
                continue;
            if (s.kind == Setting::Colour && a->IsColor()) {
                s.value = static_cast<int>(static_cast<const SciProperties::ColorAttribute*>(a)->value);
                s.given = true;
            } else if (s.kind != Setting::Colour && a->IsInteger()) {
                s.value = static_cast<const SciProperties::IntegerAttribute*>(a)->value;
                s.given = true;
            } else if (s.kind == Setting::IntegerOrFraction && a->IsFloat()) {
                // A fraction is scaled to the 0 to 255 range: 0.5 gives 127.5 and so 127. An
                // integer is taken unscaled by the branch above.
                s.value = Truncate(static_cast<const SciProperties::FloatAttribute*>(a)->value * 255);
                s.given = true;
            }
        }
    }
}

// Names are compared by pointer, so `language` must come from Intern of the same property set; an
// equal string from elsewhere would not match.
bool MatchesLanguage(const PropertyNode* node, const char* language) {
    return (node->IsName() && node->Name() == language) || node->ListHolds(language);
}

// Sends font, size and colours at once but only records the type of every attribute in `flags`;
// bold, italics, underline and line-end filling have no case here because ApplyStyleAttributes
// sends them from those bits afterwards. Attributes apply in list order, so a later one overrides
// an earlier one.
void ApplyToStyle(const Attribute& a, IEditorControl& editor, int style, unsigned& flags, int depth) {
    const int type = a.Type();
    // Shifting by a negative count or by 32 and more would be undefined.
    if (type >= 0 && type < 32)
        flags |= 1u << type;
    const auto s = static_cast<std::uintptr_t>(style);
    switch (type) {
    case SciProperties::Font:
        if (a.IsString())
            editor.SendEditorText(msg::StyleSetFont, s, static_cast<const SciProperties::StringAttribute&>(a).value);
        break;
    case SciProperties::Size:
        // Whole sizes go out as they are, fractional ones in hundredths: 9.5 is sent as 950.
        if (a.IsInteger())
            editor.SendEditor(msg::StyleSetSize, s, static_cast<const SciProperties::IntegerAttribute&>(a).value);
        else if (a.IsFloat())
            editor.SendEditor(msg::StyleSetSizeFractional, s,
                              Truncate(static_cast<const SciProperties::FloatAttribute&>(a).value * 100));
        break;
    case SciProperties::Fore:
    case SciProperties::Back:
        if (a.IsColor())
            editor.SendEditor(type == SciProperties::Fore ? msg::StyleSetFore : msg::StyleSetBack, s,
                              static_cast<const SciProperties::ColorAttribute&>(a).value);
        break;
    case SciProperties::Selector:
        // The target's attributes are applied to the same style and the same flags, as if written
        // in place of the reference. The depth starts at 0 and references are followed below 16,
        // which ends a chain that leads back to itself.
        if (depth < MaxSelectorDepth)
            if (const PropertyNode* target = static_cast<const SciProperties::SelectorAttribute&>(a).target)
                for (const Attribute* b = target->firstAttribute; b; b = b->next)
                    ApplyToStyle(*b, editor, style, flags, depth + 1);
        break;
    default:
        break;
    }
}

// Leaves out the style numbered `skipped`, for a caller that has already applied it.
void ApplyNumberedStyles(IEditorControl& editor, const PropertyNode* block, int skipped) {
    for (const PropertyNode* child = block->firstChild; child; child = child->next)
        if (child->IsNumber() && child->Number() != skipped)
            ApplyStyleAttributes(editor, child->Number(), child->firstAttribute);
}

void ApplyGlobal(const PropertyNode* section, const char* language, IEditorControl& editor) {
    // The values are picked out by position below, so a change of order here must be made there
    // too.
    Setting settings[] = {
        {"tabwidth", Setting::Integer, 4}, {"usetabs", Setting::Integer, 1},     {"annotation", Setting::Integer, 0},
        {"indent", Setting::Integer, 4},   {"linenumbers", Setting::Integer, 5},
    };
    // One child's keys are used, not a merge of several: without a break the last wildcard or
    // matching child in the section replaces earlier ones.
    const PropertyNode* languageKeys = nullptr;
    for (const PropertyNode* child = section->firstChild; child; child = child->next)
        if (child->IsWildcard() || MatchesLanguage(child, language))
            languageKeys = child->firstChild;
    // The section's own keys come first and the language's second, so the language's win.
    ReadSettings(section->firstChild, settings, std::size(settings));
    ReadSettings(languageKeys, settings, std::size(settings));
    const int tabWidth = settings[0].value, useTabs = settings[1].value, annotation = settings[2].value,
              indent = settings[3].value, digits = settings[4].value;
    editor.SendEditor(msg::AnnotationSetVisible, static_cast<std::uintptr_t>(annotation));
    editor.SendEditor(msg::SetTabWidth, static_cast<std::uintptr_t>(tabWidth));
    editor.SendEditor(msg::SetUseTabs, useTabs != 0 ? 1 : 0);
    // An indent of 0 is not sent; it only turns the indentation guides off.
    if (indent != 0)
        editor.SendEditor(msg::SetIndent, static_cast<std::uintptr_t>(indent));
    editor.SendEditor(msg::SetIndentationGuides, indent != 0 ? 1 : 0);
    // Room for the digits as wide as a "9" in the line number style as it stands now, plus 4: five
    // digits of 8 pixels give 44. Styles applied earlier therefore affect the result, and 0 digits
    // hides the margin.
    const std::intptr_t width =
        digits == 0 ? 0 : digits * editor.SendEditorText(msg::TextWidth, EditorStyle::LineNumber, "9") + 4;
    editor.SendEditor(msg::SetMarginWidthN, 0, width);
    editor.SendEditor(msg::SetMarginWidthN, 1, 16);
    editor.SendEditor(msg::SetMarginSensitiveN, 0, 1);
    editor.SendEditor(msg::SetMarginSensitiveN, 1, 1);
}

// Sends all four properties, defaults included, so nothing from an earlier configuration remains
// on the indicator.
void ApplyIndicator(const PropertyNode* word, IEditorControl& editor) {
    Setting settings[] = {{"type", Setting::Integer, 5},
                          {"under", Setting::Integer, 1},
                          {"alpha", Setting::IntegerOrFraction, 127},
                          {"fore", Setting::Colour, 0x808080}};
    ReadSettings(word->firstChild, settings, std::size(settings));
    const auto indicator = static_cast<std::uintptr_t>(EditorWordIndicator);
    editor.SendEditor(msg::IndicSetStyle, indicator, settings[0].value);
    editor.SendEditor(msg::IndicSetUnder, indicator, settings[1].value);
    editor.SendEditor(msg::IndicSetAlpha, indicator, settings[2].value);
    editor.SendEditor(msg::IndicSetFore, indicator, settings[3].value);
}

void ApplyFolding(const PropertyNode* section, IEditorControl& editor) {
    Setting settings[] = {{"back", Setting::Colour, 0x000000},
                          {"fore", Setting::Colour, 0xFFFFFF},
                          {"flags", Setting::Integer, 16},
                          {"margin", Setting::Colour, 0},
                          {"highlight", Setting::Colour, 0}};
    ReadSettings(section->firstChild, settings, std::size(settings));
    for (int marker : {31, 30, 25, 26})
        editor.SendEditor(msg::MarkerSetFore, static_cast<std::uintptr_t>(marker), settings[1].value);
    for (int marker : {31, 30, 29, 28, 25, 26, 27})
        editor.SendEditor(msg::MarkerSetBack, static_cast<std::uintptr_t>(marker), settings[0].value);
    // The first argument says whether to use the colour at all; without the key the control keeps
    // its own margin colour.
    editor.SendEditor(msg::SetFoldMarginColour, settings[3].given ? 1 : 0, settings[3].value);
    editor.SendEditor(msg::SetFoldMarginHiColour, settings[4].given ? 1 : 0, settings[4].value);
    const int flags = settings[2].value;
    // Flags of 0 switch folding off in view: the margin gets no width and takes no clicks.
    if (flags != 0) {
        editor.SendEditor(msg::SetFoldFlags, static_cast<std::uintptr_t>(flags));
        editor.SendEditor(msg::SetMarginWidthN, 2, 16);
        // The mask has bits 25 to 31 set, the seven marker numbers coloured above, so margin 2
        // shows just those.
        editor.SendEditor(msg::SetMarginMaskN, 2, static_cast<std::intptr_t>(0xFE000000u));
        editor.SendEditor(msg::SetMarginSensitiveN, 2, 1);
    } else {
        editor.SendEditor(msg::SetMarginWidthN, 2, 0);
        editor.SendEditor(msg::SetMarginSensitiveN, 2, 0);
    }
}

void ApplyCaret(const PropertyNode* section, IEditorControl& editor) {
    Setting settings[] = {{"fore", Setting::Colour, 0x000000},
                          {"period", Setting::Integer, 400},
                          {"lineback", Setting::Colour, 0},
                          {"linealpha", Setting::Integer, 256},
                          {"lineframe", Setting::Integer, 0}};
    ReadSettings(section->firstChild, settings, std::size(settings));
    editor.SendEditor(msg::SetCaretPeriod, static_cast<std::uintptr_t>(settings[1].value));
    editor.SendEditor(msg::SetCaretFore, static_cast<std::uintptr_t>(settings[0].value));
    editor.SendEditor(msg::SetCaretLineBack, static_cast<std::uintptr_t>(settings[2].value));
    // The caret line is highlighted only if the configuration names a colour for it; the default 0
    // alone cannot show that.
    editor.SendEditor(msg::SetCaretLineVisible, settings[2].given ? 1 : 0);
    editor.SendEditor(msg::SetCaretLineBackAlpha, static_cast<std::uintptr_t>(settings[3].value));
    editor.SendEditor(msg::SetCaretLineFrame, static_cast<std::uintptr_t>(settings[4].value));
}

} // namespace

// Fonts, sizes and colours that are not named stay as they were, but the four switches are sent
// each time, so a missing attribute turns its switch off. A null list just clears the four.
void ApplyStyleAttributes(IEditorControl& editor, int style, const Attribute* first) {
    unsigned flags = 0;
    for (const Attribute* a = first; a; a = a->next)
        ApplyToStyle(*a, editor, style, flags, 0);
    const auto s = static_cast<std::uintptr_t>(style);
    // Copies the flags, so it has to be created after the loop that fills them.
    auto bit = [flags](int type) -> std::intptr_t { return (flags >> type) & 1u; };
    editor.SendEditor(msg::StyleSetBold, s, bit(SciProperties::Bold));
    editor.SendEditor(msg::StyleSetItalic, s, bit(SciProperties::Italics));
    editor.SendEditor(msg::StyleSetUnderline, s, bit(SciProperties::Underline));
    editor.SendEditor(msg::StyleSetEolFilled, s, bit(SciProperties::EolFilled));
}

// The child's number selects the keyword list and its words are joined with blanks, "int" and
// "char" becoming "int char". Sending replaces the list, so a later child with the same number
// wins. An empty word list still counts as sent.
bool ApplyKeywordLists(IEditorControl& editor, const PropertyNode* firstChild) {
    bool sent = false;
    for (const PropertyNode* child = firstChild; child; child = child->next) {
        if (!child->IsNumber() || !child->firstAttribute || !child->firstAttribute->IsWordlist())
            continue;
        std::string words;
        for (const WordElement* w = static_cast<const SciProperties::WordlistAttribute*>(child->firstAttribute)->first;
             w; w = w->next) {
            if (!words.empty())
                words += ' ';
            words += w->word;
        }
        editor.SendEditorText(msg::SetKeywords, static_cast<std::uintptr_t>(child->Number()), words);
        sent = true;
    }
    return sent;
}

// Applies a whole configuration in an order that matters: the wildcard styles form the base, then
// come keywords, global settings, indicator, folding and caret, and the language's own styles go
// last to override the base. The result tells whether a style block for the language exists; when
// it is false with a style section present, everything else has still been applied.
bool ApplyEditorProperties(StylePropertySet& set, IEditorControl& editor, std::string_view language) {
    // Interned so that section and language names can be compared by pointer.
    const char* styleName = set.Intern("style");
    const char* caretName = set.Intern("caret");
    const char* globalName = set.Intern("global");
    const char* foldingName = set.Intern("folding");
    const char* wordlistName = set.Intern("wordlist");
    const char* indicatorName = set.Intern("indicator");
    const char* languageName = set.Intern(language);

    // Checked before the first message, so a set without styles leaves the editor untouched.
    const PropertyNode* styles = set.FindSection(styleName);
    if (!styles)
        return false;
    editor.SendEditor(msg::StyleResetDefault);

    for (const PropertyNode* child = styles->firstChild; child; child = child->next) {
        if (!child->IsWildcard())
            continue;
        for (const PropertyNode* style = child->firstChild; style; style = style->next)
            if (style->IsNumber() && style->Number() == EditorStyle::Default) {
                // The default style must be complete before StyleClearAll, which copies it to
                // every other style. The remaining numbered styles follow after that, since the
                // copy would wipe them out.
                ApplyStyleAttributes(editor, EditorStyle::Default, style->firstAttribute);
                break;
            }
        editor.SendEditor(msg::StyleClearAll);
        ApplyNumberedStyles(editor, child, EditorStyle::Default);
        // Only the first wildcard block is used.
        break;
    }

    // Emptied first, because a list the new language does not fill would otherwise keep the words
    // of the previous one.
    for (std::uintptr_t list = 0; list < 8; ++list)
        editor.SendEditorText(msg::SetKeywords, list, "");
    if (const PropertyNode* lists = set.FindSection(wordlistName))
        for (const PropertyNode* child = lists->firstChild; child; child = child->next)
            if (child->IsWildcard() || MatchesLanguage(child, languageName))
                ApplyKeywordLists(editor, child->firstChild);

    if (const PropertyNode* global = set.FindSection(globalName))
        ApplyGlobal(global, languageName, editor);

    if (const PropertyNode* indicator = set.FindSection(indicatorName)) {
        const char* word = set.Intern("word");
        for (const PropertyNode* child = indicator->firstChild; child; child = child->next)
            if (child->IsName() && child->Name() == word) {
                ApplyIndicator(child, editor);
                break;
            }
    }

    if (const PropertyNode* folding = set.FindSection(foldingName))
        ApplyFolding(folding, editor);
    if (const PropertyNode* caret = set.FindSection(caretName))
        ApplyCaret(caret, editor);

    // The same mode goes to both calls, so the line ends already in the text match those typed
    // later.
    editor.SendEditor(msg::ConvertEols, 2);
    editor.SendEditor(msg::SetEolMode, 2);
    editor.SendEditor(msg::MarkerDefine, static_cast<std::uintptr_t>(EditorMarker::Bookmark),
                      EditorMarkerSymbol::Circle);

    bool found = false;
    for (const PropertyNode* child = styles->firstChild; child; child = child->next) {
        // Wildcard blocks are skipped because applying one again here could undo styles of the
        // language.
        if (child->IsWildcard() || !MatchesLanguage(child, languageName))
            continue;
        found = true;
        // No style is held back this time: -1 only fills the `skipped` argument, and a language
        // may restyle the default too.
        ApplyNumberedStyles(editor, child, -1);
    }
    return found;
}

} // namespace qor
