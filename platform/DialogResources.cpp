// The table is generated at build time (cmake/CompileDialogTemplates.py) as one byte array per
// template and one row per template, sorted by id.
#include "platform/DialogResources.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace qor {

namespace {

struct DialogTemplateRow {
    uint32_t id;
    const uint8_t* bytes;
    size_t size;
};

#include "resources/dialogs/DialogTemplates.inc"

} // namespace

std::optional<TemplateBytes> FindDialogTemplate(uint32_t id) {
    auto row = std::lower_bound(std::begin(DialogTemplateRows), std::end(DialogTemplateRows), id,
                                [](const DialogTemplateRow& r, uint32_t value) { return r.id < value; });
    if (row == std::end(DialogTemplateRows) || row->id != id)
        return std::nullopt;
    return TemplateBytes(row->bytes, row->size);
}

std::vector<uint32_t> DialogTemplateIds() {
    std::vector<uint32_t> ids;
    for (const DialogTemplateRow& row : DialogTemplateRows)
        ids.push_back(row.id);
    return ids;
}

} // namespace qor
