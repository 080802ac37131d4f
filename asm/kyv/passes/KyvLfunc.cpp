// LFUNC declarations and the register use of their bodies.
#include "asm/kyv/passes/KyvLfunc.h"

#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KeywordTrie.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvInstruction.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvPreprocess.h"
#include "asm/kyv/front/KyvRunInputs.h"
#include "asm/kyv/front/KyvRunParts.h"
#include "asm/kyv/front/KyvStatementFields.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/kyv/passes/KyvPreprocessOutput.h"
#include "common/AsmSourcefile.h"
#include "common/Numbers.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

namespace qor {

// Turns an LFUNC declaration into generated lines and watches which registers the function body
// saves. Declare clears the three flag arrays, reads the operands, writes the labels and PUBLIC
// lines and queues a wrapper frame for BuildWrappers. While an LFUNC is open, TrackRegisters adds
// to pushed_ and overwritten_, and CheckRegisterSaves then compares both with declared_. There is
// one set of flags, so a new Declare discards what was recorded for the function before it.
std::string KyvRegisterName(int n) {
    return "R" + IntToString(n);
}

// The length test comes first, so an empty field or "R10" gives -1 without reading past the text.
// The result indexes arrays of eight, so callers must test for a negative value before using it.
int ParseKyvRegister(std::string_view text) {
    if (text.size() != 2 || AsciiToUpper(text[0]) != 'R' || text[1] < '0' || text[1] > '7')
        return -1;
    return text[1] - '0';
}

namespace {

// The comma fields of a text (an empty text has none).
std::vector<std::string> CommaItems(const std::string& text) {
    std::vector<std::string> items;
    if (text.empty())
        return items;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        // Empty fields are kept: "R1,,R2" gives "R1", "" and "R2", and the empty one is later
        // reported as an invalid register.
        items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return items;
        start = comma + 1;
    }
}

} // namespace

// Stores references only, so the run's parts, the output and the wrapper assembler must outlive
// this object.
KyvLfunc::KyvLfunc(const KyvRunParts& parts, KyvPreprocessOutput& output, KyvWrapperAssembler& wrappers)
    : chip_(parts.chip), switches_(parts.switches), position_(parts.position), inputs_(parts.inputs),
      keywords_(parts.keywords), output_(output), wrappers_(wrappers), options_(parts.options),
      reporter_(parts.reporter), expanded_(parts.expanded), lexer_(parts.lexer) {}

// Collects the marks locally, then sets all eight entries of declared_ and builds savedText in
// ascending order. The order and repeats of the list therefore do not matter: "R5,R0-R2,R1" gives
// "R0R1R2R5".
bool KyvLfunc::ParseSavedRegisters(const KyvSourceLocation& at, const std::string& list, bool& failed,
                                   std::string& savedText) {
    bool marked[8] = {};
    bool ok = true;
    for (const std::string& item : CommaItems(list)) {
        const size_t dash = item.find('-');
        const int first = ParseKyvRegister(item.substr(0, dash));
        // A single register is treated as a range from itself to itself.
        const int last = dash == std::string::npos ? first : ParseKyvRegister(item.substr(dash + 1));
        if (first < 0 || last < 0) {
            reporter_.ReportError(at, "LFUNC, " + item + ": Invalid register");
            ok = false;
            // A bad item does not end the loop, so one pass reports every bad item and still
            // records the good ones.
            continue;
        }
        if (last < first) {
            reporter_.ReportError(at, "LFUNC, " + item + ": Invalid register range");
            ok = false;
            continue;
        }
        for (int r = first; r <= last; ++r)
            marked[r] = true;
    }
    savedText.clear();
    for (int r = 0; r < 8; ++r) {
        declared_[static_cast<size_t>(r)] = marked[r];
        if (marked[r])
            savedText += KyvRegisterName(r);
    }
    // Set but never cleared here, because the caller goes on to collect parameter errors in the
    // same flag.
    if (!ok)
        failed = true;
    return ok;
}

void KyvLfunc::Declare(const KyvSourceLocation& at, const PreprocessStatement& statement, const AsmSourceLine& line) {
    // Cleared before the label is checked, so even a declaration rejected for its missing label
    // leaves no marks from the previous LFUNC.
    declared_.fill(false);
    pushed_.fill(false);
    overwritten_.fill(false);
    std::string label = statement.label;
    if (!label.empty() && label.back() == ':')
        label.pop_back();
    if (label.empty()) {
        reporter_.ReportError(at, "LFUNC, no label");
        return;
    }
    const int32_t lineNumber = line.fileLine;

    std::string scanned;
    lexer_.ScanLine(scanned, line.text, true, false);
    std::string operands = kyv::OperandText(scanned);
    DecodeLineText(operands, DecodeOptionsAsm16(true));
    // Blanks outside quotes are dropped so that the splitting below need not allow for them: "R1 =
    // a , R2" becomes "R1=a,R2". A quote ends only at the same character that opened it.
    std::string compact;
    char quote = 0;
    for (char c : operands) {
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ' ' || c == '\t') {
            continue;
        }
        compact += c;
    }
    operands = compact;
    const bool wrapper = !RemoveNoCase(operands, "NOWRAPPER");
    const bool asmLabel = !RemoveNoCase(operands, "NOASMLABEL");
    // Copied before the brace list is cut off, so the PUBLIC line shows that list too: "R1=a{R4}"
    // on label f gives "f(R1=a{R4})".
    const std::string signature = operands.empty() ? std::string("void") : operands;

    bool failed = false;
    std::string savedText;
    // The list has to go before the operands are split, or its commas would start new parameters.
    // Without a list declared_ stays all false and CheckRegisterSaves has nothing to report.
    if (const size_t brace = operands.find('{'); brace != std::string::npos) {
        const size_t close = operands.find('}', brace + 1);
        // Only a message: the rest of the text is then taken as the list, and the wrapper is not
        // withheld for it.
        if (close == std::string::npos)
            reporter_.ReportMessage(at, "LFUNC: missing '}'", 2);
        const std::string list =
            operands.substr(brace + 1, close == std::string::npos ? std::string::npos : close - brace - 1);
        operands.erase(brace);
        ParseSavedRegisters(at, list, failed, savedText);
    }

    CStrArray names;
    IntArray registers(8);
    std::string registerText;
    bool used[8] = {};
    // Each item is a register or a pair, optionally followed by "=" and a name. "R1=n,R2:R3=p"
    // gives the names n and p, the registers 1, 2, 3 and the text "R1R2R3". A pair adds two
    // registers but at most one name, so the two arrays can differ in length.
    for (const std::string& item : CommaItems(operands)) {
        std::string registerPart = item;
        if (const size_t equals = item.find('='); equals != std::string::npos) {
            if (equals + 1 < item.size())
                names.Add(item.substr(equals + 1));
            registerPart = item.substr(0, equals);
        }
        if (const size_t colon = registerPart.find(':'); colon != std::string::npos) {
            const int a = ParseKyvRegister(registerPart.substr(0, colon));
            const int b = ParseKyvRegister(registerPart.substr(colon + 1));
            if (a < 0 || b < 0) {
                reporter_.ReportError(at, "LFUNC, " + item + ": Invalid register pair");
                failed = true;
            } else if (used[a] || used[b] || a == b) {
                reporter_.ReportError(at, "LFUNC, " + item + ": register(s) already used as parameter");
                failed = true;
            } else {
                // The pair is added in the order written. That order matters, because the wrapper
                // derives each stack offset from the position in registers.
                for (int r : {a, b}) {
                    used[r] = true;
                    registers.Add(r);
                    registerText += KyvRegisterName(r);
                }
            }
            continue;
        }
        const int r = ParseKyvRegister(registerPart);
        if (r < 0) {
            reporter_.ReportError(at, "LFUNC, " + item + ": Invalid register");
            failed = true;
        } else if (used[r]) {
            reporter_.ReportError(at, "LFUNC, " + item + ": register already used as parameter");
            failed = true;
        } else {
            used[r] = true;
            registers.Add(r);
            registerText += KyvRegisterName(r);
        }
    }

    if (asmLabel)
        output_.WriteGeneratedLine(" PUBLIC " + label + "(" + signature + ")", lineNumber);
    // For label f with parameters R1 and R2 and kept registers R4 and R5 this is "_f$R1R2$R4R5";
    // with neither it is "_f$$". Both parts use register names only, so renaming a parameter does
    // not change it.
    const std::string mangled = "_" + label + "$" + registerText + "$" + savedText;
    output_.WriteGeneratedLine(mangled + ":", lineNumber);
    output_.WriteGeneratedLine(" PUBLIC " + mangled, lineNumber);
    // After an error the register list may be incomplete, and a wrapper built from it would load
    // the wrong parameters. The lines above are written even then.
    if (wrapper && label.find('$') == std::string::npos && !failed)
        PushWrapperFrame(label, names, registers);
}

// Adds to the flags and never clears one, so the result covers all statements since Declare.
// Statements outside an LFUNC, and operations without instruction forms, are ignored.
void KyvLfunc::TrackRegisters(const KyvSourceLocation& at, const PreprocessStatement& statement) {
    if (position_.openFunction.lfuncLine == 0)
        return;
    const auto forms = Asm16InstructionForms(keywords_, statement.operation);
    if (forms.empty())
        return;
    std::string mnemonic = statement.operation;
    for (char& c : mnemonic)
        c = AsciiToUpper(c);

    // A variant condition turns this message off. It does not end the tracking: the same mnemonic
    // is still examined below.
    if (options_.objectRecordFormat > 0 && options_.variantCondition.empty()) {
        for (std::string_view name : {"LXS", "STXS", "XPUSH", "XPUSHI", "XPOP", "XCALL", "SXSP", "UMUL"})
            if (mnemonic == name)
                reporter_.ReportMessage(at,
                                        "LFUNC: " + mnemonic +
                                            " is not compatible with all ICs, consider assembly in emulation mode "
                                            "(different target IC)",
                                        3);
    }
    // This and the next two cases record fixed registers whatever the operand says, so they return
    // before it is read.
    if (mnemonic == "RDSP") {
        overwritten_[5] = overwritten_[6] = true;
        return;
    }
    if (mnemonic == "RDFIFO") {
        overwritten_[7] = true;
        return;
    }
    if (mnemonic == "MUL" || mnemonic == "UMUL") {
        overwritten_[7] = true;
        return;
    }
    // Rn, optionally followed by H or L.
    std::string operand = statement.operands[0];
    for (char& c : operand)
        c = AsciiToUpper(c);
    int n = -1;
    // "R3H" and "R3L" count as R3 as a whole; the flags do not tell the halves apart.
    const bool byteSuffix = operand.size() == 3 && (operand[2] == 'H' || operand[2] == 'L');
    if ((operand.size() == 2 || byteSuffix) && operand[0] == 'R' && operand[1] >= '0' && operand[1] <= '7')
        n = operand[1] - '0';
    if (n >= 0) {
        if (mnemonic == "PUSH" || mnemonic == "XPUSH") {
            pushed_[static_cast<size_t>(n)] = true;
        } else if (mnemonic == "QPUSH") {
            // Four registers starting at Rn, wrapping after R7: QPUSH R6 marks R6, R7, R0 and R1.
            for (int i = 0; i < 4; ++i)
                pushed_[static_cast<size_t>((n + i) % 8)] = true;
        } else if (mnemonic == "LXS" || mnemonic == "XPOP") {
            overwritten_[static_cast<size_t>(n)] = true;
        }
        return;
    }
    if (mnemonic == "DPUSH" && operand.size() == 3 && operand[0] == 'D' && operand[1] == 'R' && operand[2] >= '0' &&
        operand[2] <= '3') {
        // DR0 to DR3 stand for consecutive register pairs: DR2 marks R4 and R5.
        const int pair = operand[2] - '0';
        pushed_[static_cast<size_t>(2 * pair)] = true;
        pushed_[static_cast<size_t>(2 * pair + 1)] = true;
    }
}

// The flags tell whether a register was pushed or overwritten, not in which order. A register is
// reported only if it is declared as kept, was seen overwritten and was not seen pushed.
void KyvLfunc::CheckRegisterSaves(const KyvSourceLocation& at) {
    for (int r = 0; r < 8; ++r) {
        const size_t i = static_cast<size_t>(r);
        if (declared_[i] && overwritten_[i] && !pushed_[i])
            reporter_.ReportMessage(at, "LFUNC: " + KyvRegisterName(r) + " may not be saved as declared", 3);
    }
}

} // namespace qor
