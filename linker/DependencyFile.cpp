// The dependency writer. The references it reports are the fixups of the placed modules: each
// one names a referring module and symbol (the last symbol of that module, in table order, at
// or before the fixup in the same segment) and a target symbol. They are collected here in
// one pass over the fixups, only when the file is asked for, rather than kept by the fixup
// stage on every link.
//
// References into modules of versioned files (released libraries) are not recorded; a local
// fixup counts only when a symbol of its own module lies exactly at the place it refers to.
#include "linker/DependencyFile.h"
#include "linker/FormatAppend.h"

#include "linker/OutputFiles.h"

#include "common/TextHelpers.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qor::kyvbind {

namespace {

struct User {
    const Module* module;
    const Symbol* symbol; // the referring symbol; none outside any symbol
};

struct References {
    uint32_t count = 0;
    std::vector<User> users;
    std::vector<const Symbol*> uses; // targets referred to from inside this symbol
};

struct PairKey {
    const Symbol* target;
    const Module* module;
    const Symbol* referrer;
    bool operator==(const PairKey&) const = default;
};

struct PairHash {
    size_t operator()(const PairKey& k) const {
        const auto mix = [](size_t h, const void* p) {
            return (h ^ reinterpret_cast<uintptr_t>(p)) * 0x100000001B3ull;
        };
        return mix(mix(mix(0xCBF29CE484222325ull, k.target), k.module), k.referrer);
    }
};

// The symbols a module defines, indexed once for the three questions the fixups ask of them: a
// generated table module may define tens of thousands of symbols and hold as many fixups.
class ModuleIndex {
public:
    explicit ModuleIndex(const Module* m) {
        for (uint32_t i = 0; i < m->symbolsRead; ++i) {
            const Symbol* s = m->symbols[i];
            if (s == nullptr || s->module != m)
                continue;
            bySegment_[s->segment].push_back({s->offset, i, s});
            byAreaOffset_.try_emplace(AreaOffsetKey(s->areaIndex, s->offset), s);
            byValue_[s->segment][s->value].push_back(s);
        }
        // Sorted by offset; each entry then names the latest symbol in table order at or before
        // its offset. The sort is stable, so equal offsets keep table order.
        for (auto& [segment, placed] : bySegment_) {
            std::stable_sort(placed.begin(), placed.end(),
                             [](const Placed& a, const Placed& b) { return a.offset < b.offset; });
            const Placed* latest = nullptr;
            for (Placed& p : placed) {
                if (latest == nullptr || p.order > latest->order)
                    latest = &p;
                p.latest = latest->symbol;
            }
        }
    }

    // The last symbol in table order at or before `wordOffset` in `segment`.
    const Symbol* Before(const Segment* segment, uint32_t wordOffset) const {
        const auto found = bySegment_.find(segment);
        if (found == bySegment_.end())
            return nullptr;
        const std::vector<Placed>& placed = found->second;
        const auto after = std::upper_bound(placed.begin(), placed.end(), wordOffset,
                                            [](uint32_t at, const Placed& p) { return at < p.offset; });
        return after == placed.begin() ? nullptr : std::prev(after)->latest;
    }

    // The first symbol in table order at an offset of an area.
    const Symbol* At(uint32_t areaIndex, uint32_t offset) const {
        const auto found = byAreaOffset_.find(AreaOffsetKey(areaIndex, offset));
        return found != byAreaOffset_.end() ? found->second : nullptr;
    }

    // Every symbol with this value in this segment, in table order.
    const std::vector<const Symbol*>* WithValue(const Segment* segment, uint32_t value) const {
        const auto inSegment = byValue_.find(segment);
        if (inSegment == byValue_.end())
            return nullptr;
        const auto found = inSegment->second.find(value);
        return found != inSegment->second.end() ? &found->second : nullptr;
    }

private:
    struct Placed {
        uint32_t offset;
        uint32_t order; // place in the module's table
        const Symbol* symbol;
        const Symbol* latest = nullptr; // the latest in table order up to this offset
    };

    static uint64_t AreaOffsetKey(uint32_t areaIndex, uint32_t offset) { return uint64_t{areaIndex} << 32 | offset; }

    std::unordered_map<const Segment*, std::vector<Placed>> bySegment_;
    std::unordered_map<uint64_t, const Symbol*> byAreaOffset_;
    std::unordered_map<const Segment*, std::unordered_map<uint32_t, std::vector<const Symbol*>>> byValue_;
};

class ReferenceTable {
public:
    explicit ReferenceTable(const LinkContext& ctx) {
        for (const Module* m = ctx.modules; m != nullptr; m = m->next)
            if (m->bound == BoundState::Placed)
                AddModule(m);
    }

    const References* Find(const Symbol* s) const {
        const auto found = table_.find(s);
        return found != table_.end() ? &found->second : nullptr;
    }

private:
    const ModuleIndex& IndexOf(const Module* m) {
        auto found = indexes_.find(m);
        if (found == indexes_.end())
            found = indexes_.emplace(m, std::make_unique<ModuleIndex>(m)).first;
        return *found->second;
    }

    // The word a fixup adds to its target, as the area data holds it.
    static uint32_t Addend(const Area& area, const Fixup& f) {
        const uint64_t bytes = uint64_t{area.size} * 2u;
        const auto word = [&](uint64_t at) -> uint32_t {
            return at + 1 < bytes ? area.data[at] | (uint32_t{area.data[at + 1]} << 8) : 0;
        };
        uint32_t value = word(f.byteOffset);
        if (f.kind == FixupDouble)
            value |= word(uint64_t{f.byteOffset} + 2) << 16;
        return value;
    }

    const Symbol* Target(const Module* m, const Area& area, const Fixup& f) {
        if (f.code == FixupExternal || f.code == FixupExternalNegated) {
            const Symbol* s = f.index < m->symbolsRead ? m->symbols[f.index] : nullptr;
            if (s == nullptr || s->module == nullptr || s->module->fileHasVersion || s->kind == SymbolKind::UserValue)
                return nullptr;
            return s;
        }
        if (f.code != FixupLocal && f.code != FixupLocalNegated)
            return nullptr;
        if (m->fileHasVersion || f.index >= m->areasRead)
            return nullptr;
        return IndexOf(m).At(f.index, Addend(area, f));
    }

    void AddModule(const Module* m) {
        for (uint32_t a = 0; a < m->areasRead; ++a) {
            const Area& area = m->areas[a];
            if (area.data == nullptr)
                continue;
            for (const Fixup* f = area.fixups; f != nullptr; f = f->next) {
                const Symbol* target = Target(m, area, *f);
                if (target != nullptr)
                    Record(m, IndexOf(m).Before(area.segment, f->byteOffset / 2), target);
            }
        }
    }

    // The target and every symbol of its module at the same place count, each pair of
    // referring module and symbol once.
    void Record(const Module* m, const Symbol* referrer, const Symbol* target) {
        bool listed = false;
        if (const auto* same = IndexOf(target->module).WithValue(target->segment, target->value)) {
            for (const Symbol* s : *same) {
                RecordOne(m, referrer, s);
                listed = listed || s == target;
            }
        }
        if (!listed)
            RecordOne(m, referrer, target);
    }

    void RecordOne(const Module* m, const Symbol* referrer, const Symbol* target) {
        if (!seen_.insert({target, m, referrer}).second)
            return;
        References& refs = table_[target];
        ++refs.count;
        refs.users.push_back({m, referrer});
        if (referrer != nullptr)
            table_[referrer].uses.push_back(target);
    }

    std::unordered_map<const Symbol*, References> table_;
    std::unordered_set<PairKey, PairHash> seen_;
    std::unordered_map<const Module*, std::unique_ptr<ModuleIndex>> indexes_;
};

bool FromLibrary(const Module* m) {
    const std::string_view key = m->name;
    const std::string_view file = key.substr(0, key.find('$'));
    return !file.empty() && file.back() == 'a';
}

// What only `root` needs: each target whose one user is the symbol above it, two blanks
// deeper per level. Every symbol has one such user at most, so no symbol is printed twice;
// the visited set guards the walk all the same.
void AppendOnlyNeeded(std::string& out, const ReferenceTable& refs, const Symbol* root) {
    struct Frame {
        const Symbol* symbol;
        size_t next;
    };
    std::vector<Frame> stack{{root, 0}};
    std::unordered_set<const Symbol*> visited{root};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const References* r = refs.Find(frame.symbol);
        if (r == nullptr || frame.next >= r->uses.size()) {
            stack.pop_back();
            continue;
        }
        const Symbol* target = r->uses[frame.next++];
        const References* t = refs.Find(target);
        if (t == nullptr || t->users.size() != 1 || t->users[0].symbol != frame.symbol ||
            !visited.insert(target).second)
            continue;
        const int indent = static_cast<int>(2 * stack.size());
        AppendFormat(out, DefaultLineLimit, "%*s ==> %s\n", indent, "", target->name);
        stack.push_back({target, 0});
    }
}

} // namespace

std::string DependencyFileText(const LinkContext& ctx) {
    const ReferenceTable refs(ctx);
    std::string out;
    std::vector<const Referrer*> referrers;
    for (const Module* m = ctx.modules; m != nullptr; m = m->next) {
        if (m->bound == BoundState::NotBound)
            continue;
        AppendFormat(out, DefaultLineLimit, "%s[%s]:\n", m->name, m->source);
        for (uint32_t i = 0; i < m->symbolsRead; ++i) {
            const Symbol* s = m->symbols[i];
            if (s == nullptr || s->module != m || s->referrers == nullptr)
                continue;
            AppendFormat(out, DefaultLineLimit, " %s:\n", s->name);
            // Binding puts the newest referrer first.
            referrers.clear();
            for (const Referrer* r = s->referrers; r != nullptr; r = r->next)
                referrers.push_back(r);
            for (auto r = referrers.rbegin(); r != referrers.rend(); ++r)
                AppendFormat(out, DefaultLineLimit, "   %s[%s]\n", (*r)->module->name, (*r)->module->source);
        }
        if (!FromLibrary(m)) {
            for (uint32_t i = 0; i < m->symbolsRead; ++i) {
                const Symbol* s = m->symbols[i];
                if (s == nullptr || s->module != m || (s->segment != nullptr && s->segment->systemTable))
                    continue;
                const References* r = refs.Find(s);
                if (r != nullptr && r->count > 0)
                    continue;
                AppendFormat(out, DefaultLineLimit, "Unreferenced: %s\n", s->name);
                AppendOnlyNeeded(out, refs, s);
            }
        }
        AppendFormat(out, DefaultLineLimit, "\n");
    }
    return out;
}

bool WriteDependencyFile(LinkContext& ctx, const std::string& path) {
    return WriteListingFile(ctx, path, LfToCrLf(DependencyFileText(ctx)));
}

} // namespace qor::kyvbind
