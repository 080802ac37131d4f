// The parser of the style configuration language. It accepts the whole text or stops at the
// first token that cannot follow (no recovery); the statements accepted before that stay in the
// set. References to keys defined earlier are resolved while parsing; one that cannot be
// resolved is reported and replaced, and the parse goes on.
//
//   style.<part>.<n>=<attributes>      <name>.<part>[.<part>...]=<value>
//   wordlist.<part>.<n>=<words>        [Section]
//
// A part is a name, '*' or a reference $(a.b.c). Attributes are "font:", "size:", "fore:",
// "back:", "bold", "italics", "eolfilled" and references, separated by ','; a value is also a
// plain number or colour, or a list of words.
#pragma once
#include "common/YyInOut.h"
#include "shell/styles/SciPropLexer.h"
#include "shell/styles/StylePropertySet.h"

namespace qor {

class SciProp {
public:
    // 0 when the whole text was accepted, 1 on a syntax error (reported as "syntax error").
    // The lexer must be fresh and attached to `set`.
    int Parse(SciPropLexer& lexer, YyInOutIf& source, StylePropertySet& set);

private:
    struct SyntaxError {};

    void Advance();
    void Expect(int token);
    void Statement();
    PropertyNode* Part();
    PropertyNode* NumberKey();
    // The reference inside "$(" ... ")", the current token being the ')' on return.
    PropertyNode* ReferencePath();
    // After the path: the node it names, the path's nodes recycled.
    PropertyNode* Resolve(PropertyNode* path);
    SciProperties::Attribute* AttributeValue(bool wordsAllowed);
    SciProperties::Attribute* AttributeItem();
    SciProperties::Attribute* Words();
    static bool StartsWord(int token);
    void Store(const char* section, PropertyNode* first, SciProperties::Attribute* attributes);

    SciPropLexer* lexer_ = nullptr;
    YyInOutIf* source_ = nullptr;
    StylePropertySet* set_ = nullptr;
    int token_ = 0;
};

} // namespace qor
