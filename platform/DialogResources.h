// The dialog templates compiled into the program from resources/dialogs/ (the text form is
// described in docs/formats/dialog-templates.md), looked up by their resource id.
#pragma once
#include "platform/DialogTemplateText.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace qor {

// The template bytes of dialog `id`; nothing when the program has no such template.
std::optional<TemplateBytes> FindDialogTemplate(uint32_t id);

// Every compiled-in template id, ascending.
std::vector<uint32_t> DialogTemplateIds();

} // namespace qor
