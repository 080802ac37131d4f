// iccomkyv stand-in: the C compiler as the build calls it, "iccomkyv -g @-_Compile_". The
// argument file holds "-l<source>", the preprocessed input and the assembler output (the last
// two words). It writes the output and a ".so" file beside it. A file "<source base>.standin.s"
// beside the source is copied out as the output instead of compiling, so a test can hand the
// build any compiler text it wants.
//
// The compiling is deliberately simple, enough to give the shape of the real compiler's text
// that the optimiser and the assembler read: per function definition a ".dbfunc" line, the
// "_name" label and the function start ".dbline -1", for each body line ".dbline N" and the C
// line as a comment, the first local as "; name -> BP-1", loads and stores of locals and
// parameters as LXS/STXS, calls as XPUSH/XPUSHI and "XCALL _f" (result in R1), string literals
// as labelled DB runs, and at the function's end the block and function ends (".dbline -2",
// ".dbline 0") and XRET; PUBLIC for every function defined and EXTRN for every function called
// but not defined.
#include "StandinTool.h"

#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace {

bool IsIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string Trim(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return {};
    const size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

bool IsNumber(const std::string& text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool IsTypeWord(const std::string& word) {
    static const std::set<std::string> Types{"int", "char", "short", "long", "unsigned", "signed", "const", "static"};
    return Types.count(word) != 0;
}

// The text without a "//" comment (one outside a string).
std::string WithoutComment(const std::string& line) {
    bool inString = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"' && (i == 0 || line[i - 1] != '\\'))
            inString = !inString;
        if (!inString && line.compare(i, 2, "//") == 0)
            return line.substr(0, i);
    }
    return line;
}

// Splits call arguments at top-level commas.
std::vector<std::string> SplitArguments(const std::string& text) {
    std::vector<std::string> pieces;
    std::string piece;
    int nesting = 0;
    bool inString = false;
    for (char c : text) {
        if (c == '"')
            inString = !inString;
        if (!inString && c == '(')
            ++nesting;
        if (!inString && c == ')')
            --nesting;
        if (!inString && nesting == 0 && c == ',') {
            pieces.push_back(Trim(piece));
            piece.clear();
            continue;
        }
        piece += c;
    }
    if (!Trim(piece).empty())
        pieces.push_back(Trim(piece));
    return pieces;
}

struct Function {
    std::string name;
    bool returnsValue = false;
    bool isStatic = false;
    std::vector<std::string> parameters;
    std::string local;
};

class Compiler {
public:
    explicit Compiler(std::string sourcePath) : sourcePath_(std::move(sourcePath)) {}

    standin::Faults faults;

    void Line(const std::string& rawLine) {
        if (IsLineMarker(rawLine))
            return;
        const int number = line_++;
        if (standin::CollectMarker(rawLine, "iccomkyv", sourcePath_, faults))
            return;
        const std::string line = Trim(WithoutComment(WithoutBlockComments(rawLine)));
        if (line.empty() || line[0] == '#')
            return;
        if (depth_ == 0) {
            TopLevel(line, number);
        } else {
            Body(line, number);
        }
    }

    std::string Text() const {
        std::string text;
        for (const std::string& name : defined_)
            if (!staticNames_.count(name))
                text += "\tPUBLIC\t_" + name + "\n";
        for (const std::string& name : called_)
            if (!defined_.count(name))
                text += "\tEXTRN\t_" + name + "\n";
        text += "\t.area\ttext\n" + code_;
        if (!data_.empty())
            text += "\t.area\tconst\n" + data_;
        return text;
    }

private:
    // The line without the parts inside /* */ comments, which may span lines.
    std::string WithoutBlockComments(const std::string& line) {
        std::string kept;
        for (size_t i = 0; i < line.size(); ++i) {
            if (inBlockComment_) {
                if (line.compare(i, 2, "*/") == 0) {
                    inBlockComment_ = false;
                    ++i;
                }
            } else if (line.compare(i, 2, "/*") == 0) {
                inBlockComment_ = true;
                ++i;
            } else {
                kept += line[i];
            }
        }
        return kept;
    }

    // '# LINE "FILE"' from the preprocessor: the next line is LINE of FILE.
    bool IsLineMarker(const std::string& line) {
        if (line.size() < 3 || line[0] != '#' || line[1] != ' ' || !std::isdigit(static_cast<unsigned char>(line[2])))
            return false;
        line_ = std::atoi(line.c_str() + 2);
        const size_t quote = line.find('"');
        if (quote != std::string::npos)
            file_ = line.substr(quote + 1, line.find('"', quote + 1) - quote - 1);
        return true;
    }

    void TopLevel(const std::string& line, int number) {
        pending_ += (pending_.empty() ? "" : " ") + line;
        const size_t brace = pending_.find('{');
        if (brace == std::string::npos) {
            if (pending_.find(';') != std::string::npos)
                pending_.clear(); // a declaration
            return;
        }
        const std::string signature = Trim(pending_.substr(0, brace));
        pending_.clear();
        const size_t open = signature.find('(');
        const size_t close = signature.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) {
            standin::AddError(faults, sourcePath_, number, "function definition expected");
            depth_ = 1;
            return;
        }
        size_t nameEnd = open;
        while (nameEnd > 0 && signature[nameEnd - 1] == ' ')
            --nameEnd;
        size_t nameBegin = nameEnd;
        while (nameBegin > 0 && IsIdentifierChar(signature[nameBegin - 1]))
            --nameBegin;
        Function function;
        function.name = signature.substr(nameBegin, nameEnd - nameBegin);
        const std::string type = " " + signature.substr(0, nameBegin) + " ";
        function.returnsValue = type.find(" void ") == std::string::npos || type.find('*') != std::string::npos;
        function.isStatic = type.find(" static ") != std::string::npos;
        for (const std::string& parameter : SplitArguments(signature.substr(open + 1, close - open - 1))) {
            if (parameter == "void")
                continue;
            size_t end = parameter.size();
            size_t begin = end;
            while (begin > 0 && IsIdentifierChar(parameter[begin - 1]))
                --begin;
            function.parameters.push_back(parameter.substr(begin, end - begin));
        }
        function_ = function;
        defined_.insert(function.name);
        if (function.isStatic)
            staticNames_.insert(function.name);
        code_ += "\t.dbfile\t" + file_ + "\n";
        code_ +=
            "\t.dbfunc e " + function.name + " _" + function.name + " f" + (function.returnsValue ? "I" : "V") + "\n";
        code_ += "_" + function.name + "\n";
        // The function's start and end records give the debug file the function's extent; without
        // them the debugger knows nothing of a function beyond its first word.
        code_ += "\t.dbline\t-1\n";
        depth_ = 1;
        const std::string rest = Trim(line.substr(line.find('{') + 1));
        if (!rest.empty())
            Body(rest, number);
    }

    void Body(const std::string& line, int number) {
        for (char c : line) {
            if (c == '{')
                ++depth_;
            if (c == '}')
                --depth_;
        }
        code_ += "\t.dbline\t" + std::to_string(number) + "\n";
        code_ += "; " + line + "\n";
        if (depth_ <= 0) {
            depth_ = 0;
            code_ += "\t.dbline\t-2\n\t.dbline\t0\n\tXRET\n\t.dbend\n";
            return;
        }
        std::string statement = Trim(line.substr(0, line.find(';')));
        if (statement.empty() || statement[0] == '{' || statement[0] == '}')
            return;
        size_t wordEnd = 0;
        while (wordEnd < statement.size() && IsIdentifierChar(statement[wordEnd]))
            ++wordEnd;
        const std::string firstWord = statement.substr(0, wordEnd);
        if (IsTypeWord(firstWord)) {
            size_t at = wordEnd;
            while (true) { // the type words and the name
                at = statement.find_first_not_of(" \t*", at);
                size_t end = at;
                while (end < statement.size() && IsIdentifierChar(statement[end]))
                    ++end;
                const std::string word = statement.substr(at, end - at);
                at = end;
                if (!IsTypeWord(word)) {
                    if (function_.local.empty() && !word.empty()) {
                        function_.local = word;
                        code_ += "; " + word + " -> BP-1\n";
                    }
                    statement = statement.substr(at - word.size());
                    break;
                }
            }
            if (statement.find('=') == std::string::npos)
                return;
        }
        if (firstWord == "return") {
            Load(Trim(statement.substr(6)), "R1");
            return;
        }
        const size_t equals = statement.find('=');
        if (equals != std::string::npos && statement.compare(equals, 2, "==") != 0) {
            const std::string target = Trim(statement.substr(0, equals));
            const std::string value = Load(Trim(statement.substr(equals + 1)), "R1");
            const std::string slot = Slot(target);
            if (!slot.empty() && !value.empty())
                code_ += "\tSTXS\t" + value + "," + slot + "\n";
            return;
        }
        Load(statement, "R1");
    }

    // The frame place of a local or parameter; empty for any other name.
    std::string Slot(const std::string& name) const {
        if (!name.empty() && name == function_.local)
            return "BP-1";
        for (size_t i = 0; i < function_.parameters.size(); ++i)
            if (function_.parameters[i] == name)
                return "BP+" + std::to_string(i + 2);
        return {};
    }

    std::string StringLabel(const std::string& literal) {
        const std::string label = "L" + std::to_string(++labels_);
        std::vector<int> bytes;
        for (size_t i = 1; i + 1 < literal.size(); ++i) {
            char c = literal[i];
            if (c == '\\' && i + 2 < literal.size()) {
                c = literal[++i];
                if (c == 'n')
                    c = '\n';
                else if (c == 't')
                    c = '\t';
                else if (c == 'r')
                    c = '\r';
                else if (c == '0')
                    c = '\0';
            }
            bytes.push_back(static_cast<unsigned char>(c));
        }
        bytes.push_back(0);
        for (size_t i = 0; i < bytes.size(); i += 8) {
            data_ += i == 0 ? label : std::string();
            data_ += "\tDB\t";
            for (size_t j = i; j < bytes.size() && j < i + 8; ++j)
                data_ += (j > i ? "," : "") + std::to_string(bytes[j]);
            data_ += "\n";
        }
        return label;
    }

    // Code that leaves the value of a simple expression in a register: a number, a string, a
    // local or parameter in the one asked for, the result of a call (with such arguments) in R1.
    // Anything else gives no code. Returns the register, empty without code.
    std::string Load(const std::string& expression, const std::string& reg) {
        if (expression.empty())
            return {};
        if (IsNumber(expression)) {
            code_ += "\tLI\t" + reg + "," + expression + "\n";
            return reg;
        }
        if (expression.front() == '"' && expression.back() == '"' && expression.size() >= 2) {
            code_ += "\tLI\t" + reg + "," + StringLabel(expression) + "\n";
            return reg;
        }
        const std::string slot = Slot(expression);
        if (!slot.empty()) {
            code_ += "\tLXS\t" + reg + "," + slot + "\n";
            return reg;
        }
        const size_t open = expression.find('(');
        if (open == std::string::npos || expression.back() != ')')
            return {};
        const std::string callee = Trim(expression.substr(0, open));
        for (char c : callee)
            if (!IsIdentifierChar(c))
                return {};
        const std::vector<std::string> arguments =
            SplitArguments(expression.substr(open + 1, expression.size() - open - 2));
        for (size_t i = arguments.size(); i-- > 0;) {
            if (IsNumber(arguments[i])) {
                code_ += "\tXPUSHI\t" + arguments[i] + "\n";
            } else {
                const std::string pushed = Load(arguments[i], "R2");
                if (!pushed.empty())
                    code_ += "\tXPUSH\t" + pushed + "\n";
            }
        }
        code_ += "\tXCALL\t_" + callee + "\n";
        called_.insert(callee);
        return "R1";
    }

    std::string sourcePath_;
    std::string file_;
    int line_ = 1;
    int depth_ = 0;
    int labels_ = 0;
    bool inBlockComment_ = false;
    std::string pending_;
    Function function_;
    std::set<std::string> defined_, staticNames_, called_;
    std::string code_, data_;
};

std::string WithoutExtension(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

} // namespace

int main(int argc, char** argv) {
    standin::Invocation invocation;
    if (!standin::ReadInvocation("iccomkyv", argc, argv, invocation))
        return 2;
    standin::LogCall(invocation);

    std::string source;
    std::vector<std::string> names;
    for (const std::string& word : invocation.arguments) {
        if (word.rfind("-l", 0) == 0)
            source = word.substr(2);
        else if (word.empty() || word[0] != '-')
            names.push_back(word);
    }
    Compiler compiler(source);
    if (names.size() < 2 || source.empty()) {
        standin::AddError(compiler.faults, invocation.argumentFile, 1,
                          "expected -l<source>, the input and the output name");
        return standin::Finish(compiler.faults);
    }
    const std::string& input = names[names.size() - 2];
    const std::string& output = names.back();
    std::string text;
    if (!standin::ReadFile(input, text)) {
        standin::AddError(compiler.faults, input, 1, "cannot open preprocessed file");
        return standin::Finish(compiler.faults);
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        compiler.Line(line);
        start = end + 1;
    }
    std::string assembler;
    if (!standin::ReadFile(WithoutExtension(source) + ".standin.s", assembler))
        assembler = compiler.Text();
    if (compiler.faults.errors == 0 && !compiler.faults.noOutput) {
        if (!standin::WriteFile(output, assembler) ||
            !standin::WriteFile(WithoutExtension(output) + ".so", "standin\n"))
            standin::AddError(compiler.faults, output, 1, "cannot write the output files");
    }
    return standin::Finish(compiler.faults);
}
