// The '$' directives of the preprocessor's directive table.
#include "asm/kyv/passes/KyvDirectives.h"

#include "asm/base/BuildEnvironment.h"
#include "asm/base/SymbolHashMap.h"
#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KeywordTrie.h"
#include "asm/kyv/front/KyvChipState.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvDirectiveTable.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvKeywordTables.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvPredefinedSymbolTable.h"
#include "asm/kyv/front/KyvPreprocess.h"
#include "asm/kyv/front/KyvRunInputs.h"
#include "asm/kyv/front/KyvRunParts.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/passes/KyvConditionals.h"
#include "asm/kyv/passes/KyvPreprocessOutput.h"
#include "common/AsmSourcefile.h"
#include "common/Numbers.h"
#include "common/TextHelpers.h"

#include <algorithm>

namespace qor {
namespace {

namespace Code = KyvCode;

// Carries out the '$' directives while the source is preprocessed. Run picks the case by the
// keyword code of the statement's label; small directives set a switch or an option in place,
// while the target, the AES key and the AES regions go through methods of their own. What they
// change is shared with the rest of the assembler: chip state, options, switches, symbol table,
// build environment and the expanded source. The module name and target text also mark that $NAME
// or $TARGET was accepted, until Reset clears them.
constexpr const char* NoEffectInC = "No effect inside C environment, use \"project settings\"";

// The cast matters where char is signed: a byte from 0x80 up would be negative and pass as blank.
// Tabs, line ends and other control characters count as blanks.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

// The raw text after the directive word: what follows the first '$', the characters above the
// blank after it and the blanks after them; a comment is not part of it.
std::string DirectiveArgument(const std::string& raw) {
    // For "  $AESREGION 0x10 - 0x20  " the result is "0x10 - 0x20": blanks inside the argument
    // stay, and only those around it go.
    size_t pos = raw.find('$');
    if (pos == std::string::npos)
        return {};
    while (pos < raw.size() && !IsBlank(raw[pos]))
        ++pos;
    while (pos < raw.size() && IsBlank(raw[pos]))
        ++pos;
    // With nothing after the directive word pos equals the size, which substr accepts, giving an
    // empty argument.
    std::string argument = raw.substr(pos);
    while (!argument.empty() && IsBlank(argument.back()))
        argument.pop_back();
    return argument;
}

// The statement's argument in the letter case the source line writes it (the statement's own
// text is upper-case unless $CASE is on); the argument itself when the line does not hold it.
std::string ArgumentAsWritten(const std::string& lineText, const std::string& argument) {
    const size_t dollar = lineText.find('$');
    // The position found in the upper-case copy is used on the original line, so both must have
    // the same length. With "$name MyMod" and the argument "MYMOD" the match is at 6 and "MyMod"
    // is returned.
    const size_t at = AsciiUpperCopy(lineText).find(AsciiUpperCopy(argument), dollar == std::string::npos ? 0 : dollar);
    return at == std::string::npos ? argument : lineText.substr(at, argument.size());
}

// True when the whole text is a key in one of the accepted forms: the 26-character brace form,
// or an optional "0x" and eight groups of four hex digits, each optionally after one of
// ' ', '-', '.', '_'. Key128::Parse stops after the eighth group; a key with more behind it
// is a typing error that must not pass silently.
bool IsCompleteKeyText(std::string_view text) {
    // Only the opening brace and the length are checked here; the characters inside are left to
    // Key128::Parse.
    if (!text.empty() && text[0] == '{')
        return text.size() == 26;
    size_t pos = 0;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        pos = 2;
    // One separator at most is skipped before each group, the first one included, so "0011-2233"
    // passes for two groups while "0011--2233" fails at the second '-', which is no hex digit.
    for (int group = 0; group < 8; ++group) {
        if (pos < text.size() && std::string_view(" -._").find(text[pos]) != std::string_view::npos)
            ++pos;
        for (int digit = 0; digit < 4; ++digit, ++pos)
            if (pos >= text.size() || HexDigitValue(text[pos]) < 0)
                return false;
    }
    return pos == text.size();
}

} // namespace

// Only references taken from parts are kept, not parts itself, so the objects behind them must
// outlive this one.
KyvDirectives::KyvDirectives(const KyvRunParts& parts, KyvPreprocessOutput& output, KyvConditionals& conditionals)
    : chip_(parts.chip), switches_(parts.switches), options_(parts.options), inputs_(parts.inputs),
      keywords_(parts.keywords), reporter_(parts.reporter), expanded_(parts.expanded), evaluator_(parts.evaluator),
      symbols_(parts.symbols), output_(output), conditionals_(conditionals) {}

// Cuts the line at the first blank after the directive word and keeps what stands before the '$'.
// A line without '$' is replaced by the bare directive, so none of its text gets through.
std::string WithoutKeyText(const std::string& text) {
    const size_t dollar = text.find('$');
    if (dollar == std::string::npos)
        return "$AESKEY";
    size_t wordEnd = dollar;
    while (wordEnd < text.size() && !IsBlank(text[wordEnd]))
        ++wordEnd;
    return text.substr(0, wordEnd);
}

// Without this the first $NAME or $TARGET of the next run would be reported as already defined.
void KyvDirectives::Reset() {
    moduleName_.clear();
    targetText_.clear();
}

// Each case leads to the one return true at the end, so a reported error does not by itself end
// the preprocessor call.
bool KyvDirectives::Run(const KyvSourceLocation& at, const PreprocessStatement& statement, const AsmSourceLine& line,
                        int32_t lineNumber) {
    // The directive word takes the label's place in the statement, which moves its first argument
    // into the operation.
    const std::string& argument = statement.operation;
    int32_t value = 0;
    uint32_t kind = 0;
    switch (statement.LabelCode()) {
    case Code::Debug:
        if (argument.empty()) {
            switches_.macroDebugLevel = 1;
        } else if (evaluator_.Evaluate(at, argument, value, kind, false)) {
            // Values out of range go to the nearest limit: 5 becomes 2 and -1 becomes 0.
            switches_.macroDebugLevel = std::clamp(value, 0, 2);
        } else {
            switches_.macroDebugLevel = 1;
            reporter_.ReportMessage(at, "$DEBUG, cannot evaluate, assuming 1", 3);
        }
        break;
    case Code::List:
    case Code::NoList:
        // Only IF as the argument has an effect here: $NOLIST IF drops the skipped branches, $LIST
        // IF keeps them. The kind is tested too, so that an instruction with the same code number
        // is not taken for IF.
        if (statement.operationKeyword.kind != KeywordKind::Instruction &&
            statement.operationKeyword.code == Code::IfKeyword)
            conditionals_.SetSkippedBranchesDropped(statement.LabelCode() != Code::List);
        break;
    case Code::Name:
        // The first name wins. An empty name is the mark for "none given", so a $NAME without an
        // argument does not block a later one.
        if (!moduleName_.empty())
            reporter_.ReportError(at, "$name already defined");
        else
            moduleName_ = ArgumentAsWritten(line.text, argument);
        break;
    case Code::Option: {
        if (switches_.relocatable)
            reporter_.ReportMessage(at, NoEffectInC, 3);
        uint32_t bits = 0;
        if (StrEqualNoCase(argument, "QORA43X_DBG_CDPG64"))
            bits = 2;
        else if (StrEqualNoCase(argument, "QORA43X_DBG_CDPG32"))
            bits = 1;
        else if (!StrEqualNoCase(argument, "QORA43X_DBG_WCS0")) {
            // The break leaves the switch before the option word is written, so an unknown name
            // keeps the earlier setting.
            reporter_.ReportError(at, "Unknown Option " + argument);
            break;
        }
        // The option owns the two low bits and the others are kept: 0x13 with the value 2 becomes
        // 0x12.
        chip_.optionWord = (chip_.optionWord & ~uint32_t{3}) | bits;
        break;
    }
    case Code::AesKey:
        if (switches_.relocatable)
            reporter_.ReportMessage(at, NoEffectInC, 3);
        // This runs in a relocatable module as well, so the key is taken out of the line there
        // too.
        RunAesKey(at);
        break;
    case Code::AesRegion:
        if (switches_.relocatable)
            reporter_.ReportMessage(at, NoEffectInC, 3);
        // The region is read from the raw line, as it has its own delimiters and is split by
        // RunAesRegion.
        RunAesRegion(at, DirectiveArgument(line.text), lineNumber);
        break;
    case Code::Target:
        if (switches_.relocatable)
            reporter_.ReportMessage(at, NoEffectInC, 3);
        else if (!targetText_.empty())
            reporter_.ReportError(at, "$target already defined");
        else
            RunTarget(at, statement);
        break;
    case Code::Case:
        switches_.keepCase = true;
        break;
    case Code::Warning:
        if (!evaluator_.Evaluate(at, argument, value, kind, false)) {
            reporter_.ReportError(at, "$WARNING: expression should resolve to value");
        } else if (value < 0 || value > 3) {
            // Unlike $DEBUG this does not clamp to the nearest limit: -1 gives level 3 just as 7
            // does. An argument that cannot be evaluated leaves the level unchanged.
            reporter_.ReportMessage(at, "$WARNING: allowed levels are 0 to 3, assuming 3 (all warnings)", 1);
            options_.warningLevel = 3;
        } else {
            options_.warningLevel = value;
        }
        break;
    case Code::JumpFix:
        switches_.jumpFixDirective = true;
        if (!evaluator_.Evaluate(at, argument, value, kind, false) || (value != 0 && value != 1))
            reporter_.ReportError(at, "$JUMPFIX: accepted values are 0 or 1");
        break;
    case Code::OldSyntax:
        if (switches_.relocatable)
            reporter_.ReportMessage(at, "$OLDSYNTAX available only for standalone assemblies (*.src)", 3);
        else
            evaluator_.SetOldSyntax(true);
        break;
    case Code::XdataPage:
        // A relocatable module declares the symbol external and does not evaluate the argument; a
        // standalone one defines it here as an absolute value.
        if (switches_.relocatable) {
            output_.DisableOutputLine();
            output_.WriteGeneratedLine(" EXTRN XDATAPAGE", lineNumber);
        } else if (symbols_.Records().Lookup("XDATAPAGE")) {
            reporter_.ReportMessage(at, "Only one $XDATAPAGE allowed, this one is ignored", 3);
        } else if (evaluator_.Evaluate(at, argument, value, kind, false)) {
            symbols_.DefineUnchecked("XDATAPAGE", value, SymbolFlag::Absolute);
        } else {
            reporter_.ReportError(at, argument + ": Argument does not resolve to value");
            // The symbol is defined even on failure, so later uses find it, and a further
            // $XDATAPAGE gets the "only one" message.
            symbols_.DefineUnchecked("XDATAPAGE", -1, SymbolFlag::Absolute);
        }
        break;
    case Code::LinkFirst:
        switches_.linkFirst = true;
        break;
    default:
        break;
    }
    return true;
}

// Parses into a copy and commits only on success. After a failure the target text stays empty, so
// a corrected $TARGET further down is still accepted.
void KyvDirectives::RunTarget(const KyvSourceLocation& at, const PreprocessStatement& statement) {
    std::string text = statement.operation;
    if (!statement.operands[0].empty())
        text += " " + statement.operands[0];
    // A text that is not read whole leaves the assembler's target as it was.
    TargetProfile parsed = chip_.target;
    // ParseTargetProfile returns true when it fails.
    if (ParseTargetProfile(parsed, text)) {
        reporter_.ReportError(at, "Unknown target \"" + text + "\"");
        return;
    }
    chip_.target = parsed;
    targetText_ = text;
    inputs_.environment.ApplyTargetProfile(text);
    // The keyword tables are loaded from the chip state, so this must come after the new target is
    // stored there.
    LoadKyvKeywordTables(keywords_, chip_, options_);

    const CpuClass& cpu = chip_.target.Cpu();
    const uint32_t mask = options_.genericTarget ? 0 : cpu.classMask;
    SymbolHashMap& symbols = symbols_.Records();
    // All table names are removed, whichever target they were defined for; otherwise symbols of
    // the former target that the new one lacks would stay defined.
    for (const Asm16PredefinedSymbol& entry : Asm16PredefinedSymbolTable())
        symbols.Remove(entry.name);
    for (const Asm16PredefinedSymbol& entry : Asm16PredefinedSymbolTable()) {
        // An entry stays when it shares a class bit with the CPU or is marked for all targets. A
        // generic target has mask 0, so only the latter remain.
        if ((entry.flags & mask) == 0 && (entry.flags & PredefinedSymbolFlag::AllTargets) == 0)
            continue;
        const uint32_t flags = (entry.flags & PredefinedSymbolFlag::RomRoutine) ? SymbolFlag::PredefinedRomRoutine
                                                                                : SymbolFlag::PredefinedRegister;
        symbols_.DefineUnchecked(entry.name, entry.value, flags);
    }
    symbols.Remove("$CPU_TYPE");
    symbols.Remove("$CPU_CLASS");
    symbols_.DefineUnchecked("$CPU_TYPE", cpu.chipId, SymbolFlag::Absolute);
    symbols_.DefineUnchecked("$CPU_CLASS", cpu.familyCode, SymbolFlag::Absolute);
}

void KyvDirectives::RunAesKey(const KyvSourceLocation& at) {
    // The key never stays in the expanded source: the listing is written from it.
    AsmSourceLine& line = expanded_[static_cast<size_t>(at.lineIndex)];
    // The key must be copied before SetText, which leaves only the directive word. The line is
    // cleaned before the key is checked, so a rejected key does not stay in the source either.
    const std::string keyText = DirectiveArgument(line.text);
    line.SetText(WithoutKeyText(line.text));

    BuildEnvironment& env = inputs_.environment;
    if (keyText.empty() || !IsCompleteKeyText(keyText) || !env.aesKey.Parse(keyText)) {
        env.aesKey.Parse("");
        // The message does not quote the argument as other directives do, since that would bring
        // the key back into the output.
        reporter_.ReportError(at, "Unable to properly parse AES String (check for additional characters on line)");
    }
}

// Takes start, end, two optional numbers and an optional final word "byte", separated by '-' or
// ','. Nothing is added to the region list unless every field given is accepted.
void KyvDirectives::RunAesRegion(const KyvSourceLocation& at, const std::string& argument, int32_t lineNumber) {
    // Starting with one empty field keeps back() valid; an empty argument then yields a single
    // field and fails the minimum of two.
    std::vector<std::string> fields(1);
    for (char c : argument) {
        if (c == '-' || c == ',')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    for (std::string& field : fields) {
        while (!field.empty() && IsBlank(field.back()))
            field.pop_back();
        // For an empty field the search returns npos, which min turns into the field's size.
        field.erase(0, std::min(field.size(), field.find_first_not_of(" \t")));
    }

    int32_t values[4] = {0, 0, 0, 0x7FFFF};
    // The field count is tested first, as it guards the indexing after it. The end must lie above
    // the start, so 0x1000-0x1000 is refused.
    bool ok = fields.size() >= 2 && fields.size() <= 5 && evaluator_.ParseLiteral(fields[0], values[0]) &&
              evaluator_.ParseLiteral(fields[1], values[1]) && values[0] < values[1];
    // The third number defaults to the start, known only after the parse above. With just
    // 0x1000-0x2000 the values are 0x1000, 0x2000, 0x1000 and 0x7FFFF.
    values[2] = values[0];
    if (ok && fields.size() >= 3)
        ok = evaluator_.ParseLiteral(fields[2], values[2]);
    if (ok && fields.size() >= 4)
        ok = evaluator_.ParseLiteral(fields[3], values[3]);
    // The word counts only as the fifth field, so both optional numbers must be written before it;
    // placed earlier it would be read as a number.
    const bool byteFlag = ok && fields.size() == 5 && StrEqualNoCase(fields[4], "byte");
    if (ok && fields.size() == 5 && !byteFlag)
        ok = false;
    if (!ok) {
        // A region the user asked to encrypt must never be left in clear without failing.
        reporter_.ReportError(at, "Missing Delimiter or Range in " + argument);
        return;
    }
    if (!inputs_.environment.aesRegions.Add(static_cast<uint32_t>(values[0]), static_cast<uint32_t>(values[1]),
                                            static_cast<uint32_t>(values[2]), static_cast<uint32_t>(values[3]),
                                            byteFlag ? 1 : 0)) {
        reporter_.ReportError(at, "$AESREGION: no more than " + IntToString(AesRegionList::MaxRegions) + " regions, " +
                                      argument + " not added");
        return;
    }
    // Reached only once the region is in the list, so the generated line shows accepted regions
    // alone.
    output_.WriteGeneratedLine(" ; 0x" + HexString4(static_cast<uint32_t>(values[0])) + "-0x" +
                                   HexString4(static_cast<uint32_t>(values[1])),
                               lineNumber);
}

} // namespace qor
