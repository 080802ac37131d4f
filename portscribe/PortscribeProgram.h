// The texts that name the Portscribe program: its window caption and the maker's web site that
// the window's logo opens.
#pragma once
#include <string_view>

namespace qor::portscribe {

inline constexpr std::string_view PortscribeCaption = "QOR USB Descriptor Tool";
inline constexpr std::string_view PortscribeWebSite = "https://www.kelvo.example/";

} // namespace qor::portscribe
