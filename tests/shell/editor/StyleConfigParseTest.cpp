// The style configuration language: scanner tokens and the tree the parser builds, including
// the reports and substitutes of references that cannot be resolved.
#include "shell/editor/SciConfigSource.h"
#include "shell/editor/StyleLoad.h"
#include "shell/styles/SciPropLexer.h"
#include "tests/shell/StyleTestSupport.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using test::DumpStyleSet;
using test::ParseStyleText;

// Checks the style language at two levels. Tokens runs the scanner alone over a text and prints
// what it returns, while ParseStyleText fills a StylePropertySet whose DumpStyleSet output is
// compared with the expected tree. TextSource gives the scanner its text and collects messages
// where no editor is present. Key order, replaced values and the substitutes for failed references
// show in the dump, so a change in any of them appears as a text difference. The last test loads
// through a source bound to an editor, where messages become annotations.
class TextSource : public SciConfigSource {
public:
    // The base is constructed before reports exists, so the callback only captures this here. The
    // text is loaded in the body, when the vector is ready to receive messages. Because the
    // callback holds this, the object must stay where it was built.
    explicit TextSource(std::string_view text)
        : SciConfigSource(nullptr, [this](const std::string& line) { reports.push_back(line); }) {
        LoadFromResource(text);
    }
    std::vector<std::string> reports;
};

// The tokens of a text: names by code, values in brackets.
std::string Tokens(std::string_view text, std::vector<std::string>* reports = nullptr) {
    StylePropertySet set;
    TextSource source(text);
    SciPropLexer lexer(set);
    std::string out;
    // The limit keeps a scanner that never returns End from hanging the test. A text of more than
    // 100 tokens would be cut without notice, so the cases have to stay short.
    for (int i = 0; i < 100; ++i) {
        const int token = lexer.Lex(source);
        if (token == SciToken::End)
            break;
        if (!out.empty())
            out += ' ';
        // Which field counts depends on the token just read: name for NAME, STRING and STYLE,
        // integer for INTEGER and COLOUR, real for FLOAT. The text is copied into out before the
        // next call to Lex.
        const SciTokenValue& v = lexer.Value();
        switch (token) {
        case SciToken::Name:
            out += "NAME(" + std::string(v.name) + ")";
            break;
        case SciToken::String:
            out += "STRING(" + std::string(v.name) + ")";
            break;
        case SciToken::Style:
            out += "STYLE(" + std::string(v.name) + ")";
            break;
        case SciToken::Integer:
            out += "INTEGER(" + std::to_string(v.integer) + ")";
            break;
        case SciToken::Float:
            out += "FLOAT(" + std::to_string(v.real) + ")";
            break;
        // The number is printed as it is stored, with red in the lowest byte, so the digits come
        // out in reverse order of the source: #A0B0C0 prints as C0B0A0. Short colours double each
        // digit first, which turns #123 into 332211.
        case SciToken::Colour: {
            char hex[16];
            // Six digits need 15 bytes with the closing bracket and the terminator, so they fit. A
            // value above seven digits would be truncated by snprintf and fail the comparison.
            std::snprintf(hex, sizeof hex, "COLOUR(%06X)", static_cast<unsigned>(v.integer));
            out += hex;
            break;
        }
        case SciToken::Font:
            out += "FONT";
            break;
        case SciToken::Size:
            out += "SIZE";
            break;
        case SciToken::Fore:
            out += "FORE";
            break;
        case SciToken::Back:
            out += "BACK";
            break;
        case SciToken::Bold:
            out += "BOLD";
            break;
        case SciToken::Italics:
            out += "ITALICS";
            break;
        case SciToken::EolFilled:
            out += "EOLFILLED";
            break;
        case SciToken::Wordlist:
            out += "WORDLIST";
            break;
        case SciToken::Section:
            out += "SECTION";
            break;
        case SciToken::Dollar:
            out += "DOLLAR";
            break;
        case SciToken::NewLine:
            out += "NL";
            break;
        // Punctuation has its own character code as token number, so the code can be printed
        // directly, as '=' or ','.
        default:
            out += "'" + std::string(1, static_cast<char>(token)) + "'";
        }
    }
    // The list is assigned, not appended to, so a caller that reuses one vector for two texts sees
    // only the messages of the second.
    if (reports)
        *reports = source.reports;
    return out;
}

struct TokenCase {
    const char* text;
    const char* tokens;
};

// After font: these rows take the text up to a comma, a colon or the end as one value, without
// leading blanks and digits. A blank inside makes it a STRING, otherwise it is a NAME. Hence
// font:x Size:1 pulls Size into the font name and leaves the colon as a token of its own.
TEST(StyleConfigParse, ScannerTokens) {
    // Colours take six hex digits or else three, so #12345 yields the colour of #123 and then the
    // integer 45. At the start of a line # hides that line, provided a line feed ends it. An
    // exponent needs a decimal part: 1.5E3 is 1500, 1E5 is just 1, and 1e5 is 1 followed by the
    // name e5.
    const TokenCase cases[] = {
        {"font:Courier New", "FONT STRING(Courier New)"},
        {"font:Consolas", "FONT NAME(Consolas)"},
        {"font: 9pt Arial", "FONT STRING(pt Arial)"},
        {"font:\nConsolas,", "FONT NAME(Consolas) ','"},
        {"font:Courier New ,bold", "FONT STRING(Courier New) ',' BOLD"},
        {"1E5", "INTEGER(1)"},
        {"1.5E3", "FLOAT(1500.000000)"},
        {"1e5", "INTEGER(1) NAME(e5)"},
        {"1.", "INTEGER(1) '.'"},
        {"0x1F 0x", "INTEGER(31) INTEGER(0) NAME(x)"},
        {"-3", "'-' INTEGER(3)"},
        {"=#12345", "'=' COLOUR(332211) INTEGER(45)"},
        {"=#12", "'=' '#' INTEGER(12)"},
        {"=#A0B0C0", "'=' COLOUR(C0B0A0)"},
        {"#12345\nx", "NAME(x)"},
        {"#123", "COLOUR(332211)"}, // no line feed: not a comment line
        {"bold BOLD Bold bolder", "BOLD BOLD BOLD NAME(bolder)"},
        {"STYLE Style styles", "STYLE(style) STYLE(style) NAME(styles)"},
        {"WordList eolFilled ITALICS", "WORDLIST EOLFILLED ITALICS"},
        {"FONT:x,Size:1 fore: back:", "FONT NAME(x) ',' SIZE INTEGER(1) FORE BACK"},
        {"font:x Size:1", "FONT STRING(x Size) ':' INTEGER(1)"},
        {"font size", "NAME(font) NAME(size)"},
        {"[Section name]", "SECTION"},
        {"[ab]", "SECTION"},
        {"[a]", "'[' NAME(a) ']'"},
        {"\"\"", "'\"' '\"'"},
        {"\"$if\"", "STRING($if)"},
        {"a // note\nb", "NAME(a) NL NAME(b)"},
        {"a //", "NAME(a) '/' '/'"},
        {"a /* x\ny */ b", "NAME(a) NAME(b)"},
        {"a \\\n b", "NAME(a) NAME(b)"},
        {"a\n#c\nb", "NAME(a) NL NAME(b)"},
        {"a\n #c", "NAME(a) NL '#' NAME(c)"},
        {"a\r\nb", "NAME(a) NL NAME(b)"},
    };
    for (const TokenCase& c : cases)
        EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
    // The explicit length of 6 carries the zero byte and the text behind it into the view, which a
    // plain literal would lose. The scanner treats the zero as the end, so c never shows up.
    EXPECT_EQ(Tokens(std::string_view("a\nb\0c\n", 6)), "NAME(a) NL NAME(b)");
}

TEST(StyleConfigParse, OverlongTokenIsReported) {
    std::vector<std::string> reports;
    const std::string name(600, 'n');
    EXPECT_EQ(Tokens("\n\n" + name + " x", &reports), "NL NL NAME(" + name + ") NAME(x)");
    // This has to stop the test on failure, since the next line reads the first element.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "3 Fatal: flex input buffer overflowed");
    // A long comment line is no token of its own length.
    EXPECT_EQ(Tokens("/*" + name + "*/x", &reports), "NAME(x)");
    EXPECT_TRUE(reports.empty());
}

struct ParseCase {
    const char* name;
    const char* text;
    // False goes with a syntax error. A reference that cannot be resolved is reported too, but a
    // substitute takes its place and the text still counts as accepted.
    bool accepted;
    // The tree with two blanks of indent per key level. Keys stand in order of first use, except
    // that a wildcard moves behind its siblings. A key made from a word list prints as $[asm wyx];
    // in the row with two lists, the later key cpp finds that existing node, so the numbers 1 and
    // 2 end up under it together.
    const char* dump;
    // The exact messages in order, each opening with its line number counted from 1.
    std::vector<std::string> reports;
};

// Parsing stops at the first syntax error and keeps what was stored until then. In a.b=-3 the key
// exists before the value fails, which leaves b without a value, whereas a.1=5 fails within the
// key and leaves an empty tree.
TEST(StyleConfigParse, Trees) {
    // A second statement for the same key merges by type of value: fore:#FFF takes the place of
    // the earlier fore and bold stays, while references are appended. An empty value removes
    // nothing. References are stored as links, shown as ->c.x, so a value given to c.x further
    // down still reaches the style that refers to it.
    const ParseCase cases[] = {
        {"font string", "a.b=font:Courier New", true, "a\n  b: font:'Courier New'\n", {}},
        {"font name", "a.b=font:Consolas,size:9", true, "a\n  b: font:'Consolas', size:9\n", {}},
        {"font after blank and digit", "a.b=font: 9pt Arial", true, "a\n  b: font:'pt Arial'\n", {}},
        {"font on next line", "a.b=font:\nConsolas", true, "a\n  b: font:'Consolas'\n", {}},
        {"1E5 is the integer 1", "a.b=1E5", true, "a\n  b: int:1\n", {}},
        {"1.5E3 is a double", "a.b=1.5E3", true, "a\n  b: float:1500\n", {}},
        {"1e5 is 1 and a name", "a.b=1e5", false, "a\n  b: int:1\n", {"1 Error: syntax error"}},
        {"no signed numbers", "a.b=-3", false, "a\n  b\n", {"1 Error: syntax error"}},
        {"#12345 is a colour and 45", "a.b=#12345", false, "a\n  b: colour:#332211\n", {"1 Error: syntax error"}},
        {"#12 is no colour", "x.y=1\na.b=#12", false, "x\n  y: int:1\na\n  b\n", {"2 Error: syntax error"}},
        {"# at line start comments the line", "#12345\na.b=#abc\n#12\n", true, "a\n  b: colour:#CCBBAA\n", {}},
        {"section accepted", "[Section name]\na.b=1", true, "a\n  b: int:1\n", {}},
        {"one-letter section", "[a]\na.b=1", false, "", {"1 Error: syntax error"}},
        {"number only last", "a.1=5", false, "", {"1 Error: syntax error"}},
        {"names keep case",
         "Colour.default=fore:#000\ncolour.default=fore:#fff",
         true,
         "Colour\n  default: fore:#000000\ncolour\n  default: fore:#FFFFFF\n",
         {}},
        {"STYLE any case", "STYLE.cpp.5=bold\nstyle.cpp.5=italics", true, "style\n  cpp\n    5: bold, italics\n", {}},
        {"style as a key part", "a.style=1", true, "a\n  style: int:1\n", {}},
        {"keyword no key part", "bold.x=1", false, "", {"1 Error: syntax error"}},
        {"empty value keeps bold", "style.cpp.5=bold\nstyle.cpp.5=", true, "style\n  cpp\n    5: bold\n", {}},
        {"same type replaced",
         "style.cpp.5=fore:#000,bold\nstyle.cpp.5=fore:#FFF",
         true,
         "style\n  cpp\n    5: fore:#FFFFFF, bold\n",
         {}},
        {"replaced within a list",
         "a.b=fore:#000,back:#111,fore:#fff",
         true,
         "a\n  b: fore:#FFFFFF, back:#111111\n",
         {}},
        {"size changes class in place", "a.b=size:9,bold\na.b=size:9.5", true, "a\n  b: size:9.5, bold\n", {}},
        {"selectors appended",
         "c.x=bold\nc.y=italics\nstyle.cpp.5=$(c.x)\nstyle.cpp.5=$(c.y)",
         true,
         "c\n  x: bold\n  y: italics\nstyle\n  cpp\n    5: ->c.x, ->c.y\n",
         {}},
        {"unresolved reference",
         "a.b=1\n\nstyle.x.3=$(colour.none)",
         true,
         "a\n  b: int:1\nstyle\n  x\n    3: unresolved\n",
         {"3 Error: Unresolved reference"}},
        {"not a word list",
         "font.base=font:Consolas\nstyle.$(font.base).0=bold",
         true,
         "font\n  base: font:'Consolas'\nstyle\n  $invalid$\n    0: bold\n",
         {"2 Error: Not a Wordlist"}},
        {"unresolved key part",
         "style.$(none).0=bold",
         true,
         "style\n  $invalid$\n    0: bold\n",
         {"1 Error: Unresolved reference"}},
        {"word-list key",
         "f.asm=asm wyx\nstyle.$(f.asm).1=bold",
         true,
         "f\n  asm: words(asm wyx)\nstyle\n  $[asm wyx]\n    1: bold\n",
         {}},
        {"word-list keys all match",
         "f.a=asm wyx\nf.c=cpp\nstyle.$(f.a).1=bold\nstyle.$(f.c).2=italics",
         true,
         "f\n  a: words(asm wyx)\n  c: words(cpp)\nstyle\n  $[asm wyx]\n    1: bold\n    2: italics\n",
         {}},
        {"wildcards last",
         "style.*.32=bold\nstyle.cpp.1=italics\nstyle.asm.1=eolfilled",
         true,
         "style\n  cpp\n    1: italics\n  asm\n    1: eolfilled\n  *\n    32: bold\n",
         {}},
        {"reference through wildcard and number",
         "style.*.3=bold\nb.c=$(style.x.3)",
         true,
         "style\n  *\n    3: bold\nb\n  c: ->style.*.3\n",
         {}},
        {"number inside a name key", "a.*.3=bold", false, "", {"1 Error: syntax error"}},
        {"reference sees later values",
         "c.x=fore:#000\nstyle.cpp.5=$(c.x)\nc.x=fore:#fff",
         true,
         "c\n  x: fore:#FFFFFF\nstyle\n  cpp\n    5: ->c.x\n",
         {}},
        {"word lists",
         "wordlist.cpp.0=if else \"$if\" style\nwordlist.cpp.1=",
         true,
         "wordlist\n  cpp\n    0: words(if else $if style)\n    1\n",
         {}},
        {"words not in style values", "style.cpp.0=if", false, "style\n  cpp\n    0\n", {"1 Error: syntax error"}},
        {"comment ends the statement", "a.b=1 // one\na.c=2", true, "a\n  b: int:1\n  c: int:2\n", {}},
        {"comment without line feed",
         "a.b=1\na.c=2 //",
         false,
         "a\n  b: int:1\n  c: int:2\n",
         {"2 Error: syntax error"}},
        {"block comment", "a.b=1 /* a.x=1\n a.y=2 */\na.c=2", true, "a\n  b: int:1\n  c: int:2\n", {}},
        {"empty quotes", "a.b=\"\"", false, "a\n  b\n", {"1 Error: syntax error"}},
        {"carriage returns removed", "a.b=1\r\na.c=2\r\n", true, "a\n  b: int:1\n  c: int:2\n", {}},
        {"plain values",
         "a.i=0x10\na.f=0.3\na.c=#010203\na.e=",
         true,
         "a\n  i: int:16\n  f: float:0.3\n  c: colour:#030201\n  e\n",
         {}},
        {"stops at first error",
         "a.b=1\na.c=2 3\na.d=4",
         false,
         "a\n  b: int:1\n  c: int:2\n",
         {"2 Error: syntax error"}},
    };
    for (const ParseCase& c : cases) {
        // Parsing into a new set keeps the keys of one row out of the dump of the next.
        StylePropertySet set;
        const test::StyleParse result = ParseStyleText(set, c.text);
        EXPECT_EQ(result.accepted, c.accepted) << c.name;
        EXPECT_EQ(DumpStyleSet(set), c.dump) << c.name;
        EXPECT_EQ(result.reports, c.reports) << c.name;
    }
    StylePropertySet set;
    // The length of 12 includes the zero byte and x.y=- after it. That tail would be a syntax
    // error if it were read, so acceptance shows that parsing ended at the zero.
    EXPECT_TRUE(ParseStyleText(set, std::string("a.b=1\n\0x.y=-", 12)).accepted);
    EXPECT_EQ(DumpStyleSet(set), "a\n  b: int:1\n");
}

// A parse into a set already in use drops the old tree instead of merging with it, so a reload
// cannot keep keys that the new text no longer has.
TEST(StyleConfigParse, ReparseStartsEmpty) {
    StylePropertySet set;
    ASSERT_TRUE(ParseStyleText(set, "a.b=1\nc.d=2").accepted);
    ASSERT_TRUE(ParseStyleText(set, "e.f=bold").accepted);
    EXPECT_EQ(DumpStyleSet(set), "e\n  f: bold\n");
}

TEST(StyleConfigParse, ErrorsBecomeAnnotationsInTheEditor) {
    FakeEditorControl editor;
    StylePropertySet set;
    // Bound to an editor and without a callback, the source puts its text into the control,
    // carriage returns removed, and messages go there as well.
    SciConfigSource source(&editor);
    ASSERT_TRUE(source.LoadFromResource("a.b=1\r\nstyle.x.3=$(c.none)\r\na.c=-"));
    EXPECT_FALSE(ParseStyleSource(set, source, &editor));
    std::string text;
    ASSERT_TRUE(editor.GetTextString(text));
    EXPECT_EQ(text, "a.b=1\nstyle.x.3=$(c.none)\na.c=-");
    // Loading and annotating must not count as an edit by the user, nor move the caret from the
    // start.
    EXPECT_FALSE(editor.IsModified());
    EXPECT_EQ(editor.GetCurrentPosition(), 0);
    EXPECT_EQ(editor.Annotation(0), ""); // the fake shows "<style>:<text>"
    EXPECT_EQ(editor.Annotation(1), "31:2 Error: Unresolved reference");
    EXPECT_EQ(editor.Annotation(2), "31:3 Error: syntax error");
}

} // namespace
} // namespace qor
