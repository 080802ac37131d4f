/*
 * Holds the help pages as constant HTML in one table and finds a page by the id of its help box.
 * LoadHelpText runs a binary search over the table and then checks for an exact match, so the
 * table must stay in ascending id order. The pages are string literals, so nothing is loaded from
 * disk or allocated, and the same id gives the same pointer on each call.
 */
#include "portscribe/HelpPages.h"

#include <algorithm>
#include <iterator>

namespace qor::portscribe {
namespace {

// One table entry. A new page must be inserted at the place its id demands, not appended: a page
// 5500 belongs between 5005 and 6099. Out of order, the binary search could miss it or its
// neighbours, with null as the only sign.
struct HelpPage {
    int id;
    // Points to a literal that lives as long as the program; callers must not free or change it.
    const char* html;
};

// Sorted by id.
constexpr HelpPage HelpPages[] = {
    {1055, R"(<html><body><h3>Control</h3>
<p>The audio functions get feature units through which the host controls the signal:</p>
<ul><li><b>Input mute</b> switches the recording path off.</li>
<li><b>Output mute</b> switches the playback path off.</li>
<li><b>Output volume</b> is set per channel, which also gives the host a balance control.</li>
<li><b>Output bass and treble</b> are described for completeness; current operating systems do not offer them.</li></ul>
</body></html>)"},
    {2019, R"(<html><body><h3>Base</h3>
<p>Portscribe writes the USB descriptors of a device built on a QOR chip, in the forms a firmware
project uses (see the <b>Descriptor Export</b> tab).</p>
<p>Load a standard configuration from the <b>File</b> menu and save your own configurations there;
the menu can also register the <tt>.UCF</tt> extension so that a configuration opens with a double click.</p>
<p>Choose the USB controller your board uses. The QORCxxx family has an embedded USB 2.0 high-speed
controller: it describes full-speed and high-speed devices, streams synchronously with an external VCXO,
uses implicit feedback for devices with audio in and out, and needs explicit feedback for output-only devices.</p>
<p><b>Have Serial Number String</b> sets iSerialNumber to 1: the firmware must then answer that string
request itself (otherwise "n/a" is sent).</p>
</body></html>)"},
    {3009, R"(<html><body><h3>Audio (HS)</h3>
<p>The high-speed audio device is active only for a high-speed controller and needs an Audio Class 2.0
driver on the host.</p>
<p>Select the sample rates: rates from 88.2 kHz up make the chip run faster and leave less time for
signal processing. Set the channels per direction and 16 or 24 bits per sample.</p>
<p>Port names name the channels; only some hosts show them.</p>
</body></html>)"},
    {4011, R"(<html><body><h3>Audio (FS)</h3>
<p>The full-speed device is an Audio Class 1.0 device that needs no driver on the host.</p>
<p>Full speed allows 1023 bytes per frame; the bandwidth shown below the choices turns red when the
rates, channels and resolution ask for more.</p>
<p>Several sample rates need an external PLL. Choose 0, 2 or 4 channels per direction and the bits per sample.</p>
</body></html>)"},
    {5005, R"(<html><body><h3>MIDI</h3>
<p>Set the number of MIDI IN and OUT ports and name each port.</p>
<p><b>Legacy Win7</b> limits the endpoint sizes for older Windows hosts; leave it off for a
USB-conformant descriptor.</p>
</body></html>)"},
    {6099, R"(<html><body><h3>DFU</h3>
<p>The DFU runtime descriptor lets a host switch the device into firmware upgrade mode; the maker's DFU
host application needs <b>bWillDetach</b> checked.</p>
<p>The DFU-mode-only descriptor describes the device while it is in upgrade mode, with a product id of its own.</p>
<p><b>wTfrSize</b> must be 2060 for the maker's DFU implementation on QORCxxx chips and 1036 otherwise.
Alternate settings can be described; that implementation uses only alternate setting 0.</p>
</body></html>)"},
    {6599, R"(<html><body><h3>RPC</h3>
<p>Describes the interface of the maker's remote procedure call protocol, used for example for fast
sound-bank updates. Older Windows hosts need an INF file for it.</p>
</body></html>)"},
    {9012, R"(<html><body><h3>Descriptor Export</h3>
<p>Export the descriptors as a binary block for a flash or EEPROM, as a C array, as a commented
assembler descriptor, or as an object file for a Qorlan C project.</p>
<p>Every export opens in a preview window: <b>Copy to Clipboard</b> copies its text, <b>Save as File</b>
writes it to a file of your choice.</p>
</body></html>)"},
};

} // namespace

const char* LoadHelpText(int helpBoxId) {
    // Finds the first entry whose id is not below the one asked for. For 5005 that is the MIDI
    // page itself; for 5000 it is the same page, as the next higher id.
    const auto page = std::lower_bound(std::begin(HelpPages), std::end(HelpPages), helpBoxId,
                                       [](const HelpPage& p, int id) { return p.id < id; });
    // The end check must come first, since an id above the last one, such as 9999, yields the end
    // iterator, which must not be dereferenced. The comparison then turns a near hit, such as 5000
    // landing on 5005, into null.
    return page != std::end(HelpPages) && page->id == helpBoxId ? page->html : nullptr;
}

} // namespace qor::portscribe
