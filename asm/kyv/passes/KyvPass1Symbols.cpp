// Pass 1 statements that deal with symbols themselves: EQU (and the debug symbol of its data),
// ORG with its label, PUBLIC, EXTRN with the decorated names of prototypes, and SYMBOL.
#include "asm/kyv/passes/KyvPass1.h"

#include "asm/base/AsmTextHelpers.h"
#include "asm/base/SymbolHashMap.h"
#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KyvChipState.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/front/KyvSegmentsHost.h"
#include "asm/kyv/front/KyvStatementFields.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/front/KyvTraceFifoState.h"
#include "asm/kyv/front/KyvWordEmitter.h"
#include "asm/kyv/passes/EmbeddedFileList.h"
#include "asm/kyv/passes/KyvDebugRecords.h"
#include "asm/kyv/passes/KyvEncoder.h"
#include "asm/kyv/passes/KyvPassParts.h"
#include "asm/kyv/passes/KyvWyxInclusion.h"
#include "common/AsmSourcefile.h"
#include "common/Numbers.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

namespace qor {
namespace {

// A symbol without the area-relative bit counts as area 0, whatever its index bits hold.
int32_t AreaIndexOf(uint32_t flags) {
    if ((flags & SymbolFlag::AreaRelative) == 0)
        return 0;
    return static_cast<int32_t>((flags & SymbolFlag::AreaIndexMask) >> SymbolFlag::AreaIndexShift);
}

// A CODE symbol with the absolute bit loses its area bits when it becomes public.
uint32_t PublicFlags(uint32_t flags) {
    flags |= SymbolFlag::Public;
    // Both bits of 0x21 must be set, hence the comparison with the mask and not with zero. Once
    // the index bits are cleared, AreaIndexOf gives 0 for the symbol.
    if ((flags & 0x21) == 0x21)
        flags &= ~SymbolFlag::AreaIndexMask;
    return flags;
}

// The register of a single-register argument ("R0" to "R7"), empty for anything else.
std::string RegisterOf(std::string_view text) {
    // A lower-case r is accepted and returned as R, so "r5" and "R5" decorate a name alike. "R8"
    // and "R10" give an empty string.
    if (text.size() == 2 && (text[0] == 'R' || text[0] == 'r') && text[1] >= '0' && text[1] <= '7')
        return std::string("R") + text[1];
    return {};
}

// The registers part of a decorated name: the registers of the prototype's arguments.
std::string RegistersPart(const std::string& arguments) {
    // Builds the text from the arguments in their order: "R7:R6=a,R5" gives R7R6R5. An argument
    // that names no register adds nothing, and a pair counts when both halves are registers.
    if (StrEqualNoCase(arguments, "void"))
        return {};
    std::string registers;
    size_t start = 0;
    // The last argument has no separator after it: end is then the size and start becomes size +
    // 1, which ends the loop. Starting at the size itself is allowed and reads an empty argument,
    // which adds nothing.
    while (start <= arguments.size()) {
        size_t end = arguments.find_first_of(std::string{CallComma, ','}, start);
        if (end == std::string::npos)
            end = arguments.size();
        std::string argument = arguments.substr(start, end - start);
        // The name is cut off before the colon is looked for, so the colon of a type, as in
        // "R4=x:c", is not taken for a register pair.
        argument = argument.substr(0, argument.find('='));
        const size_t colon = argument.find(':');
        if (colon == std::string::npos) {
            registers += RegisterOf(argument);
        } else {
            const std::string first = RegisterOf(std::string_view(argument).substr(0, colon));
            const std::string second = RegisterOf(std::string_view(argument).substr(colon + 1));
            if (!first.empty() && !second.empty())
                registers += first + second;
        }
        start = end + 1;
    }
    return registers;
}

} // namespace

// Defines the symbol if it is new and decides whether its label stays pending for a debug record.
// A label left over from an earlier statement is flushed first.
void KyvPass1::Equ(const std::string& label, const std::string& operand1, const std::string& operand2) {
    debugRecords_.FlushPendingLabel(false, false);
    if (label.empty())
        return;
    debugRecords_.SetPendingLabel(label);
    SymbolRecord* record = symbols_.Records().Lookup(label);
    if (!record) {
        // A name that already has a record keeps its value. At most it gains the code bit below,
        // when it is absolute and the second operand contains no "$".
        symbols_.DefineFromText(at_, label, operand1, false);
    } else if ((record->flags & SymbolFlag::Absolute) && operand2.find('$') == std::string::npos) {
        record->flags |= SymbolFlag::Code;
    }
    // A label set to "$" names the current location and stays pending, so a SYMBOL statement after
    // it can still give its type. With other operands it is flushed at once.
    if (operand1 != "$")
        debugRecords_.FlushPendingLabel(true, false);
}

// Checks the target by the kind of area, then moves the location counter, the "$" symbol and the
// highest code mark, and defines the label last. Three cases differ: a relocatable area, an
// absolute area of a relocatable run, and everything else.
void KyvPass1::Org(const std::string& label, const std::string& operand1) {
    const bool areaOpen = !segments_.OpenArea().area.empty();
    const bool absoluteArea = areaOpen && StrEqualNoCase(segments_.OpenArea().attribute, "ABS");
    if (switches_.relocatable && areaOpen && !absoluteArea && !StrEqualNoCase(segments_.OpenArea().area, "text")) {
        reporter_.ReportError(at_, "ORG only allowed in CODE segment");
        return;
    }
    int32_t value = 0;
    uint32_t flags = 0;
    if (!evaluator_.Evaluate(at_, operand1, value, flags, false)) {
        reporter_.ReportError(at_, "ORG: argument does not resolve to value");
        return;
    }
    // An external symbol has no address until linking, so the counter could not be set from it.
    if (flags & SymbolFlag::External) {
        reporter_.ReportError(at_, "ORG: argument cannot be external");
        return;
    }
    if (switches_.relocatable && areaOpen && !absoluteArea) {
        // Within a relocatable area ORG may stay or go forward: at 0x40, ORG 0x40 is accepted and
        // ORG 0x3F is refused.
        if (value < segments_.LocationCounter()) {
            reporter_.ReportError(at_, "ORG location already allocated!");
            return;
        }
    } else if (switches_.relocatable && absoluteArea) {
        // Both reports here are messages and do not stop the ORG. Chips with an id up to 0xAFFF
        // get the first one and no check of the lower bound, which is 21 on Cxxx targets and 8 on
        // others.
        if (chip_.ChipRow().chipId <= 0xAFFF)
            reporter_.ReportMessage(at_, "Fixdat access not available on QORAxxx!", 3);
        else if (value < (chip_.IsCxxxTarget() ? 21 : 8))
            reporter_.ReportMessage(at_, "Allocation in reserved area!", 2);
        AreaEntry& area = segments_.Areas()[static_cast<size_t>(segments_.CurrentArea())];
        // The area remembers its lowest origin, with -1 for none yet: ORG 40 and then ORG 30 leave
        // 30, and a later ORG 50 changes nothing.
        if (area.lowestOrigin == -1 || area.lowestOrigin > value)
            area.lowestOrigin = value;
        if ((flags & SymbolFlag::Absolute) == 0) {
            reporter_.ReportError(at_, "Absolute segment, argument cannot be relocatable");
            return;
        }
    } else {
        // The table is indexed by the current segment, which must therefore be 0, 1 or 2. The bit
        // added here reaches "$" in an absolute run, and the label when no area is open.
        static constexpr uint32_t segmentBits[] = {0x20, 0x10, 0x08};
        flags |= segmentBits[segments_.CurrentSegment()];
    }
    // The accessor returns a reference, so this assignment is the move itself.
    segments_.LocationCounter() = value;
    // In an absolute run the first ORG of each segment is kept; later ones leave it alone.
    int32_t& firstOrigin = segments_.FirstOrigins()[static_cast<size_t>(segments_.CurrentSegment())];
    if (!switches_.relocatable && firstOrigin == -1)
        firstOrigin = segments_.LocationCounter();
    // "$" must follow the counter, or expressions after the ORG would still see the old location.
    // In a relocatable area its flags stay as they were.
    if (SymbolRecord* dollar = symbols_.Dollar()) {
        dollar->value = AsmValue::FromInt(segments_.LocationCounter());
        if (!switches_.relocatable || absoluteArea)
            dollar->flags = flags;
    }
    segments_.RaiseHighestCode();
    if (!label.empty()) {
        // The label is defined after the move and so names the new location: with ORG 0x100 it
        // gets 0x100, not the place where the code before it ended.
        debugRecords_.FlushPendingLabel(false, false);
        symbols_.Define(at_, label, segments_.LocationCounter(), areaOpen ? segments_.LabelFlagWord() : flags);
    }
}

// Handles each name of the list by the state of its symbol: not yet known, defined by SET,
// external, already public, or defined and still private. An error on one name does not keep the
// others from being handled.
void KyvPass1::Public(const std::string& label, const std::string& operandText) {
    if (!label.empty())
        reporter_.ReportMessage(at_, "No label allowed; Ignored", 1);
    if (operandText.empty()) {
        reporter_.ReportError(at_, "Missing argument");
        return;
    }
    std::string_view cursor = operandText;
    std::string item;
    while (kyv::NextCommaField(cursor, item)) {
        std::string prototype;
        const std::string name = kyv::SplitArgumentSpec(item, prototype);
        SymbolRecord* record = symbols_.Records().Lookup(name);
        if (!record) {
            // The name has no value yet, so it goes into the list with the unknown value and the
            // current area. No symbol record is made here.
            output_.DeclarePublic(name, segments_.CurrentArea(), UnknownValueSigned);
        } else if (record->flags & SymbolFlag::Redefinable) {
            reporter_.ReportError(at_, name + ": Cannot declare PUBLIC a symbol defined by SET");
        } else if (record->flags & SymbolFlag::External) {
            // A different prototype is reported, but the symbol still changes from external to
            // public, and a prototype given here replaces the stored one.
            if (!StrEqualNoCase(prototype, record->attachedText))
                reporter_.ReportError(at_, name + ": Declaration Mismatch, already declared as (" +
                                               record->attachedText + ")");
            record->flags = (record->flags & ~SymbolFlag::External) | SymbolFlag::Public;
            if (!prototype.empty())
                record->attachedText = prototype;
            output_.DeclarePublic(name, segments_.CurrentArea(), UnknownValueSigned);
        } else if (record->flags & SymbolFlag::Public) {
            reporter_.ReportError(at_, "Symbol " + name + " already public!");
        } else {
            // The flags are changed before AreaIndexOf reads them, so a symbol that has just lost
            // its area bits is listed under area 0.
            record->flags = PublicFlags(record->flags);
            // A name declared PUBLIC before its definition is in the list already: one entry.
            if (!output_.IsDeclaredPublic(name))
                output_.DeclarePublic(name, AreaIndexOf(record->flags),
                                      static_cast<int32_t>(record->value.ToFixedWord(0)));
        }
    }
}

// Declares each new name as external. If its prototype names registers or has text in braces, a
// decorated name is declared before the plain one, and both carry the prototype.
void KyvPass1::Extrn(const std::string& label, const std::string& operandText) {
    if (!label.empty())
        reporter_.ReportMessage(at_, "No label allowed; Ignored", 1);
    if (operandText.empty()) {
        reporter_.ReportError(at_, "Missing argument");
        return;
    }
    const auto declare = [this](const std::string& name, const std::string& prototype) {
        // When the definition fails, the name must not reach the list of externals, nor is a
        // prototype attached.
        if (!symbols_.Define(at_, name, 0, SymbolFlag::External))
            return;
        output_.DeclareExternal(name);
        if (!prototype.empty())
            symbols_.Records().Lookup(name)->attachedText = prototype;
    };
    std::string_view cursor = operandText;
    std::string item;
    while (kyv::NextCommaField(cursor, item)) {
        std::string prototype;
        const std::string name = kyv::SplitArgumentSpec(item, prototype);
        if (const SymbolRecord* record = symbols_.Records().Lookup(name)) {
            // A repeated EXTRN without a prototype is accepted silently. With one, it must equal
            // the stored text, apart from case.
            if (!prototype.empty() && !StrEqualNoCase(prototype, record->attachedText))
                reporter_.ReportError(at_, ": Prototype mismatch, declared as (" + record->attachedText + ")");
            // The names after it are still declared.
            continue;
        }
        // Name f with prototype "R4,R5{R7}" becomes _f$R4R5$R7: registers of the arguments first,
        // then the text between the braces. If both parts are empty, the plain name alone is
        // declared.
        if (!prototype.empty()) {
            std::string braces;
            std::string arguments = prototype;
            const size_t open = prototype.find('{');
            if (open != std::string::npos) {
                arguments = prototype.substr(0, open);
                // Without a closing brace the brace text stays empty, but the arguments still end
                // at the opening one.
                const size_t close = prototype.find('}', open);
                if (close != std::string::npos)
                    braces = prototype.substr(open + 1, close - open - 1);
            }
            const std::string registers = RegistersPart(arguments);
            if (!registers.empty() || !braces.empty())
                declare("_" + name + "$" + registers + "$" + braces, prototype);
        }
        declare(name, prototype);
    }
}

// Makes a label public and writes its debug record with a type. The operands are name, type,
// element count and element size; all but the name may be missing.
void KyvPass1::Symbol(const std::string& label, const AsmSourceLine& line) {
    if (!label.empty())
        reporter_.ReportMessage(at_, "No label allowed; Ignored", 1);
    std::string scanned;
    lexer_.ScanLine(scanned, line.text, true, false);
    const std::string operandText = kyv::OperandText(scanned);
    // The cursor moves on with each read, so the order of the four calls fixes the order of the
    // operands. The results are not tested, as a missing field is recognised by its empty string.
    std::string_view cursor = operandText;
    std::string name, type, countText, sizeText;
    kyv::NextCommaField(cursor, name);
    kyv::NextCommaField(cursor, type);
    kyv::NextCommaField(cursor, countText);
    kyv::NextCommaField(cursor, sizeText);
    if (name.empty()) {
        reporter_.ReportError(at_, "Missing argument");
        return;
    }
    if (type.empty())
        type = "s";
    if (!countText.empty()) {
        int32_t count = 0;
        int32_t size = 0;
        uint32_t flags = 0;
        if (!evaluator_.Evaluate(at_, countText, count, flags, false)) {
            reporter_.ReportError(at_, "Unable to evaluate Array Count");
            return;
        }
        if (!sizeText.empty()) {
            if (!evaluator_.Evaluate(at_, sizeText, size, flags, false)) {
                reporter_.ReportError(at_, "Unable to evaluate element size " + sizeText);
                return;
            }
        } else {
            // Without a size operand the last letter of the type decides, in either case: c and s
            // take 1, l takes 2. Any other type needs the size written out.
            const char last = type.back();
            size = (last == 'C' || last == 'c' || last == 'S' || last == 's') ? 1
                   : (last == 'L' || last == 'l')                             ? 2
                                                                              : 0;
            if (size == 0) {
                reporter_.ReportError(at_, "Unable to generate array for " + type);
                return;
            }
        }
        // Multiplying unsigned lets a huge product wrap, where signed overflow would be undefined.
        // Ten elements of type l give 20 and the type "A[20:10]l".
        const uint32_t total = static_cast<uint32_t>(count) * static_cast<uint32_t>(size);
        type = "A[" + IntToString(static_cast<int32_t>(total)) + ":" + IntToString(count) + "]" + type;
    }
    SymbolRecord* record = symbols_.Records().Lookup(name);
    if (!record) {
        reporter_.ReportError(at_, "Symbol " + name + " not defined!");
        return;
    }
    if (record->flags & SymbolFlag::Public) {
        reporter_.ReportError(at_, "Symbol " + name + " already public!");
        return;
    }
    // The label must still be pending, so SYMBOL has to come before anything flushes it or sets
    // another one.
    if (debugRecords_.PendingLabel() != name) {
        reporter_.ReportError(at_, "Symbol " + name + " must be declared after label!");
        return;
    }
    record->flags = PublicFlags(record->flags);
    output_.DeclarePublic(name, AreaIndexOf(record->flags), static_cast<int32_t>(record->value.ToFixedWord(0)));
    // The record holds the name twice, first without a leading underscore: _buf is written as "buf
    // _buf" and then its type.
    debugRecords_.Add(" .dbsym e " + (name[0] == '_' ? name.substr(1) : name) + " " + name + " " + type);
    // The record of this label has just been added, so the label is dropped and not flushed.
    debugRecords_.DropPendingLabel();
}

} // namespace qor
