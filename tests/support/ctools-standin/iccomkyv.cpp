// iccomkyv stand-in: the C compiler as the build calls it, "iccomkyv -g @-_Compile_". The
// argument file holds "-l<source>", the preprocessed input and the assembler output (the last
// two words). It writes the output and a ".so" file beside it. A file "<source base>.standin.s"
// beside the source is copied out as the output instead of compiling, so a test can hand the
// build any compiler text it wants.
//
// The compiling is deliberately simple, enough to give the shape of the real compiler's text
// that the optimiser, the assembler and the debugger read: per function definition a ".dbfunc"
// line, the "_name" label and the function start ".dbline -1", a ".dbsym l" record for each
// parameter (BP+2 on) and local (BP-1 down), the frame reserved by SXSP, for each body line
// ".dbline N" and the C line as a comment, loads and stores of frame words as LXS/STXS and of
// data words through R3 from DP0, calls as XPUSH/XPUSHI and "XCALL _f" (result in R1), string
// literals as labelled DB runs, and at the function's end the block and function ends
// (".dbline -2", ".dbline 0") and XRET. Globals (scalars, arrays, structures) are reserved in
// ".area bss" with ".dbsym e" (or "s" when static) records; structures get ".dbstruct" records.
// Elements take constant indexes only. TRACE("format", value) is the trace header's value
// statement: the value in R2 and a long call of the trace library's C entry. PUBLIC for every
// function and global defined, EXTRN for every function called or global declared extern but not
// defined.
#include "StandinTool.h"
#include "StandinTypes.h"

#include <cctype>
#include <optional>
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
    static const std::set<std::string> Types{"int",    "char",  "short",  "long",  "unsigned",
                                             "signed", "const", "static", "struct"};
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

// The first '=' outside a string literal (a format text may hold one), or npos.
size_t AssignmentAt(const std::string& statement) {
    bool inString = false;
    for (size_t i = 0; i < statement.size(); ++i) {
        if (statement[i] == '"' && (i == 0 || statement[i - 1] != '\\'))
            inString = !inString;
        else if (!inString && statement[i] == '=')
            return i;
    }
    return std::string::npos;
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

// A named object of the frame (BP-relative) or of the data area (a "_name" symbol).
struct Variable {
    std::string name;
    standin::CType type;
    bool inFrame = false;
    int offset = 0; // frame offset in words
};

struct Function {
    std::string name;
    bool returnsValue = false;
    bool isStatic = false;
    std::vector<Variable> variables; // parameters, then locals
    int frameWords = 0;
    size_t frameAt = 0; // where the frame's reservation goes in the code
};

// Where an expression's word lies: "BP-3" in the frame, or "_g+2" in the data area.
struct Place {
    bool inFrame = false;
    std::string address;
};

std::string FrameOffset(int offset) {
    return offset < 0 ? "BP" + std::to_string(offset) : "BP+" + std::to_string(offset);
}

std::string Plus(const std::string& symbol, int offset) {
    return offset == 0 ? symbol : symbol + "+" + std::to_string(offset);
}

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
        if (usesTrace_)
            text += "\tEXTRN\t" + std::string(TraceEntry) + "\n";
        // Each area with its class, as the assembler's own SEGMENT statements name them: an area
        // of the same name from an assembler module (the trace library's FIFO in bss) must agree.
        text += "\t.area\ttext(ROM,REL,CON)\n" + typeRecords_ + code_;
        if (!data_.empty())
            text += "\t.area\tconst(ROM,REL,CON)\n" + data_;
        if (!bss_.empty())
            text += "\t.area\tbss(RAM,REL,CON)\n" + bss_;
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
        const size_t open = pending_.find('(');
        if (brace == std::string::npos || (open == std::string::npos && pending_.compare(0, 7, "struct ") == 0)) {
            if (brace != std::string::npos) {
                // A structure definition ends with the semicolon behind its closing brace.
                const size_t close = pending_.rfind('}');
                if (close == std::string::npos || pending_.find(';', close) == std::string::npos)
                    return;
                std::string problem;
                if (!types_.DefineStruct(pending_.substr(0, pending_.find(';', close)), problem))
                    standin::AddError(faults, sourcePath_, number, problem);
                else
                    StructRecords(types_.Structs().back());
                pending_.clear();
                return;
            }
            if (pending_.find(';') != std::string::npos) {
                if (open == std::string::npos)
                    Global(Trim(pending_.substr(0, pending_.find(';'))), number);
                pending_.clear(); // a function's declaration needs no code
            }
            return;
        }
        Definition(line, number, brace);
    }

    // The structure's layout for the debugger, ahead of the code that uses it.
    void StructRecords(const standin::CStruct& structure) {
        typeRecords_ += "\t.dbstruct 0 " + std::to_string(structure.words) + " " + structure.tag + "\n";
        for (const standin::CMember& member : structure.members)
            typeRecords_ +=
                "\t.dbfield " + std::to_string(member.offset) + " " + member.name + " " + member.type.code + "\n";
        typeRecords_ += "\t.dbend\n";
    }

    void Global(const std::string& text, int number) {
        standin::CDeclaration declaration;
        if (!types_.Declaration(text, declaration) || declaration.hasInitialiser) {
            standin::AddError(faults, sourcePath_, number,
                              "declaration the stand-in does not compile (initialised or of an unknown type)");
            return;
        }
        globals_.push_back(Variable{declaration.name, declaration.type, false, 0});
        if (declaration.isExtern) {
            called_.insert(declaration.name);
            return;
        }
        const bool isStatic = (" " + text + " ").find(" static ") != std::string::npos;
        defined_.insert(declaration.name);
        if (isStatic)
            staticNames_.insert(declaration.name);
        bss_ += "_" + declaration.name + "\tDS\t" + std::to_string(declaration.type.words) + "\n";
        bss_ += std::string("\t.dbsym ") + (isStatic ? "s " : "e ") + declaration.name + " _" + declaration.name + " " +
                declaration.type.code + "\n";
    }

    void Definition(const std::string& line, int number, size_t brace) {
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
        // The caller pushed the arguments last to first behind the return address and the link.
        int offset = 2;
        for (const std::string& parameter : SplitArguments(signature.substr(open + 1, close - open - 1))) {
            if (parameter == "void")
                continue;
            standin::CDeclaration declaration;
            if (!types_.Declaration(parameter, declaration)) {
                standin::AddError(faults, sourcePath_, number, "parameter the stand-in does not compile");
                continue;
            }
            function.variables.push_back(Variable{declaration.name, declaration.type, true, offset});
            code_ +=
                "\t.dbsym l " + declaration.name + " " + std::to_string(offset) + " " + declaration.type.code + "\n";
            offset += declaration.type.words;
        }
        function.frameAt = code_.size();
        function_ = function;
        depth_ = 1;
        const std::string rest = Trim(line.substr(line.find('{') + 1));
        if (!rest.empty())
            Body(rest, number);
    }

    // Locals lie from BP-1 downwards, each object whole at its lowest address.
    void Local(const standin::CDeclaration& declaration) {
        function_.frameWords += declaration.type.words;
        const int offset = -function_.frameWords;
        function_.variables.push_back(Variable{declaration.name, declaration.type, true, offset});
        code_ += "; " + declaration.name + " -> " + FrameOffset(offset) + "\n";
        code_ += "\t.dbsym l " + declaration.name + " " + std::to_string(offset) + " " + declaration.type.code + "\n";
    }

    void EndFunction() {
        code_ += "\t.dbline\t-2\n\t.dbline\t0\n\tXRET\n\t.dbend\n";
        if (function_.frameWords > 0)
            code_.insert(function_.frameAt, "\tSXSP\t" + std::to_string(function_.frameWords) + "\n");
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
            EndFunction();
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
            const size_t equals = statement.find('=');
            standin::CDeclaration declaration;
            if (!types_.Declaration(statement.substr(0, equals), declaration)) {
                standin::AddError(faults, sourcePath_, number, "declaration the stand-in does not compile");
                return;
            }
            Local(declaration);
            if (equals == std::string::npos)
                return;
            statement = declaration.name + " " + statement.substr(equals);
        }
        if (firstWord == "return") {
            Load(Trim(statement.substr(6)), "R1");
            return;
        }
        const size_t equals = AssignmentAt(statement);
        if (equals != std::string::npos && statement.compare(equals, 2, "==") != 0) {
            const std::string value = Load(Trim(statement.substr(equals + 1)), "R1");
            const std::optional<Place> place = PlaceOf(Trim(statement.substr(0, equals)));
            if (place && !value.empty())
                Store(*place, value);
            return;
        }
        Load(statement, "R1");
    }

    const Variable* Find(const std::string& name) const {
        for (const Variable& variable : function_.variables)
            if (variable.name == name)
                return &variable;
        for (const Variable& variable : globals_)
            if (variable.name == name)
                return &variable;
        return nullptr;
    }

    // The place of a variable, an element "name[N]" with a constant index or a member
    // "name.member" (also of an element); nothing for any other expression.
    std::optional<Place> PlaceOf(const std::string& expression) const {
        size_t end = 0;
        while (end < expression.size() && IsIdentifierChar(expression[end]))
            ++end;
        const Variable* variable = Find(expression.substr(0, end));
        if (variable == nullptr)
            return std::nullopt;
        standin::CType type = variable->type;
        int offset = 0;
        std::string rest = Trim(expression.substr(end));
        if (!rest.empty() && rest[0] == '[') {
            const size_t close = rest.find(']');
            const std::string index = close == std::string::npos ? std::string() : Trim(rest.substr(1, close - 1));
            if (type.count == 0 || !IsNumber(index))
                return std::nullopt;
            offset += std::atoi(index.c_str()) * type.elementWords;
            const std::string tag = type.structTag;
            type = standin::CType{};
            type.structTag = tag;
            rest = Trim(rest.substr(close + 1));
        }
        if (!rest.empty() && rest[0] == '.') {
            const standin::CStruct* structure = types_.Struct(type.structTag);
            const std::string name = Trim(rest.substr(1));
            if (structure == nullptr)
                return std::nullopt;
            const standin::CMember* found = nullptr;
            for (const standin::CMember& member : structure->members)
                if (member.name == name)
                    found = &member;
            if (found == nullptr)
                return std::nullopt;
            offset += found->offset;
            rest.clear();
        }
        if (!rest.empty())
            return std::nullopt;
        if (variable->inFrame)
            return Place{true, FrameOffset(variable->offset + offset)};
        return Place{false, Plus("_" + variable->name, offset)};
    }

    // Data-area words are reached through R3 as an offset from the data page (DP0).
    void LoadFrom(const Place& place, const std::string& reg) {
        if (place.inFrame) {
            code_ += "\tLXS\t" + reg + "," + place.address + "\n";
            return;
        }
        code_ += "\tLI\tR3," + place.address + "\n\tLX\t" + reg + ",DP0+R3\n";
    }

    void Store(const Place& place, const std::string& reg) {
        if (place.inFrame) {
            code_ += "\tSTXS\t" + reg + "," + place.address + "\n";
            return;
        }
        code_ += "\tLI\tR3," + place.address + "\n\tSTX\t" + reg + ",DP0+R3\n";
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
    // variable, element or member in the one asked for, the result of a call (with such
    // arguments) in R1. Anything else gives no code. Returns the register, empty without code.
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
        if (const std::optional<Place> place = PlaceOf(expression)) {
            LoadFrom(*place, reg);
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
        if (callee == "TRACE")
            return TraceCall(arguments);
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

    // TRACE(format, value) as the trace header's macro compiles: the value in R2 and a long call
    // of the trace library's C entry, which the optimiser gives its statement number word and
    // the assembler its record. No value comes back.
    std::string TraceCall(const std::vector<std::string>& arguments) {
        if (arguments.size() != 2 || arguments[0].size() < 2 || arguments[0].front() != '"' ||
            arguments[0].back() != '"') {
            standin::AddError(faults, sourcePath_, line_ - 1, "TRACE takes a format string and a value");
            return {};
        }
        if (Load(arguments[1], "R2").empty()) {
            standin::AddError(faults, sourcePath_, line_ - 1, "TRACE value the stand-in does not compile");
            return {};
        }
        code_ += "\tLCALL\t" + std::string(TraceEntry) + "\n";
        usesTrace_ = true;
        return {};
    }

    static constexpr const char* TraceEntry = "___trace_entryC$R7R2$R1R3";

    std::string sourcePath_;
    std::string file_;
    int line_ = 1;
    int depth_ = 0;
    int labels_ = 0;
    bool inBlockComment_ = false;
    bool usesTrace_ = false;
    std::string pending_;
    Function function_;
    standin::CTypes types_;
    std::vector<Variable> globals_;
    std::set<std::string> defined_, staticNames_, called_;
    std::string typeRecords_; // structure layouts
    std::string code_, data_, bss_;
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
