// The compiled-in style resources (generated at build time by cmake/CompileStyleResources.py).
#include "shell/styles/BuiltinStyles.h"

namespace qor {

namespace {

// Finds compiled-in style data by linear search: texts by resource number, and menu styles by key,
// whose resource field leads on to the text.
struct StyleResourceRow {
    int id;
    const unsigned char* bytes;
    size_t size;
};

#include "resources/styles/StyleResources.inc"

} // namespace

// The view refers to the row's bytes without a copy and takes its length from size, not from a
// terminator.
std::string_view BuiltinStyleText(int id) {
    for (const StyleResourceRow& row : StyleResourceRows)
        if (row.id == id)
            return {reinterpret_cast<const char*>(row.bytes), row.size};
    return {};
}

const BuiltinStyle* FindBuiltinStyle(std::string_view key) {
    for (const BuiltinStyle& style : BuiltinStyles)
        if (key == style.key)
            return &style;
    return nullptr;
}

} // namespace qor
