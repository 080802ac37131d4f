// "COM Port Select": the machine's serial ports as the link's COM numbers, the stored one always
// among them, "Scan" asking each port which chip answers there, and the high-baud option of the
// legacy serial board. OK stores the chosen entry's port as the index (port number - 1).
#pragma once
#include "debug/link/ComPortListModel.h"
#include "platform/wx/QorDialog.h"

#include <functional>

namespace qor {

class CComSelect : public QorDialog {
public:
    static constexpr uint32_t TemplateId = 192;
    static constexpr uint32_t IdPorts = 1515;
    static constexpr uint32_t IdHighBaud = 1508;
    static constexpr uint32_t IdScan = 1516;

    // The chip class name answering on a port, empty when none does.
    using DetectChip = std::function<std::string(unsigned portNumber)>;

    CComSelect(wxWindow* parent, std::vector<SerialPortEntry> ports, int storedIndex, bool highBaud, DetectChip detect);

    bool TransferDataFromWindow() override;
    // After OK: the index to store and the option.
    int Index() const { return index_; }
    bool HighBaud() const { return highBaud_; }
    // "Scan".
    void Scan();

private:
    void FillPortList(int entry);

    ComPortListModel model_;
    DetectChip detect_;
    int index_;
    bool highBaud_;
};

} // namespace qor
