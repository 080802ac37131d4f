/*
 * Builds the sorted port list once, with the stored port guaranteed an entry, and forms the entry
 * texts from it on demand. Scan fills in the chip names, so texts must be fetched again
 * afterwards.
 */
#include "debug/link/ComPortListModel.h"

#include <algorithm>

namespace qor {

ComPortListModel::ComPortListModel(std::vector<SerialPortEntry> ports, int storedIndex) {
    std::stable_sort(ports.begin(), ports.end(),
                     [](const SerialPortEntry& a, const SerialPortEntry& b) { return a.number < b.number; });
    for (SerialPortEntry& port : ports)
        ports_.push_back({port.number, std::move(port.displayName), false, {}});
    // A negative index means COM1. With ports 1 and 4 and index 2, COM3 is inserted between them
    // and stored_ becomes 1.
    const unsigned stored = storedIndex >= 0 ? static_cast<unsigned>(storedIndex) + 1 : 1;
    auto at = std::find_if(ports_.begin(), ports_.end(), [&](const Port& p) { return p.number >= stored; });
    if (at == ports_.end() || at->number != stored)
        at = ports_.insert(at, {stored, "(unavailable)", false, {}});
    stored_ = static_cast<size_t>(at - ports_.begin());
}

std::vector<std::string> ComPortListModel::EntryTexts() const {
    std::vector<std::string> texts;
    for (const Port& port : ports_) {
        const std::string head = "COM" + std::to_string(port.number);
        // The tail is formed first because it limits the name: "COM3" with " (QORC210)" leaves 99
        // - 16 = 83 characters.
        const std::string tail = !port.scanned ? "" : port.chip.empty() ? " (n/a)" : " (" + port.chip + ")";
        std::string text = head;
        // A long name is shortened, so that the scan's result stays readable.
        if (!port.name.empty())
            text += ": " + port.name.substr(0, MaxEntryChars - std::min(MaxEntryChars, head.size() + 2 + tail.size()));
        text += tail;
        // Still needed when the chip name alone makes the text too long.
        if (text.size() > MaxEntryChars)
            text.resize(MaxEntryChars);
        texts.push_back(std::move(text));
    }
    return texts;
}

// An "(unavailable)" entry is asked too.
void ComPortListModel::Scan(const std::function<std::string(unsigned portNumber)>& detect) {
    for (Port& port : ports_) {
        port.chip = detect(port.number);
        port.scanned = true;
    }
}

} // namespace qor
