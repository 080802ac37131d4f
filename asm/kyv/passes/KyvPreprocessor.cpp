// The Kyv preprocessor: one recursive call over a line array (the main source, an include
// file, a conditional block, a macro body) that writes the expanded source the passes read.
// Each input line is copied to the output first; the dispatcher then runs the directive or
// feature the line names. Lines that only steered the preprocessor stay in the output,
// disabled by a '$' in front, so the listing shows them; lines a feature writes follow the line
// that caused them with the generated flag.
#include "asm/kyv/passes/KyvPreprocessor.h"

#include "asm/base/SymbolHashMap.h"
#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KeywordTrie.h"
#include "asm/kyv/front/KyvChipState.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvDirectiveTable.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvJumpFixer.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvPreprocess.h"
#include "asm/kyv/front/KyvRunInputs.h"
#include "asm/kyv/front/KyvRunParts.h"
#include "asm/kyv/front/KyvStatementFields.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/front/SegmentAreaTable.h"
#include "asm/kyv/passes/KyvCSupport.h"
#include "asm/kyv/passes/KyvLfunc.h"
#include "asm/kyv/passes/KyvPreprocessOutput.h"
#include "asm/kyv/passes/KyvTrace.h"
#include "asm/kyv/passes/KyvWyxInclusion.h"
#include "asm/macro/MacroEngine.h"
#include "common/AsmSourcefile.h"

#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

namespace qor {
namespace {

namespace Code = KyvCode;

// Operation keywords the dispatcher does nothing for: instructions, segment names and the
// statements it leaves to the passes. Other words (a macro, TRACE, a '.' directive) are no
// such keywords.
bool PassedOver(KeywordMatch operation) {
    switch (operation.kind) {
    case KeywordKind::Instruction:
    case KeywordKind::SpecialInstruction:
    case KeywordKind::Segment:
        return true;
    case KeywordKind::Statement:
        switch (operation.code) {
        case Code::Equ:
        case Code::Set:
        case Code::Segment:
        case Code::Func:
        case Code::Xfunc:
        case Code::Lfunc:
        case Code::Endfunc:
        case Code::Local:
        case Code::Error:
            return false;
        default:
            return true;
        }
    default:
        return false;
    }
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
    std::string text = kyv::OperandText(statementText);
    DecodeLineText(text, DecodeOptionsAsm16(raw));
    return text;
}

} // namespace

KyvPreprocessor::KyvPreprocessor(const KyvRunParts& parts, const KyvPreprocessorParts& with)
    : chip_(parts.chip), switches_(parts.switches), position_(parts.position), options_(parts.options),
      reporter_(parts.reporter), expanded_(parts.expanded), keywords_(parts.keywords), lexer_(parts.lexer),
      evaluator_(parts.evaluator), symbols_(parts.symbols), output_(with.output), macros_(with.macros),
      lfunc_(with.lfunc), trace_(with.trace), cSupport_(with.cSupport), locals_(with.locals),
      jumpFixer_(with.jumpFixer), persistentJumpFixes_(with.persistentJumpFixes), wyx_(with.wyx),
      conditionals_(parts.reporter, with.values, with.names, parts.keywords),
      directives_(parts, with.output, conditionals_), includeFiles_(parts.inputs.environment, parts.inputs.readCache) {}

KyvPreprocessor::~KyvPreprocessor() = default;

void KyvPreprocessor::Run(AsmSourcefile& source, const std::string& fileName) {
    depth_ = 0;
    stopped_ = false;
    fileChanged_ = false;
    foldArmed_ = false;
    foldAtReturn_ = false;
    blockOpening_ = -1;
    includeStatement_ = -1;
    output_.Reset();
    fileName_.clear();
    segmentName_.clear();
    segmentStack_.clear();
    segment_ = SegmentCode;
    areaName_.clear();
    areaStack_.clear();
    directives_.Reset();
    conditionals_.SetSkippedBranchesDropped(false);
    // A stopped run leaves its LFUNC frames behind; a repeated run must not wrap them twice.
    lfunc_.FreeWrapperFrames();

    // The expanded source holds about every source line (disabled ones too), and more.
    expanded_.Reserve(source.Count());
    std::string result;
    ReadLines(result, source, useUpSource_, fileName, std::string(), std::string(), nullptr, true);
}

void KyvPreprocessor::SplitForDispatch(const std::string& text, PreprocessStatement& statement) const {
    statement.text = text;
    kyv::SplitStatement(text, statement.label, statement.operation, statement.operands[0], statement.operands[1],
                        statement.operands[2]);
    const KeywordTrie& keywords = keywords_;
    statement.labelKeyword = statement.label.empty() ? KeywordMatch{} : keywords.Lookup(statement.label);
    statement.operationKeyword = statement.operation.empty() ? KeywordMatch{} : keywords.Lookup(statement.operation);
}

bool KyvPreprocessor::IncludeWyx(const KyvSourceLocation& at, const AsmSourceLine& line, bool deflate) {
    const std::string includer = fileName_;
    if (!wyx_.Include(at, line, includer, deflate))
        return false;
    ReturnToIncluder(includer);
    return true;
}

void KyvPreprocessor::ReturnToIncluder(const std::string& includer) {
    fileChanged_ = true;
    fileName_ = includer;
    position_.currentFileName = includer;
}

std::string KyvPreprocessor::SegmentText() const {
    if (switches_.relocatable)
        return areaName_;
    static constexpr const char* names[] = {"CODE", "IDATA", "XDATA"};
    return segment_ >= 0 && segment_ < 3 ? names[segment_] : "SEG" + std::to_string(segment_);
}

void KyvPreprocessor::DefineBuildSymbols(const std::string& fileName, PreprocessScope& scope) {
    AsmSourcefile& lines = expanded_;
    AsmSourceLine& first = lines.AddLine("");
    first.SetFile(fileName, 1);
    output_.FollowLastLine();
    output_.SetStatementLine(output_.OutputIndex());
    position_.currentFileName = fileName;
    // The definitions are reported at the line that names the main source.
    const KyvSourceLocation at{output_.StatementLine(), reporter_.FileIndex(fileName)};
    for (const std::string& define : options_.buildDefines) {
        const size_t equals = define.find('=');
        const std::string name = define.substr(0, equals);
        std::string value = equals == std::string::npos ? std::string("1") : define.substr(equals + 1);
        lexer_.LexLine(value, false);
        if (name.empty())
            continue;
        if (name[0] == '%') {
            macros_.AssignStatement(MacroLocation{at.lineIndex}, name, value, scope.Root(), false);
            continue;
        }
        if (!symbols_.DefineFromText(at, name, value, false))
            reporter_.ReportError(at, name + ": Symbol already defined");
        if (options_.autoDebugRecords) {
            AsmSourceLine& record = lines.AddLine(" .dbsym e " + name + " " + name + " ks");
            record.generated = true;
            record.fileLine = 1;
            output_.FollowLastLine();
        }
    }
}

void KyvPreprocessor::SubstituteMacros(PreprocessStatement& statement, AsmSourceLine& copy, std::string& scanned,
                                       int32_t& outputIndex, PreprocessScope& scope) {
    // The engine rewrites the text only when it substitutes something, so the text of a line
    // without substitutions is not copied. A rewritten statement is read from the line it was
    // written to, as written there, unless that line reads as before.
    if (!macros_.SubstituteLine(statement.text, outputIndex, scope))
        return;
    const AsmSourceLine& written = expanded_[static_cast<size_t>(outputIndex)];
    if (written.text == copy.text) {
        const std::string text = std::move(statement.text);
        SplitForDispatch(text, statement);
        return;
    }
    copy.text = written.text;
    lexer_.ScanLine(scanned, copy.text, false, false);
    SplitForDispatch(scanned, statement);
}

int32_t KyvPreprocessor::DefineMacro(AsmSourcefile& input, int32_t index) {
    const MacroSourceLines lines{input.Count(), [&input](size_t n) -> std::string { return input[n].text; }};
    return static_cast<int32_t>(macros_.DefineMacro(lines, position_.currentFileName, static_cast<size_t>(index)));
}

void KyvPreprocessor::FinishMainSource(int32_t lineNumber) {
    position_.openFunction = OpenFunctionState{};
    // The main source ends at the line it was read to last.
    lfunc_.BuildWrappers(KyvSourceLocation{output_.StatementLine(), reporter_.FileIndex(position_.currentFileName)});
    AsmSourcefile& lines = expanded_;
    for (const std::string& name : output_.ExternNames()) {
        AsmSourceLine& line = lines.AddLine("\tEXTRN\t" + name);
        line.generated = true;
        line.fileLine = lineNumber;
        output_.FollowLastLine();
    }
}

void KyvPreprocessor::PlaceLine(AsmSourceLine& line, const std::string& fileName, int32_t lineNumber,
                                bool placedAnew) const {
    if (!fileName.empty()) {
        if (placedAnew) {
            line.SetFile(fileName, lineNumber);
        } else {
            line.ClearFileName();
            line.fileLine = lineNumber;
            line.generated = false;
        }
    } else if (placedAnew) {
        const int32_t ownLine = line.fileLine;
        line.ClearAttributes();
        line.SetFile(fileName_, ownLine);
    }
}

void KyvPreprocessor::WrittenLine(const std::string& lexMessage) {
    output_.FollowLastLine();
    output_.SetStatementLine(output_.OutputIndex());
    if (!lexMessage.empty())
        reporter_.ReportMessage(LastWrittenLine(), lexMessage, 3);
}

void KyvPreprocessor::FoldWrittenRun(bool namedNext) {
    const int32_t last = static_cast<int32_t>(expanded_.Count()) - 1;
    if (last < 0 || output_.OutputIndex() != last || output_.StatementLine() != last)
        return;
    // A line that names its file may leave the array only when the next one names it again.
    const auto mayLeave = [&](const AsmSourceLine& line) {
        return line.FileName().empty() || (namedNext && !options_.autoDebugRecords);
    };
    bool withOpening = false;
    if (blockOpening_ >= 0 && blockOpening_ == last - 1) {
        const AsmSourceLine& opening = expanded_[static_cast<size_t>(blockOpening_)];
        withOpening = !opening.conditional && !opening.directive && mayLeave(opening);
    }
    if (!expanded_.FoldLastLine(withOpening))
        return;
    // The passes only list an $INCLUDE statement; once what it read is runs, it is one too.
    if (includeStatement_ >= 0 && includeStatement_ == static_cast<int32_t>(expanded_.Count()) - 1 &&
        mayLeave(expanded_[static_cast<size_t>(includeStatement_)]))
        expanded_.FoldLineBeforeRuns();
    // Lines left the array: the indices after them are those of the lines to come.
    blockOpening_ = -1;
    output_.FollowLastLine();
    output_.SetStatementLine(output_.OutputIndex());
}

KyvSourceLocation KyvPreprocessor::LastWrittenLine() {
    return {output_.OutputIndex(), reporter_.FileIndex(position_.currentFileName)};
}

bool KyvPreprocessor::OnlyCopied(std::string_view scanned) const {
    // Features that read every statement while they are active.
    if (jumpFixer_.FixesJumps() || chip_.emulatesCSupport || chip_.rejectsCSupport ||
        position_.openFunction.xfuncLine != 0 || position_.openFunction.lfuncLine != 0 ||
        (options_.traceEnabled && options_.compilerOutput))
        return false;
    // A comment or an empty line has no statement.
    if (scanned.empty())
        return true;
    // Every word the dispatcher reads in the label begins with '$' or '%'.
    std::string_view label;
    std::string_view operation;
    kyv::SplitLabelAndOperation(scanned, label, operation);
    if (!label.empty() && (label[0] == '$' || label[0] == '%'))
        return false;
    if (!operation.empty() && (macros_.FindMacro(operation) >= 0 || !PassedOver(keywords_.Lookup(operation))))
        return false;
    // Last, as a line in a form the substitution does not read is relexed here.
    return !macros_.MayChange(scanned);
}

std::string& KyvPreprocessor::ReadLines(std::string& result, AsmSourcefile& input, bool useUp,
                                        const std::string& fileName, const std::string& passThrough,
                                        const std::string& arguments, PreprocessScope* caller, bool newScope) {
    foldAtReturn_ = false;
    if (depth_ >= MaxPreprocessDepth) {
        // At the statement whose lines would run: the last line written.
        reporter_.ReportError(LastWrittenLine(), "Preprocessor stack overflow");
        result.clear();
        return result;
    }
    ++depth_;
    result = PreprocessNil;
    PreprocessScope scope(caller, newScope);
    if (newScope && caller)
        macros_.BindMacroArguments(arguments, scope);
    if (!caller && !options_.buildDefines.empty())
        DefineBuildSymbols(fileName, scope);

    AsmSourcefile& lines = expanded_;
    LoopStack loops;
    // The statement text of each line in turn, in one buffer.
    std::string scanned;
    // The file names already name the file of the lines read; a line that is only copied,
    // quietly, leaves them as they are, and most lines are such lines.
    bool namesCurrent = false;
    const int32_t count = static_cast<int32_t>(input.Count());
    // A used-up input: a line that was copied and that nothing reads again once the loop has
    // moved past it (-1 when none), the line from which on dropping the lines before the current
    // one frees another block, and the line at which the loop next does either. A $LOOP goes back
    // to the line after its $DO: while a $DO is open, no line is used up.
    int32_t spent = -1;
    size_t dropFrom = 0;
    size_t nextUseUp = useUp ? 0 : SIZE_MAX;
    int32_t index = 0;
    for (; index < count; ++index) {
        if (static_cast<size_t>(index) >= nextUseUp) {
            if (loops.top < 0) {
                if (spent >= 0)
                    input[static_cast<size_t>(spent)].Reset();
                if (static_cast<size_t>(index) >= dropFrom)
                    dropFrom = input.DropLinesBefore(static_cast<size_t>(index));
            }
            spent = -1;
            nextUseUp = dropFrom;
        }
        if ((scope.ReturnFlag() != 0 && scope.parent) || stopped_)
            break;

        // Step 1: the file the line comes from (the line gets its place in it when it is
        // copied).
        AsmSourceLine& source = input[static_cast<size_t>(index)];
        const int32_t lineNumber = index + 1;
        if (!namesCurrent) {
            if (!fileName.empty())
                fileName_ = fileName;
            position_.currentFileName = fileName_;
            namesCurrent = true;
        }
        const bool placedAnew = fileChanged_ || (!fileName.empty() && index == 0);
        fileChanged_ = false;
        if (foldArmed_) {
            foldArmed_ = false;
            FoldWrittenRun(placedAnew && !(fileName.empty() ? fileName_ : fileName).empty());
        }
        includeStatement_ = -1;
        // A run of a skipped branch's lines goes to the output whole, as one record and its
        // last line: the features that read every statement do nothing with a comment, but
        // jump fixing looks each line's place up.
        if (fileName.empty() && !placedAnew && SkippedLineRuns::Holds(source) && !jumpFixer_.FixesJumps()) {
            if (const int32_t last = output_.CopySkippedRun(input, index); last > index) {
                lexer_.ClearStatementMessage();
                namesCurrent = true;
                WrittenLine(std::string());
                foldArmed_ = true;
                index = last;
                continue;
            }
        }

        // Step 2: the statement. A line nothing happens to goes to the output as it is, the
        // common case, which a copy of the line and one look at the statement settle.
        int lexProblem = 0;
        lexer_.ClearStatementMessage();
        lexer_.ScanLine(scanned, source.text, false, false, &lexProblem);
        const std::string lexMessage = lexProblem ? lexer_.StatementMessage() : std::string();
        if (OnlyCopied(scanned)) {
            // A text in a heap block changes owner; a short one is copied, as cheap as a move.
            AsmSourceLine& written = useUp && source.Length() > LineText::InlineCapacity && loops.top < 0
                                         ? lines.AddTakenLine(std::move(source))
                                         : lines.AddLineCopy(source);
            PlaceLine(written, fileName, lineNumber, placedAnew);
            // A message names the file of the line it is reported at.
            namesCurrent = lexMessage.empty();
            WrittenLine(lexMessage);
            continue;
        }
        namesCurrent = false;
        // The handlers read the line in the input too (a $MACRO line, the flags of an $IF line):
        // it is copied, and used up only once the loop has moved past it.
        AsmSourceLine copy = source;
        if (useUp) {
            spent = index;
            nextUseUp = static_cast<size_t>(index) + 1;
        }
        PlaceLine(copy, fileName, lineNumber, placedAnew);
        PreprocessStatement statement;
        SplitForDispatch(scanned, statement);
        // The jump fixer may take the line over.
        if (jumpFixer_.FixJumpLine(copy, statement))
            continue;

        // Step 3: the line goes to the output.
        lines.AddLineCopy(copy);
        WrittenLine(lexMessage);
        int32_t statementIndex = output_.OutputIndex();

        // Steps 4 to 8: features that rewrite whole lines.
        SubstituteMacros(statement, copy, scanned, statementIndex, scope);
        trace_.HandleCSourceMarkers(statement, statementIndex);
        if (trace_.Expand(statement, statementIndex) || statement.text.empty())
            continue;
        if (cSupport_.Expand(statement, statementIndex))
            continue;
        if (OnlyBlanksBeforeComment(copy.text))
            continue;
        output_.SetStatementLine(statementIndex);
        // Where the statement is: its reports name it.
        const KyvSourceLocation at{statementIndex, reporter_.FileIndex(position_.currentFileName)};

        // Step 9: RET/XRET bookkeeping of the open function.
        const bool xfuncOpen = position_.openFunction.xfuncLine != 0;
        const bool lfuncOpen = position_.openFunction.lfuncLine != 0;
        if (switches_.relocatable && (xfuncOpen || lfuncOpen)) {
            const bool isRet = statement.IsInstruction() && StrEqualNoCase(statement.operation, "RET");
            const bool isXret = (statement.IsInstruction() && StrEqualNoCase(statement.operation, "XRET")) ||
                                StrEqualNoCase(statement.operands[0], "__XRET");
            if (isRet && lfuncOpen && !xfuncOpen)
                output_.MarkRetSeen();
            if (isXret) {
                if (lfuncOpen && !xfuncOpen)
                    reporter_.ReportMessage(at, "LFUNC: XRET found, should be RET?", 2);
                else if (xfuncOpen)
                    output_.MarkRetSeen();
            }
        }
        if (lfuncOpen)
            lfunc_.TrackRegisters(at, statement);
        if (StrEqualNoCase(statement.operation, ".dbfunc"))
            cSupport_.Registers().Reset();

        // Step 12: the dispatch table, first rule that applies.
        const int label = statement.LabelCode();
        const int operation = statement.OperationCode();
        if (label == Code::If || label == Code::Ifdef || label == Code::Ifndef) {
            blockOpening_ = statementIndex;
            AsmSourcefile block;
            const int32_t closing = conditionals_.CollectBlock(at, statement, input, index, block, scope);
            std::string nested;
            // The block is this call's own copy: its lines move on.
            ReadLines(nested, block, true, std::string(), passThrough, std::string(), &scope, false);
            foldArmed_ = foldAtReturn_;
            if (nested != PreprocessNil)
                result = nested;
            index = closing;
        } else if (label == Code::Else || label == Code::Elsif || label == Code::Elif || label == Code::Endif) {
            reporter_.ReportError(at, LowerAscii(statement.label) + " : Missing $if/$ifdef/$ifndef");
        } else if (statement.label.size() >= 8 && StrEqualNoCase(statement.label.substr(0, 8), "$INCLUDE")) {
            if (!IncludeFile(at, statement, copy, passThrough, scope)) {
                result.clear();
                return result;
            }
            includeStatement_ = at.lineIndex;
        } else if (operation == Code::Equ) {
            if (statement.label.empty()) {
                reporter_.ReportError(at, "No label for EQU");
            } else {
                int32_t value = 0;
                uint32_t kind = 0;
                if (evaluator_.Evaluate(at, statement.operands[0], value, kind, false))
                    symbols_.Define(at, statement.label, value, kind & ~SymbolFlag::Redefinable);
                else if (!symbols_.DefineFromText(at, statement.label, statement.operands[0], false))
                    reporter_.ReportError(at, statement.label + ": Symbol already defined");
            }
        } else if (operation == Code::Set) {
            if (statement.label.empty())
                reporter_.ReportError(at, "No label for SET");
            else if (!symbols_.DefineFromText(at, statement.label, statement.operands[0], true))
                reporter_.ReportError(at, statement.label + ": Cannot modify symbol");
        } else if (operation == Code::Is || operation == Code::IsGlobal) {
            macros_.AssignStatement(MacroLocation{at.lineIndex}, statement.label, statement.operands[0], scope,
                                    operation == Code::IsGlobal);
        } else if (switches_.relocatable && (operation == Code::Func || operation == Code::Xfunc)) {
            OpenFunctionHeader(at, statement, copy, lineNumber);
        } else if (switches_.relocatable && operation == Code::Lfunc) {
            OpenLfuncDeclaration(at, statement, copy, lineNumber);
        } else if (switches_.relocatable && operation == Code::Endfunc) {
            CloseFunction(at, statement);
        } else if (operation == Code::Local && position_.openFunction.xfuncLine != 0) {
            DeclareLocals(at, copy);
        } else if (label == Code::Macro) {
            index = DefineMacro(input, index);
        } else if (const int32_t macro = statement.operation.empty() ? -1 : macros_.FindMacro(statement.operation);
                   macro >= 0) {
            output_.DisableOutputLine();
            if (!statement.label.empty())
                output_.WriteGeneratedLine(statement.label, copy.fileLine);
            const int32_t origin = copy.originLine > 0 ? copy.originLine - 1 : copy.fileLine - 1;
            macros_.CallMacro(MacroLocation{at.lineIndex}, macro, ReadableOperands(statement.text, false),
                              copy.fileLine - 1, origin, scope);
        } else if (operation == Code::Dcmt) {
            const std::string comment = DcmtComment(ReadableOperands(statement.text, true));
            lines[static_cast<size_t>(statementIndex)].SetText(";!" + comment);
        } else if (label == Code::Return) {
            // A quoted string stays quoted (in its lexed form), so %M and the function form give
            // the string, not its bare characters.
            std::string value = statement.operation;
            macros_.NormalizeMacroValue(value);
            if (!statement.operands[0].empty())
                value += " " + statement.operands[0];
            result = value;
            scope.ReturnFlag() = 1;
        } else if (label == Code::Do) {
            conditionals_.LoopStart(at, loops, index);
        } else if (label == Code::Loop) {
            index = conditionals_.LoopEnd(at, loops, statement, index);
        } else if (operation == Code::Error && scope.InsideMacroExpansion()) {
            int32_t value = 0;
            uint32_t kind = 0;
            if (evaluator_.Evaluate(at, statement.operands[0], value, kind, false) && value != 0) {
                result.clear();
                scope.ReturnFlag() = 1;
            }
        } else if (StrEqualNoCase(statement.operation, ".AREA")) {
            CheckAreaStatement(at, statement, copy.fileLine);
        } else if (switches_.relocatable && operation == Code::Segment) {
            TranslateSegment(at, statement, copy.fileLine);
        } else if (operation == Code::Segment) {
            TrackAbsoluteSegment(statement.operands[0]);
        } else if (label == Code::IncWyx || label == Code::IncWyxDeflate) {
            if (!IncludeWyx(at, copy, label == Code::IncWyxDeflate)) {
                --depth_;
                stopped_ = true;
                result.clear();
                return result;
            }
        } else if (label >= Code::FirstDollarDirective && label <= Code::LastDollarDirective) {
            if (!directives_.Run(at, statement, copy, copy.fileLine)) {
                --depth_;
                stopped_ = true;
                result.clear();
                return result;
            }
        } else if (!statement.label.empty() && (statement.label[0] == '$' || statement.label[0] == '%')) {
            reporter_.ReportError(at, statement.label + ": Invalid preprocessor directive");
        }
    }

    // End of the call.
    if (loops.top >= 0)
        reporter_.ReportError(LastWrittenLine(), "MACRO: $DO, no matching $LOOP");
    foldAtReturn_ = foldArmed_;
    foldArmed_ = false;
    --depth_;
    if (depth_ == 0 && !stopped_)
        FinishMainSource(index);
    return result;
}

} // namespace qor
