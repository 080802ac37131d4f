// Binding walks references with explicit stacks rather than recursion: a chain of modules
// each needing the next is as deep as the module list, which may be long.
#include "linker/Binding.h"

#include "linker/LinkLog.h"
#include "linker/Symbols.h"
#include "linker/SystemTables.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace qor::kyvbind {

namespace {

// Decides which modules enter the image and in what order they stand. InsertModules keeps priority
// classes ahead of normal modules; BindModules then moves the boot and low-level roots forward,
// and ResolveModule follows symbol owners from the roots, marking them Bound and noting undefined
// symbols on the way. A module is marked before it is walked, so reference cycles end. The list is
// changed through LinkAt and Unlink alone, because appending relies on the tail pointer they
// maintain.
bool IsPriority(const Module* m) {
    return m->linkClass != LinkClass::Normal;
}

// Every change of the module list goes through these two, which keep its tail.
void LinkAt(LinkContext& ctx, Module** link, Module* module) {
    module->next = *link;
    *link = module;
    // modulesTail holds the address of the last `next` pointer, or of the list head when the list
    // is empty, so it moves only when the module lands at the end.
    if (module->next == nullptr)
        ctx.modulesTail = &module->next;
}

// Walking the links rather than the modules lets the head be removed like any other entry. False
// means the module is not in the list, and nothing has changed.
bool Unlink(LinkContext& ctx, Module* module) {
    for (Module** link = &ctx.modules; *link != nullptr; link = &(*link)->next) {
        if (*link == module) {
            *link = module->next;
            // With the last module gone, the link that led to it becomes the place to append.
            if (*link == nullptr)
                ctx.modulesTail = link;
            module->next = nullptr;
            return true;
        }
    }
    return false;
}

// Goes behind the priority modules already there, so these keep their order of arrival; they must
// form an unbroken run at the front.
void InsertBeforeFirstNormal(LinkContext& ctx, Module* module) {
    Module** link = &ctx.modules;
    while (*link != nullptr && IsPriority(*link))
        link = &(*link)->next;
    LinkAt(ctx, link, module);
}

// The start object's own default routine stands in for an undefined routine of that name.
void AliasDefault(LinkContext& ctx, Module* start, Symbol* symbol, const char* name, const char* defaultName) {
    if (symbol->module != nullptr || std::strcmp(symbol->name, name) != 0)
        return;
    const Symbol* fallback = FindSymbol(ctx, defaultName);
    // A default defined by some other module does not count.
    if (fallback == nullptr || fallback->module != start)
        return;
    // Takes over the whole definition, so ResolveModule then sees the symbol as one the start
    // object defines itself.
    symbol->module = fallback->module;
    symbol->areaIndex = fallback->areaIndex;
    symbol->offset = fallback->offset;
    symbol->segment = fallback->segment;
    symbol->kind = fallback->kind;
    LinkProgress(ctx, "Aliasing %s to %s!!!\n", defaultName, name);
}

// Puts the module behind those of class 2 and up, so successive calls keep their order.
bool MoveForward(LinkContext& ctx, Module* module) {
    if (!Unlink(ctx, module)) {
        LinkProgress(ctx, "Error relocating %s!!!\n", module->name);
        return false;
    }
    module->linkClass = LinkClass::LowLevelInit;
    Module** link = &ctx.modules;
    while (*link != nullptr && static_cast<uint32_t>((*link)->linkClass) >= 2)
        link = &(*link)->next;
    LinkAt(ctx, link, module);
    LinkProgress(ctx, "Relocating module %s...\n", module->name);
    return true;
}

} // namespace

void InsertModules(LinkContext& ctx, Module* modules) {
    // LinkAt rewrites `next` only, so the walk along nextInFile is not disturbed.
    for (Module* m = modules; m != nullptr; m = m->nextInFile) {
        if (IsPriority(m))
            InsertBeforeFirstNormal(ctx, m);
        else
            LinkAt(ctx, ctx.modulesTail, m);
    }
}

// Returns true in every case, also with symbols left undefined; those are recorded through
// AddUndefined instead.
bool ResolveModule(LinkContext& ctx, Module* root) {
    if (root->bound != BoundState::NotBound)
        return true;
    root->bound = BoundState::Bound;
    struct Frame {
        Module* module;
        uint32_t index;
    };
    std::vector<Frame> stack{{root, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        Module* module = frame.module;
        if (frame.index >= module->symbolCount) {
            stack.pop_back();
            continue;
        }
        // Advanced before push_back below can move the frames and leave `frame` dangling.
        const uint32_t index = frame.index++;
        Symbol* symbol = module->symbols[index];
        if (symbol == nullptr) {
            LinkLog(ctx, "Internal Error in %s: Unknown Symbol at Fixup %u\n", module->name, index);
            continue;
        }
        // Must precede the owner tests, so that an aliased routine is not reported as undefined.
        if (module == ctx.startModule) {
            AliasDefault(ctx, module, symbol, "__lowlevel_init", "__lowlevel_init_default");
            AliasDefault(ctx, module, symbol, "__lowlevel_prepare", "__lowlevel_prepare_default");
        }
        if (symbol->module == module)
            continue;
        if (ctx.options.writeDependencies) {
            Referrer* referrer = ctx.pool.New<Referrer>();
            referrer->module = module;
            referrer->next = symbol->referrers;
            symbol->referrers = referrer;
        }
        if (symbol->module == nullptr && IsNullTableReference(symbol->name))
            LinkToNullTable(ctx, symbol);
        // Tested again because LinkToNullTable may have given the symbol a module.
        if (symbol->module == nullptr) {
            AddUndefined(ctx, symbol);
            continue;
        }
        Module* owner = symbol->module;
        if (owner->bound == BoundState::NotBound) {
            // Marked before it is pushed, so a module gets onto the stack once at most.
            owner->bound = BoundState::Bound;
            stack.push_back({owner, 0});
        }
    }
    return true;
}

// Moves the root first and its needs behind it, depth first; a module is bound once its own
// references have been followed.
bool RelocateModule(LinkContext& ctx, Module* root) {
    if (!MoveForward(ctx, root))
        return false;
    struct Frame {
        Module* module;
        uint32_t index;
    };
    std::vector<Frame> stack{{root, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        Module* module = frame.module;
        if (frame.index < module->symbolCount) {
            const Symbol* symbol = module->symbols[frame.index++];
            Module* owner = symbol != nullptr ? symbol->module : nullptr;
            // The class test stops a second move of the same module. It needs LowLevelInit to be 2
            // or more, or modules referring to each other would be moved forever.
            if (owner != nullptr && owner != ctx.defaultModule && owner != module &&
                static_cast<uint32_t>(owner->linkClass) < 2 && MoveForward(ctx, owner))
                stack.push_back({owner, 0});
            continue;
        }
        ResolveModule(ctx, module);
        stack.pop_back();
    }
    return true;
}

void BindModules(LinkContext& ctx) {
    const Symbol* boot = FindSymbol(ctx, "__boot_entry");
    if (boot != nullptr && boot->module != nullptr) {
        Module* module = boot->module;
        LinkProgress(ctx, "Found __boot_entry in Module %s\n", module->name);
        // The boot module goes to the very head of the list, before the low-level modules are
        // moved in behind it.
        if (Unlink(ctx, module)) {
            module->linkClass = LinkClass::BootEntry;
            LinkAt(ctx, &ctx.modules, module);
            ResolveModule(ctx, module);
        } else {
            LinkLog(ctx, "Error relocating __boot_entry!!!\n");
        }
    }
    for (const char* name : {"__lowlevel_init", "__lowlevel_prepare"}) {
        const Symbol* symbol = FindSymbol(ctx, name);
        if (symbol == nullptr || symbol->module == nullptr)
            continue;
        LinkProgress(ctx, "Found %s in Module %s\n", name, symbol->module->name);
        RelocateModule(ctx, symbol->module);
    }
    if (ctx.startModule != nullptr)
        ResolveModule(ctx, ctx.startModule);
    // A module at a fixed address is in the image anyway; what it refers to must be too.
    for (Module* m = ctx.modules; m != nullptr; m = m->next)
        if (m->placedAbsolutely)
            ResolveModule(ctx, m);
    BindSystemTableModules(ctx);
}

uint32_t CountUndefined(const LinkContext& ctx) {
    uint32_t count = 0;
    // Symbols on this list may have gained a definition since they were added, so the module is
    // checked instead of just counting entries.
    for (const Symbol* s = ctx.undefined; s != nullptr; s = s->nextUndefined)
        if (s->module == nullptr)
            ++count;
    return count;
}

} // namespace qor::kyvbind
