// The trace list saved as an HTML page: a head row of the column titles the caller gives, then
// one table row per trace row with as many cells as there are titles.
#pragma once
#include "debugviews/HtmlTemplateWriter.h"

#include <string>
#include <vector>

namespace qor {

class CDumpTrace : public HtmlTemplateWriter {
public:
    explicit CDumpTrace(std::vector<std::string> columnTitles) : columnTitles_(std::move(columnTitles)) {}

    std::string Page(const std::string& title, const ListRows& rows) const override;

private:
    std::vector<std::string> columnTitles_;
};

} // namespace qor
