// The Kyv preprocessor: one recursive call over a line array (the main source, an include
// file, a conditional block, a macro body) that writes the expanded source the passes read.
// Each input line is copied to the output first; the dispatcher then runs the directive or
// feature the line names. Lines that only steered the preprocessor stay in the output,
// disabled by a '$' in front, so the listing shows them; lines a feature writes follow the line
// that caused them with the generated flag.
#include "asm/kyv/CAsm16.h"
#include "asm/kyv/KyvDebugRecords.h"
#include "asm/kyv/KyvLfunc.h"

#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

namespace qor {
namespace {

namespace Code {
// Runs the source through PreprocessLines, which feeds collected conditional blocks back into
// itself and appends to the shared array lines_. A statement is scanned, split by
// SplitForDispatch, offered to the whole-line features and then matched against a chain of rules
// in which the first match wins. lineIndex_ names the output line of the statement in hand and
// outputIndex_ the last line written. ResetPreprocessorState has to come before a repeated run.
// Values and stops travel up through result, the return flag of the scope and ppStopped_; the
// outermost call closes the output with LFUNC wrappers and EXTRN lines.
constexpr int Equ = 0xC1, Set = 0xC2, Segment = 0xC5, Func = 0xCF, Xfunc = 0xD0, Lfunc = 0xD1, Endfunc = 0xD2,
              Local = 0xD3, Error = 0xD4, Is = 0xE1, IsGlobal = 0xE2, Dcmt = 0xE3, If = 0xE4, Else = 0xE5, Elsif = 0xE6,
              Elif = 0xE7, Endif = 0xE9, Ifdef = 0xEA, Ifndef = 0xEB, Macro = 0xED, Return = 0xEE, Do = 0xEF,
              Loop = 0xF0, FirstDollarDirective = 0xF1, LastDollarDirective = 0x101;
}

std::string LowerAscii(std::string text) {
    for (char& c : text)
        c = AsciiToLower(c);
    return text;
}

bool OnlyBlanksBeforeComment(std::string_view text) {
    for (char c : text) {
        if (c == ';')
            return true;
        // The cast matters where char is signed: a byte from 0x80 up would be negative and pass
        // for a blank.
        if (static_cast<unsigned char>(c) > 0x20)
            return false;
    }
    return true;
}

// The operand part of a DCMT line as its comment: one pair of outer parentheses dropped, quoted
// parts kept as written without their quotes, blanks, tabs and commas outside quotes removed.
std::string DcmtComment(std::string text) {
    if (!text.empty() && text[0] == '(') {
        const size_t close = text.rfind(')');
        if (close != std::string::npos && close > 0) {
            // The closing parenthesis goes first, since erasing the opening one would shift its
            // position. ("A, b" , c d) ends up as A, bcd: the quoted part is kept whole and the
            // rest is closed up.
            text.erase(close, 1);
            text.erase(0, 1);
        }
    }
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const size_t partner = text.find(c, i + 1);
            if (partner == std::string::npos) {
                // A quote without a partner takes the rest of the text unchanged, blanks and
                // commas included.
                out += text.substr(i + 1);
                return out;
            }
            out += text.substr(i + 1, partner - i - 1);
            i = partner;
        } else if (c != ' ' && c != '\t' && c != ',') {
            out += c;
        }
    }
    return out;
}

// The operands of a statement with blanks outside quotes removed, as readable text; raw keeps
// the characters of strings as they are, otherwise quotes and control characters inside them
// are written as escapes so that the text can be lexed again.
std::string ReadableOperands(const std::string& statementText, bool raw) {
    std::string text = CAsm16::OperandText(statementText);
    DecodeLineText(text, DecodeOptionsAsm16(raw));
    return text;
}

} // namespace

// Fills the statement and looks up its keywords; an empty label or operation gets a default match
// instead of a lookup. Has to be repeated whenever the text of the line is rewritten.
void CAsm16::SplitForDispatch(const std::string& text, PreprocessStatement& statement) const {
    statement.text = text;
    SplitStatement(text, statement.label, statement.operation, statement.operands[0], statement.operands[1],
                   statement.operands[2]);
    statement.labelKeyword = statement.label.empty() ? KeywordMatch{} : keywords_.Lookup(statement.label);
    statement.operationKeyword = statement.operation.empty() ? KeywordMatch{} : keywords_.Lookup(statement.operation);
}

void CAsm16::ResetPreprocessorState() {
    ppDepth_ = 0;
    ppStopped_ = false;
    ppFileChanged_ = false;
    noListConditionals_ = false;
    retSeen_ = false;
    outputIndex_ = -1;
    ppFileName_.clear();
    moduleName_.clear();
    targetText_.clear();
    segmentName_.clear();
    segmentStack_.clear();
    ppSegment_ = SegmentCode;
    ppAreaName_.clear();
    ppAreaStack_.clear();
    externNames_.clear();
    // A stopped run leaves its LFUNC frames behind; a repeated run must not wrap them twice.
    lfunc_->FreeWrapperFrames();
    // Pass 1 runs once after each preprocessing: its state starts here too.
    locals_.Clear();
    debugRecordWriter_->ResetPass1State();
    areaStack_.clear();
    pass1FileName_.clear();
}

// Appends a line after the current output and turns each blank of text into a tab, so callers can
// write plain spaces. Only outputIndex_ moves; lineIndex_ stays on the source line, where
// DisableOutputLine needs it.
AsmSourceLine& CAsm16::WriteGeneratedLine(const std::string& text, int32_t lineNumber) {
    std::string tabbed = text;
    for (char& c : tabbed)
        if (c == ' ')
            c = '\t';
    AsmSourceLine& line = lines_.AddLine(tabbed);
    line.generated = true;
    line.fileLine = lineNumber;
    outputIndex_ = static_cast<int32_t>(lines_.Count()) - 1;
    return line;
}

void CAsm16::DisableOutputLine() {
    if (lineIndex_ < 0 || static_cast<size_t>(lineIndex_) >= lines_.Count())
        return;
    AsmSourceLine& line = lines_[static_cast<size_t>(lineIndex_)];
    // The flag makes a second call harmless: the line gets its '$' only once.
    if (line.directive)
        return;
    line.PrependChar('$');
    line.directive = true;
}

std::string& CAsm16::PreprocessLines(std::string& result, AsmSourcefile& input, const std::string& fileName,
                                     const std::string& passThrough, const std::string& arguments,
                                     PreprocessScope* caller, bool newScope) {
    // Tested before the depth is raised, so this exit leaves ppDepth_ balanced.
    if (ppDepth_ >= MaxPreprocessDepth) {
        ReportError("Preprocessor stack overflow");
        result.clear();
        return result;
    }
    ++ppDepth_;
    result = PreprocessNil;
    PreprocessScope scope(caller, newScope);
    if (newScope && caller)
        BindMacroArguments(scope, passThrough, arguments);

    // Only the outermost call has no caller, so the build defines are entered once, ahead of the
    // first source line. The empty line gives the messages and records written here a file and a
    // line. A define without '=' gets the value 1.
    if (!caller && !options.buildDefines.empty()) {
        AsmSourceLine& first = lines_.AddLine("");
        first.SetFile(fileName, 1);
        outputIndex_ = lineIndex_ = static_cast<int32_t>(lines_.Count()) - 1;
        currentFileName_ = fileName;
        for (const std::string& define : options.buildDefines) {
            const size_t equals = define.find('=');
            const std::string name = define.substr(0, equals);
            std::string value = equals == std::string::npos ? std::string("1") : define.substr(equals + 1);
            LexLine(value, false);
            if (name.empty())
                continue;
            if (name[0] == '%') {
                SetMacroVariable(scope.Root(), name, value);
                continue;
            }
            if (!DefineSymbolFromText(name, value, false))
                ReportError(name + ": Symbol already defined");
            if (options.autoDebugRecords) {
                AsmSourceLine& record = lines_.AddLine(" .dbsym e " + name + " " + name + " ks");
                record.generated = true;
                record.fileLine = 1;
                outputIndex_ = static_cast<int32_t>(lines_.Count()) - 1;
            }
        }
    }

    // Belongs to this call alone, so a $DO and its $LOOP must stand in the same line array; a $DO
    // inside a conditional block cannot be closed outside it.
    LoopStack loops;
    const int32_t count = static_cast<int32_t>(input.Count());
    int32_t index = 0;
    for (; index < count; ++index) {
        // The return flag ends the call only in a scope that has a parent, so it does not cut the
        // main source short. ppStopped_ ends the calls at all levels.
        if ((scope.ReturnFlag() != 0 && scope.parent) || ppStopped_)
            break;

        // Step 1: the line with its place in the file.
        AsmSourceLine copy = input[static_cast<size_t>(index)];
        const int32_t lineNumber = index + 1;
        if (!fileName.empty()) {
            ppFileName_ = fileName;
            // The file name is attached only to the first line and to the first one after a change
            // of file; the lines between carry just their number.
            if (index == 0 || ppFileChanged_) {
                copy.SetFile(fileName, lineNumber);
                ppFileChanged_ = false;
            } else {
                copy.ClearFileName();
                copy.fileLine = lineNumber;
                copy.generated = false;
            }
        } else if (ppFileChanged_) {
            // Lines of a collected block come without a file name but keep their own line number,
            // which is saved before the attributes are cleared.
            const int32_t ownLine = copy.fileLine;
            copy.ClearAttributes();
            copy.SetFile(ppFileName_, ownLine);
            ppFileChanged_ = false;
        }
        currentFileName_ = ppFileName_;

        // Step 2: the statement; the jump fixer may take the line over.
        PreprocessStatement statement;
        std::string scanned;
        int lexProblem = 0;
        ClearStatementMessage();
        ScanLine(scanned, copy.text, false, false, &lexProblem);
        // The message is kept until the line is in the output, so that it is reported for this
        // line and not for the one before.
        const std::string lexMessage = lexProblem ? StatementMessage() : std::string();
        SplitForDispatch(scanned, statement);
        if (FixJumpLine(copy, statement))
            continue;

        // Step 3: the line goes to the output; a lexer problem is reported here, once.
        lines_.AddLineCopy(copy);
        outputIndex_ = lineIndex_ = static_cast<int32_t>(lines_.Count()) - 1;
        int32_t statementIndex = outputIndex_;
        if (!lexMessage.empty())
            ReportMessage(lexMessage, 3);

        // Steps 4 to 8: features that rewrite whole lines.
        SubstituteLine(statement, statementIndex, scope);
        const AsmSourceLine& written = lines_[static_cast<size_t>(statementIndex)];
        // A substitution can change label, operation and operands, so the statement is split
        // again; otherwise the rules below would act on the old text. No problem pointer is passed
        // this time.
        if (written.text != copy.text) {
            copy.text = written.text;
            ScanLine(scanned, copy.text, false, false);
            SplitForDispatch(scanned, statement);
        }
        HandleTraceMarkers(statement, statementIndex);
        if (ExpandTrace(statement, statementIndex, scope) || statement.text.empty())
            continue;
        if (ExpandCSupport(statement, statementIndex, scope))
            continue;
        if (OnlyBlanksBeforeComment(copy.text))
            continue;
        // The features above may have written lines of their own; DisableOutputLine and messages
        // must refer to the statement itself again.
        lineIndex_ = statementIndex;

        // Step 9: RET/XRET bookkeeping of the open function.
        const bool xfuncOpen = openFunction_.xfuncLine != 0;
        // Both flags are taken before the dispatch, so the line that opens a function does not yet
        // count as inside it. XFUNC wins if both are set: then only XRET sets retSeen_, while a
        // plain LFUNC needs RET.
        const bool lfuncOpen = openFunction_.lfuncLine != 0;
        if (relocatable_ && (xfuncOpen || lfuncOpen)) {
            const bool isRet = statement.IsInstruction() && StrEqualNoCase(statement.operation, "RET");
            const bool isXret = (statement.IsInstruction() && StrEqualNoCase(statement.operation, "XRET")) ||
                                StrEqualNoCase(statement.operands[0], "__XRET");
            if (isRet && lfuncOpen && !xfuncOpen)
                retSeen_ = true;
            if (isXret) {
                if (lfuncOpen && !xfuncOpen)
                    ReportMessage("LFUNC: XRET found, should be RET?", 2);
                else if (xfuncOpen)
                    retSeen_ = true;
            }
        }
        if (lfuncOpen)
            RecordLfuncRegisterUse(statement);
        if (StrEqualNoCase(statement.operation, ".dbfunc"))
            ResetRegisterTracking();

        // Step 12: the dispatch table, first rule that applies.
        const int label = statement.LabelCode();
        const int operation = statement.OperationCode();
        if (label == Code::If || label == Code::Ifdef || label == Code::Ifndef) {
            AsmSourcefile block;
            const int32_t closing = CollectConditionalBlock(statement, input, index, block, scope);
            std::string nested;
            // The block runs in the same scope, so macro variables it sets stay visible. The empty
            // file name makes its lines keep their own numbers.
            PreprocessLines(nested, block, std::string(), passThrough, std::string(), &scope, false);
            // PreprocessNil means that the block returned no value; anything else, even an empty
            // string, becomes the result of this call. So a $RETURN inside $IF yields the value of
            // the enclosing macro.
            if (nested != PreprocessNil)
                result = nested;
            // The ++index of the loop then steps past the closing line, so the block is not read
            // twice.
            index = closing;
        } else if (label == Code::Else || label == Code::Elsif || label == Code::Elif || label == Code::Endif) {
            ReportError(LowerAscii(statement.label) + " : Missing $if/$ifdef/$ifndef");
        } else if (statement.label.size() >= 8 && StrEqualNoCase(statement.label.substr(0, 8), "$INCLUDE")) {
            if (!IncludeFile(statement, copy, passThrough, scope)) {
                result.clear();
                return result;
            }
        } else if (operation == Code::Equ) {
            if (statement.label.empty()) {
                ReportError("No label for EQU");
            } else {
                int32_t value = 0;
                uint32_t kind = 0;
                // EQU tries a number first and falls back to a text symbol. Clearing Redefinable
                // keeps the symbol fixed even if the expression used one that was made with SET.
                if (EvaluateExpression(statement.operands[0], value, kind, false))
                    DefineSymbol(statement.label, value, kind & ~SymbolFlag::Redefinable, false);
                else if (!DefineSymbolFromText(statement.label, statement.operands[0], false))
                    ReportError(statement.label + ": Symbol already defined");
            }
        } else if (operation == Code::Set) {
            if (statement.label.empty())
                ReportError("No label for SET");
            else if (!DefineSymbolFromText(statement.label, statement.operands[0], true))
                ReportError(statement.label + ": Cannot modify symbol");
        } else if (operation == Code::Is || operation == Code::IsGlobal) {
            const bool global = operation == Code::IsGlobal;
            if (statement.label.empty())
                ReportError(global ? "ISGLOBAL: missing macro variable name" : "IS: missing macro variable name");
            else if (statement.label[0] != '%')
                ReportError(statement.label + ": Macro variable names should start with %");
            else
                SetMacroVariable(global ? scope.Root() : scope, statement.label, statement.operands[0]);
        } else if (relocatable_ && (operation == Code::Func || operation == Code::Xfunc)) {
            OpenFunctionHeader(statement, copy, lineNumber);
        } else if (relocatable_ && operation == Code::Lfunc) {
            OpenLfuncDeclaration(statement, copy, lineNumber);
        } else if (relocatable_ && operation == Code::Endfunc) {
            CloseFunction(statement);
        } else if (operation == Code::Local && openFunction_.xfuncLine != 0) {
            DeclareLocals(copy);
        } else if (label == Code::Macro) {
            index = DefineMacro(statement, input, index, scope);
        } else if (const int32_t macro = statement.operation.empty() ? -1 : FindMacro(statement.operation);
                   macro >= 0) {
            // Tested after EQU, SET and IS but before DCMT, ERROR and .AREA, so a macro can take
            // over the latter names and not the former. The call line is disabled because its
            // expansion replaces it.
            DisableOutputLine();
            // The label would vanish with the disabled line, so it gets a line of its own ahead of
            // the expansion.
            if (!statement.label.empty())
                WriteGeneratedLine(statement.label, copy.fileLine);
            // CallMacro takes line numbers counted from 0. A line with originLine 40 passes 39;
            // without an origin, fileLine 12 passes 11.
            const int32_t origin = copy.originLine > 0 ? copy.originLine - 1 : copy.fileLine - 1;
            CallMacro(macro, ReadableOperands(statement.text, false), copy.fileLine - 1, origin, scope);
        } else if (operation == Code::Dcmt) {
            const std::string comment = DcmtComment(ReadableOperands(statement.text, true));
            lines_[static_cast<size_t>(statementIndex)].SetText(";!" + comment);
        } else if (label == Code::Return) {
            // A quoted string stays quoted (in its lexed form), so %M and the function form give
            // the string, not its bare characters.
            std::string value = statement.operation;
            macroEngine_.NormalizeMacroValue(value);
            if (!statement.operands[0].empty())
                value += " " + statement.operands[0];
            result = value;
            scope.ReturnFlag() = 1;
        } else if (label == Code::Do) {
            LoopStart(loops, index);
        } else if (label == Code::Loop) {
            index = LoopEnd(loops, statement, index);
        } else if (operation == Code::Error && scope.InsideMacroExpansion()) {
            int32_t value = 0;
            uint32_t kind = 0;
            // ERROR ends the expansion with an empty result only if its operand evaluates to a
            // value other than 0; otherwise the line has no effect here.
            if (EvaluateExpression(statement.operands[0], value, kind, false) && value != 0) {
                result.clear();
                scope.ReturnFlag() = 1;
            }
        } else if (StrEqualNoCase(statement.operation, ".AREA")) {
            CheckAreaStatement(statement, copy.fileLine);
        } else if (relocatable_ && operation == Code::Segment) {
            TranslateSegment(statement, copy.fileLine);
        } else if (operation == Code::Segment) {
            TrackAbsoluteSegment(statement.operands[0]);
        } else if (label >= Code::FirstDollarDirective && label <= Code::LastDollarDirective) {
            if (!RunDirective(statement, copy, copy.fileLine)) {
                // This exit skips the end of the call, so the depth is lowered here. ppStopped_
                // then makes the enclosing calls leave their loops and keeps the closing lines
                // from being written.
                --ppDepth_;
                ppStopped_ = true;
                result.clear();
                return result;
            }
        } else if (!statement.label.empty() && (statement.label[0] == '$' || statement.label[0] == '%')) {
            ReportError(statement.label + ": Invalid preprocessor directive");
        }
    }

    // End of the call.
    if (loops.top >= 0)
        ReportError("MACRO: $DO, no matching $LOOP");
    --ppDepth_;
    // Only the outermost call of a run that was not stopped gets here, when lines_ holds the whole
    // expanded source.
    if (ppDepth_ == 0 && !ppStopped_) {
        openFunction_ = OpenFunctionState{};
        BuildLfuncWrappers();
        for (const std::string& name : externNames_) {
            AsmSourceLine& line = lines_.AddLine("\tEXTRN\t" + name);
            line.generated = true;
            // index has moved past the last input line, which places these lines after the end of
            // the source.
            line.fileLine = index;
            outputIndex_ = static_cast<int32_t>(lines_.Count()) - 1;
        }
    }
    return result;
}

} // namespace qor
