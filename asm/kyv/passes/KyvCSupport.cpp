// The expansions of the C-support pseudo-instructions, and the register table's view of the
// ordinary statements between them.
#include "asm/kyv/passes/KyvCSupport.h"

#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KeywordTrie.h"
#include "asm/kyv/front/KyvChipState.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvInstruction.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvPreprocess.h"
#include "asm/kyv/front/KyvRunParts.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/passes/KyvEncoder.h"
#include "asm/kyv/passes/KyvPreprocessOutput.h"
#include "common/AsmSourcefile.h"
#include "common/Numbers.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

#include <string>

namespace qor {
namespace {

namespace Id {
// These numbers are compared with the id of the first instruction form found for the operation, so
// they have to agree with the ids in the keyword table. None of them is 0, the id that Emulate
// uses when no form is found.
constexpr uint32_t LI = 1, ADI = 3, UMUL = 40, CLRW = 45, RJMP = 74, LCALL = 99, XCALL = 103, XPUSH = 109, XPOP = 110,
                   SXSP = 111, XPUSHI = 112, LXS = 113, STXS = 114, XRET = 115;
}

std::string Reg(int n) {
    return "R" + IntToString(n);
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = AsciiToUpper(c);
    return text;
}

// "R" and one digit 0 to 7, exactly; -1 for anything else.
int PlainRegister(const std::string& text) {
    if (text.size() != 2 || text[0] != 'R' || text[1] < '0' || text[1] > '7')
        return -1;
    return text[1] - '0';
}

// The magnitude of a negative number as text (also for the most negative one).
std::string Negated(int32_t value) {
    return std::to_string(-static_cast<int64_t>(value));
}

// Blanks, commas, '*' and '/' are not separators and stay part of the piece they stand in: "x+1"
// gives the pieces "x" and "1", but "x*2" is one piece.
bool IsIdentifierSeparator(char c) {
    switch (c) {
    case '(':
    case ')':
    case '[':
    case ']':
    case ':':
    case '+':
    case '-':
    case '&':
    case '|':
    case '^':
    case '>':
    case '<':
    case '=':
    case '#':
        return true;
    default:
        return false;
    }
}

} // namespace

// Apart from registers_, the members set here are references, so the objects behind them must
// outlive this one.
KyvCSupport::KyvCSupport(const KyvRunParts& parts, KyvOperandValues& values, KyvPreprocessOutput& output,
                         const LocalVariableTable& locals, KyvEncoder& encoder)
    : chip_(parts.chip), switches_(parts.switches), position_(parts.position), keywords_(parts.keywords),
      output_(output), locals_(locals), encoder_(encoder), options_(parts.options), reporter_(parts.reporter),
      expanded_(parts.expanded), evaluator_(parts.evaluator), symbols_(parts.symbols),
      registers_(values, parts.keywords, parts.options) {}

// The text is cut at the separators and rebuilt in a second string, so a replacement is not
// searched again. With the name "x" and the replacement "BP-3", "(x+xy)" becomes "(BP-3+xy)" and
// the count is 1.
int KyvCSupport::ReplaceIdentifier(std::string& text, std::string_view name, std::string_view replacement) {
    std::string out;
    int count = 0;
    size_t start = 0;
    // The loop goes one past the last character so that the final piece, which no separator ends,
    // is compared too.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !IsIdentifierSeparator(text[i]))
            continue;
        const std::string_view piece = std::string_view(text).substr(start, i - start);
        if (piece == name) {
            out += replacement;
            ++count;
        } else {
            out += piece;
        }
        if (i < text.size())
            out += text[i];
        start = i + 1;
    }
    text = std::move(out);
    return count;
}

// An index outside the expanded source gives false with nothing changed. On a chip that neither
// emulates nor rejects C support the result is false as well, but the output has been told the
// statement's line by then.
bool KyvCSupport::Expand(const PreprocessStatement& statement, int32_t outputIndex) {
    const AsmSourcefile& lines = expanded_;
    if (outputIndex < 0 || static_cast<size_t>(outputIndex) >= lines.Count())
        return false;
    output_.SetStatementLine(outputIndex);
    if (!chip_.emulatesCSupport && !chip_.rejectsCSupport)
        return false;
    return Emulate({outputIndex, reporter_.FileIndex(position_.currentFileName)}, statement,
                   lines[static_cast<size_t>(outputIndex)].fileLine) != 0;
}

int KyvCSupport::Emulate(const KyvSourceLocation& at, const PreprocessStatement& statement, int32_t lineNumber) {
    // Fetched before an expansion line is added, so that DisableLineAt below gets the index of the
    // statement itself.
    const int32_t statementIndex = output_.OutputIndex();
    // Code can jump to a label from elsewhere, so what the table learned on the way down to this
    // line need not hold after it.
    if (!statement.label.empty())
        registers_.InvalidateRegisters();

    const auto forms = Asm16InstructionForms(keywords_, statement.operation);
    const uint32_t id = forms.empty() ? 0 : forms[0]->id;
    const bool cSupport = !forms.empty() && forms[0]->cSupport != 0;
    const bool tracking = options_.registerTracking;
    const auto emit = [&](const std::string& text) { output_.AddExpansionLine(text, lineNumber); };

    // Ordinary statements: the register table learns what they load or overwrite.
    if (tracking && id == Id::LI) {
        const int n = PlainRegister(statement.operands[0]);
        if (n >= 0)
            registers_.Table().Set(n, statement.operands[1], false);
        return 0;
    }
    if (tracking && id == Id::ADI) {
        // ADI changes the register in place, so the text the table keeps for its value no longer
        // fits.
        registers_.Table().Clobber(registers_.RegisterNumber(at, statement.operands[0]));
        return 0;
    }
    if (tracking && id == Id::CLRW) {
        const int n = PlainRegister(statement.operands[0]);
        if (n >= 0)
            registers_.Table().Set(n, "0", false);
        return 0;
    }
    // The label that XPUSHI announced is placed here. With the counter at 0, XPUSHI $+6 pushes
    // _asm16_0, the next RJMP brings the line _asm16_0, and the counter goes to 1. XPUSHI leaves
    // the counter alone, so both use the same number.
    if (id == Id::RJMP && returnLabelPending_) {
        emit("_asm16_" + IntToString(returnLabelCounter_));
        returnLabelCounter_ = static_cast<int32_t>(static_cast<uint32_t>(returnLabelCounter_) + 1u);
        returnLabelPending_ = false;
        return 1;
    }
    if (id == Id::LCALL) {
        registers_.InvalidateRegisters();
        registers_.Table().Clobber(0);
        registers_.Table().Clobber(1);
        return 0;
    }
    // LI, ADI and CLRW come here too when register tracking is off.
    if (!cSupport) {
        registers_.TrackClobbers(at, statement);
        return 0;
    }

    // The statement's line is disabled together with its label, which is why the label is written
    // again below as an expansion line.
    output_.DisableLineAt(statementIndex);
    // Locals are replaced in these copies. statement.operands keeps the text as written, and XPUSH
    // and XPOP test that text for BP.
    std::string op1 = statement.operands[0];
    std::string op2 = statement.operands[1];
    std::string op3 = statement.operands[2];
    if (position_.openFunction.xfuncLine != 0) {
        const LocalVariableTable& locals = locals_;
        for (size_t i = 0; i < locals.names.size(); ++i) {
            const int32_t offset = locals.offsets[i];
            // A negative offset brings its own sign: 4 gives "BP+4" and -3 gives "BP-3".
            const std::string replacement = "BP" + std::string(offset >= 0 ? "+" : "") + IntToString(offset);
            // The counts are added, so one local is replaced in all three operands before the
            // search ends at the first local that occurs.
            const int replaced = ReplaceIdentifier(op1, locals.names[i], replacement) +
                                 ReplaceIdentifier(op2, locals.names[i], replacement) +
                                 ReplaceIdentifier(op3, locals.names[i], replacement);
            if (replaced > 0)
                break;
        }
    }
    if (!statement.label.empty())
        emit(statement.label);
    if (chip_.rejectsCSupport) {
        reporter_.ReportError(at, "Unsupported instruction, check target configuration");
        emit("\tLW\tR0,R0");
        return 1;
    }
    if (!switches_.relocatable)
        reporter_.ReportMessage(at, "Emulating C support instructions outside of C context", 3);

    // The routine is declared external along with the call so that the linker can resolve it. XRET
    // does this by hand, because it jumps instead of calling.
    const auto call = [&](const std::string& routine) {
        emit("\tLCALL\t" + routine);
        output_.AddExternName(routine);
    };

    switch (id) {
    // The routine takes its operand in R0. For UMUL R3 with R0 in use the lines are PUSH R0, LW
    // R0,R3, LCALL __UMUL and POP R0; without the PUSH the program's value in R0 would be lost.
    case Id::UMUL: {
        op1 = Upper(op1);
        bool saved = false;
        if (op1 != "R0") {
            if (!registers_.Table().reusable[0]) {
                emit("\tPUSH\tR0");
                saved = true;
            }
            emit("\tLW\tR0," + op1);
            registers_.Table().content[0].clear();
        }
        call("__UMUL");
        if (saved)
            emit("\tPOP\tR0");
        registers_.Table().Clobber(7);
        return 1;
    }
    case Id::XCALL:
        call("__XCALL");
        // The target is a data word directly behind the LCALL, so no line may come between the
        // two.
        emit(" DW\t" + op1);
        registers_.InvalidateRegisters();
        registers_.Table().Clobber(0);
        registers_.Table().Clobber(1);
        return 1;
    // The cheapest form comes first: a call alone for BP or a register, then a load into a free
    // register, and last R7, saved and restored around the call.
    case Id::XPUSH: {
        if (statement.operands[0] == "BP") {
            call("__XPUSHBP");
        } else if (registers_.IsRegisterOperandValue(at, statement.operands[0])) {
            call("__XPUSHR" + IntToString(registers_.RegisterNumber(at, statement.operands[0])));
        } else if (const int k = registers_.FindFreeRegister(); k >= 0) {
            emit("\tLW\t" + Reg(k) + "," + op1);
            call("__XPUSHR" + IntToString(k));
        } else {
            emit("\tPUSH\tR7");
            emit("\tLW\tR7," + op1);
            call("__XPUSHR7");
            emit("\tPOP\tR7");
        }
        return 1;
    }
    case Id::XPOP: {
        if (statement.operands[0] == "BP") {
            call("__XPOPBP");
            // BP has changed, so texts that describe frame addresses or their contents are out of
            // date. Scratch registers become empty; a register the program uses gets "?", which
            // keeps it marked as filled without naming a value.
            for (int r = 0; r < RegisterTable::Count; ++r) {
                std::string& content = registers_.Table().content[static_cast<size_t>(r)];
                if (registers_.Table().reusable[static_cast<size_t>(r)])
                    content.clear();
                else if (!content.empty())
                    content = "?";
            }
        } else if (registers_.IsRegisterOperandValue(at, op1)) {
            const int n = registers_.RegisterNumber(at, op1);
            call("__XPOPR" + IntToString(n));
            registers_.Table().Clobber(n);
        } else if (const int k = registers_.FindFreeRegister(); k >= 0) {
            call("__XPOPR" + IntToString(k));
            emit("\tSTW\t" + Reg(k) + "," + op1);
        } else {
            emit("\tPUSH\tR7");
            call("__XPOPR7");
            // The value must be stored before the POP, which puts the old R7 back.
            emit("\tSTW\tR7," + op1);
            emit("\tPOP\tR7");
        }
        return 1;
    }
    case Id::SXSP: {
        if (StrEqualNoCase(op1, "$szlocal")) {
            uint32_t value = 0;
            symbols_.Lookup(at, "$SZLOCAL", &value, nullptr, false, true);
            // The size becomes decimal text so that the short forms below apply to it too: a
            // $SZLOCAL of 2 gives two DECW.
            op1 = IntToString(static_cast<int32_t>(value));
        }
        if (op1 == "0")
            return 1;
        // One or two steps down need no register. Larger amounts go through R0: SXSP 5 becomes LW
        // R0,XSPL, SBI R0,5 and STW R0,XSPL.
        if (op1 == "1" || op1 == "2") {
            emit("\tDECW\tXSPL");
            if (op1 == "2")
                emit("\tDECW\tXSPL");
            return 1;
        }
        emit("\tLW\tR0,XSPL");
        emit("\tSBI\tR0," + op1);
        emit("\tSTW\tR0,XSPL");
        // R0 was overwritten: whatever the table said it held is gone.
        registers_.Table().Clobber(0);
        return 1;
    }
    case Id::XPUSHI: {
        // With tracing enabled, an operand of minus one skips both register searches below and
        // goes through R7.
        const bool minusOne = op1 == std::string(1, static_cast<char>(OpUnaryMinus)) + "1" && options_.traceEnabled;
        if (op1 == "0") {
            call("__XPUSHI0");
            return 1;
        }
        if (op1 == "$+6") {
            // A distance counted from $ would not fit once the statement is replaced by lines of
            // another length, so a label stands in for it.
            op1 = "_asm16_" + IntToString(returnLabelCounter_);
            returnLabelPending_ = true;
        }
        if (const int n = registers_.FindRegisterHolding(0, op1); !minusOne && n >= 0) {
            call("__XPUSHR" + IntToString(n));
            return 1;
        }
        if (const int k = registers_.FindFreeRegister(); !minusOne && k >= 0) {
            emit("\tLI\t" + Reg(k) + "," + op1);
            // Recording the constant lets a later push of the same value use the register again:
            // XPUSHI 5 twice gives one LI and two calls, as long as the register is not changed in
            // between.
            registers_.Table().Set(k, op1, true);
            call("__XPUSHR" + IntToString(k));
            return 1;
        }
        // R7 gets its old value back, so its table entry stays true and needs no update.
        emit("\tPUSH\tR7");
        emit("\tLI\tR7," + op1);
        call("__XPUSHR7");
        emit("\tPOP\tR7");
        return 1;
    }
    case Id::XRET:
        if (position_.openFunction.lfuncLine != 0)
            reporter_.ReportMessage(at, "LFUNC: XRET found, should be RET?", 2);
        else
            output_.MarkRetSeen();
        emit("\tLI\tR7," + op1 + "+1");
        emit("\tLJMP\t__XRET");
        output_.AddExternName("__XRET");
        return 1;
    case Id::LXS:
    case Id::STXS:
        return ExpandFrameAccess(at, id == Id::LXS, Upper(op1), Upper(op2), lineNumber);
    default:
        return 1;
    }
}

// A load first looks for a register that already holds the value. Otherwise the access goes
// through DP0 plus a base register: one the table knows to be near the address, else one freshly
// loaded from BP. The table is updated on the way, so that neighbouring accesses can share a base.
int KyvCSupport::ExpandFrameAccess(const KyvSourceLocation& at, bool load, const std::string& op1,
                                   const std::string& op2, int32_t lineNumber) {
    const auto emit = [&](const std::string& text) { output_.AddExpansionLine(text, lineNumber); };
    const std::string mnemonic = load ? "LXS" : "STXS";
    const std::string access = load ? "\tLX\t" : "\tSTX\t";
    if (!registers_.IsRegisterOperandValue(at, op1)) {
        // The statement would otherwise vanish without a trace.
        reporter_.ReportError(at, mnemonic + ": " + op1 + " is not a register");
        return 0;
    }
    const int d = registers_.RegisterNumber(at, op1);
    const std::string address = encoder_.FoldBpOperand(op2);
    // The table keeps two kinds of text: "BP-3" for a register that holds the address, and "*BP-3"
    // for one that holds the value stored there.
    const std::string held = "*" + address;
    const bool tracking = options_.registerTracking;

    if (load) {
        // If the value is in the target register already, no line is written at all; if it is in
        // another one, a register copy replaces the memory access.
        if (const int n = registers_.FindRegisterHolding(0, held); n >= 0) {
            if (op1 != Reg(n)) {
                emit("\tLW\t" + op1 + "," + Reg(n));
                registers_.Table().Set(d, registers_.Table().content[static_cast<size_t>(n)], false);
            }
            return 1;
        }
    } else {
        // The store makes the old value at this address obsolete in the registers said to hold it.
        // This must come before the alias is added, or the stored register would be clobbered too.
        // The guard bounds the search.
        for (int guard = 0; guard < RegisterTable::Count; ++guard) {
            const int n = registers_.FindRegisterHolding(0, held);
            if (n < 0)
                break;
            registers_.Table().Clobber(n);
        }
        registers_.AddRegisterAlias(d, held);
        registers_.Table().reusable[static_cast<size_t>(d)] = false;
    }

    int32_t displacement = 0;
    if (address != "BP") {
        uint32_t kind = 0;
        if (address.size() < 2 ||
            !evaluator_.Evaluate(at, std::string_view(address).substr(2), displacement, kind, false)) {
            if (load)
                reporter_.ReportError(at, "LXS: Cannot evaluate disp");
            displacement = 0;
        }
    }

    int32_t delta = 0;
    int base = registers_.FindBaseRegister(at, address, delta);
    if (!load && base == d)
        base = -1; // the stored register must keep its value
    if (base >= 0) {
        if (delta == 0) {
            emit(access + op1 + ",DP0+" + Reg(base));
        } else if (delta > 0) {
            emit(access + op1 + ",DP0+" + Reg(base) + "+" + IntToString(delta));
        } else {
            // A negative distance is first subtracted from the base. If R1 holds BP-3 and BP-5 is
            // wanted, delta is -2: SBI R1,2, then an access through DP0+R1, and R1 is recorded as
            // BP-5.
            emit("\tSBI\t" + Reg(base) + "," + Negated(delta));
            emit(access + op1 + ",DP0+" + Reg(base));
            if (tracking)
                registers_.Table().Set(base, "BP" + IntToString(displacement), true);
        }
    } else {
        int saved = -1;
        if (const int m = registers_.FindFreeBaseRegister(); m >= 0) {
            emit("\tLW\t" + Reg(m) + ",BP");
            if (load || tracking)
                registers_.Table().Set(m, "BP", true);
            base = m;
        } else if (load && d >= 1 && d <= 3) {
            emit("\tLW\t" + op1 + ",BP");
            base = d;
        } else {
            // The borrowed register must differ from d: on a store it would hide the value to be
            // stored, and on a load the POP would destroy the result. A load gets here with d
            // outside 1 to 3, so R3 is free of that conflict.
            saved = load ? 3 : (d == 3 ? 2 : 3);
            emit("\tPUSH\t" + Reg(saved));
            emit("\tLW\t" + Reg(saved) + ",BP");
            base = saved;
        }
        int32_t x = 0;
        if (displacement >= 0 && displacement <= 15) {
            emit(access + op1 + ",DP0+" + Reg(base) + "+" + IntToString(displacement));
        } else if (displacement > 15) {
            x = displacement;
            emit("\tADI\t" + Reg(base) + "," + IntToString(displacement));
            emit(access + op1 + ",DP0+" + Reg(base) + "+0");
        } else {
            // For -7 to -1 a base that is kept goes down by 7, so that offsets 0 to 15 then cover
            // BP-7 to BP+8. For BP-3 this gives SBI by 7 and the offset 4. A borrowed base is
            // restored afterwards, so it moves by the exact displacement and the offset is 0.
            x = displacement >= -7 && saved < 0 ? -7 : displacement;
            emit("\tSBI\t" + Reg(base) + "," + Negated(x));
            emit(access + op1 + ",DP0+" + Reg(base) + "+" + IntToString(displacement - x));
        }
        if (saved >= 0)
            emit("\tPOP\t" + Reg(saved));
        else if (displacement < 0 || displacement > 15)
            registers_.Table().Set(base, "BP" + IntToString(x), true);
    }

    // This comes last because the base may be the target itself, whose entry then still describes
    // an address.
    if (load) {
        if (tracking)
            registers_.Table().content[static_cast<size_t>(d)] = held;
        registers_.Table().reusable[static_cast<size_t>(d)] = false;
    }
    return 1;
}

} // namespace qor
