// The firmware's descriptor table: one table of 16-bit words that starts with a header of word
// offsets and holds the string descriptors, the devices, qualifiers and configurations of both
// speeds, the interface tables, the audio control tables, the Microsoft OS descriptors and a
// information block per speed. It is written as assembler text; the descriptor text converter
// turns that text into the words, so the text is the one description of the block.
#pragma once
#include "portscribe/DescriptorBuffers.h"
#include "portscribe/DescriptorSet.h"
#include "portscribe/StandardDescriptors.h"

#include <cstdint>
#include <string_view>

namespace qor::portscribe {

// The version the firmware expects in the table's first word.
inline constexpr uint16_t DescriptorTableVersion = 0x0112;

// The `USBIF_` name of an interface-type code.
const char* InterfaceTypeName(UsbInterfaceType type);

// Appends the whole table: header, body and the closing word count. The set may be written any
// number of times with the same result.
void WriteDescriptorTable(DescriptorSet& set, TextBuffer& text);

// The include text naming the header's and the information blocks' word offsets and the
// interface-type codes.
void WriteEquates(TextBuffer& text);

// The comment block that opens every export: banner, program version, the controller and the
// configuration's name (left out when empty); every line begins with the prefix.
void WriteBanner(TextBuffer& text, const DescriptorSet& set, std::string_view prefix, std::string_view version,
                 std::string_view configurationName);

// The pieces of the table, each appending its text and counting its words.
void WriteStringTable(uint32_t& words, TextBuffer& text, const DescriptorStrings& strings);
void WriteInterfaceTable(uint32_t& words, TextBuffer& text, const DESCCONFIG& config);
// The Microsoft extended compatible-ID descriptor naming WinUSB for the interfaces first and
// second (-1: none).
void WriteMsCompatIdDescriptor(uint32_t& words, TextBuffer& text, int first, int second, const char* label);

} // namespace qor::portscribe
