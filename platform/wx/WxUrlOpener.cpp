/*
 * Hands a web address to xdg-open through an argument array, without waiting for it.
 */
#include "platform/wx/WxUrlOpener.h"

#include <wx/utils.h>

namespace qor {

bool OpenUrlInBrowser(const wxString& address) {
    const wxString opener = "xdg-open";
    const wchar_t* argv[] = {opener.wc_str(), address.wc_str(), nullptr};
    return wxExecute(argv, wxEXEC_ASYNC) > 0;
}

} // namespace qor
