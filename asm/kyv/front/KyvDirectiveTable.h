// The Kyv directive keywords (statements, segment names, special instructions, macro and
// conditional words, built-in values and '$' directives), in the order they are loaded.
#pragma once
#include "asm/kyv/front/AsmDirective.h"

#include <span>

namespace qor {

// The codes of the keywords in the table that the passes and the preprocessor act on.
namespace KyvCode {
constexpr int Equ = 0xC1, Set = 0xC2, Ds = 0xC3, Org = 0xC4, Segment = 0xC5, Public = 0xC6, Symbol = 0xC7, Extrn = 0xC8,
              Db = 0xC9, Dw = 0xCA, Dd = 0xCB, End = 0xCC, Func = 0xCF, Xfunc = 0xD0, Lfunc = 0xD1, Endfunc = 0xD2,
              Local = 0xD3, Error = 0xD4, Fatal = 0xD5, Align = 0xD6, IfKeyword = 0xD7, Is = 0xE1, IsGlobal = 0xE2,
              Dcmt = 0xE3, If = 0xE4, Else = 0xE5, Elsif = 0xE6, Elif = 0xE7, EndConditional = 0xE8, Endif = 0xE9,
              Ifdef = 0xEA, Ifndef = 0xEB, Macro = 0xED, Return = 0xEE, Do = 0xEF, Loop = 0xF0,
              FirstDollarDirective = 0xF1, Debug = 0xF1, IncWyx = 0xF2, IncWyxDeflate = 0xF3, List = 0xF5,
              NoList = 0xF6, Name = 0xF7, Option = 0xF8, AesKey = 0xF9, AesRegion = 0xFA, Target = 0xFB, Case = 0xFC,
              Warning = 0xFD, JumpFix = 0xFE, OldSyntax = 0xFF, XdataPage = 0x100, LinkFirst = 0x101,
              LastDollarDirective = 0x101;
}

std::span<const AsmDirective> Asm16DirectiveTable();

} // namespace qor
