// A recursive-descent reading of the configuration grammar. A statement is stored as soon as
// it is complete, before the token behind it is checked, so a statement followed by garbage on
// its line is kept and the garbage reported.
#include "shell/styles/SciProp.h"

namespace qor {

using SciProperties::Attribute;

namespace tok = SciToken;

// Parses the configuration text with one token of lookahead, held in token_. Parse hands each
// non-empty line to Statement, whose helpers start on their first token and leave token_ on the
// one behind their part; ReferencePath is the exception and stops on the ')'. Nodes, words and
// attributes are made by the property set, and Store enters a finished statement there. Syntax
// errors travel as an exception up to Parse, whereas a bad reference is only reported.
void SciProp::Advance() {
    token_ = lexer_->Lex(*source_);
}

void SciProp::Expect(int token) {
    if (token_ != token)
        throw SyntaxError{};
    Advance();
}

int SciProp::Parse(SciPropLexer& lexer, YyInOutIf& source, StylePropertySet& set) {
    lexer_ = &lexer;
    source_ = &source;
    set_ = &set;
    try {
        // Loads the first token, since everything below looks at token_ before it advances.
        Advance();
        for (;;) {
            // Empty lines and lines holding only a "//" comment arrive as a bare NewLine. The last
            // statement may end at End without a line end.
            if (token_ != tok::NewLine && token_ != tok::End)
                Statement();
            if (token_ == tok::End)
                return 0;
            Expect(tok::NewLine);
        }
    } catch (const SyntaxError&) {
        source.Error("syntax error");
        return 1;
    }
}

bool SciProp::StartsWord(int token) {
    // "style" is a keyword but may also serve as an ordinary word, and the lexer supplies its
    // name. Other keywords such as "bold" carry no name, so they end a word list.
    return token == tok::Name || token == tok::Style || token == tok::String;
}

void SciProp::Statement() {
    switch (token_) {
    // A section header is only consumed; it has no effect on the keys of the statements below it.
    case tok::Section:
        Advance();
        return;
    case tok::Style:
    case tok::Wordlist: {
        const bool style = token_ == tok::Style;
        // The name is interned here because the lexer sets no name for "wordlist".
        const char* section = set_->Intern(style ? "style" : "wordlist");
        Advance();
        Expect('.');
        PropertyNode* part = Part();
        Expect('.');
        part->next = NumberKey();
        Expect('=');
        // A style takes no words: for "style.a.1=foo" this gives null with token_ still on foo,
        // the statement is stored empty, and Parse then fails on foo.
        Attribute* attributes = style ? AttributeValue(false) : (StartsWord(token_) ? Words() : nullptr);
        Store(section, part, attributes);
        return;
    }
    case tok::Name: {
        // The name must be taken before Advance, which may overwrite the lexer's value.
        const char* section = lexer_->Value().name;
        Advance();
        Expect('.');
        PropertyNode* first = Part();
        PropertyNode* last = first;
        // "a.b.c=1" gives section a and the chain b, c; the section itself is not a node of the
        // chain.
        while (token_ == '.') {
            Advance();
            last->next = Part();
            last = last->next;
        }
        Expect('=');
        Store(section, first, AttributeValue(true));
        return;
    }
    default:
        throw SyntaxError{};
    }
}

// Only the last node of the chain carries the attributes, which may be null for an empty value.
void SciProp::Store(const char* section, PropertyNode* first, Attribute* attributes) {
    PropertyNode* last = first;
    while (last->next)
        last = last->next;
    last->firstAttribute = attributes;
    set_->Insert(section, first);
}

PropertyNode* SciProp::NumberKey() {
    if (token_ != tok::Integer)
        throw SyntaxError{};
    // The cast undoes the lexer's signed storage, so 0xFFFFFFFF, held as -1, becomes the full
    // unsigned key again.
    PropertyNode* node =
        set_->NewNode(PropertySingleKey, PropertyNumberKey(static_cast<uint32_t>(lexer_->Value().integer)));
    Advance();
    return node;
}

PropertyNode* SciProp::Part() {
    if (token_ == tok::Name || token_ == tok::Style) {
        PropertyNode* node = set_->NewNode(PropertySingleKey, PropertyNameKey(lexer_->Value().name));
        Advance();
        return node;
    }
    if (token_ == '*') {
        Advance();
        return set_->NewNode(PropertySingleKey, PropertyWildcard);
    }
    if (token_ != tok::Dollar)
        throw SyntaxError{};
    Advance();
    Expect('(');
    PropertyNode* target = Resolve(ReferencePath());
    PropertyNode* part = nullptr;
    if (!target) {
        source_->Error("Unresolved reference");
    } else if (target->firstAttribute && target->firstAttribute->IsWordlist()) {
        const auto* list = static_cast<const SciProperties::WordlistAttribute*>(target->firstAttribute);
        // The key is the address of the list's first word, not a copy, so the words must live as
        // long as this node.
        part = set_->NewNode(PropertyWordlistKey, reinterpret_cast<uintptr_t>(list->first));
    } else {
        source_->Error("Not a Wordlist");
    }
    if (!part)
        part = set_->NewNode(PropertySingleKey, PropertyNameKey(set_->Intern("$invalid$")));
    // ReferencePath left the ')' current, so errors about the reference are reported before
    // another token is read.
    Advance(); // the ')'
    return part;
}

PropertyNode* SciProp::ReferencePath() {
    if (token_ != tok::Name && token_ != tok::Style)
        throw SyntaxError{};
    // Unlike in a statement, the section is the first node of this chain: $(a.b.3) gives a, b, 3.
    // Numbers are accepted only behind a '.'.
    PropertyNode* first = set_->NewNode(PropertySingleKey, PropertyNameKey(lexer_->Value().name));
    PropertyNode* last = first;
    Advance();
    while (token_ == '.') {
        Advance();
        if (token_ == tok::Integer) {
            last->next = NumberKey();
        } else if (token_ == tok::Name || token_ == tok::Style) {
            last->next = set_->NewNode(PropertySingleKey, PropertyNameKey(lexer_->Value().name));
            Advance();
        } else {
            throw SyntaxError{};
        }
        last = last->next;
    }
    if (token_ != ')')
        throw SyntaxError{};
    return first;
}

PropertyNode* SciProp::Resolve(PropertyNode* path) {
    // The search sees only statements already stored, so a reference cannot reach forward. The
    // path served just for this search, and its nodes go back to the set.
    PropertyNode* found = set_->Lookup(path);
    set_->Recycle(path);
    return found;
}

Attribute* SciProp::AttributeValue(bool wordsAllowed) {
    Attribute* single = nullptr;
    switch (token_) {
    case tok::Integer:
        single = set_->Make<SciProperties::IntegerAttribute>(SciProperties::PlainInteger, lexer_->Value().integer);
        break;
    case tok::Float:
        single = set_->Make<SciProperties::FloatAttribute>(SciProperties::PlainFloat, lexer_->Value().real);
        break;
    case tok::Colour:
        single = set_->Make<SciProperties::ColorAttribute>(SciProperties::PlainColour,
                                                           static_cast<uint32_t>(lexer_->Value().integer));
        break;
    case tok::Font:
    case tok::Fore:
    case tok::Back:
    case tok::Size:
    case tok::Bold:
    case tok::Italics:
    case tok::EolFilled:
    case tok::Dollar: {
        Attribute* list = nullptr;
        for (;;) {
            // For "bold, size:10" two items are merged into one list. A ',' with no item behind it
            // throws before Store is reached, so the whole statement is dropped.
            StylePropertySet::MergeAttributes(&list, AttributeItem());
            if (token_ != ',')
                return list;
            Advance();
        }
    }
    default:
        if (wordsAllowed && StartsWord(token_))
            return Words();
        return nullptr; // an empty value
    }
    Advance();
    return single;
}

Attribute* SciProp::AttributeItem() {
    // The kind is saved because Advance puts the attribute's value, or whatever follows, into
    // token_.
    const int token = token_;
    if (token != tok::Bold && token != tok::Italics && token != tok::EolFilled && token != tok::Font &&
        token != tok::Fore && token != tok::Back && token != tok::Size && token != tok::Dollar)
        throw SyntaxError{};
    Advance();
    switch (token) {
    case tok::Bold:
        return set_->Make<Attribute>(SciProperties::Bold);
    case tok::Italics:
        return set_->Make<Attribute>(SciProperties::Italics);
    case tok::EolFilled:
        return set_->Make<Attribute>(SciProperties::EolFilled);
    case tok::Font:
        // A font name of several words arrives as String, a single word as Name. Any other token
        // leaves the switch and reaches the throw at the end, as do wrong values for colours and
        // sizes.
        if (token_ == tok::String || token_ == tok::Name) {
            Attribute* font = set_->Make<SciProperties::StringAttribute>(SciProperties::Font, lexer_->Value().name);
            Advance();
            return font;
        }
        break;
    case tok::Fore:
    case tok::Back:
        if (token_ == tok::Colour) {
            Attribute* colour = set_->Make<SciProperties::ColorAttribute>(
                token == tok::Fore ? SciProperties::Fore : SciProperties::Back,
                static_cast<uint32_t>(lexer_->Value().integer));
            Advance();
            return colour;
        }
        break;
    case tok::Size:
        if (token_ == tok::Integer || token_ == tok::Float) {
            Attribute* size =
                token_ == tok::Integer
                    ? static_cast<Attribute*>(
                          set_->Make<SciProperties::IntegerAttribute>(SciProperties::Size, lexer_->Value().integer))
                    : set_->Make<SciProperties::FloatAttribute>(SciProperties::Size, lexer_->Value().real);
            Advance();
            return size;
        }
        break;
    case tok::Dollar: {
        Expect('(');
        PropertyNode* target = Resolve(ReferencePath());
        Attribute* selector = nullptr;
        if (target) {
            // The selector refers to the target node itself, so that node must stay in the set.
            selector = set_->Make<SciProperties::SelectorAttribute>(target);
        } else {
            source_->Error("Unresolved reference");
            // A placeholder takes the item's place, so the attributes around a bad reference are
            // still kept.
            selector = set_->Make<Attribute>(SciProperties::Unresolved);
        }
        Advance(); // the ')'
        return selector;
    }
    default:
        break;
    }
    throw SyntaxError{};
}

Attribute* SciProp::Words() {
    WordElement* first = nullptr;
    // link points at the slot the next word goes into, first the head and then the last word's
    // next, which keeps the words in text order.
    WordElement** link = &first;
    while (StartsWord(token_)) {
        *link = set_->NewWord(lexer_->Value().name);
        link = &(*link)->next;
        Advance();
    }
    return set_->Make<SciProperties::WordlistAttribute>(first);
}

} // namespace qor
