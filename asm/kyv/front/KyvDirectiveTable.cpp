// Data of the Kyv directive keywords. Codes 0xE4, 0xE5 and 0xE9 each have two spellings;
// 0xD7 (IF) sits out of line between ALIGN and IDATA.
#include "asm/kyv/front/KyvDirectiveTable.h"

namespace qor {
namespace {

using namespace KeywordKind;

// A row's position says nothing about its code, so a code has to be matched against the rows, not
// turned into an index: IF (0xD7) follows MACRO (0xE0), $ELIF (0xE7) precedes $ELSIF (0xE6), and
// LXL (0xBF) comes after $LINKFIRST (0x101). Codes run past 0xFF, up to 0x109, and do not fit a
// byte. KyvCode in the header repeats many of these numbers by hand, so a changed code must change
// there too. Its Macro is $MACRO (0xED), not MACRO (0xE0). $DEBUG to $LINKFIRST fill 0xF1 to 0x101
// without a gap, matching FirstDollarDirective and LastDollarDirective.
constexpr AsmDirective Directives[] = {
    {Statement, 0xC1, "EQU"},
    {Statement, 0xC2, "SET"},
    {Statement, 0xC3, "DS"},
    {Statement, 0xC4, "ORG"},
    {Statement, 0xC5, "SEGMENT"},
    {Statement, 0xC6, "PUBLIC"},
    {Statement, 0xC7, "SYMBOL"},
    {Statement, 0xC8, "EXTRN"},
    {Statement, 0xC9, "DB"},
    {Statement, 0xCA, "DW"},
    {Statement, 0xCB, "DD"},
    {Statement, 0xCC, "END"},
    {Statement, 0xCD, "CEXPORTFILE"},
    {Statement, 0xCE, "CEXPORT"},
    {Statement, 0xCF, "FUNC"},
    {Statement, 0xD0, "XFUNC"},
    {Statement, 0xD1, "LFUNC"},
    {Statement, 0xD2, "ENDFUNC"},
    {Statement, 0xD3, "LOCAL"},
    {Statement, 0xD4, "ERROR"},
    {Statement, 0xD5, "FATAL"},
    {Statement, 0xD6, "ALIGN"},
    {KeywordKind::Segment, 0xD8, "IDATA"},
    {KeywordKind::Segment, 0xD9, "XDATA"},
    {KeywordKind::Segment, 0xDA, "CODE"},
    {KeywordKind::Segment, 0xDB, "RAMVAR"},
    {KeywordKind::Segment, 0xDC, "ROMVAR"},
    {KeywordKind::Segment, 0xDD, "FIXDAT"},
    {KeywordKind::Segment, 0xDE, "FIXIDATA"},
    {KeywordKind::Segment, 0xDF, "CODEHIGH"},
    {MacroOrCondition, 0xE0, "MACRO"},
    {MacroOrCondition, 0xD7, "IF"},
    {MacroOrCondition, 0xE1, "IS"},
    {MacroOrCondition, 0xE2, "ISGLOBAL"},
    {MacroOrCondition, 0xE3, "DCMT"},
    {Directive, 0xE4, "$IF"},
    {Directive, 0xE4, "%IF"},
    {Directive, 0xE5, "$ELSE"},
    {Directive, 0xE5, "%ELSE"},
    {Directive, 0xE7, "$ELIF"},
    {Directive, 0xE6, "$ELSIF"},
    {Directive, 0xE8, "%END"},
    {Directive, 0xE9, "%ENDIF"},
    {Directive, 0xE9, "$ENDIF"},
    {Directive, 0xEA, "$IFDEF"},
    {Directive, 0xEB, "$IFNDEF"},
    {Directive, 0xEC, "$INCLUDE"},
    {Directive, 0xED, "$MACRO"},
    {Directive, 0xEE, "$RETURN"},
    {Directive, 0xEF, "$DO"},
    {Directive, 0xF0, "$LOOP"},
    {Directive, 0xF1, "$DEBUG"},
    {Directive, 0xF2, "$INCWYX"},
    {Directive, 0xF3, "$INCWYXDEFLATE"},
    {Directive, 0xF4, "$EMBED"},
    {Directive, 0xF5, "$LIST"},
    {Directive, 0xF6, "$NOLIST"},
    {Directive, 0xF7, "$NAME"},
    {Directive, 0xF8, "$OPTION"},
    {Directive, 0xF9, "$AESKEY"},
    {Directive, 0xFA, "$AESREGION"},
    {Directive, 0xFB, "$TARGET"},
    {Directive, 0xFC, "$CASE"},
    {Directive, 0xFD, "$WARNING"},
    {Directive, 0xFE, "$JUMPFIX"},
    {Directive, 0xFF, "$OLDSYNTAX"},
    {Directive, 0x100, "$XDATAPAGE"},
    {Directive, 0x101, "$LINKFIRST"},
    {SpecialInstruction, 0xBF, "LXL"},
    {SpecialInstruction, 0xC0, "STXL"},
    {BuiltInValue, 0x102, "%__datetime"},
    {BuiltInValue, 0x103, "%__version"},
    {BuiltInValue, 0x104, "%__srcfile"},
    {BuiltInValue, 0x105, "%__case"},
    {BuiltInValue, 0x106, "%__segment"},
    {BuiltInValue, 0x107, "%__relocatable"},
    {BuiltInValue, 0x108, "%__thisfile"},
    {BuiltInValue, 0x109, "%__iswyx"},
};

} // namespace

// The span is a view, not a copy. The array has static storage and is initialised at compile time,
// so the view stays valid for the whole run and can be taken even during static initialisation.
std::span<const AsmDirective> Asm16DirectiveTable() {
    // The conversion takes the length from the array type, so an added row is included without a
    // count to update.
    return Directives;
}

} // namespace qor
