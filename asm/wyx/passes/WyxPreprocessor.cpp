// The Wyx preprocessor; see WyxPreprocessor.h. Conditional blocks are collected in
// WyxConditional.cpp.
#include "asm/wyx/passes/WyxPreprocessor.h"

#include "asm/base/BuildEnvironment.h"
#include "asm/wyx/front/WyxAssemblerLink.h"
#include "asm/wyx/front/WyxDiagnostics.h"
#include "asm/wyx/front/WyxLexer.h"
#include "asm/wyx/front/WyxLineArray.h"
#include "asm/wyx/front/WyxLineMarker.h"
#include "asm/wyx/front/WyxStatementFields.h"
#include "asm/wyx/front/WyxSymbolTable.h"
#include "asm/wyx/passes/WyxPassStatement.h"
#include "asm/wyx/passes/WyxPreprocessCall.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/SequentialFiles.h"

#include <algorithm>

namespace qor {
namespace {

// Counts every nested run alike, whether include, conditional block or macro body. The main source
// takes level 1, so a run started while 100 are active is refused.
constexpr int32_t MaxDepth = 100;

// True for text such as "  ;note". Text made of blanks alone gives false, since no semicolon is
// reached.
bool OnlyBlanksBeforeComment(const std::string& text) {
    for (const char c : text) {
        if (c == ';')
            return true;
        if (c != ' ' && c != '\t')
            return false;
    }
    return false;
}

} // namespace

// The macro language calls back into PreprocessMacroLines through the captured this, so the object
// must keep its address while macros_ is in use. The diagnostics capture binds to the reporter
// itself and not to parts, which need not outlive the constructor. What the other references name
// must outlive the preprocessor.
WyxPreprocessor::WyxPreprocessor(const WyxPreprocessorParts& parts)
    : link_(parts.link), lines_(parts.lines), symbols_(parts.symbols), diagnostics_(parts.diagnostics),
      environment_(parts.environment), readCache_(parts.readCache), sourceLines_(parts.sourceLines),
      defines_(parts.defines), macroDebugLevel_(parts.macroDebugLevel),
      macros_(parts.link,
              WyxMacroHost{parts.lines.lines, parts.lines.index, parts.lines.currentFile, parts.lines.sourceFile,
                           parts.includer, parts.symbols, parts.programName, parts.macroDebugLevel,
                           [&diagnostics = parts.diagnostics](const std::string& file) {
                               return diagnostics.RelativeToOutput(file);
                           },
                           [this](const std::vector<std::string>& lines, const std::string& passThrough,
                                  const std::string& arguments, PreprocessScope* scope, bool newScope) {
                               return PreprocessMacroLines(lines, passThrough, arguments, scope, newScope);
                           }}) {}

// Unlike Preprocess, which resets only the state of one layout, this also drops the macros and the
// $NOLIST IF setting.
void WyxPreprocessor::Clear() {
    macros_.Clear();
    noListConditionals_ = false;
    fileChanged_ = false;
    depth_ = 0;
    stopped_ = false;
    outputIndex_ = -1;
}

// The index is -1 while the line array is empty.
WyxSourceLocation WyxPreprocessor::LastWrittenLine() const {
    return {static_cast<int32_t>(lines_.lines.size()) - 1, lines_.currentFile};
}

// Lines are appended to the line array, which is not emptied here; macros and the $NOLIST IF
// setting also carry over from before.
void WyxPreprocessor::Preprocess(const std::string& fileName) {
    stopped_ = false;
    depth_ = 0;
    outputIndex_ = -1;
    fileChanged_ = false;
    PreprocessLines(sourceLines_, fileName, "", nullptr, "", true);
}

std::string WyxPreprocessor::PreprocessMacroLines(const std::vector<std::string>& lines, const std::string& passThrough,
                                                  const std::string& arguments, PreprocessScope* scope, bool newScope) {
    // The run whose scope the language names: the current one or one it was called from.
    WyxPreprocessCall* parent = currentCall_;
    // Follows the scopeParent chain outwards until a run holds exactly this scope object. With a
    // null scope the loop does not move, so the current run becomes the parent.
    while (parent && scope && &*parent->scope != scope)
        parent = parent->scopeParent;
    if (!parent)
        parent = currentCall_;
    // The empty file name tells the run to keep the markers the lines already have instead of
    // numbering them itself.
    return PreprocessLines(lines, "", passThrough, parent, arguments, newScope);
}

// An entry is split at its first equals sign: "A=1=2" gives A the value "1=2", "A" alone gives it
// "1", and "A=" gives it empty text. Names starting with % become macro variables of the run,
// others become symbols.
void WyxPreprocessor::DefinePredefinedSymbols(WyxPreprocessCall& call) {
    for (const std::string& entry : defines_) {
        const size_t equals = entry.find('=');
        const std::string name = entry.substr(0, equals);
        std::string value = equals == std::string::npos ? std::string("1") : entry.substr(equals + 1);
        LexLine(link_.state, value, false);
        if (!name.empty() && name.front() == '%')
            macros_.SetVariable(call, name, value);
        else
            symbols_.DefineFromExpression(LastWrittenLine(), name, value, false);
    }
}

// Compares the two sides as plain text, without evaluating them. "AB=AB" is true and "AB=AC" is
// false; with byte 0xC4 as the separator instead, both answers are reversed. Without either
// separator decided comes back false and the result means nothing. A missing quote is reported,
// but the comparison is still made.
bool WyxPreprocessor::TextCondition(const WyxSourceLocation& at, const std::string& condition, bool quotedTest,
                                    bool macroLine, const std::string& notValue, bool& decided) {
    decided = true;
    size_t split = condition.find('=');
    bool equal = true;
    if (split == std::string::npos) {
        split = condition.find(static_cast<char>(0xC4));
        equal = false;
    }
    if (split == std::string::npos) {
        decided = false;
        return false;
    }
    const std::string left = condition.substr(0, split);
    const std::string right = condition.substr(split + 1);
    if (quotedTest && !macroLine && (!IsQuotedLiteral(left) || !IsQuotedLiteral(right)))
        diagnostics_.ReportError(at, notValue);
    return (left == right) == equal;
}

std::string WyxPreprocessor::PreprocessLines(const std::vector<std::string>& input, const std::string& fileName,
                                             const std::string& passThrough, WyxPreprocessCall* parent,
                                             const std::string& argumentText, bool newScope) {
    // Refused before depth_ is raised and currentCall_ is changed, so there is nothing to undo
    // here.
    if (depth_ >= MaxDepth) {
        diagnostics_.ReportError(LastWrittenLine(), "Preprocessor stack overflow");
        return "";
    }
    ++depth_;
    WyxPreprocessCall call;
    call.scopeParent = parent;
    call.passThrough = passThrough;
    // The parent's owner is already the run that opened the scope, so one step is enough at any
    // nesting depth. The return flag is then shared by all runs of that scope.
    if (!newScope && parent)
        call.owner = parent->owner;
    // The scope must exist before currentCall_ points at this run, because PreprocessMacroLines
    // dereferences the scope of each run it walks through.
    call.scope.emplace(parent ? &*parent->scope : nullptr, newScope);
    WyxPreprocessCall* const caller = currentCall_;
    currentCall_ = &call;
    if (newScope && parent)
        macros_.BindArguments(call, argumentText);
    // Only the main source has a file name and no parent, so the defines are entered once per
    // layout, before its first line is read.
    if (!parent && !fileName.empty() && !defines_.empty())
        DefinePredefinedSymbols(call);

    WyxLineArray& array = lines_;
    // A raised return flag ends a nested run at its next line but not a run without a parent, so
    // the main source is read on. stopped_ ends the runs at all levels.
    for (size_t i = 0; i < input.size() && (!call.ReturnFlag() || !call.scopeParent) && !stopped_; ++i) {
        if (array.lines.size() >= maxOutputLines_) {
            diagnostics_.ReportError(LastWrittenLine(),
                                     "Wyx source too long after preprocessing, Wyx assembly stopped");
            stopped_ = true;
            break;
        }
        std::string line = input[i];
        const std::string number = IntToString(static_cast<int32_t>(i + 1));
        if (!fileName.empty()) {
            array.currentFile = fileName;
            line += LineMarkerStart;
            if (i == 0 || fileChanged_) {
                line += "F\"" + fileName + "\"";
                fileChanged_ = false;
            }
            line += "S(" + number + ")";
        } else if (fileChanged_) {
            // The line already has a marker from its own source, so its line number is kept and
            // the file name is added to it.
            const std::string own = GetMarkerItem(line, 'S');
            line =
                StripLineMarker(line) + std::string(LineMarkerStart) + "F\"" + array.currentFile + "\"S(" + own + ")";
            fileChanged_ = false;
        }
        // The line is stored before it is interpreted, so directives and comments are in the line
        // array too, and lines laid out by an include or block follow the line that caused them.
        array.lines.push_back(line);
        outputIndex_ = static_cast<int32_t>(array.lines.size()) - 1;
        array.index = outputIndex_;
        // Where the statement of the line reports; an expansion moves the line array on.
        const WyxSourceLocation at = array.Here();

        std::string text = PrepareLine(link_.state, link_, at, line, false);
        if (text.empty())
            continue;
        text = macros_.SubstituteText(call, text, outputIndex_);
        if (text.empty() || OnlyBlanksBeforeComment(text))
            continue;
        const WyxStatement s = SplitWyxStatement(text);
        const bool macroLine = !GetMarkerItem(line, 'M').empty();

        if (s.label == "$IF" || s.label == "$IFDEF" || s.label == "$IFNDEF") {
            std::vector<std::string> collected;
            const size_t close = CollectConditionalBlock(at, call, s, input, i, collected, macroLine);
            // The block runs without a scope of its own, so a return inside it also ends the
            // enclosing macro body. Its $DO stack is its own, so a $DO and its $LOOP must stand in
            // the same branch.
            const std::string nested = PreprocessLines(collected, "", call.passThrough, &call, "", false);
            // "%nil%" means that no result was set. An empty result is a real one and is passed
            // on.
            if (nested != "%nil%")
                call.result = nested;
            // The loop increment then steps past the closing line, or ends the run when the block
            // was never closed.
            i = close;
        } else if (s.label == "$ENDIF" || s.label == "$ELSE" || s.label == "$ELIF" || s.label == "$ELSIF") {
            diagnostics_.ReportError(at, "$ENDIF/$ELSE/$ELSIF : Missing $IF/$IFDEF/$IFNDEF");
        } else if (s.label == "$INCLUDE") {
            if (!IncludeFile(at, call, line)) {
                // This way out skips the end of the function, so the depth and the current run are
                // restored here. Otherwise currentCall_ would point at a call that no longer
                // exists.
                --depth_;
                currentCall_ = caller;
                return "";
            }
        } else if (s.opcode == "EQU") {
            if (s.label.empty())
                diagnostics_.ReportError(at, "No label for EQU");
            else
                symbols_.DefineFromExpression(at, s.label, s.Operand(0), false);
        } else if (s.opcode == "SET") {
            if (s.label.empty()) {
                diagnostics_.ReportError(at, "No label for SET");
            } else {
                WyxValue existing;
                symbols_.Lookup(at, s.label, existing);
                if (!symbols_.DefineFromExpression(at, s.label, s.Operand(0), true))
                    diagnostics_.ReportError(at, s.label + ": Cannot modify symbol");
            }
        } else if (macros_.TakeStatement(call, s, input, i, outputIndex_)) {
            // Taken by the macro language.
        } else if (s.label == "$DO") {
            if (call.loops.size() < WyxPreprocessCall::MaxLoopNesting) {
                call.loops.push_back({i, 0});
            } else {
                diagnostics_.ReportError(at, "MACRO: maximum nested $LOOP reached (100)");
                // At the limit the innermost entry is replaced, so the stack stays at 100 entries
                // and the next $LOOP belongs to this $DO.
                call.loops.back() = {i, 0};
            }
        } else if (s.label == "$LOOP") {
            LoopEnd(at, call, s, i);
        } else if (s.opcode == "ERROR" && call.InMacroExpansion()) {
            WyxValue condition;
            // A condition that cannot be evaluated does not end the expansion. One that is not 0
            // clears the result and raises the flag of the scope's owner, which also stops the
            // runs sharing that scope.
            if (link_.EvaluateExpression(at, s.Operand(0), condition) && condition.value.Raw() != 0) {
                call.result.clear();
                call.ReturnFlag() = true;
            }
        } else if (s.label == "$DEBUG") {
            // The level 1 set first remains when the directive has no argument or one that cannot
            // be evaluated. Otherwise the value is limited to 0 to 2, so 5 becomes 2. The
            // directive fills the label field, which puts its argument in the opcode field.
            macroDebugLevel_ = 1;
            WyxValue level;
            if (link_.EvaluateExpression(at, s.opcode, level))
                macroDebugLevel_ = std::clamp(static_cast<int32_t>(level.value.ToFixedWord(0)), 0, 2);
            else if (!s.opcode.empty())
                diagnostics_.ReportMessage(at, "$DEBUG, cannot evaluate, assuming 1", 3);
        } else if (s.label == "$LIST" || s.label == "$NOLIST") {
            if (s.opcode == "IF")
                noListConditionals_ = s.label == "$NOLIST";
        } else if (!s.label.empty() && s.label.front() == '$') {
            diagnostics_.ReportError(at, s.label + ": Unknown preprocessor directive");
        }
    }

    if (!call.loops.empty())
        diagnostics_.ReportError(LastWrittenLine(), "MACRO: $DO, no matching $LOOP");
    --depth_;
    currentCall_ = caller;
    return call.result;
}

void WyxPreprocessor::LoopEnd(const WyxSourceLocation& at, WyxPreprocessCall& call, const WyxStatement& s, size_t& i) {
    if (call.loops.empty()) {
        diagnostics_.ReportError(at, "MACRO: no matching $DO for $LOOP");
        return;
    }
    std::string word;
    std::string condition;
    SplitHead(s.text, word, condition);
    bool repeat = false;
    WyxValue value;
    // A numeric value is tried first; only when evaluation fails is the condition compared as
    // text, with no demand for quotes.
    if (link_.EvaluateExpression(at, condition, value)) {
        // Any fraction other than 0 counts as true.
        repeat = value.value.Raw() != 0;
    } else {
        bool decided = false;
        repeat = TextCondition(at, condition, false, true, "", decided);
        if (!decided)
            diagnostics_.ReportError(at, "$LOOP: cannot evaluate expr");
    }
    if (!repeat) {
        call.loops.pop_back();
        return;
    }
    WyxPreprocessCall::LoopEntry& loop = call.loops.back();
    ++loop.count;
    // Going back to the $DO line lets the loop increment continue at the line after it, so the $DO
    // is not run again and pushes no second entry. The body has run once before the first $LOOP;
    // the 1000th true condition is reported instead of repeating.
    if (loop.count < WyxPreprocessCall::MaxLoopIterations)
        i = loop.start;
    else
        diagnostics_.ReportError(at, "MACRO: maximum loop iterations reached (1000)");
}

bool WyxPreprocessor::IncludeFile(const WyxSourceLocation& at, WyxPreprocessCall& call, const std::string& line) {
    const WyxStatement s = SplitWyxStatement(PrepareLine(link_.state, link_, at, line, true));
    std::string name;
    // Single quotes are dropped and slashes become backslashes: 'inc/a.asm' gives inc\a.asm.
    for (const char c : s.opcode) {
        if (c == '\'')
            continue;
        name += c == '/' ? '\\' : c;
    }
    environment_.ResolveIncludeName(name, "");
    BuildEnvironment& env = environment_;
    const auto expand = [&env](const std::string& text) { return env.ExpandUserVariables(text); };
    WyxLineArray& array = lines_;
    // The directory of the file being read is tried first, then the name as it stands.
    std::string path = PathMakeAbsolute(PathDirectory(array.currentFile), name, expand);
    const SequentialReadCache::CachedFile* file = readCache_.Get(path);
    if (!file) {
        path = name;
        file = readCache_.Get(path);
    }
    if (!file) {
        diagnostics_.ReportError(at, name + ": Cannot find include file, Wyx assembly stopped");
        stopped_ = true;
        return false;
    }
    // The file as the file system spells it, for messages and the debug records.
    const std::string found = ResolveExistingPath(path);
    if (!found.empty())
        path = found;
    std::vector<std::string> fileLines;
    file->Read(fileLines);
    const std::string includer = array.currentFile;
    // The lines were copied out of the cached file beforehand, so this run may read further
    // includes through the same cache. It shares the includer's scope, and macro variables set in
    // the file remain visible afterwards.
    PreprocessLines(fileLines, path, call.passThrough, &call, "", false);
    // The nested run left its own name in currentFile. Both steps are needed so that the next line
    // written names the includer again and later relative includes start from its directory.
    fileChanged_ = true;
    array.currentFile = includer;
    return true;
}

} // namespace qor
