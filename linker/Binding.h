// The module list and binding: which modules of the loaded files and libraries go into the
// image. A module is bound when something bound refers to a symbol it defines; the boot entry,
// the low-level initialisation and the start object are the roots.
#pragma once
#include "linker/LinkContext.h"

namespace qor::kyvbind {

// Puts modules (chained by nextInFile) into the module list: class 0 at the end, any other
// class before the first module of class 0.
void InsertModules(LinkContext& ctx, Module* modules);

// Binds a module and, in turn, the modules that define what it refers to.
bool ResolveModule(LinkContext& ctx, Module* module);

// Moves a module forward in the list (low-level initialisation class) together with what it
// needs, then binds it.
bool RelocateModule(LinkContext& ctx, Module* module);

// The binding sequence: __boot_entry, __lowlevel_init, __lowlevel_prepare, the start object.
void BindModules(LinkContext& ctx);

// Undefined symbols that are still undefined, in the order they were found.
uint32_t CountUndefined(const LinkContext& ctx);

} // namespace qor::kyvbind
