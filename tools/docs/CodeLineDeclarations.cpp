// What ordinary code lines tell the documentation: assembler functions declared with LFUNC or
// XFUNC (their argument lists appear in call tips), and the C functions of compiler output,
// whose prototypes the compiler copies into comment lines after the function's frame set-up.
#include "common/StringHash.h"
#include "common/TextHelpers.h"
#include "tools/docs/CommentDocParser.h"
#include "tools/docs/SplitPrototype.h"

namespace qor {
namespace {

// Reads plain code lines and turns them into function records for the documentation.
// ExamineCodeLine sends a line to two recognisers: a small state machine that follows compiled C
// functions up to their frame set-up, and a parser for assembler declarations. The state machine
// collects names, and FindCPrototypes later looks for them in the text it is given. Assembler
// functions go into hash buckets in the model, where MatchAsmFunctions links them to documented
// functions; AddAsmStubs must run after that, as it writes a stub for each one still unlinked.
bool StartsWith(std::string_view text, std::string_view prefix) {
    // substr stops at the end of the text, so a text shorter than the prefix simply compares
    // unequal.
    return text.substr(0, prefix.size()) == prefix;
}

bool IsNameChar(char c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_';
}

// An LFUNC argument text ("R0=count,R1:R2=buffer{...}") as C-like arguments ("WORD count,
// DWORD buffer"): a register pair before the "=" is a double word.
std::string StubArguments(std::string_view arguments) {
    // Without a brace, find returns npos and the whole text is kept.
    arguments = arguments.substr(0, arguments.find('{'));
    while (!arguments.empty() && arguments.back() == ' ')
        arguments.remove_suffix(1);
    std::vector<std::string> parts;
    SplitAtSeparator(parts, arguments, ",", false);
    std::string converted;
    for (const std::string& part : parts) {
        const size_t equals = part.find('=');
        // Parts without "=" name no argument. The "void" that RecordAsmFunction stores for an
        // empty list is dropped here, giving empty parentheses.
        if (equals == std::string::npos)
            continue;
        if (!converted.empty())
            converted += ", ";
        converted += part.substr(0, equals).find(':') != std::string::npos ? "DWORD " : "WORD ";
        converted += part.substr(equals + 1);
    }
    return converted;
}

} // namespace

void CommentDocParser::ExamineCodeLine(std::string_view text) {
    if (HasPrefixNoCase(text, "$include "))
        return;
    // Mode 0 means C functions are not being followed. Blank lines and lines whose code starts
    // with a dot are passed over, so they may stand between the expected lines without resetting
    // the state.
    if (cMode_ != 0 && !text.empty() && !StartsWith(text, "\t.") && !StartsWith(text, "\t\t."))
        AdvanceCFunctionMode(text);
    // In a listing, assembler functions are recorded only when automatic documentation is asked
    // for.
    if (!request_.listing || request_.autoDocument)
        RecordAsmFunction(text);
}

// Modes: 1 waits for a PUBLIC line, 2 expects the label, 4 expects the frame set-up, 5 has seen
// it. A PUBLIC line restarts the sequence from any of them. For "main" the lines are PUBLIC _main,
// then _main alone, then a stack instruction.
void CommentDocParser::AdvanceCFunctionMode(std::string_view text) {
    if (StartsWith(text, "\tPUBLIC _")) {
        // Nine characters are the tab, "PUBLIC", the blank and the underscore, so the name is kept
        // without its underscore.
        pendingName_ = text.substr(9);
        cMode_ = 2;
    } else if (cMode_ == 2) {
        if (text.size() == pendingName_.size() + 1 && text[0] == '_' && text.substr(1) == pendingName_) {
            cMode_ = 4;
        } else {
            pendingName_.clear();
            cMode_ = 1;
        }
    } else if (cMode_ == 4) {
        if (StartsWith(text, "\tSXSP") || StartsWith(text, "\tDECW\tXSPL") ||
            StartsWith(text, "\t\t\t\t\t;!\tSXSP  0")) {
            awaitingNames_.push_back(pendingName_);
            pendingName_.clear();
            cMode_ = 5;
        } else {
            // The name stays in pendingName_, where FindCPrototypes still tries it.
            cMode_ = 1;
        }
    }
}

// A hit is a known name with "(" and ")" somewhere after it. From ";  int add(int a)" the
// prototype becomes "int add(int a)": the first character and the blanks go, and the rest is cut
// after the first ")". Since the search starts at position 1, a hit also guarantees that there is
// a first character to drop.
void CommentDocParser::FindCPrototypes(std::string_view text) {
    // Each hit removes one name, so the loop ends after at most one round per name.
    for (;;) {
        size_t open = std::string_view::npos;
        size_t close = std::string_view::npos;
        auto hit = [&](const std::string& name) {
            if (name.empty())
                return false;
            for (size_t at = text.find(name, 1); at != std::string_view::npos; at = text.find(name, at + 1)) {
                open = text.find('(', at + name.size());
                close = open == std::string_view::npos ? open : text.find(')', open + 1);
                if (close != std::string_view::npos)
                    return true;
            }
            return false;
        };
        bool found = false;
        if (hit(pendingName_)) {
            pendingName_.clear();
            found = true;
        } else {
            for (auto name = awaitingNames_.begin(); name != awaitingNames_.end(); ++name)
                if (hit(*name)) {
                    // Erasing invalidates the iterator, so the search must end here.
                    awaitingNames_.erase(name);
                    found = true;
                    break;
                }
        }
        if (!found)
            return;
        // A "//!" ahead of the closing parenthesis rules the line out as a prototype, yet the name
        // has already been used up.
        const size_t marker = text.find("//!");
        if (marker != std::string_view::npos && marker < close) {
            cMode_ = 1;
            return;
        }
        std::string_view prototype = text.substr(1);
        while (!prototype.empty() && (prototype.front() == ' ' || prototype.front() == '\t'))
            prototype.remove_prefix(1);
        prototype = prototype.substr(0, prototype.find(')') + 1);
        AttachOpenDeclarations();
        OpenFunction().prototype = prototype;
        if (pendingName_.empty() && awaitingNames_.empty()) {
            cMode_ = 1;
            return;
        }
    }
}

// The label must start in the first column, with only blanks before the keyword. "mix LFUNC R0=a ;
// note" gives the name "mix" and the arguments "R0=a".
void CommentDocParser::RecordAsmFunction(std::string_view text) {
    if (text.empty() || !(IsAsciiLetter(text[0]) || text[0] == '_'))
        return;
    std::string_view code = text.substr(0, text.find(';'));
    while (!code.empty() && (code.back() == ' ' || code.back() == '\t'))
        code.remove_suffix(1);
    size_t pos = 0;
    while (pos < code.size() && IsNameChar(code[pos]))
        ++pos;
    const std::string_view label = code.substr(0, pos);
    while (pos < code.size() && (code[pos] == ' ' || code[pos] == '\t'))
        ++pos;
    const size_t wordStart = pos;
    while (pos < code.size() && IsAsciiLetter(code[pos]))
        ++pos;
    const std::string_view word = code.substr(wordStart, pos - wordStart);
    if (!StrEqualNoCase(word, "LFUNC") && !StrEqualNoCase(word, "XFUNC"))
        return;
    // The first declaration of a name wins; later ones are ignored.
    if (model_.FindAsmFunction(label))
        return;
    auto function = std::make_unique<AsmFunction>();
    function->name = label;
    for (char c : code.substr(pos))
        if (c != ' ' && c != '\t')
            function->arguments.push_back(c);
    if (function->arguments.empty())
        function->arguments = "void";
    // Lookups must use the same hash and bucket count. Within a bucket the newest function comes
    // first.
    auto& bucket = model_.asmFunctions[StringHash(label, AsmFunctionBuckets)];
    bucket.insert(bucket.begin(), std::move(function));
}

// The prototype's own name is tried first, and aliases only if it matches nothing. A prototype
// that cannot be split skips its aliases as well.
void CommentDocParser::MatchAsmFunctions() {
    DocModel::ForEachGroup(model_.groups, [&](const GroupDoc& group) {
        for (const std::unique_ptr<FunctionDoc>& function : group.functions) {
            PrototypeParts parts;
            if (!SplitPrototype(function->prototype, parts))
                continue;
            if (AsmFunction* asmFunction = model_.FindAsmFunction(parts.name)) {
                asmFunction->documentedBy = function.get();
                continue;
            }
            for (const std::string& alias : function->aliases)
                if (SplitPrototype(alias, parts))
                    if (AsmFunction* asmFunction = model_.FindAsmFunction(parts.name)) {
                        asmFunction->documentedBy = function.get();
                        break;
                    }
        }
    });
}

void CommentDocParser::AddAsmStubs() {
    GroupDoc& group = currentGroup_ ? *currentGroup_ : model_.EnsureDefaultGroup();
    for (const auto& bucket : model_.asmFunctions)
        for (const std::unique_ptr<AsmFunction>& asmFunction : bucket) {
            if (asmFunction->documentedBy)
                continue;
            auto stub = std::make_unique<FunctionDoc>();
            stub->group = &group;
            // "mix" with "R0=a" becomes "_asm_ mix(WORD a)".
            stub->prototype = "_asm_ " + asmFunction->name + "(" + StubArguments(asmFunction->arguments) + ")";
            // Taken before the move, which leaves the object where it is. The link also keeps a
            // second call from adding another stub.
            asmFunction->documentedBy = stub.get();
            group.functions.push_back(std::move(stub));
        }
}

} // namespace qor
