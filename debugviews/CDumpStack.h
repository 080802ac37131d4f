// The call-stack list saved as an HTML page: one table row per stack row with its four columns
// (stack, address, module, function).
#pragma once
#include "debugviews/HtmlTemplateWriter.h"

namespace qor {

class CDumpStack : public HtmlTemplateWriter {
public:
    std::string Page(const std::string& title, const ListRows& rows) const override;
};

} // namespace qor
