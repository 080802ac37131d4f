// Properties of macro values: %name.size, %name.left(3), %list.insert(0,x) and the rest. A
// failing property never stops a line: it leaves a macro-debug note and the stated result
// (often the empty text) in place of the reference.
#include "asm/macro/MacroEngine.h"

#include "asm/base/AsmTextHelpers.h"
#include "common/Numbers.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

namespace qor {
namespace {

// The characters of a quoted string between its quotes; other texts unchanged.
std::string WithoutQuotes(const std::string& text, bool quoted) {
    // The size test keeps a text too short to hold two quotes from being cut.
    return quoted && text.size() >= 2 ? text.substr(1, text.size() - 2) : text;
}

} // namespace

// Plain names are tried first, then the call form with a parameter. Names match without regard to
// case, and an empty property returns the value itself.
std::string MacroEngine::ApplyProperty(const std::string& value, const std::string& property, int32_t lineNumber,
                                       PreprocessScope& scope) {
    if (property.empty())
        return value;
    if (StrEqualNoCase(property, "value")) {
        int32_t number = 0;
        if (dialect_.Evaluate(Here(), value, number))
            return IntToString(number);
        Note(value + " does not resolve to value");
        return value;
    }
    if (StrEqualNoCase(property, "size")) {
        // The decoded text still carries its two quotes, which do not count: 'abc' decodes to five
        // characters and has size 3.
        const int32_t quoted = IsQuotedString(value) ? 1 : 0;
        return IntToString(static_cast<int32_t>(dialect_.Decode(value, false).size()) - 2 * quoted);
    }
    if (StrEqualNoCase(property, "ucase") || StrEqualNoCase(property, "lcase")) {
        // Case is changed on the decoded characters, and the result is lexed again so that later
        // steps get the same form as other values.
        std::string text = dialect_.Decode(value, false);
        const bool upper = StrEqualNoCase(property, "ucase");
        for (char& c : text)
            c = upper ? AsciiToUpper(c) : AsciiToLower(c);
        return dialect_.Lex(text);
    }
    if (StrEqualNoCase(property, "string")) {
        // Quotes are normalized before the test, so a value that is already quoted is returned
        // without a second pair around it.
        const std::string normal = NormalizeQuotes(value);
        if (IsQuotedString(normal))
            return normal;
        return dialect_.Lex("'" + normal + "'");
    }
    if (StrEqualNoCase(property, "extract")) {
        const std::string normal = NormalizeQuotes(value);
        if (!IsQuotedString(normal)) {
            Note(value + " is not a quoted string");
            return std::string();
        }
        std::string text = dialect_.Decode(normal, true);
        // Line breaks are dropped here, joining the lines into one text; Expand instead uses them
        // to split its text into lines.
        std::erase(text, '\n');
        return WithoutQuotes(text, true);
    }
    if (StrEqualNoCase(property, "expand"))
        return Expand(value, lineNumber, scope);
    if (StrEqualNoCase(property, "count"))
        return CountListElements(value);

    const size_t open = property.find(CallOpen);
    if (open == std::string::npos) {
        // %x.5 with %x = 3 is the number 3.5.
        if (!dialect_.IsNumberLiteral(property))
            Note(property + ": unknown property");
        return value + "." + property;
    }
    // What follows the first CallOpen must end with CallClose, otherwise the result is empty.
    // Later CallOpen characters belong to nested calls inside the parameter.
    std::string parameter = property.substr(open + 1);
    if (parameter.empty() || parameter.back() != CallClose)
        return std::string();
    parameter.pop_back();
    // The parameter was collected unresolved, so its own references are replaced now, before the
    // property evaluates or splits it.
    SubstituteText(parameter, lineNumber, scope);
    return ApplyCallProperty(value, property.substr(0, open), parameter);
}

// Runs the content of a quoted string as macro lines in the caller's scope and returns what the
// run yields. A value that is not a quoted string gives a note and the empty text.
std::string MacroEngine::Expand(const std::string& value, int32_t lineNumber, PreprocessScope& scope) {
    const std::string normal = NormalizeQuotes(value);
    if (!IsQuotedString(normal)) {
        Note(value + " is not a quoted string");
        return std::string();
    }
    const std::string text = WithoutQuotes(dialect_.Decode(normal, true), true);
    std::vector<MacroRunLine> lines;
    size_t begin = 0;
    // The last piece is added even when empty: a text without a line break gives one line, and one
    // ending in a line break gives an extra empty line.
    for (;;) {
        const size_t newline = text.find('\n', begin);
        lines.push_back(MacroRunLine{text.substr(begin, newline == std::string::npos ? newline : newline - begin), 0});
        if (newline == std::string::npos)
            break;
        begin = newline + 1;
    }
    // A refused expansion must return before nesting_ is raised, because the matching decrement
    // comes only after the run.
    if (!EnterExpansion(-1, lines))
        return std::string();
    ++nesting_;
    std::string result = dialect_.RunLines(lines, lineNumber + 1, std::string(), std::string(), &scope, false);
    --nesting_;
    // PreprocessNil marks a run without a result and must not end up in the text of the line.
    return result == PreprocessNil ? std::string() : result;
}

std::string MacroEngine::ApplyCallProperty(const std::string& value, const std::string& name,
                                           const std::string& parameter) {
    const bool quoted = IsQuotedString(value);
    // Number of quote characters at each end. Positions in parameters count content only, so q is
    // added to reach an offset in the decoded text, and 2 * q is taken off its length.
    const int64_t q = quoted ? 1 : 0;
    const auto evaluate = [this](const std::string& text, int64_t& out) {
        int32_t number = 0;
        if (!dialect_.Evaluate(Here(), text, number))
            return false;
        out = number;
        return true;
    };

    if (StrEqualNoCase(name, "left") || StrEqualNoCase(name, "right")) {
        const bool left = StrEqualNoCase(name, "left");
        const std::string dot = left ? ".left" : ".right";
        int64_t n = 0;
        if (!evaluate(parameter, n)) {
            Note(parameter + ": " + dot + " - parameter doesn't resolve to value");
            return std::string();
        }
        const std::string text = dialect_.Decode(value, false);
        const int64_t length = static_cast<int64_t>(text.size());
        // Checked while still signed, since a negative n would become a huge size_t below. n must
        // stay below the content length.
        if (n < 0 || n >= length - 2 * q) {
            Note(parameter + (left ? " " : ": ") + dot + " - out of range parameter");
            return std::string();
        }
        // The count takes in the quote at the end being cut from, and the other quote is added
        // back. For 'abcd' and n = 2, three characters are taken: left gives 'ab' and right gives
        // 'cd'.
        const size_t count = static_cast<size_t>(q + n);
        if (left)
            return dialect_.Lex(text.substr(0, count) + (quoted ? "'" : ""));
        return dialect_.Lex((quoted ? "'" : "") + text.substr(text.size() - count));
    }
    if (StrEqualNoCase(name, "mid")) {
        std::string second;
        const size_t comma = parameter.find(',');
        // Without a comma, find returns npos and substr takes the whole parameter.
        const std::string first = parameter.substr(0, comma);
        if (comma != std::string::npos)
            second = parameter.substr(comma + 1);
        int64_t a = 0;
        if (!evaluate(first, a)) {
            Note(parameter + ": .mid - 1st parameter doesn't resolve to value");
            return std::string();
        }
        const std::string text = dialect_.Decode(value, false);
        const int64_t length = static_cast<int64_t>(text.size()) - 2 * q;
        if (comma == std::string::npos) {
            if (a < 0 || a >= length) {
                Note(parameter + ": .mid - 1st parameter out of range");
                return std::string();
            }
            // The rest of the text already ends with the closing quote, so only the opening one is
            // added: 'abcd' from 1 gives 'bcd'.
            return dialect_.Lex((quoted ? "'" : "") + text.substr(static_cast<size_t>(q + a)));
        }
        int64_t b = 0;
        if (!evaluate(second, b)) {
            Note(parameter + ": .mid - 2nd parameter doesn't resolve to value");
            return std::string();
        }
        // The sum is taken in 64 bits, so two large 32-bit values cannot wrap around and pass. For
        // 'abcd', mid(1,2) passes with 3 < 4 and gives 'bc'.
        if (a < 0 || b < 0 || a + b >= length) {
            Note(parameter + " , " + second + ":mid - selection outside string");
            return std::string();
        }
        const std::string quote = quoted ? "'" : "";
        return dialect_.Lex(quote + text.substr(static_cast<size_t>(q + a), static_cast<size_t>(b)) + quote);
    }
    if (StrEqualNoCase(name, "getat")) {
        int64_t n = 0;
        if (!evaluate(parameter, n)) {
            Note(parameter + ": .getat - parameter does not resolve to value");
            return std::string();
        }
        const std::string text = dialect_.Decode(value, false);
        if (n < 0 || n >= static_cast<int64_t>(text.size()) - 2 * q) {
            Note(parameter + ": .getat - parameter out of range");
            return std::string();
        }
        const std::string quote = quoted ? "'" : "";
        return dialect_.Lex(quote + text.substr(static_cast<size_t>(q + n), 1) + quote);
    }
    if (StrEqualNoCase(name, "find")) {
        // Both texts lose their quotes before the search, so the position counts from the first
        // content character: 'l' is found in 'hello' at 2. The comparison is case-sensitive, and
        // an empty pattern is found at 0.
        const std::string text = WithoutQuotes(quoted ? dialect_.Decode(value, false) : value, quoted);
        const bool quotedPattern = IsQuotedString(parameter);
        const std::string pattern =
            WithoutQuotes(quotedPattern ? dialect_.Decode(parameter, false) : parameter, quotedPattern);
        const size_t at = text.find(pattern);
        if (at == std::string::npos)
            return std::string(dialect_.NotFoundText());
        return IntToString(static_cast<int32_t>(at));
    }
    if (StrEqualNoCase(name, "get")) {
        // GetListElement overwrites its argument, so it works on a copy. An empty parameter
        // returns the whole value.
        std::string element = value;
        return GetListElement(element, parameter) ? element : std::string();
    }
    if (StrEqualNoCase(name, "add")) {
        // Without this case the comma added below would leave an empty first element, "(,x)". A
        // list as parameter becomes one nested element: adding (b,c) to "(a)" gives "(a,(b,c))".
        if (value == "()")
            return "(" + parameter + ")";
        if (value.size() < 2 || value.front() != '(' || value.back() != ')') {
            Note(value + " is not a list");
            return std::string();
        }
        return value.substr(0, value.size() - 1) + "," + parameter + ")";
    }
    if (StrEqualNoCase(name, "remove") || StrEqualNoCase(name, "replace")) {
        const bool remove = StrEqualNoCase(name, "remove");
        std::string index = parameter;
        std::string item;
        if (!remove) {
            // Only the first comma separates index and item, so the item may be a list with commas
            // of its own. Without a comma the item is empty.
            const size_t comma = parameter.find(',');
            if (comma == std::string::npos) {
                Note(".replace, missing parameter 2");
            } else {
                index = parameter.substr(0, comma);
                item = parameter.substr(comma + 1);
            }
        }
        int64_t i = 0;
        if (!evaluate(index, i)) {
            Note(index + " does not resolve to value");
            return std::string();
        }
        // A negative index would make the two parts overlap.
        if (i < 0)
            return std::string();
        // The element lies between separators a and b. Equal positions mean that both searches
        // stopped at the closing parenthesis, so the index is past the last element.
        const int32_t a = FindListPosition(value, index);
        const int32_t b = FindListPosition(value, IntToString(static_cast<int32_t>(i + 1)));
        if (a < 0 || b < 0 || a == b)
            return std::string();
        const size_t ua = static_cast<size_t>(a);
        const size_t ub = static_cast<size_t>(b);
        // The first element has no comma before it. Removing it must skip the comma behind it, so
        // "(a,b,c)" becomes "(b,c)"; removing element 1 keeps that comma and gives "(a,c)".
        const bool opening = value[ua] == '(';
        std::string result;
        if (remove)
            result = opening ? "(" : value.substr(0, ua);
        else
            result = opening ? "(" + item : value.substr(0, ua) + "," + item;
        if (value[ub] == ')')
            result += ")";
        else
            result += value.substr(remove && opening ? ub + 1 : ub);
        return result;
    }
    if (StrEqualNoCase(name, "insert")) {
        std::string index = parameter;
        std::string item;
        if (const size_t comma = parameter.find(','); comma != std::string::npos) {
            index = parameter.substr(0, comma);
            item = parameter.substr(comma + 1);
        }
        // Index 0 inserts at the front. An index past the last element finds the closing
        // parenthesis and appends: "(a,b)" with 2,x gives "(a,b,x)".
        const int32_t p = FindListPosition(value, index);
        if (p < 0)
            return std::string();
        const size_t up = static_cast<size_t>(p);
        if (value[up] == ')') {
            // An empty list takes the item without a comma. Index 0 stops at the opening
            // parenthesis instead, so "()" is tested again below.
            if (up > 0 && value[up - 1] == '(')
                return "(" + item + ")";
            return value.substr(0, up) + "," + item + ")";
        }
        if (value == "()" && p == 0)
            return "(" + item + ")";
        // The item goes behind the separator found and brings its own comma: "(a,b)" with 1,x is
        // cut after "(a," and gives "(a,x,b)".
        return value.substr(0, up + 1) + item + "," + value.substr(up + 1);
    }
    // An unknown name leaves the value unchanged and drops the call text.
    Note(name + ": Unknown property");
    return value;
}

} // namespace qor
