// The link context starts with its default module, which owns every symbol that the linker or
// the user defines, and with the option defaults.
#include "linker/LinkContext.h"

namespace qor::kyvbind {

LinkContext::LinkContext() {
    defaultModule = pool.New<Module>();
    defaultModule->kind = NameKind::Module;
    defaultModule->name = names.Intern("<default>");
    defaultModule->source = names.Intern("static");
    names.Insert(defaultModule);
    options.startObject = names.Intern("crtkyv.o");
}

LinkContext::~LinkContext() {
    // The key is not left behind in freed memory.
    volatile uint8_t* key = options.aes.key;
    for (size_t i = 0; i < sizeof options.aes.key; ++i)
        key[i] = 0;
    if (log != nullptr && !logIsConsole)
        std::fclose(log);
}

} // namespace qor::kyvbind
