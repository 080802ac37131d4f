/*
 * Shows PromptIf's questions as modal wx dialogs over the frame and translates the button pressed
 * into the prompt's own answer codes. Status texts and beeps go straight to wx.
 */
#include "shell/wx/app/FramePrompt.h"

#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

namespace qor {

namespace {

// Latin-1 maps each byte to one character, so no text fails to convert; the size is passed because
// a string_view need not end in a null.
wxString Text(std::string_view text) { return wxString(text.data(), wxConvISO8859_1, text.size()); }

} // namespace

int FramePrompt::MessageBox(std::string_view text, std::string_view caption, PromptButtons buttons,
                            PromptIcon icon) {
  long style = 0;
  switch (buttons) {
  case PromptButtons::Ok: style = wxOK; break;
  case PromptButtons::OkCancel: style = wxOK | wxCANCEL; break;
  case PromptButtons::YesNo: style = wxYES_NO; break;
  case PromptButtons::YesNoCancel: style = wxYES_NO | wxCANCEL; break;
  // wx has no Retry style: OK stands in, is relabelled below, and its wxID_OK is answered as
  // PromptRetry.
  case PromptButtons::RetryCancel: style = wxOK | wxCANCEL; break;
  }
  switch (icon) {
  case PromptIcon::None: break;
  case PromptIcon::Information: style |= wxICON_INFORMATION; break;
  case PromptIcon::Warning: style |= wxICON_WARNING; break;
  case PromptIcon::Error: style |= wxICON_ERROR; break;
  case PromptIcon::Question: style |= wxICON_QUESTION; break;
  }
  wxMessageDialog dialog(frame_, Text(text), Text(caption), style);
  if (buttons == PromptButtons::RetryCancel) dialog.SetOKCancelLabels("&Retry", wxMessageDialog::ButtonLabel(wxID_CANCEL));
  switch (dialog.ShowModal()) {
  case wxID_OK: return buttons == PromptButtons::RetryCancel ? PromptRetry : PromptOk;
  case wxID_YES: return PromptYes;
  case wxID_NO: return PromptNo;
  case wxID_CANCEL: return PromptCancel;
  default: return DismissAnswer(buttons);
  }
}

void FramePrompt::SetStatusText(std::string_view text) {
  // Without a status bar the text is dropped.
  if (frame_->GetStatusBar()) frame_->SetStatusText(Text(text), 0);
}

void FramePrompt::Beep() { wxBell(); }

} // namespace qor
