// "Kyv Trap configuration": the three hardware traps of a QORCxxx chip as the project keeps
// them. OK stores the fields into the settings, refusing a hex field that does not parse (the
// window names it and keeps the focus there); "Abort" leaves the settings as they were.
#pragma once
#include "debug/target/TrapSettings.h"
#include "platform/wx/QorDialog.h"

namespace qor {

class TrapCxxx : public QorDialog {
public:
    static constexpr uint32_t TemplateId = 251;

    TrapCxxx(TrapSettings& settings, wxWindow* parent);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    TrapSettings& settings_;
};

} // namespace qor
