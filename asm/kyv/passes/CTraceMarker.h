// The label the optimiser puts in front of a trace call of C code, and the Kyv assembler reads as
// the place of a TRACE macro of the C source: the pound sign of the Windows code page (byte 0xA3)
// around ERRTRACE. One definition, so the writer and the reader cannot drift apart.
#pragma once
#include <string_view>

namespace qor {

inline constexpr std::string_view CTraceMarker = "\xA3"
                                                 "ERRTRACE"
                                                 "\xA3";

} // namespace qor
