// The system clipboard for Portscribe's preview: 8-bit text placed as plain text.
#pragma once
#include "portscribe/ExportSave.h"

namespace qor::portscribe {

class WxClipboard : public ClipboardIf {
public:
    bool SetText(std::string_view text) override;
};

} // namespace qor::portscribe
