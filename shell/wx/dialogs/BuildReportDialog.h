// The Build Report (template 185): the rows of buildsys/BuildReport.h in a list with the columns
// Segment, Start, End and Size; with a project also the XDATA stack top and "Detailed MAP",
// which opens the map file in the IDE's own editor.
#pragma once
#include "buildsys/BuildReport.h"
#include "platform/wx/QorDialog.h"

#include <functional>
#include <string>

namespace qor {

class CReport : public QorDialog {
public:
    static constexpr uint32_t TemplateId = 185;
    static constexpr uint32_t IdList = 1000, IdStackLabel = 1291, IdStackTop = 1260, IdDetailedMap = 1326;

    CReport(wxWindow* parent, const BuildReportRows& rows, std::function<void(const std::string& path)> openFile);
};

} // namespace qor
