// Moves a configuration record to and from the main window's page controls, row by row of the
// key table: drop-downs, rate lists, texts, check boxes, hex and decimal boxes, radio groups.
// The port-name lists are not handled here (PortNameLists.h). The DFU rows show the element
// of the alternate setting the record's DfuAltSelect names.
#pragma once
#include "portscribe/ConfigKeyTable.h"
#include "portscribe/ControlSurface.h"

#include <cstdint>
#include <string_view>

namespace qor::portscribe {

// The drop-down "Alt. #" of the DFU page; it shows DfuAltSelect, which is never stored.
inline constexpr uint32_t DfuAltSelectControl = 6005;

enum class PageRows {
    All,
    DfuAltRows, // only the rows whose element DfuAltSelect picks
};

class PageBinding {
public:
    explicit PageBinding(ControlSurface& surface) : surface_(surface) {}

    // Gives every control its items, length limit and first value, as a new window shows them.
    void PreparePages();

    // Record to controls, then the high-speed controls enabled by the record's controller.
    void FillPages(ConfigRecord& record, PageRows rows = PageRows::All);
    // Controls to record. A row whose control the window does not have keeps its value.
    void ReadPages(ConfigRecord& record, PageRows rows = PageRows::All);

    // Enables or disables the control of every row marked high-speed.
    void EnableHsControls(bool enable);

private:
    void FillRow(const ConfigKeyRow& row, ConfigRecord& record);
    void ReadRow(const ConfigKeyRow& row, ConfigRecord& record);

    ControlSurface& surface_;
};

// A box's text read as an unsigned number of the base (10 or 16): leading blanks skipped, a
// sign and in base 16 a "0x" allowed, ending at the first character that is no digit of the
// base; at most the first 98 characters count, and the value wraps to 32 bits.
uint32_t ReadUnsigned(std::string_view text, unsigned base);

} // namespace qor::portscribe
