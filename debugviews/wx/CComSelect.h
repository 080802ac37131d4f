// "COM Port Select": the machine's serial ports as the link's COM numbers, the stored one always
// among them, "Scan" asking each port which chip answers there, and the high-baud option of the
// legacy serial board. OK stores the chosen entry's port as the index (port number - 1).
#pragma once
#include "debug/link/ComPortListModel.h"
#include "platform/wx/QorDialog.h"

#include <functional>

namespace qor {

class CQorComIf;
class SettingsStore;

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

// The frame's "COM Port..." command: the window over every port a COM number can open, "Scan"
// asking each of them over a link of its own (ComPortScan), `comIf` polled for an abort while it
// waits. OK gives `com` (port number - 1) and `highBaud` the window's choice and answers true;
// Cancel changes nothing. `settings` (may be null) names the user's own port devices.
bool SelectComPort(wxWindow* parent, const SettingsStore* settings, CQorComIf* comIf, int& com, bool& highBaud);

} // namespace qor
