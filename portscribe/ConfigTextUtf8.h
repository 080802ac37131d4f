// The record keeps its names as UTF-16 units, as the device sends them; the window's controls
// hold UTF-8. Both directions are lossless for valid text; a byte that is not part of valid
// UTF-8 is taken as its Latin-1 character, so nothing typed is dropped.
#pragma once
#include "portscribe/ConfigRecord.h"

#include <string>
#include <string_view>

namespace qor::portscribe {

std::string ConfigTextToUtf8(std::u16string_view text);

// At most maxUnits UTF-16 units; a character whose units would not all fit is left out whole.
ConfigText ConfigTextFromUtf8(std::string_view text, size_t maxUnits = MaxConfigTextLength);

} // namespace qor::portscribe
