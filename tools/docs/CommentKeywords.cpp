// The keyword table of structured comments: 17 buckets of the no-case string hash, built once.
#include "tools/docs/CommentKeywords.h"

#include "common/StringHash.h"
#include "common/TextHelpers.h"

#include <array>
#include <utility>
#include <vector>

namespace qor {
namespace {

// Maps a comment word to its keyword value and a list of flag words to bits in a mask. The keyword
// array is spread over hash buckets on first use; a lookup hashes its word the same way and
// compares only inside that bucket. Flag words bypass the hash and are searched in one of two
// short tables, picked by the caller's set.
constexpr uint32_t KeywordBuckets = 17;

constexpr std::array<std::pair<std::string_view, CommentKeyword>, 31> Keywords{{
    {"Headerfile", CommentKeyword::Headerfile},
    {"DocumentTitle", CommentKeyword::DocumentTitle},
    {"Section", CommentKeyword::Section},
    {"DefGroup", CommentKeyword::DefGroup},
    {"Image", CommentKeyword::Image},
    {"Group", CommentKeyword::Group},
    {"Function", CommentKeyword::Function},
    {"Alias", CommentKeyword::Alias},
    {"Param", CommentKeyword::Param},
    {"Output", CommentKeyword::Output},
    {"Brief", CommentKeyword::Brief},
    {"Example", CommentKeyword::Example},
    {"Short", CommentKeyword::Short},
    {"Note", CommentKeyword::Note},
    {"Plain", CommentKeyword::Plain},
    {"Changes", CommentKeyword::Changes},
    {"Structure", CommentKeyword::Structure},
    {"Typedef", CommentKeyword::Typedef},
    {"Copy", CommentKeyword::Copy},
    {"Define", CommentKeyword::Define},
    {"Flags", CommentKeyword::Flags},
    {"Documentation", CommentKeyword::Documentation},
    {"StructDef", CommentKeyword::StructDef},
    {"StructPtr", CommentKeyword::StructPtr},
    {"StructElem", CommentKeyword::StructElem},
    {"EnumDef", CommentKeyword::EnumDef},
    {"EnumElem", CommentKeyword::EnumElem},
    {"Symbol", CommentKeyword::Symbol},
    {"GlobalFlags", CommentKeyword::GlobalFlags},
    {"NoAsm", CommentKeyword::NoAsm},
    {"Macro", CommentKeyword::Macro},
}};

using KeywordTable = std::array<std::vector<std::pair<std::string_view, CommentKeyword>>, KeywordBuckets>;

const KeywordTable& Table() {
    // A function-local static is initialized on the first call, and C++ makes that safe when
    // several threads arrive together. The stored views point to string literals, so they stay
    // valid.
    static const KeywordTable table = [] {
        KeywordTable built;
        for (const auto& keyword : Keywords)
            built[StringHashNoCase(keyword.first, KeywordBuckets)].push_back(keyword);
        return built;
    }();
    return table;
}

struct FlagWord {
    std::string_view word;
    uint32_t bit;
};
// Bits have meaning only within their own table: 1 stands for a different word in each, so one
// mask must not be used with both sets.
constexpr FlagWord FunctionFlagWords[] = {{"NoAsm", 1}, {"Macro", 2}};
constexpr FlagWord GlobalFlagWords[] = {{"IgnoreInvalidToken", 1}};

} // namespace

CommentKeyword LookupCommentKeyword(std::string_view word) {
    // The bucket count must equal the one used for building, or words would be sought in the wrong
    // bucket. The full comparison is needed because 31 keywords share 17 buckets.
    for (const auto& entry : Table()[StringHashNoCase(word, KeywordBuckets)])
        if (StrEqualNoCase(entry.first, word))
            return entry.second;
    return CommentKeyword::None;
}

// The mask is edited, not reset, and words apply from left to right, so the last mention wins:
// "NoAsm Macro !NoAsm" takes 0 through 1 and 3 to 2.
void ParseFlagWords(std::string_view text, FlagWordSet set, uint32_t& flags) {
    std::vector<std::string> words;
    SplitAtBlanks(text, words);
    for (const std::string& word : words) {
        const bool clear = !word.empty() && word[0] == '!';
        const std::string_view name = std::string_view(word).substr(clear ? 1 : 0);
        auto apply = [&](const auto& table) {
            for (const FlagWord& flag : table)
                if (StrEqualNoCase(flag.word, name))
                    flags = clear ? flags & ~flag.bit : flags | flag.bit;
        };
        if (set == FlagWordSet::Function)
            apply(FunctionFlagWords);
        else
            apply(GlobalFlagWords);
    }
}

} // namespace qor
