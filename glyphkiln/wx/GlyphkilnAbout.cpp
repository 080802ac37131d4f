/*
 * Builds the box on the stack and runs it modally until it is closed; the text, button and sizer
 * belong to the dialog, which deletes them when it goes out of scope on return.
 */
#include "glyphkiln/wx/GlyphkilnAbout.h"

#include "glyphkiln/GlyphkilnProgram.h"
#include "platform/wx/WxText.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace qor::glyphkiln {

void ShowGlyphkilnAbout(wxWindow* parent) {
    wxDialog dialog(parent, wxID_ANY, ToWx(GlyphkilnAboutTitle));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(&dialog, 1010, ToWx(GlyphkilnVersionText)), 0, wxALL, 15);
    auto* ok = new wxButton(&dialog, wxID_OK, "OK");
    ok->SetDefault();
    column->Add(ok, 0, wxALIGN_CENTER | wxBOTTOM, 10);
    dialog.SetSizerAndFit(column);
    dialog.ShowModal();
}

} // namespace qor::glyphkiln
