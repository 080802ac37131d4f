// Debug lines of objects and the sharing of compound types between modules.
#include "linker/DebugDirectives.h"

#include "linker/HexText.h"
#include "linker/LinkLog.h"

#include <cstring>

namespace qor::kyvbind {

namespace {

// The local type number of ".<digits>", or false.
bool LocalTypeNumber(std::string_view text, uint32_t& number) {
    // A bare "." has no digits and is refused here, before the caller's number is touched.
    // Otherwise the value builds up digit by digit: ".12" gives 1, then 1 * 10 + 2 = 12.
    if (text.size() < 2 || text[0] != '.')
        return false;
    number = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        number = number * 10u + static_cast<uint32_t>(text[i] - '0');
    }
    return true;
}

// The count is tested first, so an index past the last token is a plain mismatch and not a read
// outside the array.
bool TokenIs(const DebugDirective* d, uint32_t index, const char* text) {
    return index < d->tokenCount && std::strcmp(d->tokens[index], text) == 0;
}

// A missing token counts as empty text, so two lines that both lack it are equal at that index.
bool TokensEqual(const DebugDirective* a, const DebugDirective* b, uint32_t index) {
    const char* ta = index < a->tokenCount ? a->tokens[index] : "";
    const char* tb = index < b->tokenCount ? b->tokens[index] : "";
    return std::strcmp(ta, tb) == 0;
}

} // namespace

// The views in `tokens` need not outlive the call: their text is joined with single blanks and
// copied into the pool. For "dbsym" and "e" the copy "dbsym e" is cut at offset 5, and the token
// pointers stand at offsets 0 and 6.
DebugDirective* DebugDirectiveReader::Copy(uint32_t areaIndex, uint32_t line,
                                           const std::vector<std::string_view>& tokens) {
    DebugDirective* d = ctx_.pool.New<DebugDirective>();
    d->areaIndex = areaIndex;
    d->line = line;
    d->tokenCount = static_cast<uint32_t>(tokens.size());
    std::string text;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (i > 0)
            text += ' ';
        text += tokens[i];
    }
    d->text = ctx_.pool.CopyText(text.data(), text.size());
    // The tokens point into the private copy: each blank separator becomes the end of a token.
    d->tokens = ctx_.pool.NewArray<char*>(tokens.size());
    char* at = d->text;
    for (size_t i = 0; i < tokens.size(); ++i) {
        d->tokens[i] = at;
        at += tokens[i].size();
        // The last token gets no terminator here; it relies on the one that ends the pool copy.
        if (i + 1 < tokens.size())
            *at++ = '\0';
    }
    return d;
}

// Lines keep their order of arrival. FinishCompound depends on this: the lines of a shared type
// are appended in one run, so later comparisons can walk them through `next`.
void DebugDirectiveReader::Append(Module* module, DebugDirective* directive) {
    if (module->debugLast != nullptr)
        module->debugLast->next = directive;
    else
        module->debugFirst = directive;
    module->debugLast = directive;
}

void DebugDirectiveReader::Add(Module* module, uint32_t areaIndex, uint32_t line,
                               const std::vector<std::string_view>& tokens, const std::string& fileName) {
    DebugDirective* d = Copy(areaIndex, line, tokens);
    // While a compound type is open, lines are only collected. FinishCompound decides at "dbend"
    // whether they reach the module's list.
    if (!pending_.empty()) {
        pending_.push_back(d);
        if (TokenIs(d, 0, "dbend"))
            FinishCompound(module, line, fileName);
        return;
    }
    if (TokenIs(d, 0, "dbstruct") && d->tokenCount >= 3 && d->tokens[2][0] == '.') {
        pending_.push_back(d);
        return;
    }
    // A reference to a local compound type, "...[.<n>]", names the shared type instead.
    if (TokenIs(d, 0, "dbsym") && d->tokenCount >= 5) {
        const std::string_view ref = d->tokens[4];
        const size_t dot = ref.rfind('.');
        uint32_t number = 0;
        // For "x[.3]" the dot is at 2 and the size is 5, the shortest length accepted. The part
        // tested is ".3", and with local type 3 mapped to "_anon1" the token becomes "x[_anon1]".
        if (dot != std::string_view::npos && ref.size() >= dot + 3 && ref.back() == ']' &&
            LocalTypeNumber(ref.substr(dot, ref.size() - 1 - dot), number)) {
            // The map is filled at "dbend", so only types completed earlier in this module are
            // found. Without an entry for the number, the token stays as it was.
            for (const CompoundTypeMap* m = module->compoundTypes; m != nullptr; m = m->next) {
                if (m->localNumber != number)
                    continue;
                std::string replaced(ref.substr(0, dot));
                replaced += m->globalName;
                replaced += ']';
                d->tokens[4] = ctx_.pool.CopyText(replaced.data(), replaced.size());
                break;
            }
        }
    }
    Append(module, d);
}

// Expects "dbstruct" at the front of `pending_`, with the three tokens Add has checked, and
// "dbend" at the back. If an equal type is known, the collected lines are left out of the module
// and only a map entry is made; otherwise they become the shared definition.
void DebugDirectiveReader::FinishCompound(Module* module, uint32_t line, const std::string& fileName) {
    DebugDirective* head = pending_.front();
    const uint32_t size = HexValue(head->tokens[1]);
    const std::string localName = head->tokens[2];
    uint32_t localNumber = 0;
    LocalTypeNumber(localName, localNumber);

    const CompoundType* match = nullptr;
    for (const CompoundType* type = ctx_.compoundTypes; type != nullptr && match == nullptr; type = type->next) {
        // Equal line counts also keep the walk below inside the other type's own lines, which is
        // why `theirs` needs no null test.
        if (type->size != size || type->lineCount != pending_.size())
            continue;
        const DebugDirective* theirs = type->first->next;
        bool same = true;
        for (size_t i = 1; i < pending_.size() && same; ++i, theirs = theirs->next) {
            const DebugDirective* ours = pending_[i];
            // Field lines must agree in their three operands too; other lines only in the
            // directive name. The head is not compared here, because its name has been replaced by
            // the global one.
            same = TokensEqual(ours, theirs, 0) &&
                   (!TokenIs(ours, 0, "dbfield") ||
                    (TokensEqual(ours, theirs, 1) && TokensEqual(ours, theirs, 2) && TokensEqual(ours, theirs, 3)));
        }
        if (same)
            match = type;
    }

    const char* globalName = nullptr;
    if (match != nullptr) {
        globalName = match->name;
        LinkProgress(ctx_, "%s[%u]: Mapped compound type %s to %s\n", fileName.c_str(), line, localName.c_str(),
                     globalName);
    } else {
        CompoundType* type = ctx_.pool.New<CompoundType>();
        // Numbers continue from the tail of the link-wide list, giving "_anon1", "_anon2" and so
        // on, so new types must go at the end.
        type->number = ctx_.compoundTypesLast != nullptr ? ctx_.compoundTypesLast->number + 1 : 1;
        const std::string name = "_anon" + std::to_string(type->number);
        type->name = Keep(ctx_, name);
        type->size = size;
        type->first = head;
        type->lineCount = static_cast<uint32_t>(pending_.size());
        head->tokens[2] = const_cast<char*>(type->name);
        if (ctx_.compoundTypesLast != nullptr)
            ctx_.compoundTypesLast->next = type;
        else
            ctx_.compoundTypes = type;
        ctx_.compoundTypesLast = type;
        for (DebugDirective* d : pending_)
            Append(module, d);
        globalName = type->name;
        LinkProgress(ctx_, "%s[%u]: Created %s for compound type %s\n", fileName.c_str(), line, globalName,
                     localName.c_str());
    }
    CompoundTypeMap* map = ctx_.pool.New<CompoundTypeMap>();
    map->localNumber = localNumber;
    map->globalName = globalName;
    // New entries go in front, so if a module uses a local number again, later references find the
    // latest definition.
    map->next = module->compoundTypes;
    module->compoundTypes = map;
    pending_.clear();
}

} // namespace qor::kyvbind
