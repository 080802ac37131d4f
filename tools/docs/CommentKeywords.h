// The keywords of structured comments ("Function:", "Param:", ...) and the flag words of
// "Flags" and "GlobalFlags". Keywords compare ignoring case.
#pragma once
#include <cstdint>
#include <string_view>

namespace qor {

enum class CommentKeyword {
    None = 0,
    Headerfile = 1,
    DocumentTitle,
    Section,
    DefGroup,
    Image,
    Group,
    Function,
    Alias,
    Param,
    Output,
    Brief,
    Example,
    Short,
    Note,
    Plain,
    Changes,
    Structure,
    Typedef,
    Copy,
    Define,
    Flags,
    Documentation,
    StructDef,
    StructPtr,
    StructElem,
    EnumDef,
    EnumElem,
    Symbol,
    GlobalFlags,
    NoAsm,
    Macro,
};

CommentKeyword LookupCommentKeyword(std::string_view word);

// Which flag words a keyword knows.
enum class FlagWordSet { Function, Global };

// Each blank- or tab-separated word known to the set sets its bit, with "!" in front clears it;
// other words are ignored.
void ParseFlagWords(std::string_view text, FlagWordSet set, uint32_t& flags);

} // namespace qor
