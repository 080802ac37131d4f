// The include text a firmware assembles against the descriptor table: the names of the header
// words, of the words of an information block and of the interface-type codes.
#include "portscribe/DescriptorTable.h"

namespace qor::portscribe {
namespace {

// A line's position is its code: USBIF_NONE prints as 0 and USBIF_BULK as 10. The last line
// thereby gets 11, the number of types before it. InterfaceTypeNames in DescriptorTable.cpp lists
// the same names in the same order, so a new type has to go into both, ahead of USBIF_TYPE_COUNT.
constexpr const char* InterfaceTypeLines[] = {
    "USBIF_NONE           equ\t%u\t; Not mapped\n",
    "USBIF_AUDIO_CONTROL  equ\t%u\t; Audio-Descriptor\n",
    "USBIF_AUDIO_FEATURE  equ\t%u\t; Audio-Feature-Unit\n",
    "USBIF_AUDIO_IN       equ\t%u\t; Audio-Streaming IN (Device->Host)\n",
    "USBIF_AUDIO_OUT      equ\t%u\t; Audio-Streaming OUT (Host->Device)\n",
    "USBIF_MIDI_DUMMY     equ\t%u\t; MIDI-Dummy-Node\n",
    "USBIF_MIDI           equ\t%u\t; MIDI-Streaming Node\n",
    "USBIF_DFU_RT         equ\t%u\t; DFU Runtime Interface\n",
    "USBIF_DFU_MODE       equ\t%u\t; DFU Mode Interface\n",
    "USBIF_BLOCK          equ\t%u\t; Block Device Interface\n",
    "USBIF_BULK           equ\t%u\t; WinUSB Bulk Device Interface\n",
    "USBIF_TYPE_COUNT     equ\t%u\t; Number of Interface-Type Definitions\n",
};

} // namespace

// The numbers are word positions that have to agree with what DescriptorTable.cpp writes: the
// USBDH_ names count the eight header words of WriteDescriptorTable, the USBD_ names the ten words
// of WriteInformationBlock. Moving a word there without its line here makes the firmware read a
// neighbouring value.
void WriteEquates(TextBuffer& text) {
    text.Print(";\n; Descriptor-Header-Information\n;\n");
    // The leading 0 keeps the assembler from taking a hexadecimal number that begins with a letter
    // for a name.
    text.Print("USBDH_EXPECTED_VERSION\tequ\t0%04Xh\n", DescriptorTableVersion);
    text.Print("USBDH_VERSION    equ\t0\t; Build-Version of this Descriptor (must match USBDH_EXPECTED_VERSION)\n");
    text.Print("USBDH_STRDESC    equ\t1\t; Offset to String-Descriptors\n");
    text.Print("USBDH_FSINFO     equ\t2\t; Offset to FullSpeed-Descriptor-Information\n");
    text.Print("USBDH_HSINFO     equ\t3\t; Offset to HighSpeed-Descriptor-Information\n");
    text.Print("USBDH_MSO        equ\t4\t; Microsoft OS specific Descriptors\n");
    text.Print("USBDH_DEVICETYPE equ\t5\t; Device-Type (0:Slow 16 Bit, 1:Fast 16 Bit, 2:Fast 8 Bit)\n");
    text.Print("USBDH_HIGHSPEED  equ\t6\t; Chip supports USB 2.0 HighSpeed\n");
    text.Print("USBDH_DUMMY8     equ\t7\t; currently unused\n");
    text.Print("\n");
    text.Print(";\n; Specific Descriptor-Information\n;\n");
    // These positions are relative to the start of one speed's information block, which the
    // firmware finds through header word 2 or 3.
    text.Print("USBD_DEVDESC     equ\t0\t; Offset to Device Descriptor\n");
    text.Print("USBD_DEVQUAL     equ\t1\t; Offset to Device Qualifier Descriptor (USB 2.0 HighSpeed only)\n");
    text.Print("USBD_CONFDESC    equ\t2\t; Offset to Configuration Descriptor\n");
    text.Print("USBD_CTLTAB      equ\t3\t; Offset to Audio-Class Control-Tables\n");
    text.Print("USBD_CHNSIN      equ\t4\t; Number of Channels IN (Device->Host)\n");
    text.Print("USBD_CHNSOUT     equ\t5\t; Number of Channels OUT (Host->Device)\n");
    text.Print("USBD_BPSMPL      equ\t6\t; Bits per Sample\n");
    text.Print("USBD_DOUBLESPEED equ\t7\t; Use Double-Speed-Mode (64/88.2/96kHz)\n");
    text.Print("USBD_USEFB       equ\t8\t; Use Feedback-Endpoint (AudioClass conformant)\n");
    text.Print("USBD_IFINFO      equ\t9\t; Offset to Interface Information\n");
    text.Print("\n");
    text.Print(";\n; Interface-Type Definitions\n;\n");
    // Each entry is itself the format string and takes one number, its index.
    for (unsigned code = 0; code < std::size(InterfaceTypeLines); ++code)
        text.Print(InterfaceTypeLines[code], code);
}

} // namespace qor::portscribe
