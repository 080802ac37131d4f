// The "COM Port Select" window without its window: the serial ports of the machine as entries
// "COMn[: name][ (chip)| (n/a)]" sorted by port number, the stored port shown as
// "(unavailable)" when it is not present, the selection as the stored index (port number - 1),
// and the scan that asks each port which chip answers on it.
#pragma once
#include "platform/SerialPortList.h"

#include <functional>
#include <string>
#include <vector>

namespace qor {

class ComPortListModel {
public:
    // Entry texts are cut to this many characters.
    static constexpr size_t MaxEntryChars = 99;

    // The ports as the listing found them (any order; equal numbers keep theirs) and the stored
    // index. A stored port that is not present is inserted at its place as "(unavailable)".
    ComPortListModel(std::vector<SerialPortEntry> ports, int storedIndex);

    std::vector<std::string> EntryTexts() const;
    size_t Count() const { return ports_.size(); }
    unsigned PortNumber(size_t entry) const { return ports_[entry].number; }
    // The entry of the stored port.
    size_t StoredEntry() const { return stored_; }
    // "OK" on an entry: the index to store.
    int IndexOf(size_t entry) const { return static_cast<int>(ports_[entry].number) - 1; }

    // Asks `detect` for the chip class name of every listed port in turn (empty: none
    // answered); the entries then end with " (name)" or " (n/a)".
    void Scan(const std::function<std::string(unsigned portNumber)>& detect);

private:
    struct Port {
        unsigned number = 0;
        std::string name;
        bool scanned = false;
        std::string chip;
    };
    std::vector<Port> ports_;
    size_t stored_ = 0;
};

} // namespace qor
