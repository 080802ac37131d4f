// The window that shows an export of the built descriptor set and saves or copies it. The main
// window's model hands it the set; the wx program shows the preview window, tests record the
// calls.
#pragma once
#include "portscribe/ConfigRecord.h"
#include "portscribe/DescriptorSet.h"
#include "portscribe/ExportText.h"

#include <string_view>

namespace qor::portscribe {

class ExportPreviewIf {
public:
    virtual ~ExportPreviewIf() = default;
    // Shows the export of the kind until the user closes it; the set lives until then.
    virtual void ShowExportPreview(DescriptorSet& set, const ConfigText& symbolName, std::string_view baseName,
                                   ExportKind kind) = 0;
};

} // namespace qor::portscribe
